// The values of a configuration file against each family's simulated receiver: a file the
// receiver's own save wrote, with values at the edges of their fields, loads and sends the very
// datagrams the witness files hold. In process on the scripted network.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigFileSupport.h"
#include "E2ESupport.h"
#include "OneShotTransport.h"
#include "SimulatedK41M09Receiver.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62M26Receiver.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "SimulatedK83Receiver.h"

namespace {

using namespace configfile;

// Runs the program against simulated receivers and compares what a load sends with stored text.
// Each parameter pairs a name with a function that builds a simulator, fills its state and
// attaches it to the fixture's transport. SetUp then has the program save that state to a file,
// and the test loads the file into the same receiver. The datagrams the simulator logged become
// text and are compared with the witness of that name. The log is cleared before each run, so the
// comparison covers the load alone.
const char PASSWORD[] = "secret";
// Random and Signature end every signed message; the random word changes from run to run.
const size_t SIGNATURE_TAIL = 22;

// The state is filled before the transport starts the simulator, so the first save already sees
// it. A failed start is recorded with EXPECT_TRUE, because a fatal assertion cannot be used in a
// function that returns a value, and the simulator is returned all the same.
template <class Sim, class Config, class Fill>
std::unique_ptr<SimulatedReceiver> started(OneShotTransport& transport, Config config, Fill fill) {
    // Has to be the password that run passes with -pw, so both use the one constant.
    config.password = PASSWORD;
    auto sim = std::make_unique<Sim>(config);
    sim->update(fill);
    EXPECT_TRUE(transport.start(*sim)) << sim->error();
    return sim;
}

// Serves the K62 and the K41Tab simulators, which share this configuration type.
KTabSimConfig ktab(const char* model) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(model);
    return config;
}

K83SimConfig k83(const char* model) {
    K83SimConfig config;
    config.model = model;
    return config;
}

// K62M26 and K62M27 run on one simulator class and are told apart by this code.
K62M26SimConfig k62m26(uint8_t deviceCode) {
    K62M26SimConfig config;
    config.deviceCode = deviceCode;
    return config;
}

// Something in every table the model's files carry, at the edges of the fields where it can.
void fillK62(KTabState& s) {
    s.network.unicastStatusIp = {127, 0, 0, 1};
    s.network.unicastStatusPort = 65535;
    s.network.igmp = true;
    s.rf.symbolRate = 45000;
    s.rf.frequency = 21500;
    s.rf.lnbConfig = 0x05;
    s.rf.localOscillator = 32767;
    // The flag 0x2000 sits just above the 13 bits of a PID, so PID 0 is stored as 0x2000 and PID
    // 8190, two lines down, as 0x3FFE.
    s.pidRoutes[0] = {0x2000 | 0, 0};          // MPE
    s.pidRoutes[2] = {8190, 0x8000 | 0x0001};  // raw to the first and the last destination
    s.pidRoutes[4] = {0x2000 | 8190, 0};
    s.destinations[0] = {{239, 1, 1, 1}, 65535};
    s.destinations[15] = {{239, 1, 1, 2}, 1};
    s.destinations[7] = {{239, 1, 1, 9}, 6000};  // used by no PID
    // Like the routes above and the tables below, the used entries leave empty ones before or
    // between them, so the file has to carry tables with holes.
    s.pat[2] = {65535, 8191};
    s.pat[4] = {1, 0};
    s.caPrograms[1] = 65535;
    s.caPrograms[3] = 1;
    s.camWatchdogInterval = 254;
    s.ipRemapEnable = 1;
    s.remapRules[0] = {3, 255, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
    s.remapRules[2] = {1, 0, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}};
}

void fillK62Cipher(KTabState& s) {
    s.rf.localOscillator = -10600;
    // Program 7 is also the program of the first PAT entry, so the two tables refer to the same
    // program.
    s.caPrograms[0] = 7;
    s.pat[0] = {7, 100};
    s.cipherIterations = 99;
    s.cipherVersion = 1;
}

