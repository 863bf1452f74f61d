// The KTab and K62 messages as built from the parameter store, byte by byte at their wire
// offsets, and read replies as stored back. Signatures and ciphertexts come from
// witness/ktab_witness.py (same inputs: MAC 02-47-19-01-02-03, password "secret", Random 0x1234,
// the built-in transport key, step and reset word).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KTabTestModel.h"
#include "MessageRandom.h"
#include "Password.h"
#include "ReceiverSecrets.h"
#include "WireFormat.h"
#include "support/SecretsEnvironment.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Goes out low byte first, so it shows up as 34 12 in the expected bytes, while the other
// multi-byte numbers go out high byte first: port 5000 is 13 88.
const uint16_t RANDOM = 0x1234;

// Copies the object representation of the message, padding included if there were any. The wire
// offsets in these tests therefore hold as long as the message structs stay packed and hold their
// data directly, without pointers.
template <class Message>
Bytes bytesOf(const Message& msg) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(&msg);
    return Bytes(begin, begin + sizeof msg);
}

// There is no bounds check: offset plus count must not exceed the size of the buffer, or the
// iterators run past its end.
Bytes slice(const Bytes& bytes, size_t offset, size_t count) {
    return Bytes(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + count));
}

// The signature is the last field of each signed message and directly follows the two random
// bytes. In the PID message the random number sits at 226 and the signature at 228 to 247. The
// buffer must hold at least 20 bytes, since the subtraction is unsigned and would wrap.
Bytes tail20(const Bytes& bytes) {
    return slice(bytes, bytes.size() - 20, 20);
}

// The length of the expected bytes decides how much is compared, so one case can span several
// neighbouring fields, such as an address and the port after it.
struct FieldCase {
    size_t offset;
    Bytes expected;
};

// Uses EXPECT rather than ASSERT, so one wrong field does not hide the others; the printed offset
// tells which one differs.
void expectFields(const Bytes& message, const std::vector<FieldCase>& fields) {
    for (const FieldCase& field : fields) {
        EXPECT_EQ(slice(message, field.offset, field.expected.size()), field.expected) << "offset " << field.offset;
    }
}

// Gives each test the same credentials and a way to build models and signed messages. The
// credentials live in m_sec, which is declared outside the fixture and so outlasts a single test;
// that is why both SetUp and TearDown wipe it. A derived fixture with its own SetUp has to call
// this one, or its messages are signed with wiped credentials.
class KTabMessageLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the copies. The password is copied without a terminator, so the zero
        // bytes after its six characters come from this wipe, and the signatures depend on the
        // credentials being exactly these.
        wipeCredentials(&m_sec);
        const unsigned char mac[] = {0x02, 0x47, 0x19, 0x01, 0x02, 0x03};
        memcpy(m_sec.macaddress, mac, sizeof mac);
        memcpy(m_sec.password, "secret", 6);
    }
    void TearDown() override {
        wipeCredentials(&m_sec);
        // Drops the fixed sequence, so that a number one test queued and did not use cannot turn
        // up in a message of the next test.
        setMessageRandomSequence({});
    }

    // The status packet carries the device code of the same model, because the constructor takes
    // the fixed parameters only from a matching packet. The packet is a local buffer that is gone
    // on return, so a model must not hold on to the pointer it was given.
    std::unique_ptr<KTabTestModel> make(const K62ModelInfo& info) {
        std::vector<unsigned char> packet = testStatusPacket(info.deviceCode);
        return std::make_unique<KTabTestModel>(info, packet.data());
    }
    // A model whose tables hold their cleared values, as after a read-back of an empty receiver.
    std::unique_ptr<KTabTestModel> cleared(const K62ModelInfo& info) {
        std::unique_ptr<KTabTestModel> model = make(info);
        // Gives every table entry a pending value, without which the table builders return false.
        // The argument false leaves the network settings untouched.
        model->clear(false);
        return model;
    }

    // Queues the one random number that signing consumes, then signs the message in place, so msg
    // itself also holds the random number and the signature afterwards. The sequence is set anew
    // on each call, which lets one test sign several messages with the same number. Everything
    // else in the message must be final before this call.
    template <class Message>
    Bytes signedBytes(Message& msg) {
        setMessageRandomSequence({RANDOM});
        KTabTestModel::sign(msg, m_sec);
        return bytesOf(msg);
    }

    // A new one exists for each test, since gtest constructs a fixture object per test. A test
    // that needs a different secret sets it here before it calls a builder.
    SecretsEnvironment secrets;
};

// The position in the list is what counts, not the numeric order: 39314 stands at index 15, after
// 39321 at index 14. With no port edited, the current and the pending view agree.
TEST_F(KTabMessageLayoutTest, ConfigurationPortsFollowTheIndexTable) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    const uint16_t expected[] = {6482,  6488,  6517,  6519,  6531,  6532,  8197,  8208,  8209, 8226,
                                 39316, 39317, 39318, 39319, 39321, 39314, 39315, 39065, 8193};
    ASSERT_EQ(model->numConfigPorts(), 19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(model->configPort(i, CURRENT), expected[i]) << "index " << i;
        EXPECT_EQ(model->configPort(i, PENDING), expected[i]) << "index " << i;
    }
    // Covers one below the range, the first index past the end and one far outside. Each yields
    // port 0 instead of reading beyond the table.
    for (int outside : {-1, 19, 100}) {
        EXPECT_EQ(model->configPort(outside, CURRENT), 0) << "index " << outside;
    }
}

