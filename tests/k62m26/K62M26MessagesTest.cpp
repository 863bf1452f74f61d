/*
 * Checks both directions of the receiver's messages without a network: settings are built into
 * message structs and compared byte by byte, and replies filled by hand are stored in a model
 * whose parameters are then read as text. The program list ties the tests together, since it has
 * to be read back before it can be written, and since program information and service names find
 * their entry by the program number it holds. Service sections are parsed from raw bytes,
 * including ones whose lengths lie. Status packets are decoded by both models, which differ in a
 * few fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "K62M26Probe.h"
#include "SdtSectionBytes.h"
#include "ServiceDescriptionTable.h"
#include "WireFormat.h"

namespace {

// Builds a fresh model for each test, so no list has been read back until a test calls
// readBackList().
class K62M26MessagesTest : public ::testing::Test {
protected:
    K62M26MessagesTest() : packet(k62m26Packet().bytes), model(packet.data()) {}

    // The list as a receiver reports it: program 1000 + i to 10.0.0.i, port 5000 + i.
    void readBackList(uint16_t mode = FORWARD_LISTED) {
        // Zeroed first, so that fields not set below reach the model as zeros and not as leftover
        // stack bytes.
        K62M26VProgramListMSG reply{};
        put16(reply.mode, mode);
        const unsigned char stream[] = {239, 1, 1, 1};
        memcpy(reply.destinationIP, stream, 4);
        put16(reply.destinationUDP, 1234);
        for (int i = 0; i < K62M26_VIDEO_PROGRAMS; ++i) {
            put16(reply.ProgramList[i].programNumber, static_cast<uint16_t>(1000 + i));
            const unsigned char address[] = {10, 0, 0, static_cast<unsigned char>(i)};
            memcpy(reply.ProgramList[i].destinationIP, address, 4);
            put16(reply.ProgramList[i].destinationUDP, static_cast<uint16_t>(5000 + i));
        }
        model.storeVProgramList(reply);
    }

    // Must stay declared before the model: members are initialised in declaration order, and the
    // model's constructor is handed this buffer's address.
    std::vector<unsigned char> packet;
    K62M26Test model;
};

// One set of settings and the bytes it must produce. The offset counts from the start of the RF
// message, and the length of expected decides how many bytes are compared.
struct RFCase {
    const char* name;
    std::vector<std::pair<ReceiverParameter, const char*>> settings;
    size_t offset;
    std::vector<unsigned char> expected;
};

// Numbers go out high byte first. The oscillator's side is carried by its sign: 975 above is
// 0x03CF, 975 below is 65536 - 975 = 0xFC31. Frequencies are in tenths, so 950.5 MHz is 9505 =
// 0x2521. The switches share the word at offset 4, one bit each, which is why power and band
// together give 0x05.
TEST_F(K62M26MessagesTest, RFMessageBytes) {
    const RFCase cases[] = {
        {"LO below", {{LO_FREQUENCY, "975"}, {CARRIER_OVER_LO, "0"}}, 6, {0xFC, 0x31}},
        {"LO above", {{LO_FREQUENCY, "975"}, {CARRIER_OVER_LO, "1"}}, 6, {0x03, 0xCF}},
        // Tenths travel as they are, so a setting read back and sent again moves nothing.
        {"950.5 MHz", {{LBAND_FREQUENCY, "950.5"}}, 2, {0x25, 0x21}},
        {"950.4 MHz", {{LBAND_FREQUENCY, "950.4"}}, 2, {0x25, 0x20}},
        {"1234.5 MHz", {{LBAND_FREQUENCY, "1234.5"}}, 2, {0x30, 0x39}},
        {"500 ksym/s", {{SYMBOL_RATE, "500"}}, 0, {0x01, 0xF4}},
        {"DVB-S2 alone", {{DVB_SIGNAL_TYPE_CONTROL, "2"}}, 4, {0x80, 0x00}},
        {"power and band", {{LNB_POWER, "1"}, {BAND, "1"}}, 4, {0x05, 0x00}},
        {"tone and polarity voltage",
         {{BAND_SWITCHING_TONE_FREQUENCY, "1"}, {POLARITY_SWITCHING_VOLTAGE, "1"}, {POLARITY, "1"}},
         4,
         {0x62, 0x00}},
    };
    for (const RFCase& c : cases) {
        // The cases share one model, so the whole group is cleared first; otherwise a switch set
        // by an earlier case would still add its bit to the word at offset 4.
        for (ReceiverParameter p : K62_RF_GROUP) {
            model.setParameter(p, "0");
        }
        for (const auto& setting : c.settings) {
            model.setParameter(setting.first, setting.second);
        }
        K62M26RFConfigMSG msg;
        model.buildRF(msg);
        // Reads the struct as raw bytes, so the order of bytes and the position of the field are
        // checked along with the value.
        std::vector<unsigned char> field(reinterpret_cast<unsigned char*>(&msg) + c.offset,
                                         reinterpret_cast<unsigned char*>(&msg) + c.offset + c.expected.size());
        EXPECT_EQ(c.expected, field) << c.name;
    }
}

// A write carries the whole list, so one edited entry is not enough to build it; the other entries
// must first have come from the receiver. After the read-back the same call succeeds, until entry
// 3 gets an address of three parts.
TEST_F(K62M26MessagesTest, AListNeverReadBackIsNotWritten) {
    K62M26VProgramListMSG msg;
    model.setIndexedParameter(VPROGRAM_NUMBER, 0, "1201");
    EXPECT_FALSE(model.buildVProgramMessage(msg));
    readBackList();
    EXPECT_TRUE(model.buildVProgramMessage(msg));
    // A destination that is no address refuses the message rather than invent bytes.
    model.setIndexedParameter(VPROGRAM_DESTINATION_IP, 3, "10.0.0");
    EXPECT_FALSE(model.buildVProgramMessage(msg));
}

// A read-back overwrites the pending copy as well as the current one and leaves nothing marked as
// changed, so what was just read is not taken for an edit by the user.
TEST_F(K62M26MessagesTest, ReadBackFillsBothCopiesWithoutDirtyFlags) {
    readBackList(FORWARD_STREAM);
    EXPECT_EQ("1", model.current(FORWARD_ALL_FLAG));
    EXPECT_EQ("0", model.current(FORWARD_NULLS_FLAG));
    EXPECT_EQ("239.1.1.1", model.current(STREAM_DESTINATION_IP));
    EXPECT_EQ("1234", model.getParameter(STREAM_DESTINATION_PORT, PENDING).asString());
    for (int i = 0; i < K62M26_VIDEO_PROGRAMS; ++i) {
        for (ReceiverParameter p : {VPROGRAM_NUMBER, VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT}) {
            EXPECT_EQ(model.entry(p, i, CURRENT), model.entry(p, i, PENDING));
        }
    }
    EXPECT_EQ("1011", model.entry(VPROGRAM_NUMBER, 11));
    EXPECT_EQ("10.0.0.11", model.entry(VPROGRAM_DESTINATION_IP, 11));
    for (ReceiverParameter p : {VPROGRAM_NUMBER, FORWARD_ALL_FLAG, STREAM_DESTINATION_IP}) {
        EXPECT_FALSE(model.dirty(p)) << p;
    }
    // One mode word becomes two flags. Mode 1 sets both and mode 2 only the first; an unknown mode
    // such as 7 reads like 0, with both flags off.
    const std::tuple<uint16_t, const char*, const char*> modes[] = {
        {0, "0", "0"}, {1, "1", "1"}, {2, "1", "0"}, {7, "0", "0"}};
    for (auto [mode, all, nulls] : modes) {
        readBackList(mode);
        EXPECT_EQ(all, model.current(FORWARD_ALL_FLAG)) << mode;
        EXPECT_EQ(nulls, model.current(FORWARD_NULLS_FLAG)) << mode;
    }
}

// The two flags are folded back into one mode, and the null flag has no effect unless everything
// is forwarded. The stream destination is sent in the stream modes alone; in listed mode its six
// bytes are zero although an address and port are pending. Port 4000 travels as 0x0F, 0xA0. Entry
// 11 is never edited, yet must go out with its read-back values.
TEST_F(K62M26MessagesTest, ListWriteCarriesTheModeAndTheEntries) {
    readBackList();
    struct ModeCase {
        const char* forwardAll;
        const char* forwardNulls;
        uint16_t mode;
        std::vector<unsigned char> destination;
    } cases[] = {
        {"0", "1", FORWARD_LISTED, {0, 0, 0, 0, 0, 0}},
        {"1", "1", FORWARD_STREAM_WITH_NULLS, {239, 9, 9, 9, 0x0F, 0xA0}},
        {"1", "0", FORWARD_STREAM, {239, 9, 9, 9, 0x0F, 0xA0}},
    };
    model.setParameter(STREAM_DESTINATION_IP, "239.9.9.9");
    model.setParameter(STREAM_DESTINATION_PORT, "4000");
    model.setIndexedParameter(VPROGRAM_NUMBER, 2, "40000");
    for (const ModeCase& c : cases) {
        model.setParameter(FORWARD_ALL_FLAG, c.forwardAll);
        model.setParameter(FORWARD_NULLS_FLAG, c.forwardNulls);
        K62M26VProgramListMSG msg;
        ASSERT_TRUE(model.buildVProgramMessage(msg));
        EXPECT_EQ(TABLE_OP_WRITE, get16(msg.Opcode));
        EXPECT_EQ(c.mode, get16(msg.mode));
        std::vector<unsigned char> destination(std::begin(msg.destinationIP), std::end(msg.destinationIP));
        destination.insert(destination.end(), std::begin(msg.destinationUDP), std::end(msg.destinationUDP));
        EXPECT_EQ(c.destination, destination);
        EXPECT_EQ(40000, get16(msg.ProgramList[2].programNumber));
        EXPECT_EQ(1011, get16(msg.ProgramList[11].programNumber));
        EXPECT_EQ("10.0.0.11", addressText(msg.ProgramList[11].destinationIP));
        EXPECT_EQ(5011, get16(msg.ProgramList[11].destinationUDP));
    }
}

// Each information record is matched by program number, not by position: record 0 carries 40000
// and lands on entry 4. A record numbered 0 goes to the first free entry, here 7, and one whose
// number is not in the list is dropped.
TEST_F(K62M26MessagesTest, ProgramInformationGoesToTheProgramOfItsNumber) {
    readBackList();
    model.setIndexedParameter(VPROGRAM_NUMBER, 4, "40000");
    K62M26VProgramListMSG msg;
    model.buildVProgramMessage(msg);
    // The built message is stored as if the receiver had sent it back, which makes 40000 a current
    // value and not just a pending edit.
    K62M26VProgramListMSG reply = msg;
    put16(reply.ProgramList[7].programNumber, 0);  // a free entry
    model.storeVProgramList(reply);

    K62M26ProgramInfoReplyMSG info{};
    put16(info.Info[0].programNumber, 40000);
    put16(info.Info[0].PMTPID, 0x100);
    put16(info.Info[0].videoPID, 0x101);
    put16(info.Info[0].audioPID[15], 0x1FF);
    // Copies three letters with no terminator. The code in slot 1 has a zero after its first
    // letter, and its text must end there, giving "d".
    memcpy(info.Info[0].langList[15].languageCode, "eng", 3);
    info.Info[0].langList[15].audioType = 3;
    memcpy(info.Info[0].langList[1].languageCode, "d\0x", 3);
    put16(info.Info[1].programNumber, 0);  // the first free entry
    put16(info.Info[1].PCRPID, 0x222);
    put16(info.Info[2].programNumber, 999);  // no such program
    put16(info.Info[2].PMTPID, 0x333);
    // The remaining records would otherwise keep the number 0 and count as records for the free
    // entry too.
    for (int e = 3; e < K62M26_VIDEO_PROGRAMS; ++e) {
        put16(info.Info[e].programNumber, 999);
    }
    model.storeProgramInfo(info);

    EXPECT_EQ("256", model.entry(PMT_PID, 4));
    EXPECT_EQ("257", model.entry(VIDEO_PID, 4));
    // The data PID follows the video PID: 0x101 = 257 was written to videoPID alone.
    EXPECT_EQ("257", model.entry(DATA_PID, 4));
    EXPECT_EQ("511", model.getDblIndexedParameter(AUDIO_PID, 4, 15, CURRENT).asString());
    EXPECT_EQ("eng", model.getDblIndexedParameter(AUDIO_PID_LANGUAGE, 4, 15, CURRENT).asString());
    EXPECT_EQ("3", model.getDblIndexedParameter(AUDIO_TYPE, 4, 15, CURRENT).asString());
    EXPECT_EQ("d", model.getDblIndexedParameter(AUDIO_PID_LANGUAGE, 4, 1, CURRENT).asString());
    EXPECT_EQ("546", model.entry(PCR_PID, 7));
    // 819 is 0x333, the PID of the record for program 999, which must not turn up in any entry.
    for (int i = 0; i < K62M26_VIDEO_PROGRAMS; ++i) {
        EXPECT_NE("819", model.entry(PMT_PID, i)) << i;
    }
}

// A service descriptor is a tag, a length, a service type, then two names, each behind its own
// length byte. Provider and service name are cleaned by different rules, so the first descriptor
// puts a control byte in both: 0x1B stays in the provider, 0x05 goes from the service name.
TEST(ServiceDescriptor, NamesAreCutCleanedAndBounded) {
    std::vector<unsigned char> descriptor = {0x48, 0, 0x01, 4, 'B', 0x85, 0x1B, 'C', 6, 0x05, 'O', 0xC3, 'n', 0, 'x'};
    // The length byte counts what follows the tag and itself, 15 - 2 = 13.
    descriptor[1] = static_cast<unsigned char>(descriptor.size() - 2);
    char provider[SERVICE_NAME_BUFFER];
    char name[SERVICE_NAME_BUFFER];
    EXPECT_TRUE(ParseServiceDescriptor(provider, name, descriptor.data(), descriptor.size()));
    // Bytes from 0x80 up go from both names, unprintable ones from the service name only.
    EXPECT_EQ(std::string("B\x1b" "C"), provider);
    // The 0 inside the service name ends the text, so the x after it is not seen.
    EXPECT_EQ("On", std::string(name));

    // The names are longer than the buffers and must be cut to 127 characters. The descriptor's
    // own length byte stays 0 here, so the size argument is what tells the parser how much it may
    // read.
    std::vector<unsigned char> longNames = {0x48, 0, 0x01, 200};
    longNames.insert(longNames.end(), 200, 'p');
    longNames.push_back(255);
    longNames.insert(longNames.end(), 255, 's');
    ParseServiceDescriptor(provider, name, longNames.data(), longNames.size());
    EXPECT_EQ(std::string(127, 'p'), provider);
    EXPECT_EQ(std::string(127, 's'), name);
    // A name length past the descriptor reads only what it holds.
    ParseServiceDescriptor(provider, name, longNames.data(), 10);
    // Ten bytes are four of head and six of the provider, which leaves nothing for the service
    // name.
    EXPECT_EQ("pppppp", std::string(provider));
    EXPECT_EQ("", std::string(name));
}

// Each service fills the next guide entry as "provider - name", with (CA) added when its flag is
// set, while a program is named only if its number is in the list. So 2000 appears in the guide
// alone, and program 1000, which no service mentions, keeps its name unset. A service without a
// descriptor of tag 0x48 still takes an entry, with both halves empty.
TEST_F(K62M26MessagesTest, SectionServicesNameTheProgramsAndFillTheGuide) {
    readBackList();
    SdtSectionBytes section;
    section.service(1003, false, "BBC", "One")
        .service(2000, true, "Sky", "Sports", {0x5F, 4, 0, 0, 0, 0x28})
        .rawService(1005, false, {0x4A, 1, 0})  // no service descriptor
        .service(1003, false, "BBC", "One HD");
    std::vector<unsigned char> reply = section.reply();
    // The last argument is the guide entry to start at, and the result is the next one after those
    // filled. Starting at 298 with four services therefore stops at 300.
    EXPECT_EQ(4, model.storeSection(reply.data(), reply.size(), 0));
    EXPECT_EQ("1003", model.getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 0, CURRENT).asString());
    EXPECT_EQ("BBC - One", model.getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NAME, 0, CURRENT).asString());
    EXPECT_EQ("Sky - Sports (CA)", model.getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NAME, 1, CURRENT).asString());
    EXPECT_EQ(" - ", model.getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NAME, 2, CURRENT).asString());
    // The last service of a number names its program.
    EXPECT_EQ("BBC - One HD", model.entry(PROGRAM_NAME, 3));
    EXPECT_EQ(" - ", model.entry(PROGRAM_NAME, 5));
    EXPECT_FALSE(model.getIndexedParameter(PROGRAM_NAME, 0, CURRENT).isSet());
    // Beyond 300 services the guide is full.
    EXPECT_EQ(300, model.storeSection(reply.data(), reply.size(), 298));
}

// A reply with a fault in its lengths. Received is how many of its bytes the parser is given, and
// services is how many it must still find.
struct HostileSection {
    const char* name;
    std::vector<unsigned char> reply;
    size_t received;
    int services;
};

// The lengths inside a section are claims to be checked against the bytes received. A claim of
// 0xFFFF over 37 bytes still yields the one service those bytes hold, while a service cut at 28
// bytes is not counted, nor is one whose descriptor or descriptor loop runs past its end.
TEST_F(K62M26MessagesTest, HostileSectionsStayInsideTheirBytes) {
    SdtSectionBytes one;
    one.service(1, false, "P", "S");
    SdtSectionBytes overrun;
    overrun.rawService(2, false, {0x48, 200, 0x01, 3, 'a'});  // descriptor longer than the loop
    SdtSectionBytes loopLie;
    loopLie.rawService(3, false, {}, 0xFFF);  // descriptor loop beyond the section
    // Holds a complete service, which the claimed length of 15 then excludes: 15 covers the
    // section's fixed parts and leaves no room for a loop.
    SdtSectionBytes empty;
    empty.service(4, false, "P", "S");
    const HostileSection cases[] = {
        {"length 0: no table", one.reply(0, 0, 0), 1046, 0},
        {"length 15: an empty loop", empty.reply(0, 0, 15), 1046, 0},
        {"length beyond the reply", one.reply(0, 0, 0xFFFF), 37, 1},
        {"reply cut inside the service", one.reply(), 28, 0},
        {"reply of the head alone", one.reply(), 12, 0},
        {"descriptor past the loop", overrun.reply(), 1046, 0},
        {"loop length past the section", loopLie.reply(), 1046, 0},
    };
    for (const HostileSection& c : cases) {
        // Copied into a vector of exactly the received size, so that a read past the end leaves
        // the allocation and a memory checker can report it; in the longer reply it would go
        // unnoticed.
        std::vector<unsigned char> exact(c.reply.begin(), c.reply.begin() + static_cast<long>(c.received));
        EXPECT_EQ(c.services, model.storeSection(exact.data(), exact.size(), 0)) << c.name;
    }
    // Every other byte is 0xFF, so each length inside the loop claims the most it can. No count is
    // expected; the call just has to return without leaving the buffer.
    std::vector<unsigned char> full(1046, 0xFF);
    full[8] = 0x04;  // 1024 + 15: the whole body is the loop
    full[9] = 0x0F;
    model.storeSection(full.data(), full.size(), 0);
}

class K62M26StatusTest : public ::testing::Test {
protected:
    // The frequency word has its top bit set, so it shows whether a model reads it as signed. The
    // totals here start with the least significant word: 5, 0, 0, 1 is 5 + 2^48 = 281474976710661.
    static StatusPacketBytes packetWith(unsigned deviceCode) {
        StatusPacketBytes packet = k62m26Packet(deviceCode);
        packet.word(62, 0x8001)                  // frequency word, tenths
            .word(68, 0)
            .byte(99, 4)                         // CardStatus
            .words(116, 5, 0, 0, 1)              // TotalEthernetPacketsOut, least significant first
            .words(100, 1, 0, 0, 0)
            .word(132, 6516);
        return packet;
    }
};

// The same bytes read differently in two places. 0x8001 is 32769 tenths unsigned, 3276 MHz on the
// K62M26, but -32767 signed, -3276 MHz on the K62M27. Byte 99 becomes the CAM status on the K62M27
// and leaves that parameter unset on the K62M26.
TEST_F(K62M26StatusTest, BothModelsDecodeTheHeadOfTheK62Packet) {
    StatusPacketBytes k62m26Bytes = packetWith(128);
    K62M26Test k62m26(k62m26Bytes.bytes.data());
    k62m26.receive(k62m26Bytes.bytes);
    EXPECT_EQ("3276 MHz (0 kHz)", k62m26.current(CARRIER_FREQUENCY));
    EXPECT_EQ("3276.9", k62m26.current(LBAND_FREQUENCY));
    EXPECT_EQ("281474976710661", k62m26.current(TOTAL_ETHERNET_PACKETS_OUT));
    EXPECT_EQ("1", k62m26.current(TOTAL_DVB_PACKETS_ACCEPTED));
    EXPECT_EQ("6516", k62m26.current(BROADCAST_STATUS_PORT));
    EXPECT_FALSE(k62m26.getParameter(CAM_STATUS, CURRENT).isSet());

    StatusPacketBytes k62m27Bytes = packetWith(130);
    K62M27Test k62m27(k62m27Bytes.bytes.data());
    k62m27.receive(k62m27Bytes.bytes);
    EXPECT_EQ("-3276 MHz (0 kHz)", k62m27.current(CARRIER_FREQUENCY));
    EXPECT_EQ("281474976710661", k62m27.current(TOTAL_ETHERNET_PACKETS_OUT));
    EXPECT_EQ("4", k62m27.current(CAM_STATUS));
}

// A valid packet goes in first to give the port a known value. The packet of the wrong length
// carries 9999 there, since with the same port in both the test would pass even if it were
// accepted.
TEST_F(K62M26StatusTest, APacketOfAnotherLengthChangesNothing) {
    StatusPacketBytes bytes = packetWith(128);
    K62M26Test model(bytes.bytes.data());
    model.receive(bytes.bytes);
    StatusPacketBytes other = bytes.resized(424);
    other.word(132, 9999);
    model.receive(other.bytes);
    EXPECT_EQ("6516", model.current(BROADCAST_STATUS_PORT));
}

}  // namespace