void fillK62KeyServer(KTabState& s) {
    s.keyServerIp = {10, 1, 2, 3};
    s.keyServerPort = 65535;
    // Zero, where fillK62 takes 254.
    s.camWatchdogInterval = 0;
}

// The whole stream with null packets to one destination.
void fillK41Tab(KTabState& s) {
    s.network.unicastStatusPort = 6516;
    s.rf.localOscillator = 0;
    // The PID word is 0x6064: PID 100 with the bits 0x4000 and 0x2000 set. The single destination
    // bit 0x8000 goes with the single destination filled, index 0.
    s.pidRoutes[0] = {static_cast<uint16_t>(0x6000 | 100), 0x8000};
    s.destinations[0] = {{239, 9, 9, 9}, 65535};
    s.pat[0] = {300, 301};
    s.caPrograms[0] = 300;
    s.camWatchdogInterval = 30;
}

void fillK83M29(K83M29State& s) {
    s.network.unicastStatusIp = {127, 0, 0, 1};
    s.network.unicastStatusPort = 65535;
    s.krowRf.demodConfig = 0x0C;  // DVB-S2, ISI filtering
    s.krowRf.inputStreamIdentifier = 255;
    s.krowRf.inputStreamIdentifierMask = 255;
    // The highest gold code a load accepts; 262142 is refused.
    s.krowRf.goldCode = 262141;
    s.krowRf.targetModcod = 30;
    s.krowRf.localOscillator = -32767;
    // PID 0 is a real PID, so the lowest value is tried as well as 8190, the last one before the
    // null PID.
    s.pids[0] = 0;
    s.pids[5] = 8190;
    s.streamDestination = {{239, 1, 1, 1}, 65535};
    s.ipRemapEnable = 2;
    s.remapRules[0] = {1, 255, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
}

void fillK83Video(K83SimState& s) {
    s.rf.demodConfig = 0x0C;  // DVB-S2, ISI filtering
    s.rf.isi = 255;
    s.rf.isiMask = 255;
    s.rf.goldCode = 262141;
    s.rf.targetModcod = 28;
    s.rf.localOsc = 32767;
    // pidsOf fills up the eight PIDs: this entry holds 0, 8190 and six times 8191, while
    // pidsOf({}) gives 8191 eight times. The four entries use the kinds 128 to 131 once each, with
    // gaps between them.
    s.forwarding.entries[0] = {130, 0x00A9, 65535, {239, 0, 0, 1}, 65535, 255, pidsOf({0, 8190})};
    s.forwarding.entries[3] = {131, 0x0012, 77, {239, 0, 0, 3}, 0, 9, pidsOf({})};
    s.forwarding.entries[5] = {128, 0, 8190, {}, 0, 0, pidsOf({})};
    s.forwarding.entries[7] = {129, 0x0002, 0, {239, 0, 0, 7}, 1, 1, pidsOf({300, 8190})};
    s.remap.enable = 2;
    s.remap.rules[0] = {1, 255, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
}

// DVB-S2 with ISI filtering, at the lower edges.
void filterStream(K83SimRF& rf) {
    rf.demodConfig = 0x0C;
    // The opposite end from fillK83Video, which takes 255 under the same mask.
    rf.isi = 0;
    rf.isiMask = 255;
}

void fillK83WideRules(K83SimState& s) {
    filterStream(s.rf);
    s.forwarding.mode = 3;
    s.forwarding.ip = {239, 9, 9, 9};
    s.forwarding.port = 65535;
    s.remap.enable = 1;
    // These rules fill four more fields than those of the other fills. The two rules put 65535 in
    // different fields, so a mix-up between them would change what is sent.
    s.remap.rules[0] = {1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}, {10, 0, 0, 1}, 65535, 1, 1};
    s.remap.rules[2] = {3, 255, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}, {}, 0, 65535, 0};
}

