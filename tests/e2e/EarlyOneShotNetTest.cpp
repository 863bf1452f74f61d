// The built tavi against simulated early receivers: the probe's reply makes the model and
// nothing more is sent; the identity displays, the XML report and a CSV record show what the
// packet told; every setting, the password change and the model-checked commands fail with
// their texts.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedEarlyReceiver.h"
#include "support/CaseNames.h"
#include "support/OneShotFailures.h"
#include "support/ScratchFolder.h"
#include "support/TaviRun.h"

namespace {

// The same six bytes as MAC_TEXT, which spells each as two lowercase hex digits joined by dashes,
// so 0x0C reads 0c. Change the two together: the simulator is given this one and the tests look
// for the other in the output.
const SimMac MAC = {0x02, 0x47, 0x19, 0x00, 0x0C, 0xFE};
const char* const MAC_TEXT = "02-47-19-00-0c-fe";
const std::string NOT_AVAILABLE = "\nCommand not available for this receiver model.\n";

// One receiver model: deviceCode is what the simulator is configured with, and name is the exact
// text the program must then print. The load test also builds its XML root element from name, so
// K41M06 gives K41M06_CONFIG.
struct EarlyCase {
    const char* name;
    uint8_t deviceCode;
};

// gtest finds this by argument-dependent lookup and uses it to show the parameter in failure
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const EarlyCase& c, std::ostream* os) {
    *os << c.name;
}

const EarlyCase MODELS[] = {{"K41M06", 52}, {"K41M03", 50}, {"K41M04", 51}, {"W41", 67}, {"W41M08", 68}};

class EarlyOneShotNet : public ::testing::TestWithParam<EarlyCase> {
protected:
    // Each test gets a newly started simulator. A failed start is a fatal failure here, so gtest
    // skips the test body.
    void SetUp() override {
        EarlySimConfig config;
        config.deviceCode = GetParam().deviceCode;
        config.mac = MAC;
        sim = std::make_unique<SimulatedEarlyReceiver>(config);
        ASSERT_TRUE(sim->start()) << sim->error();
    }

    // Any password logs in; every run must leave only the probe's status request in the record.
    TaviResult run(std::vector<std::string> switches) {
        // The switches follow the address and password. At least one is needed, because the
        // failure messages below read switches[0].
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", "any password"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        // A test may call run several times on one simulator. Without this, a second run would
        // find the first run's poll still in the record and the one-port comparison would fail.
        sim->clearDatagrams();
        TaviResult result = runTavi(arguments);
        // The whole list is compared, so a repeated poll fails as surely as a datagram to another
        // port.
        EXPECT_EQ(portsReceived(*sim), std::vector<uint16_t>{SimulatedEarlyReceiver::STATUS_POLL_PORT})
            << switches[0];
        // Standard error must hold this line and nothing else, whichever switch was given and
        // whether or not the command succeeded.
        EXPECT_EQ(result.err, std::string("tavi: a ") + GetParam().name +
                                  " has no password check: it can be shown but not configured.\n")
            << switches[0];
        return result;
    }

    std::unique_ptr<SimulatedEarlyReceiver> sim;
};

