// The cipher settings and the key server of the K62M21, K62M22 and K62M23 against the
// simulated K62-family receiver on the scripted network: read-back, the key file check, the
// iterations range, what is committed, and what a silent cipher port costs.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "KTabTestModel.h"
#include "SimulatedK62Receiver.h"
#include "support/FaultMatrix.h"
#include "support/OnScriptedNetwork.h"
#include "support/ScratchFolder.h"

namespace {

using namespace faultmatrix;
using Bytes = std::vector<uint8_t>;

const char* const PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;
// The cipher message before its signature tail: opcode, key, version, iterations.
const size_t CIPHER_FIELDS = 68;
// The block flags tell the model which groups the receiver has. This one has the cipher key and
// version blocks; the K62M23 below has the key server block instead, and the tests expect each to
// use only its own port.
const K62ModelInfo K62M22_MODEL = {"K62M22", 121, R_K62M22,
                                   FPGA_VERSION_BLOCK | CAM_BLOCK | DESTINATIONS_AND_PAT_BLOCK | CIPHER_KEY_BLOCK |
                                       CIPHER_VERSION_BLOCK};
const K62ModelInfo K62M23_MODEL = {"K62M23", 122, R_K62M23,
                                   FPGA_VERSION_BLOCK | CAM_BLOCK | DESTINATIONS_AND_PAT_BLOCK | KEY_SERVER_BLOCK};

// A key of the test's own and its SHA-1 from Python's hashlib.
Bytes testKey() {
    // Byte i is i x 5 + 3 modulo 256, which gives 64 different values from 3 up to a wrapped 62 at
    // the end, so a shifted or shortened key cannot compare equal.
    Bytes key(64);
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<uint8_t>(i * 5 + 3);
    }
    return key;
}
// Belongs to exactly the bytes of testKey(); if that formula changes, this digest has to be
// computed again or no key file is accepted.
const Bytes KEY_DIGEST = {0x87, 0xcd, 0x98, 0xf2, 0xe4, 0x88, 0x6e, 0x12, 0x0b, 0xbb,
                          0x7a, 0x01, 0x6a, 0x8e, 0x61, 0x0b, 0x1d, 0x70, 0x3b, 0xaf};

// The layout of an accepted key file: 64 key bytes followed by the 20 digest bytes, 84 in all.
Bytes keyFileBytes() {
    Bytes file = testKey();
    file.insert(file.end(), KEY_DIGEST.begin(), KEY_DIGEST.end());
    return file;
}

// Runs a real model against a simulated receiver. A test logs in, sets pending values, applies
// them and then looks at three places: the datagrams that arrived, the receiver's own tables, and
// the model's current and pending values.
class KTabCipher : public OnScriptedNetwork<> {
protected:
    // Can be called again within one test to start over with a new receiver and model. Its
    // assertions only leave this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test too.
    void startLoggedIn(const K62ModelInfo& info) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(info.name);
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK62Receiver>(config);
        // Set before the receiver is attached, so the login reads these values. Later tests count
        // on iterations 7 and version 1 as the settings that stay when something else changes.
        sim->updateTables([](KTabState& s) {
            s.cipherIterations = 7;
            s.cipherVersion = 1;
            s.keyServerIp = {10, 1, 2, 3};
            s.keyServerPort = 40000;
        });
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        Bytes packet = sim->statusPacketNow();
        // The model gets only a pointer with no length, so the buffer is first brought to the full
        // packet size.
        packet.resize(STATUS_PACKET_SIZE);
        model = std::make_unique<KTabTestModel>(info, packet.data());
        // connect() takes no address, so the receiver's address has to be in place before it is
        // called.
        model->setCurrentParameter(RECEIVER_IP, sim->address(), 0);
        model->setRemote();
        QUELO_ERRORS error = Q_ERROR_FAILED;
        ASSERT_TRUE(model->connect(LINK_TIMEOUT_MS, error, false));
        ASSERT_TRUE(model->login(PASSWORD));
        ASSERT_TRUE(model->readCurrentSettings());
        // Drops the traffic of the login, so the tests count only the datagrams they cause
        // themselves.
        sim->clearDatagrams();
    }

    std::string writeFile(const Bytes& bytes) {
        const std::string file = keys.fileHolding("key", bytes);
        EXPECT_NE(file, "");
        return file;
    }

    // The one cipher message the last apply sent.
    Bytes cipherSent() {
        // Expects exactly one message since the last clearDatagrams(), so a test that applies
        // twice must clear in between. With none it returns an empty vector, which is why callers
        // check the size before they index.
        std::vector<SimDatagram> got = sim->received(ktabport::CIPHER_SABER);
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? Bytes() : got.back().bytes;
    }

    std::string current(ReceiverParameter p) { return model->getParameter(p, CURRENT).asString(); }
    std::string pending(ReceiverParameter p) { return model->getParameter(p, PENDING).asString(); }

    std::unique_ptr<SimulatedK62Receiver> sim;
    std::unique_ptr<KTabTestModel> model;
    ScratchFolder keys{"key"};
};

