/*
 * Drives SimulatedK62Receiver through its UDP ports and checks the reply bytes, the tables it
 * keeps and the verdict it records for a datagram. The fixture starts a receiver with the default
 * config, and a test that needs another model or setting replaces it with startWith(). Requests go
 * out through ask(), which notes how many datagrams the port should have seen, and lastVerdict()
 * waits for that count before it looks. Signed messages are a body, two random bytes and a 20-byte
 * signature. Some come from TestSigner, others are fixed byte strings from witness, which check
 * the signing and ciphering independently of the test's own helpers.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "Keycrypt.h"
#include "LoopbackAddressClaim.h"
#include "SimTestConfig.h"
#include "SimWitness.h"
#include "SimulatedK62Receiver.h"
#include "UdpTestClient.h"
#include "support/TestNamespace.h"

namespace {

const int SILENCE_MS = 300;  // long enough for a loopback answer that is not coming

class SimK62ReceiverNet : public ::testing::Test {
protected:
    // May be called again within a test. The assignment destroys the previous receiver before the
    // new one is started, and its tables and datagram record go with it. A failed ASSERT here
    // leaves just this function, so tests that call it wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void startWith(const KTabSimConfig& config) {
        sim = std::make_unique<SimulatedK62Receiver>(config);
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(client.ok());
    }
    void SetUp() override { startWith(testConfig()); }

    std::optional<UdpReply> ask(uint16_t port, const std::vector<uint8_t>& bytes,
                                int timeoutMs = UdpTestClient::REPLY_WAIT_MS) {
        // Counted before sending, as the receiver may record the datagram at once. With two
        // already on the port, the count to wait for is three.
        awaited[port] = sim->received(port).size() + 1;
        return client.exchange(sim->address(), port, bytes, timeoutMs);
    }
    // The verdict on the latest datagram asked on port, once the receiver has recorded it.
    SimVerdict lastVerdict(uint16_t port) {
        // The client can give up before the receiver's record is written, hence the wait. The
        // count goes stale after clearDatagrams() or startWith(), so ask on the port again before
        // calling this. The minimum of 1 covers a port that was never asked, for which the map
        // yields 0.
        EXPECT_TRUE(sim->waitForReceived(port, std::max<size_t>(awaited[port], 1), UdpTestClient::REPLY_WAIT_MS));
        std::vector<SimDatagram> got = sim->received(port);
        // If nothing was recorded the expectation above has already failed; the fallback just
        // keeps back() off an empty vector.
        return got.empty() ? SimVerdict::UNSUPPORTED : got.back().verdict;
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
    UdpTestClient client;
    std::map<uint16_t, size_t> awaited;  // datagrams on the port once the latest ask has arrived
};

// A complete 248-byte read: 226 bytes of body, two random bytes and the stored 20-byte signature.
// TestSigner takes no part, so an error shared by signer and receiver cannot hide here.
std::vector<uint8_t> pidReadRequest() {
    std::vector<uint8_t> request = messageBody(248, 1);
    request.push_back(0x34);
    request.push_back(0x12);
    request.insert(request.end(), witness::PID_READ_SIGNATURE.begin(), witness::PID_READ_SIGNATURE.end());
    return request;
}

}  // namespace

TEST_F(SimK62ReceiverNet, StatusRequestIsAnsweredWith424BytesFromThePollPort) {
    auto reply = ask(ktabport::STATUS_POLL, STATUS_REQUEST);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->bytes.size(), 424u);
    EXPECT_EQ(reply->address, sim->address());
    EXPECT_EQ(reply->port, ktabport::STATUS_POLL);
    // 115 is the device code of the K62M20.
    EXPECT_EQ(reply->bytes[32], 115);
    EXPECT_EQ(std::vector<uint8_t>(reply->bytes.begin() + 34, reply->bytes.begin() + 40),
              std::vector<uint8_t>(TEST_MAC.begin(), TEST_MAC.end()));
    const std::string reported = std::to_string(reply->bytes[40]) + "." + std::to_string(reply->bytes[41]) + "." +
                                 std::to_string(reply->bytes[42]) + "." + std::to_string(reply->bytes[43]);
    // The packet names the loopback address the receiver is bound to, so clients see the same
    // address in the data as on the datagram.
    EXPECT_EQ(reported, sim->address());
}

TEST_F(SimK62ReceiverNet, RecordsEveryDatagramWithItsPeer) {
    ASSERT_TRUE(ask(ktabport::STATUS_POLL, STATUS_REQUEST));
    std::vector<SimDatagram> in = sim->received(ktabport::STATUS_POLL);
    std::vector<SimDatagram> out = sim->sent(ktabport::STATUS_POLL);
    ASSERT_EQ(in.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(in[0].bytes, STATUS_REQUEST);
    EXPECT_EQ(in[0].peerAddress, "127.0.0.1");
    EXPECT_EQ(in[0].peerPort, client.port());
    EXPECT_EQ(in[0].verdict, SimVerdict::ACCEPTED);
    // Holds because nothing changes the receiver's state between its answer and this call.
    EXPECT_EQ(out[0].bytes, sim->statusPacketNow());
    EXPECT_EQ(out[0].peerPort, client.port());
    sim->clearDatagrams();
    EXPECT_TRUE(sim->datagrams().empty());
}

TEST_F(SimK62ReceiverNet, OtherBytesOnThePollPortAreNotAnswered) {
    EXPECT_FALSE(ask(ktabport::STATUS_POLL, {0x47, 0x47, 0x48, 0x48, 0x49}, SILENCE_MS));
    // Length is judged before content: five bytes fail here, while the six below get past the
    // length check and fail on their last value.
    EXPECT_EQ(lastVerdict(ktabport::STATUS_POLL), SimVerdict::BAD_LENGTH);
    EXPECT_FALSE(ask(ktabport::STATUS_POLL, {0x47, 0x47, 0x48, 0x48, 0x49, 0x48}, SILENCE_MS));
    EXPECT_EQ(lastVerdict(ktabport::STATUS_POLL), SimVerdict::BAD_CONTENT);
}

TEST_F(SimK62ReceiverNet, SignedPIDReadWithTheRightPasswordIsAnswered) {
    auto reply = ask(ktabport::PID, pidReadRequest());
    ASSERT_TRUE(reply);
    std::vector<uint8_t> expected = messageBody(248, 1);
    // An unused route reads as PID word 0x1FFF with an empty mask. The 32 routes take 4 bytes each
    // from byte 2, so route 31 is at 126 and the table ends at 130.
    for (int i = 0; i < 32; ++i) {
        expected[2 + 4 * i] = 0x1F;
        expected[3 + 4 * i] = 0xFF;
    }
    expected.push_back(0x34);
    expected.push_back(0x12);
    // The two random bytes come back unchanged, but the signature is a different one because the
    // signed fields differ from the request's.
    expected.insert(expected.end(), witness::PID_READ_REPLY_SIGNATURE.begin(), witness::PID_READ_REPLY_SIGNATURE.end());
    EXPECT_EQ(reply->bytes, expected);
    EXPECT_EQ(reply->port, ktabport::PID);
}

TEST_F(SimK62ReceiverNet, BadSignaturesAreNotAnswered) {
    std::vector<uint8_t> flipped = pidReadRequest();
    // Byte 240 lies in the signature, which runs from 228 to 247.
    flipped[240] ^= 0x01;
    std::vector<uint8_t> otherRandom = pidReadRequest();
    // Byte 226 is the first random byte. Changing it must also break the signature, which shows
    // that the signature covers the random bytes.
    otherRandom[226] ^= 0x01;
    // The last two are well formed but signed with other passwords.
    const std::vector<std::vector<uint8_t>> refused = {
        flipped, otherRandom, signedRequest(248, 1, "Secret"), signedRequest(248, 1, "")};
    for (const auto& request : refused) {
        EXPECT_FALSE(ask(ktabport::PID, request, SILENCE_MS));
    }
    std::vector<SimDatagram> got = sim->received(ktabport::PID);
    ASSERT_EQ(got.size(), refused.size());
    for (const SimDatagram& datagram : got) {
        EXPECT_EQ(datagram.verdict, SimVerdict::BAD_SIGNATURE);
    }
    EXPECT_TRUE(sim->sent(ktabport::PID).empty());
}

TEST_F(SimK62ReceiverNet, OnlyTheFirstEightPasswordCharactersCount) {
    KTabSimConfig config = testConfig();
    // Cut to eight characters this is "longerth", which both passwords below also begin with, so
    // all three sign alike.
    config.password = "longerthan8";
    ASSERT_NO_FATAL_FAILURE(startWith(config));
    EXPECT_TRUE(ask(ktabport::PID, signedRequest(248, 1, "longerth")));
    EXPECT_TRUE(ask(ktabport::PID, signedRequest(248, 1, "longerthanever")));
}

TEST_F(SimK62ReceiverNet, WrongLengthOrOpcodeIsNotAnswered) {
    // The short message carries a proper signature over its own bytes, so its length is the one
    // thing wrong with it.
    std::vector<uint8_t> shortRequest = TestSigner(TEST_MAC, TEST_PASSWORD).sign(messageBody(247, 1), 1);
    EXPECT_FALSE(ask(ktabport::PID, shortRequest, SILENCE_MS));
    EXPECT_EQ(lastVerdict(ktabport::PID), SimVerdict::BAD_LENGTH);
    sim->clearDatagrams();
    // Right length and signature, but 3 is neither the read opcode 1 nor the write opcode 2.
    EXPECT_FALSE(ask(ktabport::PID, signedRequest(248, 3), SILENCE_MS));
    EXPECT_EQ(lastVerdict(ktabport::PID), SimVerdict::BAD_CONTENT);
}

TEST_F(SimK62ReceiverNet, PIDWriteIsKeptAndReadBack) {
    std::vector<uint8_t> body = messageBody(248, 2);
    body[2] = 0x21;  // route 0: PID 256 as MPE, to destination 0
    // Destinations are counted from the top bit of the 16-bit mask, so destination 0 is 0x8000.
    body[4] = 0x80;
    body[2 + 4 * 31] = 0x1F;
    body[3 + 4 * 31] = 0xFF;
    // The destinations follow the route table at byte 130. An entry is four address bytes and a
    // port, here 0x1388 = 5000.
    const uint8_t destination[] = {239, 1, 1, 1, 0x13, 0x88};
    std::copy(destination, destination + 6, body.begin() + 130);
    std::vector<uint8_t> write = TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 0x4321);
    auto ack = ask(ktabport::PID, write);
    ASSERT_TRUE(ack);
    ASSERT_EQ(ack->bytes.size(), 248u);
    // Compares the body alone, leaving the random bytes and signature of the acknowledgement open.
    EXPECT_EQ(std::vector<uint8_t>(ack->bytes.begin(), ack->bytes.begin() + 226),
              std::vector<uint8_t>(write.begin(), write.begin() + 226));

    KTabState kept = sim->tables();
    // The PID is the low 13 bits: 0x2100 & 0x1FFF = 0x0100 = 256. The bits above it are kept with
    // it in the same word.
    EXPECT_EQ(kept.pidRoutes[0].pidWord, 0x2100);
    EXPECT_EQ(kept.pidRoutes[0].destinationMask, 0x8000);
    // A write replaces the whole table. Route 1 was sent as zero, so it becomes 0 and does not
    // keep the 0x1FFF of an unused route.
    EXPECT_EQ(kept.pidRoutes[1].pidWord, 0x0000);
    EXPECT_EQ(kept.destinations[0].ip, (SimAddress{239, 1, 1, 1}));
    EXPECT_EQ(kept.destinations[0].port, 5000);

    auto read = ask(ktabport::PID, signedRequest(248, 1));
    ASSERT_TRUE(read);
    ASSERT_GE(read->bytes.size(), 226u);
    EXPECT_EQ(word(read->bytes, 0), 1);
    // Starts at byte 2 because the opcode differs: 1 in the read reply, 2 in the write.
    EXPECT_EQ(std::vector<uint8_t>(read->bytes.begin() + 2, read->bytes.begin() + 226),
              std::vector<uint8_t>(write.begin() + 2, write.begin() + 226));
    // The status packet is built from the same tables, so it shows the new route 0 at once.
    EXPECT_EQ(word(sim->statusPacketNow(), 136), 0x2100);
}

TEST_F(SimK62ReceiverNet, TablesRoundTripOnEveryModelThatHasThem) {
    // One row for a table on a model that has it. The fields end 22 bytes before the message does,
    // which leaves room for the random bytes and the signature: 88 - 22 = 66. CA_PROGRAM is the
    // row whose reply differs in length from its request.
    struct Row {
        const char* model;
        uint16_t port;
        size_t size;
        size_t fieldsEnd;  // table fields are bytes 2 .. fieldsEnd - 1
        size_t replySize;
    };
    const Row rows[] = {
        {"K62M20", ktabport::PAT, 88, 66, 88},
        {"K62M20", ktabport::CA_PROGRAM, 56, 34, 66},
        {"K62M19", ktabport::CAM_WATCHDOG, 26, 4, 26},
        {"K62", ktabport::IP_REMAP, 282, 260, 282},
        {"K62M25", ktabport::IP_REMAP, 282, 260, 282},
        {"K62M23", ktabport::KEY_SERVER, 30, 8, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.model) + " port " + std::to_string(row.port));
        ASSERT_NO_FATAL_FAILURE(startWith(testConfig(row.model)));
        std::vector<uint8_t> body = messageBody(row.size, 2);
        for (size_t i = 2; i < row.fieldsEnd; ++i) {
            // Since 7 is odd, any 256 neighbouring bytes all differ, so a field stored at the
            // wrong offset or with swapped bytes is noticed. Byte 2 becomes 15 and byte 3 becomes
            // 22.
            body[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        auto ack = ask(row.port, TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 9));
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->bytes.size(), row.replySize);
        auto read = ask(row.port, signedRequest(row.size, 1));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->bytes.size(), row.replySize);
        EXPECT_EQ(word(read->bytes, 0), 1);
        EXPECT_EQ(std::vector<uint8_t>(read->bytes.begin() + 2, read->bytes.begin() + row.fieldsEnd),
                  std::vector<uint8_t>(body.begin() + 2, body.begin() + row.fieldsEnd));
    }
}

TEST_F(SimK62ReceiverNet, CAListReplyCarriesEachProgramsStatus) {
    // The statuses have no place in a write, so they are set directly. The first and last entries
    // mark both ends of the list, and 0x0304 shows the byte order.
    sim->updateTables([](KTabState& s) {
        s.caPrograms[0] = 101;
        s.caStatus[0] = 2;
        s.caStatus[15] = 0x0304;
    });
    auto reply = ask(ktabport::CA_PROGRAM, signedRequest(56, 1));
    ASSERT_TRUE(reply);
    // The request's 34-byte body is followed by 16 status words: 34 + 32 = 66. The last one fills
    // bytes 64 and 65, so this reply has no random bytes or signature.
    ASSERT_EQ(reply->bytes.size(), 66u);
    EXPECT_EQ(word(reply->bytes, 2), 101);
    EXPECT_EQ(word(reply->bytes, 34), 2);
    EXPECT_EQ(word(reply->bytes, 64), 0x0304);
}

TEST_F(SimK62ReceiverNet, TablesAModelLacksAreSilent) {
    ASSERT_NO_FATAL_FAILURE(startWith(testConfig("K62")));
    EXPECT_FALSE(ask(ktabport::CA_PROGRAM, signedRequest(56, 1), SILENCE_MS));
    EXPECT_EQ(lastVerdict(ktabport::CA_PROGRAM), SimVerdict::UNSUPPORTED);
    EXPECT_FALSE(ask(ktabport::FIXED_KEYS, signedRequest(664, 1), SILENCE_MS));
    EXPECT_FALSE(ask(ktabport::PRODUCT_ID, {1, 2, 3}, SILENCE_MS));
    EXPECT_EQ(lastVerdict(ktabport::PRODUCT_ID), SimVerdict::UNSUPPORTED);
    ASSERT_NO_FATAL_FAILURE(startWith(testConfig("K62M21")));
    std::vector<uint8_t> body = messageBody(26, 0);
    // Carries the right reset word and a good signature, so the model is the one reason left to
    // refuse it.
    std::copy(TEST_RESET_WORD.begin(), TEST_RESET_WORD.end(), body.begin());
    EXPECT_FALSE(ask(ktabport::RESET, TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 1), SILENCE_MS));
    EXPECT_EQ(sim->tables().resets, 0);
}

TEST_F(SimK62ReceiverNet, FixedKeysAreDecipheredAndShownInTheClear) {
    ASSERT_NO_FATAL_FAILURE(startWith(testConfig("K62M25")));
    // The write is a stored message with enciphered keys. Its 664 bytes are the opcode, 64 entries
    // of 10 bytes and the usual 22 at the end.
    auto ack = ask(ktabport::FIXED_KEYS, fromHex(witness::FIXED_KEY_WRITE_HEX));
    ASSERT_TRUE(ack);
    KTabState kept = sim->tables();
    EXPECT_EQ(kept.fixedKeys[0].pidWord, 0x2064);
    EXPECT_EQ(kept.fixedKeys[0].key, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(kept.fixedKeys[1].pidWord, 0x00C8);
    EXPECT_EQ(kept.fixedKeys[1].key, (std::array<uint8_t, 8>{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}));
    EXPECT_EQ(kept.fixedKeys[63].pidWord, 0x1FFF);
    // An entry with the unused PID 0x1FFF holds an all-zero key.
    EXPECT_EQ(kept.fixedKeys[63].key, (std::array<uint8_t, 8>{}));

    auto read = ask(ktabport::FIXED_KEYS, signedRequest(664, 1));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->bytes.size(), 664u);
    // The first two entries, 10 bytes each: a PID word followed by its 8 key bytes, no longer
    // enciphered.
    EXPECT_EQ(std::vector<uint8_t>(read->bytes.begin() + 2, read->bytes.begin() + 22),
              fromHex("20640102030405060708" "00c8a1a2a3a4a5a6a7a8"));
}

TEST_F(SimK62ReceiverNet, FixedKeysUnderAnotherKeyStepDecipherToOtherKeys) {
    KTabSimConfig config = testConfig("K62M25");
    config.keyStep = TEST_KEY_STEP + 1;
    ASSERT_NO_FATAL_FAILURE(startWith(config));
    // Authentic, so it is taken, but deciphered into other keys than were meant.
    ASSERT_TRUE(ask(ktabport::FIXED_KEYS, fromHex(witness::FIXED_KEY_WRITE_HEX)));
    EXPECT_NE(sim->tables().fixedKeys[1].key, (std::array<uint8_t, 8>{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}));
}

TEST_F(SimK62ReceiverNet, PasswordChangeIsDecipheredAndTakesEffect) {
    auto ack = ask(ktabport::SET_PASSWORD, witness::SET_PASSWORD_MESSAGE);
    ASSERT_TRUE(ack);
    // The acknowledgement is the message as received, still enciphered, not the deciphered text.
    EXPECT_EQ(ack->bytes, witness::SET_PASSWORD_MESSAGE);
    KTabState kept = sim->tables();
    EXPECT_EQ(kept.password, "newpw");
    EXPECT_EQ(kept.passwordChanges, 1);
    // The old password stops working at once, without a restart of the receiver.
    EXPECT_FALSE(ask(ktabport::PID, signedRequest(248, 1, TEST_PASSWORD), SILENCE_MS));
    EXPECT_TRUE(ask(ktabport::PID, signedRequest(248, 1, "newpw")));
}

TEST_F(SimK62ReceiverNet, PasswordChangeChecksSignatureAndMAC) {
    std::vector<uint8_t> tampered = witness::SET_PASSWORD_MESSAGE;
    // Byte 30 is in the signature. The enciphered part is just the first 16 bytes, so deciphering
    // still gives the original text.
    tampered[30] ^= 0x80;
    EXPECT_FALSE(ask(ktabport::SET_PASSWORD, tampered, SILENCE_MS));
    EXPECT_EQ(lastVerdict(ktabport::SET_PASSWORD), SimVerdict::BAD_SIGNATURE);

    // Well signed and enciphered, for another receiver's MAC.
    std::vector<uint8_t> body = {0x02, 0x47, 0x19, 0x00, 0x00, 0x01, 0, 0, 'x', 'y', 0, 0, 0, 0, 0, 0};
    // The signing password is the new one carried in the body, "xy".
    std::vector<uint8_t> other = TestSigner({0x02, 0x47, 0x19, 0xAA, 0xBB, 0xCC}, "xy").sign(body, 5);
    // Enciphered after signing, because the signature is made over the clear body. Two 8-byte
    // blocks cover the 16 bytes of body, and the random bytes and signature stay in the clear.
    encrypt(TEST_TRANSPORT_KEY.data(), &other[0]);
    encrypt(TEST_TRANSPORT_KEY.data(), &other[8]);
    sim->clearDatagrams();
    EXPECT_FALSE(ask(ktabport::SET_PASSWORD, other, SILENCE_MS));
    EXPECT_EQ(lastVerdict(ktabport::SET_PASSWORD), SimVerdict::BAD_CONTENT);
    // Neither refused message may leave a trace in the kept password.
    EXPECT_EQ(sim->tables().password, TEST_PASSWORD);
}

TEST_F(SimK62ReceiverNet, RFMessageIsKeptAndReported) {
    // Big-endian words: 0x6B6C is the symbol rate 27500, 0x3C8C the frequency 15500, and 0xD9EA
    // the signed local oscillator, 55786 - 65536 = -9750.
    std::vector<uint8_t> body = {0x6B, 0x6C, 0x3C, 0x8C, 0x83, 0x00, 0xD9, 0xEA};
    std::vector<uint8_t> message = TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 0x0A0B);
    auto ack = ask(ktabport::RF, message);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->bytes, message);
    KTabRFSettings rf = sim->tables().rf;
    EXPECT_EQ(rf.symbolRate, 27500);
    EXPECT_EQ(rf.frequency, 15500);
    EXPECT_EQ(rf.lnbConfig, 0x83);
    EXPECT_EQ(rf.localOscillator, -9750);
    std::vector<uint8_t> status = sim->statusPacketNow();
    EXPECT_EQ(std::vector<uint8_t>(status.begin() + 60, status.begin() + 65),
              (std::vector<uint8_t>{0x6B, 0x6C, 0x3C, 0x8C, 0x83}));
    // The oscillator is reported apart from the other RF fields, at byte 134, in the same two's
    // complement form.
    EXPECT_EQ(word(status, 134), 0xD9EA);
}

TEST_F(SimK62ReceiverNet, ResetNeedsTheResetWord) {
    std::vector<uint8_t> body = messageBody(26, 0);
    // The reset word stands where other messages have their opcode, so it overwrites the one
    // messageBody() put there.
    std::copy(TEST_RESET_WORD.begin(), TEST_RESET_WORD.end(), body.begin());
    std::vector<uint8_t> reset = TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 1);
    auto ack = ask(ktabport::RESET, reset);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->bytes, reset);
    EXPECT_EQ(sim->tables().resets, 1);

    // One bit of the reset word is wrong, but the message is signed again below, so it is refused
    // for its content and not its signature.
    body[3] ^= 1;
    sim->clearDatagrams();
    EXPECT_FALSE(ask(ktabport::RESET, TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 1), SILENCE_MS));
    EXPECT_EQ(lastVerdict(ktabport::RESET), SimVerdict::BAD_CONTENT);
    EXPECT_EQ(sim->tables().resets, 1);
}

TEST_F(SimK62ReceiverNet, NetworkChangeIsAcknowledgedThenTheReceiverMoves) {
    const std::string before = sim->address();
    // A free loopback address is needed, since the receiver really binds to it after the change.
    const std::string target = LoopbackAddressClaim::reserveSpare();
    ASSERT_FALSE(target.empty());
    std::vector<uint8_t> body(24);
    unsigned a, b, c, d;
    ASSERT_EQ(sscanf(target.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d), 4);
    const uint8_t settings[] = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d), 255, 0, 0, 0, 127, 0, 0, 1,
                                127, 0, 0, 1, 0x1F, 0x40, 0x22, 0x75, 0x00, 0x04, 0x00, 0x00};
    std::copy(settings, settings + 24, body.begin());
    std::vector<uint8_t> message = TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 7);
    auto ack = ask(ktabport::NETWORK, message);
    ASSERT_TRUE(ack);
    // The answer must still come from the old address, or the client could not match it to its
    // request.
    EXPECT_EQ(ack->address, before);
    EXPECT_EQ(ack->bytes, message);

    KTabNetworkSettings network = sim->tables().network;
    EXPECT_EQ(network.unicastStatusPort, 8000);
    EXPECT_EQ(network.broadcastStatusPort, 8821);
    EXPECT_TRUE(network.igmp);
    // The move follows the acknowledgement, so the address may lag behind it. Checks every 10 ms,
    // up to about the normal reply time, rather than sleeping for a fixed period.
    for (int wait = 0; wait < UdpTestClient::REPLY_WAIT_MS / 10 && sim->address() != target; ++wait) {
        usleep(10000);
    }
    ASSERT_EQ(sim->address(), target);
    auto status = client.exchange(target, ktabport::STATUS_POLL, STATUS_REQUEST);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->address, target);
    ASSERT_GE(status->bytes.size(), 44u);
    EXPECT_EQ(status->bytes[40], a);
    EXPECT_EQ(status->bytes[43], d);
    // Another test's receiver may take the old address at once; a poll sent there would land
    // in its record, so the old address is asked only while this test holds it.
    const size_t polls = sim->received(ktabport::STATUS_POLL).size();
    LoopbackAddressClaim old;
    // If another receiver already holds the address the poll is skipped; the count below is
    // checked either way.
    if (old.claim(before)) {
        EXPECT_FALSE(client.exchange(before, ktabport::STATUS_POLL, STATUS_REQUEST, SILENCE_MS));
    }
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), polls);
}

TEST_F(SimK62ReceiverNet, DiscoveryRequestIsAnsweredWithTheIdentity) {
    auto reply = ask(SimulatedReceiver::DISCOVERY_PORT, witness::DISCOVERY_REQUEST);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->bytes.size(), 40u);
    EXPECT_EQ(reply->port, SimulatedReceiver::DISCOVERY_PORT);
    EXPECT_EQ(word(reply->bytes, 0), 0x800C);
    EXPECT_EQ(word(reply->bytes, 2), 115);
    EXPECT_EQ(std::vector<uint8_t>(reply->bytes.begin() + 20, reply->bytes.begin() + 26),
              std::vector<uint8_t>(TEST_MAC.begin(), TEST_MAC.end()));
    // The identity also carries the receiver's address, whose first byte is 127 on loopback.
    EXPECT_EQ(reply->bytes[26], 127);

    std::vector<uint8_t> forged = witness::DISCOVERY_REQUEST;
    // The identity request has a signature of its own, which covers this byte.
    forged[2] ^= 1;
    EXPECT_FALSE(ask(SimulatedReceiver::DISCOVERY_PORT, forged, SILENCE_MS));
    EXPECT_EQ(lastVerdict(SimulatedReceiver::DISCOVERY_PORT), SimVerdict::BAD_SIGNATURE);
}

TEST_F(SimK62ReceiverNet, DiscoveryCanBeLeftUnanswered) {
    KTabSimConfig config = testConfig();
    config.answerDiscovery = false;
    ASSERT_NO_FATAL_FAILURE(startWith(config));
    EXPECT_FALSE(ask(SimulatedReceiver::DISCOVERY_PORT, witness::DISCOVERY_REQUEST, SILENCE_MS));
    // The port still receives and records; it just gives no answer.
    EXPECT_EQ(lastVerdict(SimulatedReceiver::DISCOVERY_PORT), SimVerdict::UNSUPPORTED);
    EXPECT_TRUE(ask(ktabport::STATUS_POLL, STATUS_REQUEST));
}

TEST_F(SimK62ReceiverNet, PeriodicStatusReachesItsPort) {
    UdpTestClient listener;
    sim->startPeriodicStatus("127.0.0.1", listener.port(), 20);
    // Two packets are needed to show that the sending repeats.
    for (int i = 0; i < 2; ++i) {
        auto packet = listener.receive(UdpTestClient::REPLY_WAIT_MS);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->bytes.size(), 424u);
        EXPECT_EQ(packet->address, sim->address());
    }
    sim->stopPeriodicStatus();
    // A single status can still be sent on request once the periodic sending has stopped.
    EXPECT_TRUE(sim->sendStatusTo("127.0.0.1", listener.port()));
}

TEST_F(SimK62ReceiverNet, RefusesToSendOutsideLoopback) {
    // Should the refusal ever break, the datagram would really be sent, so the test runs just
    // where it cannot get out.
    if (!TestNamespace::inside()) {
        GTEST_SKIP() << "only inside the test network namespace, where nothing could leave";
    }
    EXPECT_FALSE(sim->sendStatusTo("192.0.2.1", 6516));
    // The refused send must not appear in the record as if it had taken place.
    for (const SimDatagram& datagram : sim->datagrams()) {
        EXPECT_NE(datagram.peerAddress, "192.0.2.1");
    }
}

TEST_F(SimK62ReceiverNet, StopsCleanlyAndStartsAgain) {
    const std::string at = sim->address();
    sim->stop();
    // A second stop has to be harmless, as a test may stop a receiver that is already down.
    sim->stop();
    EXPECT_FALSE(sim->running());
    {
        // Held while asked, so that no other test's receiver takes the address and answers.
        LoopbackAddressClaim stopped;
        if (stopped.claim(at)) {
            EXPECT_FALSE(client.exchange(at, ktabport::STATUS_POLL, STATUS_REQUEST, SILENCE_MS));
        }
    }
    // The claim went out of scope with the block above. Held any longer, it could keep the
    // receiver from binding its address again.
    ASSERT_TRUE(sim->start()) << sim->error();
    EXPECT_TRUE(ask(ktabport::STATUS_POLL, STATUS_REQUEST));
}
