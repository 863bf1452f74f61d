// A firmware setting (TAVI_TRANSPORT_KEY, TAVI_KEY_STEP, TAVI_RESET_WORD, TAVI_DOWNLOAD_TOKEN)
// set but malformed, on each command that carries it, in every family that does: the setting's
// warning and a line saying the request was not sent go to standard error, the command's own
// failure text (never the receiver's silence) to standard output, the run ends with status 1
// and the receiver gets no datagram of that request. A setting a family's request does not
// carry leaves the command working.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FirmwareFixture.h"
#include "ReceiverSecrets.h"
#include "SimBytes.h"
#include "SimulatedK41M09Receiver.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62M26Receiver.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "SimulatedK83Receiver.h"
#include "support/InProcessRun.h"
#include "support/OnScriptedNetwork.h"
#include "support/OneShotFailures.h"
#include "support/ReceiverOf.h"

namespace {

// Whether a datagram the program sent to the receiver belongs to the request under test.
using RequestTest = std::function<bool(const SimulatedReceiver&, const ScriptedNetwork::Sent&)>;

const char* const PASSWORD = "secret";
const char* const MALFORMED = "0x1234";
const std::string CHANGE_FAILED = "\n\aError changing password.\n";
// Stands for the path of a code file the case makes.
const char* const CODE_FILE = "<code file>";

struct SecretCase {
    const char* name;
    MakeReceiver make;
    const char* variable;
    std::vector<std::string> switches;
    RequestTest isRequest;
    // What the run printed, and how many datagrams of the request it sent.
    std::string out;
    std::string err;
    int status;
    size_t requests;
};

void PrintTo(const SecretCase& c, std::ostream* os) {
    *os << c.name;
}

std::string warning(const char* variable, int digits) {
    return std::string("tavi: ") + variable + " must be " + std::to_string(digits) +
           " hexadecimal digits; its value is not used.\n";
}

std::string notSent(const std::string& request) {
    return "tavi: the " + request + " request was not sent.\n";
}

template <class Sim>
MakeReceiver ktabModel(const char* model) {
    return receiverOf<Sim, KTabSimConfig>(PASSWORD,
                                          [model](KTabSimConfig& c) { c.model = KTabSimModel::byName(model); });
}

// One receiver of each family.
const MakeReceiver K62 = ktabModel<SimulatedK62Receiver>("K62M20");
const MakeReceiver K41TAB = ktabModel<SimulatedK41TabReceiver>("K41M11");
const MakeReceiver K83M29 = receiverOf<SimulatedK83M29Receiver, K83M29SimConfig>(PASSWORD);
const MakeReceiver K83 = receiverOf<SimulatedK83Receiver, K83SimConfig>(PASSWORD);
const MakeReceiver K62M26 = receiverOf<SimulatedK62M26Receiver, K62M26SimConfig>(PASSWORD);
const MakeReceiver K41M09 = receiverOf<SimulatedK41M09Receiver, K41M09SimConfig>(PASSWORD);

RequestTest toPort(uint16_t port) {
    return [port](const SimulatedReceiver&, const ScriptedNetwork::Sent& d) { return d.port == port; };
}

// The download's request and handshake: the first two datagrams it would send.
RequestTest toDownloadPorts() {
    return [](const SimulatedReceiver&, const ScriptedNetwork::Sent& d) {
        return d.port == dlport::REQUEST || d.port == dlport::HANDSHAKE;
    };
}

RequestTest k83Opcode(uint16_t opcode) {
    return [opcode](const SimulatedReceiver& sim, const ScriptedNetwork::Sent& d) {
        return d.port == static_cast<const SimulatedK83Receiver&>(sim).commandPort() && d.bytes.size() >= 2 &&
               simbytes::get16(d.bytes, 0) == opcode;
    };
}

const std::string RESET_WORD_REFUSED = warning(ReceiverSecrets::RESET_WORD_VARIABLE, 8) + notSent("reset");
const std::string KEY_REFUSED = warning(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, 32) + notSent("password change");
const std::string TOKEN_REFUSED = warning(ReceiverSecrets::DOWNLOAD_TOKEN_VARIABLE, 18) + notSent("firmware download");

SecretCase refusedReboot(const char* name, MakeReceiver make) {
    return {name, make, ReceiverSecrets::RESET_WORD_VARIABLE, {"-reboot"}, toPort(ktabport::RESET), END_OF_RUN,
            RESET_WORD_REFUSED, 1, 0};
}

SecretCase refusedPassword(const char* name, MakeReceiver make,
                           RequestTest isRequest = toPort(ktabport::SET_PASSWORD)) {
    return {name, make, ReceiverSecrets::TRANSPORT_KEY_VARIABLE, {"-setpassword", "newpass"}, isRequest,
            CHANGE_FAILED + END_OF_RUN, KEY_REFUSED, 1, 0};
}

SecretCase refusedDownload(const char* name, MakeReceiver make) {
    return {name, make, ReceiverSecrets::DOWNLOAD_TOKEN_VARIABLE, {"-updatefirmware", CODE_FILE}, toDownloadPorts(),
            firmware::RUN_LINE, TOKEN_REFUSED, 1, 0};
}

const SecretCase CASES[] = {
    refusedReboot("K62ResetWord", K62),
    refusedReboot("K41TabResetWord", K41TAB),
    refusedReboot("K83M29ResetWord", K83M29),
    refusedReboot("K62M26ResetWord", K62M26),
    refusedReboot("K41M09ResetWord", K41M09),
    refusedPassword("K62TransportKey", K62),
    refusedPassword("K41TabTransportKey", K41TAB),
    refusedPassword("K83M29TransportKey", K83M29),
    refusedPassword("K83TransportKey", K83, k83Opcode(k83op::SET_PASSWORD)),
    refusedPassword("K62M26TransportKey", K62M26),
    refusedPassword("K41M09TransportKey", K41M09),
    refusedDownload("K62M28DownloadToken", ktabModel<SimulatedK62Receiver>("K62M28")),
    refusedDownload("K83M29DownloadToken", K83M29),
    // A K83 reset carries no reset word, and a password change no key step.
    {"K83RebootWithoutResetWord", K83, ReceiverSecrets::RESET_WORD_VARIABLE, {"-reboot"}, k83Opcode(k83op::RESET),
     "\nReceiver reboot is complete.\n" + END_OF_RUN, "", 0, 1},
    {"K62PasswordWithoutKeyStep", K62, ReceiverSecrets::KEY_STEP_VARIABLE, {"-setpassword", "newpass"},
     toPort(ktabport::SET_PASSWORD), "\nPassword changed successfully.\n" + END_OF_RUN, "", 0, 1},
};

class MalformedSecretInProcess : public OnScriptedNetwork<::testing::TestWithParam<SecretCase>> {
protected:
    firmware::CodeFile code;
};

TEST_P(MalformedSecretInProcess, RefusesOnlyTheRequestThatCarriesIt) {
    const SecretCase& c = GetParam();
    std::unique_ptr<SimulatedReceiver> sim = c.make();
    ASSERT_TRUE(sim->attach(net)) << sim->error();
    secrets.set(c.variable, MALFORMED);
    std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
    for (const std::string& word : c.switches) {
        arguments.push_back(word == CODE_FILE ? code.path() : word);
    }

    InProcessResult result = runInProcess(net, arguments);

    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    size_t requests = 0;
    for (const ScriptedNetwork::Sent& d : net.sent()) {
        requests += d.to == sim->address() && c.isRequest(*sim, d) ? 1 : 0;
    }
    EXPECT_EQ(requests, c.requests);
}

INSTANTIATE_TEST_SUITE_P(Settings, MalformedSecretInProcess, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<SecretCase>& info) { return info.param.name; });

}  // namespace