// Each route is a 16-bit PID word followed by a 16-bit destination mask. The word holds the PID in
// its low 13 bits and the MPE bit 0x2000 above them, so PID 256 (0x0100) goes out as 0x2100. Mask
// bits count from the top: 32768 (0x8000) is destination 0, 16384 (0x4000) is destination 1, and
// 49152 (0xC000) selects both.
TEST_F(KTabMessageLayoutTest, PIDWriteCarriesRoutesDestinationsAndSignature) {
    std::unique_ptr<KTabTestModel> model = cleared(K62M20_MODEL);
    struct Route {
        const char* pid;
        const char* raw;
        const char* mask;
    };
    const Route routes[] = {{"256", "0", "32768"}, {"256", "1", "16384"}, {"8191", "0", "0"}, {"4096", "0", "49152"}};
    for (int i = 0; i < 4; ++i) {
        model->setIndexedParameter(PID, i, routes[i].pid);
        model->setIndexedParameter(RAW_FORWARD_FLAG, i, routes[i].raw);
        model->setIndexedParameter(DESTINATION_MASK, i, routes[i].mask);
    }
    model->setIndexedParameter(PID_DESTINATION_IP, 0, "239.1.1.1");
    model->setIndexedParameter(PID_DESTINATION_PORT, 0, "5000");
    model->setIndexedParameter(PID_DESTINATION_IP, 1, "10.0.0.7");
    model->setIndexedParameter(PID_DESTINATION_PORT, 1, "1234");

    KTabPIDMSG msg;
    ASSERT_TRUE(buildPIDMessage(model->store(), msg));
    Bytes bytes = signedBytes(msg);
    // The offsets follow from the layout: 2 leading bytes, then 32 routes of 4 bytes up to 130,
    // then 16 destinations of 6 bytes (address and port) up to 226, then the random number. The
    // last route is therefore at 2 + 4 * 31 = 126 and the last destination at 130 + 6 * 15 = 220.
    // Checking the last entry of each table catches a wrong table size as well as a wrong entry
    // size.
    expectFields(bytes, {
                            {0, {0x00, 0x02}},
                            {2, {0x21, 0x00, 0x80, 0x00}},   // MPE PID 256 to destination 0
                            {6, {0x01, 0x00, 0x40, 0x00}},   // raw PID 256 to destination 1
                            {10, {0x1F, 0xFF, 0x00, 0x00}},  // a free entry carries no MPE bit
                            {14, {0x30, 0x00, 0xC0, 0x00}},
                            {2 + 4 * 31, {0x1F, 0xFF, 0x00, 0x00}},
                            {130, {239, 1, 1, 1, 0x13, 0x88}},
                            {136, {10, 0, 0, 7, 0x04, 0xD2}},
                            {130 + 6 * 15, {0, 0, 0, 0, 0, 0}},
                            {226, {0x34, 0x12}},
                        });
    EXPECT_EQ(tail20(bytes), (Bytes{0x40, 0x16, 0xcb, 0x1b, 0x74, 0x0a, 0x8d, 0x21, 0x8a, 0x36,
                                    0x69, 0x0d, 0x10, 0x66, 0x39, 0x57, 0x0e, 0x57, 0x82, 0x87}));
}

// The MPE bit 0x2000 is left out in two cases: when the raw flag is set on a model that can
// forward raw, and when the entry is free (PID 8191, 0x1FFF). The last case sets the raw flag on
// K62_MODEL, where it has no effect, so the word stays 0x2100.
TEST_F(KTabMessageLayoutTest, PIDWordFollowsRawFlagAndModel) {
    struct Case {
        const K62ModelInfo* model;
        const char* pid;
        const char* raw;
        uint16_t word;
    };
    const Case cases[] = {
        {&K62M20_MODEL, "256", "0", 0x2100},
        {&K62M20_MODEL, "256", "1", 0x0100},
        {&K62M20_MODEL, "8191", "0", 0x1FFF},
        {&K62_MODEL, "256", "1", 0x2100},  // no raw forwarding on this model
    };
    for (const Case& c : cases) {
        std::unique_ptr<KTabTestModel> model = cleared(*c.model);
        // Uses an entry in the middle of the table, so that a builder that handled just the first
        // entry correctly would fail here.
        model->setIndexedParameter(PID, 5, c.pid);
        model->setIndexedParameter(RAW_FORWARD_FLAG, 5, c.raw);
        KTabPIDMSG msg;
        ASSERT_TRUE(buildPIDMessage(model->store(), msg)) << c.model->name;
        EXPECT_EQ(get16(msg.PIDTableEntry[5].PID), c.word) << c.model->name << " PID " << c.pid << " raw " << c.raw;
    }
}

// With the forward-all flag set, route 0 carries a special word instead of its own PID entry:
// 0x9FFF without null packets, 0x7FFF with them. Its mask becomes 0x8000, which is destination 0,
// and that destination is filled from the stream address and port instead of from the PID
// destination table, which is still cleared here.
TEST_F(KTabMessageLayoutTest, ForwardAllSendsRouteZeroToTheStreamDestination) {
    struct Case {
        const char* nulls;
        uint16_t routeZero;
    };
    for (const Case& c : {Case{"0", 0x9FFF}, Case{"1", 0x7FFF}}) {
        std::unique_ptr<KTabTestModel> model = cleared(K62M20_MODEL);
        model->setParameter(FORWARD_ALL_FLAG, "1");
        model->setParameter(FORWARD_NULLS_FLAG, c.nulls);
        model->setParameter(STREAM_DESTINATION_IP, "239.1.1.1");
        model->setParameter(STREAM_DESTINATION_PORT, "5000");
        KTabPIDMSG msg;
        ASSERT_TRUE(buildPIDMessage(model->store(), msg));
        // Taken without signing, since only fields written by the builder are compared.
        Bytes bytes = bytesOf(msg);
        EXPECT_EQ(get16(msg.PIDTableEntry[0].PID), c.routeZero) << "nulls " << c.nulls;
        expectFields(bytes, {{4, {0x80, 0x00}}, {130, {239, 1, 1, 1, 0x13, 0x88}}});
    }
}

