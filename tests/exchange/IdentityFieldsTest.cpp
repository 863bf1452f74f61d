/*
 * Checks how identityFieldText turns the identity bytes of a packet into text. One packet is read
 * through three tables of offsets, so the same bytes give different answers: the CAM version is 2,
 * 3 or empty depending on the layout. Each case names a layout, a parameter and the expected text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "IdentityFields.h"
#include "ValueNames.h"
#include "support/CaseNames.h"

namespace {

// DSP 0xA7, CAM 2 and 0x50, FPGA 3 and 0x12, the MAC, then the word 0x0312.
const unsigned char PACKET[] = {0xA7, 0x02, 0x50, 0x03, 0x12, 0x02, 0x47, 0x19, 0x00, 0x0a, 0xff, 0x03, 0x12};
// Just past the MAC address, which takes bytes 5 to 10. The two bytes here are read high byte
// first: 0x0312 is 786.
const size_t WORD = 11;

// The offset of the RF firmware word is left out, and that parameter then reads as empty.
const IdentityOffsets OWN_BYTES = {0, 1, 2, 3, 4, 5};
// CAM and FPGA both take their version and revision from the two bytes of the RF firmware word.
// Byte 0x12 gives FPGA revision 1 here, its high half, where the same value gives 18 with
// OWN_BYTES.
const IdentityOffsets SHARED_WORD = {0, WORD, WORD + 1, WORD, WORD + 1, 5, WORD, true};
// A field marked as absent reads as empty text and not as "0"; the word is still read.
const IdentityOffsets NO_CAM_NOR_FPGA = {0, NO_IDENTITY_FIELD, NO_IDENTITY_FIELD, NO_IDENTITY_FIELD,
                                         NO_IDENTITY_FIELD, 5, WORD};

struct IdentityCase {
    const char* layout;
    const IdentityOffsets* offsets;
    ReceiverParameter parameter;
    const char* text;
};

void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.layout << " " << parameterName(c.parameter);
}

class IdentityField : public testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityField, ReadsItsBytes) {
    const IdentityCase& c = GetParam();
    EXPECT_EQ(identityFieldText(c.parameter, PACKET, *c.offsets), c.text);
}

// The DSP byte holds two numbers: 0xA7 is version 10 and revision 7. CAM revision is a high half
// too, so 0x50 gives 5. SYMBOL_RATE is no identity field and gives empty text. Layout and
// parameter together form the test name, so a pair may appear only once.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IdentityField,
    testing::Values(IdentityCase{"OwnBytes", &OWN_BYTES, DSP_VERSION, "10"},
                    IdentityCase{"OwnBytes", &OWN_BYTES, DSP_REVISION, "7"},
                    IdentityCase{"OwnBytes", &OWN_BYTES, CAM_VERSION, "2"},
                    IdentityCase{"OwnBytes", &OWN_BYTES, CAM_REVISION, "5"},
                    IdentityCase{"OwnBytes", &OWN_BYTES, FPGA_VERSION, "3"},
                    IdentityCase{"OwnBytes", &OWN_BYTES, FPGA_REVISION, "18"},
                    IdentityCase{"OwnBytes", &OWN_BYTES, RECEIVER_MAC, "02-47-19-00-0a-ff"},
                    IdentityCase{"OwnBytes", &OWN_BYTES, RF_FIRMWARE_VERSION, ""},
                    IdentityCase{"OwnBytes", &OWN_BYTES, SYMBOL_RATE, ""},
                    IdentityCase{"SharedWord", &SHARED_WORD, RF_FIRMWARE_VERSION, "786"},
                    IdentityCase{"SharedWord", &SHARED_WORD, CAM_VERSION, "3"},
                    IdentityCase{"SharedWord", &SHARED_WORD, CAM_REVISION, "1"},
                    IdentityCase{"SharedWord", &SHARED_WORD, FPGA_VERSION, "3"},
                    IdentityCase{"SharedWord", &SHARED_WORD, FPGA_REVISION, "1"},
                    IdentityCase{"NoCamNorFpga", &NO_CAM_NOR_FPGA, CAM_VERSION, ""},
                    IdentityCase{"NoCamNorFpga", &NO_CAM_NOR_FPGA, CAM_REVISION, ""},
                    IdentityCase{"NoCamNorFpga", &NO_CAM_NOR_FPGA, FPGA_VERSION, ""},
                    IdentityCase{"NoCamNorFpga", &NO_CAM_NOR_FPGA, FPGA_REVISION, ""},
                    IdentityCase{"NoCamNorFpga", &NO_CAM_NOR_FPGA, RF_FIRMWARE_VERSION, "786"}),
    namedBy([](const IdentityCase& c) { return std::string(c.layout) + "_" + parameterName(c.parameter); }));

// The layout does have a MAC offset, so the empty text is due to the null packet alone.
TEST(IdentityFieldText, ANullPacketReadsAsNothing) {
    EXPECT_EQ(identityFieldText(RECEIVER_MAC, nullptr, OWN_BYTES), "");
}

}  // namespace