void fillK83PidList(K83SimState& s) {
    filterStream(s.rf);
    // The empty braces at the end leave the eight PIDs at zero, where pidsOf({}) would make each
    // of them 8191.
    s.forwarding.entries[0] = {128, 0, 0, {}, 0, 0, {}};
    s.forwarding.entries[4] = {128, 0, 8190, {}, 0, 0, {}};
    s.remap.enable = 1;
    s.remap.rules[3] = {2, 7, {239, 4, 4, 4}, {239, 5, 5, 5}, {255, 255, 255, 0}};
}

void fillK83Programs(K83SimState& s) {
    filterStream(s.rf);
    s.rf.targetModcod = 0;
    s.forwarding.entries[0] = {131, 0, 65535, {}, 0, 0, pidsOf({})};
    s.forwarding.entries[1] = {128, 0, 0, {}, 0, 0, pidsOf({})};
}

void fillK62M26(K62M26SimState& s) {
    s.network.unicastStatusIp = {127, 0, 0, 1};
    s.network.unicastStatusPort = 65535;
    s.rf.localOscillator = -32767;
    s.programs[0] = {65535, {239, 0, 0, 1}, 65535};
    s.programs[4] = {1, {}, 0};  // a data program
}

// Sets one address and port for the stream and leaves the program table as the simulator starts
// it, the reverse of fillK62M26.
void fillK62M26Stream(K62M26SimState& s) {
    s.forwardMode = 2;
    s.streamIp = {239, 9, 9, 9};
    s.streamPort = 65535;
}

void fillK41M09(K41M09SimState& s) {
    s.network.unicastStatusPort = 65535;
    s.rf.localOscillator = 32767;
    s.pidWords[0] = 0x2000 | 0;
    s.pidWords[3] = 0x2000 | 8190;
}

// The name also selects the witness file, so renaming an entry means renaming its witness.
struct Family {
    const char* name;
    std::function<std::unique_ptr<SimulatedReceiver>(OneShotTransport&)> start;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

// A new entry needs a witness file of its own. Models that share a simulator class get different
// fills, so that different tables are covered.
const Family FAMILIES[] = {
    {"K62M20", [](OneShotTransport& t) { return started<SimulatedK62Receiver>(t, ktab("K62M20"), fillK62); }},
    {"K62M22", [](OneShotTransport& t) { return started<SimulatedK62Receiver>(t, ktab("K62M22"), fillK62Cipher); }},
    {"K62M23",
     [](OneShotTransport& t) { return started<SimulatedK62Receiver>(t, ktab("K62M23"), fillK62KeyServer); }},
    {"K41M13", [](OneShotTransport& t) { return started<SimulatedK41TabReceiver>(t, ktab("K41M13"), fillK41Tab); }},
    {"K83M29",
     [](OneShotTransport& t) { return started<SimulatedK83M29Receiver>(t, K83M29SimConfig(), fillK83M29); }},
    {"K83M42", [](OneShotTransport& t) { return started<SimulatedK83Receiver>(t, k83("K83M42"), fillK83Video); }},
    {"K83M37",
     [](OneShotTransport& t) { return started<SimulatedK83Receiver>(t, k83("K83M37"), fillK83WideRules); }},
    {"K83M34", [](OneShotTransport& t) { return started<SimulatedK83Receiver>(t, k83("K83M34"), fillK83PidList); }},
    {"K83M38",
     [](OneShotTransport& t) { return started<SimulatedK83Receiver>(t, k83("K83M38"), fillK83Programs); }},
    {"K62M26",
     [](OneShotTransport& t) {
         return started<SimulatedK62M26Receiver>(t, k62m26(K62M26SimConfig::K62M26), fillK62M26);
     }},
    {"K62M27",
     [](OneShotTransport& t) {
         return started<SimulatedK62M26Receiver>(t, k62m26(K62M26SimConfig::K62M27), fillK62M26Stream);
     }},
    {"K41M09",
     [](OneShotTransport& t) { return started<SimulatedK41M09Receiver>(t, K41M09SimConfig(), fillK41M09); }},
};

// The datagrams the receiver took, one a line: its port and its bytes in hex, signed ones
// without their tail.
std::string receivedText(const SimulatedReceiver& sim) {
    std::ostringstream text;
    for (const SimDatagram& d : sim.datagrams()) {
        if (d.direction != SimDirection::RECEIVED) {
            continue;
        }
        // Length alone decides: a datagram of 30 bytes keeps 8, one of 22 or fewer is written
        // whole. The comparison also keeps the unsigned subtraction from wrapping around.
        const size_t kept = d.bytes.size() > SIGNATURE_TAIL ? d.bytes.size() - SIGNATURE_TAIL : d.bytes.size();
        text << d.localPort << ' ';
        for (size_t i = 0; i < kept; ++i) {
            // Two digits and the terminating zero; the padding writes 10 as 0a, so each byte takes
            // the same width.
            char hex[3];
            snprintf(hex, sizeof hex, "%02x", d.bytes[i]);
            text << hex;
        }
        text << '\n';
    }
    return text.str();
}

// For K83M42 this ends in /e2e/witness/config-load-K83M42.txt.
std::string witnessPath(const std::string& family) {
    return std::string(TESTS_SOURCE_DIR) + "/e2e/witness/config-load-" + family + ".txt";
}

class ConfigFileValuesNet : public FolderTest, public ::testing::WithParamInterface<Family> {
protected:
    void SetUp() override {
        // This override replaces the base class's SetUp, so that one has to be called explicitly.
        FolderTest::SetUp();
        sim = GetParam().start(transport);
        // run dereferences sim, so a missing one must stop here. A fatal failure in SetUp also
        // skips the test body.
        ASSERT_TRUE(sim != nullptr);
        TaviResult saved = run({"-save", path("saved.xml")});
        ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
        saved_ = readFile(path("saved.xml"));
    }