// Covers both kinds of model, each with a check that the other kind's port received nothing.
TEST_F(KTabCipher, ALoginReadsTheCipherSettingsOrTheKeyServer) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M22_MODEL));
    EXPECT_EQ(current(CIPHER_SABER_ITERATIONS), "7");
    EXPECT_EQ(current(CIPHER_SABER_VERSION), "2");  // shown as CipherSaber-2
    // The version is kept counting from 0 and shown counting from 1, so a stored 1 reads as "2".
    EXPECT_EQ(model->getParameter(CIPHER_SABER_VERSION, CURRENT).asShort(), 1);
    EXPECT_EQ(current(CIPHER_SABER_KEY_FILE), "");
    // The login's own read has been cleared away, so this second read leaves exactly one request
    // to examine.
    EXPECT_TRUE(model->readCurrentSettings());
    std::vector<SimDatagram> reads = sim->received(ktabport::CIPHER_SABER);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].verdict, SimVerdict::ACCEPTED);
    ASSERT_GE(reads[0].bytes.size(), CIPHER_FIELDS);
    EXPECT_EQ(Bytes(reads[0].bytes.begin(), reads[0].bytes.begin() + CIPHER_FIELDS), Bytes(CIPHER_FIELDS, 0))
        << "opcode 0, nothing set";
    EXPECT_TRUE(sim->received(ktabport::KEY_SERVER).empty());

    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M23_MODEL));
    EXPECT_EQ(current(CS_SERVER_IP), "10.1.2.3");
    EXPECT_EQ(current(CS_SERVER_PORT), "40000");
    EXPECT_TRUE(model->readCurrentSettings());
    std::vector<SimDatagram> serverReads = sim->received(ktabport::KEY_SERVER);
    ASSERT_EQ(serverReads.size(), 1u);
    ASSERT_GE(serverReads[0].bytes.size(), 8u);
    // The second byte is 1 for a read; the write test below expects 2 there, and the address and
    // port stay zero in a read.
    EXPECT_EQ(Bytes(serverReads[0].bytes.begin(), serverReads[0].bytes.begin() + 8), (Bytes{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(sim->received(ktabport::CIPHER_SABER).empty());
}

// A file needs at least 84 bytes and a digest that matches its first 64. Anything after byte 84 is
// ignored, so the 100-byte file is accepted.
TEST_F(KTabCipher, OnlyAWholeKeyFileWithItsDigestSendsTheKey) {
    Bytes flipped = keyFileBytes();
    // Index 70 lies in the digest, which starts at 64; the key itself is intact, so only comparing
    // the digest can reject this file.
    flipped[70] ^= 0x10;
    Bytes longer = keyFileBytes();
    longer.insert(longer.end(), 16, 0xee);
    Bytes shorter = keyFileBytes();
    shorter.pop_back();
    const struct {
        const char* what;
        Bytes file;
        bool accepted;
    } cases[] = {
        {"84 bytes", keyFileBytes(), true},
        {"100 bytes", longer, true},
        {"83 bytes", shorter, false},
        {"a digest one bit off", flipped, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh login, since an accepted one changes the receiver's key and then
        // its iterations.
        ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M21_MODEL));
        ASSERT_TRUE(model->setParameter(CIPHER_SABER_KEY_FILE, writeFile(c.file)));
        EXPECT_EQ(model->apply(ALL_PARAMETERS), c.accepted);
        if (!c.accepted) {
            // A refused file must fail before anything is sent, and the name stays pending, so the
            // change is not lost.
            EXPECT_TRUE(sim->received(ktabport::CIPHER_SABER).empty());
            EXPECT_TRUE(model->isDirty(CIPHER_SABER_KEY_FILE));
            continue;
        }
        Bytes sent = cipherSent();
        ASSERT_GE(sent.size(), CIPHER_FIELDS);
        // Two opcode bytes come first, then the key in bytes 2 to 65, the version in 66 and the
        // iterations in 67, 68 in all.
        EXPECT_EQ(sent[0], 0);
        EXPECT_EQ(sent[1], 1) << "CIPHER_OP_NEW_KEY";
        EXPECT_EQ(Bytes(sent.begin() + 2, sent.begin() + 66), testKey());
        EXPECT_EQ(sent[67], 7) << "the current iterations";
        // Checks what the receiver stored as well as what was sent to it.
        const std::array<uint8_t, 64> kept = sim->tables().cipherKey;
        EXPECT_EQ(Bytes(kept.begin(), kept.end()), testKey());
        // The key goes once: the name is gone, the next write keeps the key.
        EXPECT_EQ(current(CIPHER_SABER_KEY_FILE), "");
        EXPECT_EQ(pending(CIPHER_SABER_KEY_FILE), "");
        EXPECT_FALSE(model->isDirty(CIPHER_SABER_KEY_FILE));
        sim->clearDatagrams();
        ASSERT_TRUE(model->setParameter(CIPHER_SABER_ITERATIONS, "9"));
        ASSERT_TRUE(model->apply(ALL_PARAMETERS));
        Bytes next = cipherSent();
        ASSERT_GE(next.size(), CIPHER_FIELDS);
        // Without a pending key file the opcode tells the receiver to keep its key, and the key
        // field goes out as zeros, not as the earlier key.
        EXPECT_EQ(next[1], 2) << "CIPHER_OP_KEEP_KEY";
        EXPECT_EQ(Bytes(next.begin() + 2, next.begin() + 66), Bytes(64, 0));
    }
}

TEST_F(KTabCipher, AMissingKeyFileSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M21_MODEL));
    // The path lies in the scratch folder but no file was written there; setting the name
    // succeeds, and the failure only comes when apply reads it.
    ASSERT_TRUE(model->setParameter(CIPHER_SABER_KEY_FILE, keys.path("no-such-key-file")));
    EXPECT_FALSE(model->apply(ALL_PARAMETERS));
    EXPECT_TRUE(sim->received(ktabport::CIPHER_SABER).empty());
}