TEST_P(EarlyOneShotNet, IdentityDisplays) {
    TaviResult result = run({"-shdev"});
    EXPECT_EQ(result.out, std::string("\n\tDevice Type:\t") + GetParam().name + "\n\tMAC Address:\t" + MAC_TEXT +
                              "\n\tDSP Firmware:\tVer. , Rev. " + END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    result = run({"-shlan"});
    // Values the probe did not supply leave their label with nothing after it, while IGMP still
    // reads OFF.
    EXPECT_EQ(result.out, std::string("\n\tNetwork Interface Settings:\n"
                                      "\n\tReceiver MAC Address:\t\t") +
                              MAC_TEXT + "\n\tReceiver IP:\t\t\t" + sim->address() +
                              "\n\tReceiver Subnet Mask:\t\t"
                              "\n\tDefault Gateway IP address:\t"
                              "\n\tUnicast Status Destination:\t:"
                              "\n\tBroadcast Status Port:\t\t"
                              "\n\tIGMP:\t\t\t\tOFF "
                              "\n\n\tEthernet Packets out since boot: \n" +
                              END_OF_RUN);
    EXPECT_EQ(result.status, 0);
}

TEST_P(EarlyOneShotNet, XmlStatusHoldsTheIdentityOnly) {
    TaviResult result = run({"-xmlstatus"});
    EXPECT_EQ(result.status, 0);
    for (const std::string& element :
         {std::string("<DEVICE_TYPE>") + GetParam().name + "</DEVICE_TYPE>",
          std::string("<RECEIVER_MAC>") + MAC_TEXT + "</RECEIVER_MAC>",
          "<RECEIVER_IP>" + sim->address() + "</RECEIVER_IP>"}) {
        EXPECT_NE(result.out.find(element), std::string::npos) << element << "\n" << result.out;
    }
    // Searched without angle brackets, so an empty SIGNAL_LOCK element would fail the test too.
    EXPECT_EQ(result.out.find("SIGNAL_LOCK"), std::string::npos) << result.out;
}

TEST_P(EarlyOneShotNet, ACsvRecordHasEmptyStatusFields) {
    ScratchFolder scratch("e2e-early-csv");
    const std::string file = scratch.path("status.csv");
    EXPECT_EQ(run({"-csv1status", file}).status, 0);
    std::ifstream in(file);
    std::string record;
    std::getline(in, record);
    // The first field is left out of the comparison, which starts at the model name. With no comma
    // in the record, npos + 1 wraps to 0 and the whole line is compared, so an empty or missing
    // file fails here without substr throwing.
    EXPECT_EQ(record.substr(record.find(',') + 1),
              std::string(GetParam().name) + "," + MAC_TEXT + "," + sim->address() + ",,,,,,,,,,,,,");
}

TEST_P(EarlyOneShotNet, NothingCanBeConfigured) {
    const struct {
        std::vector<std::string> switches;
        std::string out;  // the whole output: -setip runs alone, the last three after the run's empty line
    } cases[] = {
        {{"-sym", "30"}, "\nSymbol rate configuration failed.\n" + END_OF_RUN},
        {{"-rfreq", "1100"}, "\nReceive frequency configuration failed.\n" + END_OF_RUN},
        {{"-lnbpwr", "on"}, "\nError changing LNB power.\n" + END_OF_RUN},
        {{"-gway", "127.0.0.254"}, "\nDefault gateway configuration failed.\n" + END_OF_RUN},
        {{"-bsp", "8565"}, "\nBroadcast status port configuration failed.\n" + END_OF_RUN},
        {{"-setip", "10.9.8.7", "255.255.0.0"}, "\nIP address configuration failed.\a \n"},
        {{"-setpassword", "newpass1"}, "\n\aError changing password.\n" + END_OF_RUN},
        {{"-reboot"}, NOT_AVAILABLE + END_OF_RUN},
        {{"-recm", "dvbs"}, NOT_AVAILABLE + END_OF_RUN},
        {{"-goldcode", "5"}, END_OF_RUN + NOT_AVAILABLE},
        {{"-updatefirmware", "/dev/null"}, END_OF_RUN + NOT_AVAILABLE},
    };
    // All the cases share one simulator, and the checks are non-fatal, so one failing command does
    // not hide the results of those after it.
    for (const auto& c : cases) {
        TaviResult result = run(c.switches);
        EXPECT_EQ(result.out, c.out) << c.switches[0];
        EXPECT_EQ(result.status, 1) << c.switches[0];
    }
}

// Its apply always fails, so a load of a whole file is refused.
TEST_P(EarlyOneShotNet, ALoadFails) {
    ScratchFolder scratch("e2e-early-config");
    const std::string file = scratch.path("early.xml");
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the program is run to read it.
    std::ofstream(file) << "<" << GetParam().name << "_CONFIG>\n"
                        << "    <NETWORK ReceiverIP=\"" << sim->address()
                        << "\" SubnetMask=\"255.0.0.0\" DefaultGateway=\"127.0.0.1\" />\n"
                        << "    <SATELLITE><SIGNAL RF=\"1200\" SymbolRate=\"27500\" />"
                        << "<LNB><LNBSpec /><LNBControl /></LNB></SATELLITE>\n"
                        << "    <CONTENT><TRANSPORT_STREAM PIDS=\"Selected\" /></CONTENT>\n"
                        << "</" << GetParam().name << "_CONFIG>\n";
    TaviResult loaded = run({"-load", file});
    EXPECT_EQ(loaded.status, 1);
    EXPECT_EQ(loaded.out, "\nError loading configuration from file.\n" + END_OF_RUN);
}

// gtest requires the suffixes that caseNameField returns to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(EveryModel, EarlyOneShotNet, ::testing::ValuesIn(MODELS), caseNameField);

}  // namespace