    // Puts the address and password before the given switches. Datagrams must be read before the
    // next call, which clears them.
    TaviResult run(const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        sim->clearDatagrams();
        return transport.run(arguments);
    }

    // Declared before sim, so it is destroyed after it and still exists while the simulator is
    // torn down.
    OneShotTransport transport;
    std::unique_ptr<SimulatedReceiver> sim;
    std::string saved_;
};

class ConfigFileValuesInProcess : public ConfigFileValuesNet {
protected:
    // The constructor runs before SetUp, so the network is chosen before the simulator is started
    // on it.
    ConfigFileValuesInProcess() { transport.useScriptedNetwork(); }
};

TEST_P(ConfigFileValuesInProcess, ASavedFileLoadsAndSendsWhatItSentBefore) {
    TaviResult loaded = run({"-load", path("saved.xml")});
    EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    EXPECT_EQ(loaded.out, LOADED + END_OF_RUN);
    EXPECT_EQ(loaded.err, "");
    const std::string sent = receivedText(*sim);
    const std::string witness = readFile(witnessPath(GetParam().name));
    // Not fatal, so that the code below still runs on a mismatch and writes the file this message
    // names.
    EXPECT_EQ(sent, witness) << "what the load sent is in " << TAVI_BUILD_DIR << "/config-load-" << GetParam().name
                             << ".txt; the file was:\n" << saved_;
    if (sent != witness) {
        // Takes the witness's file name but goes to the build folder, so the two can be compared
        // and the witness stays untouched.
        writeFile(std::string(TAVI_BUILD_DIR) + "/config-load-" + GetParam().name + ".txt", sent);
    }
}

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Families, ConfigFileValuesInProcess, ::testing::ValuesIn(FAMILIES),
                         [](const ::testing::TestParamInfo<Family>& info) { return info.param.name; });

}  // namespace