// The reverse of the forward-all write. The two special words set the flags, and the PID is what
// remains in the low 13 bits: 0x7FFF and 0x9FFF both give 8191, 0x2100 gives 256. The raw flag is
// the inverse of the MPE bit 0x2000, so 0x9FFF, which lacks that bit, reads as raw, while the
// other two do not.
TEST_F(KTabMessageLayoutTest, ReadBackRouteZeroSetsTheForwardFlags) {
    struct Case {
        uint16_t routeZero;
        const char* forwardAll;
        const char* forwardNulls;
        const char* raw;
    };
    const Case cases[] = {{0x7FFF, "1", "1", "0"}, {0x9FFF, "1", "0", "1"}, {0x2100, "0", "0", "0"}};
    for (const Case& c : cases) {
        std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
        KTabPIDMSG reply{};
        // Marks the remaining routes as free; a zeroed reply would describe them as PID 0 instead.
        for (KTabPIDRoute& route : reply.PIDTableEntry) {
            put16(route.PID, 0x1FFF);
        }
        put16(reply.PIDTableEntry[0].PID, c.routeZero);
        put16(reply.PIDTableEntry[0].DestinationMask, 0x8000);
        putAddress(reply.PIDDestinations[0].DestinationIP, "239.1.1.1");
        put16(reply.PIDDestinations[0].DestinationUDP, 5000);
        storePIDTable(model->store(), reply);

        SCOPED_TRACE(testing::Message() << "route 0 = 0x" << std::hex << c.routeZero);
        EXPECT_EQ(model->getParameter(FORWARD_ALL_FLAG, CURRENT).getM_value(), c.forwardAll);
        EXPECT_EQ(model->getParameter(FORWARD_NULLS_FLAG, CURRENT).getM_value(), c.forwardNulls);
        EXPECT_EQ(model->getIndexedParameter(PID, 0, CURRENT).asString(), std::to_string(c.routeZero & 0x1FFF));
        // A read-back stores the value as pending as well as current. If it left pending alone,
        // the table would look edited and the dirty check below would fail.
        EXPECT_EQ(model->getIndexedParameter(PID, 0, PENDING).asString(), std::to_string(c.routeZero & 0x1FFF));
        EXPECT_EQ(model->getIndexedParameter(RAW_FORWARD_FLAG, 0, CURRENT).getM_value(), c.raw);
        EXPECT_EQ(model->getIndexedParameter(DESTINATION_MASK, 0, PENDING).asString(), "32768");
        EXPECT_EQ(model->getIndexedParameter(PID_DESTINATION_IP, 0, PENDING).asString(), "239.1.1.1");
        bool forwarding = std::string(c.forwardAll) == "1";
        // The stream destination is taken over from destination 0 in the forward-all modes only.
        // For an ordinary route it stays without a value, although destination 0 itself is stored.
        EXPECT_EQ(model->getParameter(STREAM_DESTINATION_IP, CURRENT).asString(), forwarding ? "239.1.1.1" : "");
        EXPECT_FALSE(model->isDirty(PID));
    }
}

// A receiver read back in a forward-all mode keeps it across a write that no flag command preceded.
TEST_F(KTabMessageLayoutTest, WriteAfterReadBackKeepsForwardAll) {
    for (uint16_t routeZero : {uint16_t(0x7FFF), uint16_t(0x9FFF)}) {
        std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
        KTabPIDMSG reply{};
        for (KTabPIDRoute& route : reply.PIDTableEntry) {
            put16(route.PID, 0x3FFF);
        }
        put16(reply.PIDTableEntry[0].PID, routeZero);
        put16(reply.PIDTableEntry[0].DestinationMask, 0x8000);
        putAddress(reply.PIDDestinations[0].DestinationIP, "239.1.1.1");
        put16(reply.PIDDestinations[0].DestinationUDP, 5000);
        storePIDTable(model->store(), reply);
        // An edit of another route makes the table worth writing while leaving route 0 and the
        // forward flags as they were read.
        model->setIndexedParameter(PID, 3, "600");

        KTabPIDMSG msg;
        ASSERT_TRUE(buildPIDMessage(model->store(), msg));
        // Route 0 was stored as PID 8191, which as a plain entry would go out as the free word
        // 0x1FFF. The original word can come back only because the read-back also set the forward
        // flags.
        EXPECT_EQ(get16(msg.PIDTableEntry[0].PID), routeZero);
        EXPECT_EQ(get16(msg.PIDTableEntry[0].DestinationMask), 0x8000);
        // 600 is 0x0258, and with the MPE bit 0x2000 it becomes 0x2258. The bit is there because
        // the route was read as 0x3FFF, which stored its raw flag as 0, and the edit changed just
        // the PID.
        EXPECT_EQ(get16(msg.PIDTableEntry[3].PID), 0x2258);
        EXPECT_EQ(addressText(msg.PIDDestinations[0].DestinationIP), "239.1.1.1");
        EXPECT_EQ(get16(msg.PIDDestinations[0].DestinationUDP), 5000);
    }
}