// Iterations go out as 1 to 99, and what went out is what becomes current.
TEST_F(KTabCipher, IterationsAreSentInRangeAndCommittedAsSent) {
    // The number is first cut to one byte and then checked: 256 becomes 0 and so 1, while 300
    // becomes 44, which is in range and stays. A value out of range goes to 1, not to the nearest
    // end, so 100 also gives 1.
    const struct {
        const char* pending;
        uint8_t sent;
        const char* committed;
    } cases[] = {{"0", 1, "1"}, {"100", 1, "1"}, {"99", 99, "99"}, {"256", 1, "1"}, {"300", 44, "44"}, {"5", 5, "5"}};
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M22_MODEL));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pending);
        // All cases share one login, so the previous message has to be dropped before the next
        // apply.
        sim->clearDatagrams();
        ASSERT_TRUE(model->setParameter(CIPHER_SABER_ITERATIONS, c.pending));
        ASSERT_TRUE(model->apply(ALL_PARAMETERS));
        Bytes sent = cipherSent();
        ASSERT_GE(sent.size(), CIPHER_FIELDS);
        EXPECT_EQ(sent[1], 2) << "no key file: the key stays";
        EXPECT_EQ(sent[67], c.sent);
        EXPECT_EQ(sent[66], 1) << "the current version";
        EXPECT_EQ(current(CIPHER_SABER_ITERATIONS), c.committed);
        EXPECT_FALSE(model->isDirty(CIPHER_SABER_ITERATIONS));
        EXPECT_EQ(sim->tables().cipherIterations, c.sent);
    }
}

TEST_F(KTabCipher, AVersionChangeAloneKeepsTheKeyAndTheIterations) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M22_MODEL));
    // Parameters are set with the stored number, so "0" is sent as 0 and then shown as "1".
    ASSERT_TRUE(model->setParameter(CIPHER_SABER_VERSION, "0"));
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    Bytes sent = cipherSent();
    ASSERT_GE(sent.size(), CIPHER_FIELDS);
    Bytes expected(CIPHER_FIELDS, 0);
    expected[1] = 2;
    expected[66] = 0;
    expected[67] = 7;
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + CIPHER_FIELDS), expected);
    EXPECT_EQ(current(CIPHER_SABER_VERSION), "1");
}

