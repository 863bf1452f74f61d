// The probe's wait is half the login's time-out, but never none: with the lowest time-out
// accepted, a receiver that answers within a millisecond is found. On the scripted network the
// reply's delay is exact, so the case does not depend on how busy the machine is.
#include <gtest/gtest.h>

#include <vector>

#include "LoginCommands.h"
#include "ScriptedNetwork.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint16_t STATUS_POLL_PORT = 8209;
const uint16_t PID_PORT = 6519;
const size_t STATUS_REQUEST_SIZE = 6;
const size_t PID_REPLY_SIZE = 56;

// A K41M09's status packet: its device code, firmware and MAC, the rest zero.
Bytes k41m09Status() {
    Bytes packet(180, 0);
    packet[32] = 85;
    packet[33] = 0x2A;
    const uint8_t mac[] = {0x02, 0x47, 0x19, 0x00, 0xAB, 0x09};
    std::copy(mac, mac + 6, packet.begin() + 34);
    return packet;
}

// Answers status requests after delayMicros and the PID read (the login) at once.
void answerAfter(ScriptedNetwork& network, long long delayMicros) {
    network.respond([delayMicros](ScriptedNetwork& net, const ScriptedNetwork::Sent& sent) {
        if (sent.port == STATUS_POLL_PORT && sent.bytes.size() == STATUS_REQUEST_SIZE) {
            net.deliverLater(sent.fd, k41m09Status(), sent.to, sent.port, delayMicros);
        } else if (sent.port == PID_PORT) {
            net.deliver(sent.fd, Bytes(PID_REPLY_SIZE, 0), sent.to, sent.port);
        }
    });
}

int loginWithTimeout(int timeout) {
    testing::internal::CaptureStdout();
    int result = login_command("127.0.0.2", timeout, false, "password");
    testing::internal::GetCapturedStdout();
    logout_command();
    return result;
}

TEST(ProbeTimeout, TheLowestTimeoutStillWaitsAMillisecond) {
    ScriptedNetwork network;
    answerAfter(network, 500);
    EXPECT_EQ(loginWithTimeout(1), 0);
    EXPECT_EQ(network.openSockets(), 0u);
}

TEST(ProbeTimeout, AReplyLaterThanTheProbesWaitIsNotTaken) {
    ScriptedNetwork network;
    answerAfter(network, 1500);
    EXPECT_EQ(loginWithTimeout(1), -1);
    answerAfter(network, 1500);
    EXPECT_EQ(loginWithTimeout(4), 0) << "half of 4 ms is long enough";
}

}  // namespace