// An edit of a table that was never read must not overwrite the receiver's table with zeros.
TEST_F(KTabMessageLayoutTest, TablesNeverReadAreNotBuilt) {
    // One row per table message. Each builder takes its own message type, so the call is wrapped
    // in a function that declares the message itself and hands back just the result; this lets one
    // loop run all five.
    struct Case {
        const char* name;
        const K62ModelInfo* model;
        ReceiverParameter edited;
        std::function<bool(KTabTestModel&)> build;
    };
    const Case cases[] = {
        {"PID", &K62M25_MODEL, PID,
         [](KTabTestModel& m) {
             KTabPIDMSG msg;
             return buildPIDMessage(m.store(), msg);
         }},
        {"PAT", &K62M25_MODEL, PROGRAM_NUMBER,
         [](KTabTestModel& m) {
             KTabPATMSG msg;
             return buildPATMessage(m.store(), msg);
         }},
        {"CA", &K62M20_MODEL, CA_PROGRAM_NUMBER,
         [](KTabTestModel& m) {
             KTabCAProgramMSG msg;
             return buildCAMessage(m.store(), msg);
         }},
        {"fixed keys", &K62M25_MODEL, FIXED_KEY_PID,
         [](KTabTestModel& m) {
             KTabFKMSG msg;
             return buildFixedKeyMessage(m.store(), msg);
         }},
        {"IP remap", &K62M25_MODEL, ORIGINAL_IP,
         [](KTabTestModel& m) {
             KTabIPRemapMSG msg;
             return buildIPRemapMessage(m.store(), msg);
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KTabTestModel> model = make(*c.model);
        // The edit itself is accepted, which leaves entry 3 with a pending value and its
        // neighbours without one. That is the state in which the builder has to refuse.
        ASSERT_TRUE(model->setIndexedParameter(c.edited, 3, "100")) << c.name;
        EXPECT_FALSE(c.build(*model)) << c.name;
        model->clear(false);  // every entry now holds a value
        // The edit is repeated because clear has just replaced the pending value of entry 3 with
        // the default.
        model->setIndexedParameter(c.edited, 3, "100");
        EXPECT_TRUE(c.build(*model)) << c.name;
    }
}

// The PAT message has 2 leading bytes and 16 pairs of program number and PMT PID, so the last pair
// is at 62 and the random number at 66. The CA message has 16 single program numbers after the
// same 2 bytes, which puts its random number at 34. Program 1001 is 0x03E9.
TEST_F(KTabMessageLayoutTest, PATAndCAProgramWrites) {
    std::unique_ptr<KTabTestModel> model = cleared(K62M20_MODEL);
    model->setIndexedParameter(PROGRAM_NUMBER, 0, "1");
    model->setIndexedParameter(PMT_PID, 0, "256");
    model->setIndexedParameter(PROGRAM_NUMBER, 1, "2");
    model->setIndexedParameter(PMT_PID, 1, "257");
    KTabPATMSG pat;
    ASSERT_TRUE(buildPATMessage(model->store(), pat));
    Bytes patBytes = signedBytes(pat);
    expectFields(patBytes, {{0, {0, 2}}, {2, {0, 1, 1, 0}}, {6, {0, 2, 1, 1}}, {62, {0, 0, 0, 0}}, {66, {0x34, 0x12}}});
    EXPECT_EQ(tail20(patBytes), (Bytes{0xbf, 0xe9, 0xbb, 0xbd, 0x9e, 0xe1, 0x6e, 0x11, 0xa2, 0x20,
                                       0x9c, 0x79, 0x7e, 0xd7, 0xf4, 0xce, 0x94, 0x7f, 0x3b, 0x2d}));

    for (int i = 0; i < 3; ++i) {
        model->setIndexedParameter(CA_PROGRAM_NUMBER, i, std::to_string(1001 + i));
    }
    KTabCAProgramMSG ca;
    ASSERT_TRUE(buildCAMessage(model->store(), ca));
    Bytes caBytes = signedBytes(ca);
    expectFields(caBytes, {{0, {0, 2}}, {2, {0x03, 0xE9, 0x03, 0xEA, 0x03, 0xEB, 0, 0}}, {34, {0x34, 0x12}}});
    EXPECT_EQ(tail20(caBytes), (Bytes{0x79, 0x99, 0xf8, 0x0f, 0xaa, 0x7d, 0xbc, 0x55, 0x52, 0x91,
                                      0x57, 0xdf, 0xac, 0xe5, 0x5c, 0xae, 0xf6, 0x76, 0xf6, 0x18}));
}

// Programs and their status travel as two parallel arrays and are matched by index. Slot 2 is used
// so that a shifted index would show, and slot 0 checks that a zero in the reply is stored as "0"
// and not left unset.
TEST_F(KTabMessageLayoutTest, CAReadBackStoresProgramsAndTheirStatus) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    KTabCAProgramStatusMSG reply{};
    put16(reply.ProgramList[2], 1003);
    put16(reply.ProgramStatus[2], 4);
    storeCATable(model->store(), reply);
    EXPECT_EQ(model->getIndexedParameter(CA_PROGRAM_NUMBER, 2, CURRENT).asString(), "1003");
    EXPECT_EQ(model->getIndexedParameter(CA_PROGRAM_NUMBER, 2, PENDING).asString(), "1003");
    EXPECT_EQ(model->getIndexedParameter(CA_PROGRAM_STATUS, 2, PENDING).getM_value(), "4");
    EXPECT_EQ(model->getIndexedParameter(CA_PROGRAM_STATUS, 0, CURRENT).getM_value(), "0");
}

// Compares the whole message of 26 bytes: 00 02, the interval 30 as 00 1e, the random number, then
// the signature. The interval is a single parameter and not a table, so the model needs no clear
// beforehand.
TEST_F(KTabMessageLayoutTest, CAMWatchdogWrite) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    model->setParameter(CAM_WATCHDOG_INTERVAL, "30");
    KTabCAMWatchdogMSG msg;
    buildCAMWatchdogMessage(model->store(), msg);
    EXPECT_EQ(signedBytes(msg), (Bytes{0x00, 0x02, 0x00, 0x1e, 0x34, 0x12, 0x6f, 0x3c, 0x67, 0x8e, 0xe5, 0xfc, 0xcb,
                                       0xb6, 0xda, 0x21, 0x92, 0x75, 0x9a, 0x57, 0xfe, 0x56, 0x8a, 0xec, 0x09, 0x87}));
}

// The message is 2 bytes, then 64 entries of 10 bytes (a PID word and an 8-byte key), then the
// random number at 642. The builder enciphers the entries, so the bytes at offset 2 are
// ciphertext, and signing comes after it. Swapping the two steps would change the signature.
TEST_F(KTabMessageLayoutTest, FixedKeysTravelEncipheredAndSignedAfterward) {
    std::unique_ptr<KTabTestModel> model = cleared(K62M25_MODEL);
    for (int i = 0; i < 64; ++i) {
        std::string key;
        for (int j = 0; j < 8; ++j) {
            char hex[3];
            // Key i holds the bytes 8i to 8i + 7, so key 1 is 08 to 0f. The mask keeps each value
            // to two hex digits, which with the terminator fill the buffer exactly; from key 32 on
            // (8 * 32 = 256) the values start again at 00.
            snprintf(hex, sizeof hex, "%02x", (8 * i + j) & 0xFF);
            key += hex;
        }
        model->setIndexedParameter(FIXED_KEY_PID, i, std::to_string(100 + i));
        model->setIndexedParameter(FIXED_KEY_SIGN, i, i % 2 ? "1" : "0");
        model->setIndexedParameter(FIXED_KEY, i, key);
    }
    KTabFKMSG msg;
    ASSERT_TRUE(buildFixedKeyMessage(model->store(), msg));
    Bytes bytes = signedBytes(msg);
    expectFields(bytes,
                 {{0, {0, 2}},
                  {2, {0x2b, 0x1e, 0x33, 0x57, 0xfe, 0xd3, 0xc6, 0x87, 0x76, 0xe1, 0x24, 0x7b, 0x4b, 0x0e, 0xe0, 0xd1}},
                  {642, {0x34, 0x12}}});
    EXPECT_EQ(tail20(bytes), (Bytes{0xfc, 0xd4, 0x1e, 0x6a, 0x53, 0x02, 0x11, 0x0e, 0x3a, 0x97,
                                    0x40, 0x42, 0x3c, 0xd9, 0xf4, 0xa9, 0xe3, 0x20, 0xd6, 0xed}));
}

TEST_F(KTabMessageLayoutTest, FixedKeysWithoutUsableTransportKeyAreNotBuilt) {
    secrets.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, "not hex");
    // The tables are cleared and could be sent, so the refusal can come only from the transport
    // key. The builder reports failure and does not send the keys in plain form.
    std::unique_ptr<KTabTestModel> model = cleared(K62M25_MODEL);
    KTabFKMSG msg;
    EXPECT_FALSE(buildFixedKeyMessage(model->store(), msg));
}