// A cleared receiver (as a loaded file leaves it) names no key file: the key stays and the
// other cleared values go out in range.
TEST_F(KTabCipher, ClearedSettingsKeepTheKey) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M22_MODEL));
    model->clear(false);
    EXPECT_EQ(pending(CIPHER_SABER_KEY_FILE), "");
    // The result is not checked, because clearing affects other groups too and only the cipher
    // message matters here.
    model->apply(ALL_PARAMETERS);
    Bytes sent = cipherSent();
    ASSERT_GE(sent.size(), CIPHER_FIELDS);
    Bytes expected(CIPHER_FIELDS, 0);
    expected[1] = 2;
    // The version goes out as 0, but the iterations must not, so they are raised to 1.
    expected[67] = 1;
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + CIPHER_FIELDS), expected);
}

// After two opcode bytes come the four address bytes and the port, high byte first: 40000 is
// 0x9c40. Each address part is cut to one byte, so 300 becomes 44, and a part that is no number
// becomes 0. Port 65536 is cut to 16 bits and becomes 0. The committed texts follow the bytes
// sent, not the text entered.
TEST_F(KTabCipher, TheKeyServerGoesOutAsFourBytesAndAPort) {
    const struct {
        const char* ip;
        const char* port;
        Bytes fields;
        const char* committedIp;
        const char* committedPort;
    } cases[] = {
        {"192.168.7.9", "40000", {0, 2, 192, 168, 7, 9, 0x9c, 0x40}, "192.168.7.9", "40000"},
        {"10.1.x.4", "0", {0, 2, 10, 1, 0, 0, 0, 0}, "10.1.0.0", "0"},
        {"300.2.3.4", "65535", {0, 2, 44, 2, 3, 4, 0xff, 0xff}, "44.2.3.4", "65535"},
        {"1.2.3.4", "65536", {0, 2, 1, 2, 3, 4, 0, 0}, "1.2.3.4", "0"},
    };
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M23_MODEL));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ip) + ":" + c.port);
        sim->clearDatagrams();
        ASSERT_TRUE(model->setParameter(CS_SERVER_IP, c.ip));
        ASSERT_TRUE(model->setParameter(CS_SERVER_PORT, c.port));
        ASSERT_TRUE(model->apply(ALL_PARAMETERS));
        std::vector<SimDatagram> got = sim->received(ktabport::KEY_SERVER);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].verdict, SimVerdict::ACCEPTED);
        ASSERT_GE(got[0].bytes.size(), c.fields.size());
        EXPECT_EQ(Bytes(got[0].bytes.begin(), got[0].bytes.begin() + c.fields.size()), c.fields);
        EXPECT_EQ(current(CS_SERVER_IP), c.committedIp);
        EXPECT_EQ(current(CS_SERVER_PORT), c.committedPort);
    }
    // Reads the settings back from the receiver, so the address now comes from its tables and not
    // from the commit after the last apply.
    EXPECT_TRUE(model->readCurrentSettings());
    EXPECT_EQ(current(CS_SERVER_IP), "1.2.3.4");
}

// Four unanswered tries end the cipher step: the network group after it is not sent.
TEST_F(KTabCipher, ASilentCipherPortStopsTheApplyBeforeTheNetwork) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M21_MODEL));
    SimFaults silent;
    silent.silent = true;
    sim->setFaults(ktabport::CIPHER_SABER, silent);
    ASSERT_TRUE(model->setParameter(CIPHER_SABER_ITERATIONS, "12"));
    // Gives the network group something to send, so its empty port below means that the apply
    // stopped early and not that there was nothing to do.
    ASSERT_TRUE(model->setParameter(UNICAST_STATUS_PORT, "7000"));
    const Outcome apply = timed([this] { return model->apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    // Compared without tolerance, so a change in the number of tries or in their timeout shows up
    // here.
    EXPECT_EQ(apply.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(sim->received(ktabport::CIPHER_SABER).size(), 4u);
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty());
    // With no answer nothing is committed: the change stays pending and the current value is still
    // the 7 read at login.
    EXPECT_TRUE(model->isDirty(CIPHER_SABER_ITERATIONS));
    EXPECT_EQ(current(CIPHER_SABER_ITERATIONS), "7");
}

}  // namespace
