// Every family's password change against its simulated receiver on the scripted network, in
// buffers the test hands it: once the change is over, acknowledged or not, neither the record
// it signed with (the new password and the keys derived from it) nor the message (the
// enciphered block and its clear tail) holds anything of it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "PasswordChangeModels.h"
#include "ReceiverSecrets.h"
#include "ScriptedNetwork.h"
#include "SimulatedK41M09Receiver.h"
#include "SimulatedK62M26Receiver.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "SimulatedK83Receiver.h"
#include "support/OnScriptedNetwork.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char* const PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;

// A simulated receiver of a family, and the password it takes now.
struct FamilyReceiver {
    std::unique_ptr<SimulatedReceiver> sim;
    std::function<std::string()> password;
};

template <class Sim, class Config>
FamilyReceiver receiverOf(Config config) {
    config.password = PASSWORD;
    auto sim = std::make_unique<Sim>(config);
    const Sim* family = sim.get();
    return {std::move(sim), [family] { return family->snapshot().password; }};
}

struct Family {
    const char* name;
    int modelCode;
    bool fromDiscoveryReply;  // else from the status packet
    FamilyReceiver (*receiver)();
};

void PrintTo(const Family& family, std::ostream* os) {
    *os << family.name;
}

const Family FAMILIES[] = {
    {"KTab", R_K62M20, false,
     [] {
         KTabSimConfig config;
         config.model = KTabSimModel::byName("K62M20");
         return receiverOf<SimulatedK62Receiver>(config);
     }},
    {"KRow", R_K83M29, false, [] { return receiverOf<SimulatedK83M29Receiver>(K83M29SimConfig()); }},
    {"K62M26", R_K62M26, false, [] { return receiverOf<SimulatedK62M26Receiver>(K62M26SimConfig()); }},
    {"K41M09", R_K41M09, false, [] { return receiverOf<SimulatedK41M09Receiver>(K41M09SimConfig()); }},
    {"K83", R_K83M42, true,
     [] {
         K83SimConfig config;
         config.model = "K83M42";
         return receiverOf<SimulatedK83Receiver>(config);
     }},
};

class PasswordChangeWipe : public OnScriptedNetwork<testing::TestWithParam<std::tuple<Family, bool>>> {};

TEST_P(PasswordChangeWipe, LeavesNothingOfTheNewPasswordInItsBuffers) {
    const auto& [family, acknowledged] = GetParam();
    FamilyReceiver receiver = family.receiver();
    ASSERT_TRUE(receiver.sim->attach(net)) << receiver.sim->error();
    Bytes packet = family.fromDiscoveryReply ? receiver.sim->discoveryReplyNow() : receiver.sim->statusPacketNow();
    packet.resize(STATUS_PACKET_SIZE);
    std::unique_ptr<PasswordChangeModel> model =
        openPasswordChangeModel(family.modelCode, packet.data(), receiver.sim->address());
    ASSERT_NE(model, nullptr);
    QUELO_ERRORS error = Q_ERROR_FAILED;
    ASSERT_TRUE(model->receiver().connect(LINK_TIMEOUT_MS, error, false));
    ASSERT_TRUE(model->receiver().login(PASSWORD));

    unsigned char key[TRANSPORT_KEY_SIZE];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    if (!acknowledged) {
        key[0] ^= 0xFF;  // the receiver cannot read the change, and stays silent
    }
    Bytes record;
    Bytes message;
    EXPECT_EQ(model->changePasswordIn("newpass1", key, record, message), acknowledged);
    EXPECT_EQ(receiver.password(), acknowledged ? "newpass1" : PASSWORD);
    EXPECT_EQ(record, Bytes(record.size(), 0)) << "the record of the new password and of the keys derived from it";
    EXPECT_EQ(message, Bytes(message.size(), 0)) << "the message: its enciphered block and its clear tail";
}

INSTANTIATE_TEST_SUITE_P(Families, PasswordChangeWipe, testing::Combine(testing::ValuesIn(FAMILIES), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Acknowledged" : "Unanswered");
                         });

}  // namespace