TEST_F(KTabMessageLayoutTest, FixedKeyReadBackShowsKeyBytesAsReceived) {
    std::unique_ptr<KTabTestModel> model = make(K62M25_MODEL);
    KTabFKMSG reply{};
    // The sign flag shares the word with the PID, at bit 0x2000: the word 0x212C is split into PID
    // 300 and sign 1.
    put16(reply.FK[7].PID, 0x2000 | 300);
    // Contains 00, 01 and 0A on purpose: each byte must come out as two lower-case hex digits,
    // leading zero included, and a zero byte must not end the text.
    const unsigned char key[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01, 0x0A, 0xFF};
    memcpy(reply.FK[7].key, key, sizeof key);
    storeFixedKeys(model->store(), reply);
    EXPECT_EQ(model->getIndexedParameter(FIXED_KEY_PID, 7, PENDING).asString(), "300");
    EXPECT_EQ(model->getIndexedParameter(FIXED_KEY_SIGN, 7, CURRENT).getM_value(), "1");
    EXPECT_EQ(model->getIndexedParameter(FIXED_KEY, 7, PENDING).asString(), "deadbeef00010aff");
    EXPECT_EQ(model->getIndexedParameter(FIXED_KEY_SIGN, 6, CURRENT).getM_value(), "0");
}

// After 2 leading bytes comes the enable word, then 16 rules of 16 bytes from offset 4: action,
// TTL, original address, new address and mask. Rule 1 thus starts at 20, rule 2 at 36 and the
// random number at 260. Rule 1 gets no TTL or new address, so their cleared values go out as
// zeros.
TEST_F(KTabMessageLayoutTest, IPRemapWriteAndReadBack) {
    std::unique_ptr<KTabTestModel> model = cleared(K62M20_MODEL);
    model->setParameter(IP_REMAP_ENABLE, "1");
    model->setIndexedParameter(IP_REMAP_ACTION, 0, "1");
    model->setIndexedParameter(IP_REMAP_TTL, 0, "5");
    model->setIndexedParameter(ORIGINAL_IP, 0, "192.168.1.10");
    model->setIndexedParameter(NEW_IP, 0, "10.0.0.10");
    model->setIndexedParameter(IP_REMAP_MASK, 0, "255.255.255.255");
    model->setIndexedParameter(IP_REMAP_ACTION, 1, "3");
    model->setIndexedParameter(ORIGINAL_IP, 1, "224.1.1.1");
    model->setIndexedParameter(IP_REMAP_MASK, 1, "255.0.0.0");
    KTabIPRemapMSG msg;
    ASSERT_TRUE(buildIPRemapMessage(model->store(), msg));
    Bytes bytes = signedBytes(msg);
    expectFields(bytes, {{0, {0, 2, 0, 1}},
                         {4, {0, 1, 0, 5, 192, 168, 1, 10, 10, 0, 0, 10, 255, 255, 255, 255}},
                         {20, {0, 3, 0, 0, 224, 1, 1, 1, 0, 0, 0, 0, 255, 0, 0, 0}},
                         {36, {0, 0}},  // "No Action" goes out as no rule
                         {260, {0x34, 0x12}}});
    EXPECT_EQ(tail20(bytes), (Bytes{0xb1, 0x66, 0xab, 0x2a, 0x9e, 0x82, 0xad, 0x1a, 0x51, 0xa9,
                                    0xaa, 0x8b, 0xec, 0x41, 0x75, 0x04, 0x1c, 0xe1, 0x0b, 0xc9}));

    // A fresh model reads the message just built, so the values checked below can have come only
    // from the message and not from the edits above. This works because writes and read replies
    // share one struct.
    std::unique_ptr<KTabTestModel> reader = make(K62M20_MODEL);
    storeIPRemapRules(reader->store(), msg);
    EXPECT_EQ(reader->getParameter(IP_REMAP_ENABLE, CURRENT).getM_value(), "1");
    EXPECT_EQ(reader->getIndexedParameter(NEW_IP, 0, PENDING).asString(), "10.0.0.10");
    EXPECT_EQ(reader->getIndexedParameter(IP_REMAP_TTL, 0, CURRENT).asString(), "5");
    EXPECT_EQ(reader->getIndexedParameter(IP_REMAP_ACTION, 1, PENDING).getM_value(), "3");
    EXPECT_EQ(reader->getIndexedParameter(IP_REMAP_MASK, 1, CURRENT).asString(), "255.0.0.0");
}

// Adds a model with the network settings entered as pending values, a valid set from which each
// test can vary one setting.
class NetworkMessageTest : public KTabMessageLayoutTest {
protected:
    void SetUp() override {
        // Comes first because overriding SetUp replaces the base version, and that one sets the
        // credentials used for signing.
        KTabMessageLayoutTest::SetUp();
        model = make(K62M20_MODEL);
        const std::pair<ReceiverParameter, const char*> values[] = {
            {RECEIVER_IP, "10.1.2.3"},
            {SUBNET_MASK, "255.255.255.0"},
            {DEFAULT_GATEWAY_IP, "10.1.2.254"},
            {UNICAST_STATUS_IP, "10.1.2.9"},
            {UNICAST_STATUS_PORT, "5000"},
            {BROADCAST_STATUS_PORT, "6516"},
            {IGMP_ENABLE, "1"},
        };
        for (const auto& value : values) {
            model->setParameter(value.first, value.second);
        }
    }
    std::unique_ptr<KTabTestModel> model;
};

// The 46 bytes are four addresses (0 to 15), the unicast port 5000 (13 88), the broadcast port
// 6516 (19 74), the IGMP word at 20, two zero bytes, the random number at 24 and the signature at
// 26. IGMP switched on goes out as 00 04 and not as 1.
TEST_F(NetworkMessageTest, CarriesTheSevenSettingsSigned) {
    K62NetConfigMSG msg;
    ASSERT_TRUE(buildNetworkMessage(model->store(), msg));
    EXPECT_EQ(signedBytes(msg),
              (Bytes{0x0a, 0x01, 0x02, 0x03, 0xff, 0xff, 0xff, 0x00, 0x0a, 0x01, 0x02, 0xfe, 0x0a, 0x01, 0x02, 0x09,
                     0x13, 0x88, 0x19, 0x74, 0x00, 0x04, 0x00, 0x00, 0x34, 0x12, 0x71, 0xad, 0xac, 0x37, 0xe6, 0xa7,
                     0xa8, 0xda, 0xf4, 0xc9, 0x4d, 0xad, 0xb0, 0xb7, 0x27, 0xc0, 0x3f, 0x0b, 0x21, 0x60}));
    model->setParameter(IGMP_ENABLE, "0");
    // Built again into the message signed before, so this also shows that the builder overwrites
    // the IGMP word left from the first build.
    ASSERT_TRUE(buildNetworkMessage(model->store(), msg));
    expectFields(bytesOf(msg), {{20, {0, 0}}, {22, {0, 0}}});
}

// The parser must consume the whole text: trailing or leading characters, a part above 255, too
// few or too many parts and an empty text each make the builder return false. The parameter itself
// accepts the text, so the check happens when the message is built.
TEST_F(NetworkMessageTest, AddressThatDoesNotParseIsRefused) {
    for (const char* bad : {"10.1.2.3x", "10.1.2.256", "10.1.2", "", " 10.1.2.3", "10.1.2.3.4"}) {
        for (ReceiverParameter p : {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP}) {
            // The good value is put back after each try, so that a refusal is due to the one
            // parameter under test and not to a bad value left from an earlier round.
            std::string good = model->getParameter(p, PENDING).asString();
            model->setParameter(p, bad);
            K62NetConfigMSG msg;
            EXPECT_FALSE(buildNetworkMessage(model->store(), msg)) << p << " = \"" << bad << "\"";
            model->setParameter(p, good);
        }
    }
}

// Symbol rate 27500 is 6b 6c. The L-band frequency goes out in tenths: 1550 becomes 15500, 3c 8c.
// The LO frequency at offset 6 is signed, and with the carrier below the LO it is negative: -9750
// is 65536 - 9750 = 55786, d9 ea. The random number is at 8 and the signature at 10.
TEST_F(KTabMessageLayoutTest, RFMessageLayout) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    const std::pair<ReceiverParameter, const char*> values[] = {
        {SYMBOL_RATE, "27500"},
        {LBAND_FREQUENCY, "1550"},
        {DVB_SIGNAL_TYPE_CONTROL, "2"},
        {BAND_SWITCHING_TONE_FREQUENCY, "1"},
        {POLARITY_SWITCHING_VOLTAGE, "0"},
        {LONG_LINE_COMPENSATION_SWITCH, "0"},
        {HI_VOLTAGE_SWITCH, "1"},
        {BAND, "0"},
        {POLARITY, "1"},
        {LNB_POWER, "1"},
        {LO_FREQUENCY, "9750"},
        {CARRIER_OVER_LO, "0"},
    };
    for (const auto& value : values) {
        model->setParameter(value.first, value.second);
    }
    K62RFConfigMSG msg;
    buildRFMessage(model->store(), msg, 0);
    EXPECT_EQ(signedBytes(msg),
              (Bytes{0x6b, 0x6c, 0x3c, 0x8c, 0xcb, 0x00, 0xd9, 0xea, 0x34, 0x12, 0xb9, 0x1d, 0xf1, 0x05, 0x27,
                     0xbe, 0xb0, 0x66, 0x8d, 0x9b, 0xd6, 0xd2, 0x16, 0xdd, 0x46, 0x2c, 0x3a, 0x54, 0xd7, 0xa4}));

    struct Case {
        ReceiverParameter p;
        const char* text;
        size_t offset;
        Bytes expected;
    };
    // Rates above 32767 must not be cut off or turn negative, and a rate written with a decimal
    // part is accepted. Signal types 1 and 0 both clear the top bit that type 2 sets in byte 4
    // (0xCB becomes 0x4B). With the carrier above the LO, 9750 goes out positive as 26 16.
    const Case cases[] = {
        {SYMBOL_RATE, "40000", 0, {0x9C, 0x40}},   {SYMBOL_RATE, "45000.0", 0, {0xAF, 0xC8}},
        {DVB_SIGNAL_TYPE_CONTROL, "1", 4, {0x4B}}, {DVB_SIGNAL_TYPE_CONTROL, "0", 4, {0x4B}},
        {CARRIER_OVER_LO, "1", 6, {0x26, 0x16}},
    };
    for (const Case& c : cases) {
        std::string before = model->getParameter(c.p, PENDING).getM_value();
        model->setParameter(c.p, c.text);
        buildRFMessage(model->store(), msg, 0);
        EXPECT_EQ(slice(bytesOf(msg), c.offset, c.expected.size()), c.expected) << c.p << " = " << c.text;
        // Restores the value so that each case differs from the message above in one parameter.
        model->setParameter(c.p, before);
    }
}

TEST_F(KTabMessageLayoutTest, ResetMessageCarriesTheCommandWord) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    K62ResetMSG msg;
    ASSERT_TRUE(buildResetMessage(msg));
    EXPECT_EQ(signedBytes(msg), (Bytes{0x52, 0x53, 0x45, 0x54, 0x34, 0x12, 0xf1, 0x6e, 0x09, 0xba, 0x5b, 0x57, 0x6f,
                                       0x38, 0x27, 0x55, 0x7f, 0xd8, 0x81, 0xcd, 0x3a, 0xa9, 0x24, 0xfb, 0xe0, 0x7a}));
    // Two bytes do not fill the four-byte command word, so the builder refuses and no partial
    // command goes out.
    secrets.set(ReceiverSecrets::RESET_WORD_VARIABLE, "0102");
    EXPECT_FALSE(buildResetMessage(msg));
}

// The result is 16 enciphered bytes, the random number in plain form at offset 16 and the
// signature at 18. The new credentials are returned in creds while m_sec keeps the old ones,
// because the receiver still uses the old password until it acknowledges the change.
TEST_F(KTabMessageLayoutTest, SetPasswordMessageIsSignedWithTheNewPasswordThenEnciphered) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    unsigned char key[TRANSPORT_KEY_SIZE];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    pstruct creds;
    KTabSetPasswordMSG msg;
    // Set here directly because buildSetPasswordMessage signs the message itself, so signedBytes
    // cannot be used; signing again would replace its signature.
    setMessageRandomSequence({RANDOM});
    char password[] = "newpass1";
    ASSERT_TRUE(model->buildSetPasswordMessage(password, key, creds, msg));
    EXPECT_EQ(bytesOf(msg), (Bytes{0x0b, 0x02, 0x2c, 0x2b, 0x45, 0x03, 0xbb, 0xfb, 0x97, 0x5b, 0x8c, 0xde, 0x2c,
                                   0x04, 0xbb, 0x45, 0x34, 0x12, 0x7c, 0x85, 0x83, 0xc7, 0xdd, 0x98, 0x44, 0x88,
                                   0x88, 0x95, 0x01, 0x90, 0x1d, 0x78, 0xbc, 0x59, 0xa7, 0x52, 0xe3, 0x7e}));
    EXPECT_EQ(memcmp(creds.password, "newpass1", 8), 0);
    EXPECT_EQ(memcmp(m_sec.password, "secret\0\0", 8), 0) << "building the message leaves the credentials alone";
}

TEST_F(KTabMessageLayoutTest, UnacknowledgedPasswordChangeKeepsTheCredentials) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);  // never linked: nothing is acknowledged
    unsigned char key[TRANSPORT_KEY_SIZE];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    pstruct before = m_sec;
    char password[] = "other";
    EXPECT_FALSE(model->changePassword(password, key));
    // The stored credentials may change only after an acknowledgement. If they changed earlier,
    // later messages would be signed with a password the receiver never took over.
    EXPECT_EQ(memcmp(&m_sec, &before, sizeof before), 0);
    EXPECT_FALSE(model->changePassword(nullptr, key));
    EXPECT_FALSE(model->changePassword(password, nullptr));
}

// The constructor takes versions, list sizes and capabilities from the status packet. The size of
// a list the model does not have stays unset, which is distinct from a size of 0.
TEST_F(KTabMessageLayoutTest, FixedParametersComeFromAPacketOfThisModel) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    const std::pair<ReceiverParameter, const char*> expected[] = {
        {DEVICE_TYPE, "20"},        {RECEIVER_MAC, TEST_MAC},     {DSP_VERSION, "4"},
        {DSP_REVISION, "8"},        {FPGA_VERSION, "3"},          {FPGA_REVISION, "1"},
        {CAM_VERSION, "2"},         {CAM_REVISION, "5"},          {SIZE_PID_LIST, "32"},
        {SIZE_IP_REMAP_LIST, "16"}, {SIZE_CA_PROGRAM_LIST, "16"}, {SIZE_DESTINATION_LIST, "16"},
        {SIZE_MINI_PAT_LIST, "16"}, {MPE, "Supported"},           {CODE_DOWNLOAD, "Supported"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(model->getParameter(e.first, CURRENT).getM_value(), e.second) << e.first;
    }
    EXPECT_FALSE(model->getParameter(SIZE_FIXED_KEY_LIST, CURRENT).isSet()) << "the model has no fixed keys";

    std::vector<unsigned char> otherModel = testStatusPacket(K62M25_MODEL.deviceCode);
    // A packet with another device code does not make the constructor fail; it leaves the fixed
    // parameters unset, so callers have to check isSet.
    KTabTestModel wrong(K62M20_MODEL, otherModel.data());
    EXPECT_FALSE(wrong.getParameter(DEVICE_TYPE, CURRENT).isSet());
    EXPECT_FALSE(wrong.getParameter(RECEIVER_MAC, CURRENT).isSet());

    std::unique_ptr<KTabTestModel> noReset = make(K62M21_MODEL);
    EXPECT_FALSE(noReset->getParameter(MPE, CURRENT).isSet());
    EXPECT_FALSE(noReset->reset()) << "a model without the reset packet sends nothing";
}

// A packet counts as this receiver's when the sender address, the device code and the MAC all
// match. While an address change is under way, both the current and the pending address are
// accepted, since the receiver may still answer from the old one or already from the new one.
TEST_F(KTabMessageLayoutTest, StatusPacketsAreTakenFromThisReceiverOnly) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    model->setCurrentParameter(RECEIVER_IP, "127.0.0.5", 0);
    std::vector<unsigned char> packet = testStatusPacket(K62M20_MODEL.deviceCode);
    EXPECT_TRUE(model->checkStatusPacket("127.0.0.5", packet.data()));
    EXPECT_FALSE(model->checkStatusPacket("127.0.0.6", packet.data()));
    model->setParameter(RECEIVER_IP, "127.0.0.6");
    EXPECT_TRUE(model->checkStatusPacket("127.0.0.6", packet.data())) << "the pending address during a move";
    EXPECT_TRUE(model->checkStatusPacket("127.0.0.5", packet.data()));

    std::vector<unsigned char> otherCode = testStatusPacket(K62M25_MODEL.deviceCode);
    EXPECT_FALSE(model->checkStatusPacket("127.0.0.5", otherCode.data()));
    std::vector<unsigned char> otherMac = packet;
    // Flips the lowest bit of the last MAC byte: a difference of one bit is enough for a refusal.
    otherMac[offsetof(K62StatusMSG, ReceiverMAC) + 5] ^= 1;
    EXPECT_FALSE(model->checkStatusPacket("127.0.0.5", otherMac.data()));
    EXPECT_FALSE(model->checkStatusPacket("127.0.0.5", nullptr));
}

TEST_F(KTabMessageLayoutTest, ListEntriesAndTheirRanges) {
    std::unique_ptr<KTabTestModel> model = make(K62M25_MODEL);
    // Kept as a reference so that its address can be compared below. Lookups that find nothing
    // return this one shared object, not merely an equal value.
    const ParameterValue& nullValue = model->getParameter(PASSWORD, CURRENT);  // write-only: the null value
    struct Range {
        ReceiverParameter p;
        int entries;
    };
    const Range ranges[] = {{PID, 32},
                            {RAW_FORWARD_FLAG, 32},
                            {PID_DESTINATION_IP, 16},
                            {PROGRAM_NUMBER, 16},
                            {CA_PROGRAM_NUMBER, 16},
                            {FIXED_KEY, 64},
                            {IP_REMAP_ACTION, 16}};
    // Tests both edges of each list: the last entry is accepted, the index equal to the count and
    // -1 are refused. An edit reaches the pending side only, so the current one stays unset. "7"
    // is also accepted for addresses and keys, which shows that the setter checks the index and
    // not the format.
    for (const Range& r : ranges) {
        EXPECT_TRUE(model->setIndexedParameter(r.p, r.entries - 1, "7")) << r.p;
        EXPECT_EQ(model->getIndexedParameter(r.p, r.entries - 1, PENDING).getM_value(), "7") << r.p;
        EXPECT_FALSE(model->getIndexedParameter(r.p, r.entries - 1, CURRENT).isSet()) << r.p;
        EXPECT_FALSE(model->setIndexedParameter(r.p, r.entries, "7")) << r.p;
        EXPECT_FALSE(model->setIndexedParameter(r.p, -1, "7")) << r.p;
        EXPECT_EQ(&model->getIndexedParameter(r.p, r.entries, CURRENT), &nullValue) << r.p;
        EXPECT_EQ(&model->getIndexedParameter(r.p, -1, PENDING), &nullValue) << r.p;
    }
    // Symbol rate is a single parameter, so indexed access finds no list even at index 0.
    EXPECT_EQ(&model->getIndexedParameter(SYMBOL_RATE, 0, CURRENT), &nullValue);
    EXPECT_FALSE(model->setIndexedParameter(SYMBOL_RATE, 0, "1"));
}

TEST_F(KTabMessageLayoutTest, StatusEntriesAndSingleEntriesMarkOnlyTheirList) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    // Status entries are reported by the receiver and are not settings, so the value goes straight
    // to the current side and leaves nothing to write.
    EXPECT_TRUE(model->setIndexedParameter(CA_PROGRAM_STATUS, 3, "2"));
    EXPECT_FALSE(model->isDirty(CA_PROGRAM_STATUS));
    EXPECT_EQ(model->getIndexedParameter(CA_PROGRAM_STATUS, 3, CURRENT).getM_value(), "2");
    EXPECT_FALSE(model->setIndexedParameter(CA_PROGRAM_STATUS, 16, "2"));

    std::unique_ptr<KTabTestModel> keys = cleared(K62M25_MODEL);
    keys->setIndexedParameter(FIXED_KEY_SIGN, 5, "1");
    // PID, sign and key of a fixed key entry are separate lists; setting the PID must not reset
    // the sign stored before it.
    EXPECT_TRUE(keys->setIndexedParameter(FIXED_KEY_PID, 5, "100"));
    EXPECT_EQ(keys->getIndexedParameter(FIXED_KEY_PID, 5, PENDING).getM_value(), "100");
    EXPECT_EQ(keys->getIndexedParameter(FIXED_KEY_SIGN, 5, PENDING).getM_value(), "1");
}

// Cancel copies the current side back to pending. PID 0 was read as 0x2100, so the edit to 300
// returns to 256, while the program number had no current value and becomes unset again. Clear
// goes the other way: it writes defaults to pending and leaves current alone, so the two then
// differ.
TEST_F(KTabMessageLayoutTest, CancelRevertsPendingEntriesAndClearSetsDefaults) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    KTabPIDMSG reply{};
    put16(reply.PIDTableEntry[0].PID, 0x2100);
    storePIDTable(model->store(), reply);
    model->setIndexedParameter(PID, 0, "300");
    model->setIndexedParameter(PROGRAM_NUMBER, 0, "9");
    model->cancel();
    EXPECT_EQ(model->getIndexedParameter(PID, 0, PENDING).getM_value(), "256");
    EXPECT_FALSE(model->getIndexedParameter(PROGRAM_NUMBER, 0, PENDING).isSet());
    EXPECT_FALSE(model->isDirty(PID));

    model->clear(false);
    const std::pair<ReceiverParameter, const char*> defaults[] = {
        {PID, "8191"},  {RAW_FORWARD_FLAG, "0"},  {PID_DESTINATION_IP, "0.0.0.0"},
        {PMT_PID, "0"}, {ORIGINAL_IP, "0.0.0.0"}, {IP_REMAP_ACTION, "No Action"},
    };
    for (const auto& d : defaults) {
        EXPECT_EQ(model->getIndexedParameter(d.first, 4, PENDING).getM_value(), d.second) << d.first;
    }
    EXPECT_EQ(model->getIndexedParameter(PID, 0, CURRENT).getM_value(), "256") << "current entries stay";
}

// The seven network settings are spared by clear(false), since clearing them would make the
// receiver unreachable once applied. DEVICE_TYPE comes from the receiver and is not marked either.
TEST_F(KTabMessageLayoutTest, ClearLeavesTheNetworkUnlessAsked) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    model->clear(false);
    for (ReceiverParameter p : {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP, UNICAST_STATUS_PORT,
                                BROADCAST_STATUS_PORT, IGMP_ENABLE}) {
        EXPECT_FALSE(model->isDirty(p)) << p;
    }
    for (ReceiverParameter p :
         {SYMBOL_RATE, LNB_POWER, FORWARD_ALL_FLAG, CAM_WATCHDOG_INTERVAL, PID, IP_REMAP_ENABLE}) {
        EXPECT_TRUE(model->isDirty(p)) << p;
        // For a list parameter this is the value of the list itself, which is "0"; its entries
        // have defaults of their own, such as "8191" for PID.
        EXPECT_EQ(model->getParameter(p, PENDING).getM_value(), "0") << p;
    }
    EXPECT_FALSE(model->isDirty(DEVICE_TYPE));
    model->clear(true);
    EXPECT_TRUE(model->isDirty(RECEIVER_IP));
}

TEST_F(KTabMessageLayoutTest, ApplyOfOneParameter) {
    std::unique_ptr<KTabTestModel> model = make(K62M20_MODEL);
    EXPECT_TRUE(model->apply(ALL_PARAMETERS)) << "nothing dirty, nothing sent";
    EXPECT_TRUE(model->apply(CAM_WATCHDOG_INTERVAL)) << "nothing dirty";
    // Refused although nothing is dirty: symbol rate cannot be applied on its own, unlike the
    // watchdog interval.
    EXPECT_FALSE(model->apply(SYMBOL_RATE));
    std::unique_ptr<KTabTestModel> noCam = make(K62_MODEL);
    EXPECT_TRUE(noCam->apply(CAM_WATCHDOG_INTERVAL));
    model->setParameter(CAM_WATCHDOG_INTERVAL, "30");
    EXPECT_FALSE(model->apply(CAM_WATCHDOG_INTERVAL)) << "not linked: no acknowledgement";
    // A failed write keeps the mark, so that a later apply sends the value again.
    EXPECT_TRUE(model->isDirty(CAM_WATCHDOG_INTERVAL));
}

}  // namespace
