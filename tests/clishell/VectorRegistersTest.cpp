// Each way of clearing the vector registers leaves every byte of every register it is for at
// zero, read back from the registers themselves; a way the processor lacks is skipped.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "VectorRegisters.h"
#include "support/VectorRegisterFill.h"

#if defined(__x86_64__)

namespace {

// No byte is zero, so a byte that still holds its fill cannot pass for a cleared one.
const unsigned char LANE[16] = {0x71, 0x38, 0x4a, 0x72, 0x32, 0x4c, 0x78, 0x35,
                                0x57, 0x6e, 0x37, 0x54, 0x62, 0x34, 0x48, 0x7a};

// The width is a function, not a reference, so it is looked up when the test runs; the last way's
// width depends on the processor.
struct ClearingWay {
    const char* name;
    void (*clear)();
    const VectorRegisterWidth& (*width)();  // the registers it must leave at zero
};

// GoogleTest finds this by its name and uses it to print the parameter.
void PrintTo(const ClearingWay& way, std::ostream* os) {
    *os << way.name;
}

const ClearingWay CLEARING_WAYS[] = {
    {"Xmm0To15", clearXmm0To15, []() -> const VectorRegisterWidth& { return XMM_REGISTERS; }},
    {"Ymm0To15", clearYmm0To15, []() -> const VectorRegisterWidth& { return YMM_REGISTERS; }},
    {"Zmm0To31", clearZmm0To31, []() -> const VectorRegisterWidth& { return ZMM_REGISTERS; }},
    {"AsTheProcessorHasThem", clearVectorRegisters, widestVectorRegisters},
};

class VectorRegistersCleared : public ::testing::TestWithParam<ClearingWay> {};

TEST_P(VectorRegistersCleared, LeaveNothingInTheRegistersTheyAreFor) {
    const ClearingWay& way = GetParam();
    const VectorRegisterWidth& width = way.width();
    if (!width.present()) {
        GTEST_SKIP() << "this processor has no " << width.feature << ", so no " << width.name
                     << " to clear: run on one that has them";
    }
    std::vector<unsigned char> filled;
    // The same 16 bytes once for each lane: the picture of registers nobody has cleared.
    for (size_t lane = 0; lane < width.lanes(); ++lane) {
        filled.insert(filled.end(), std::begin(LANE), std::end(LANE));
    }
    std::vector<unsigned char> after(filled.size());
    width.fillCallAndStore(LANE, [] {}, after.data());
    // Without this control a fill that never reached the registers could make the check below
    // succeed.
    ASSERT_EQ(after, filled) << "a call that clears nothing leaves every register as it was filled";
    width.fillCallAndStore(LANE, way.clear, after.data());
    // An empty text means that no byte was left.
    EXPECT_EQ(firstByteLeft(width, after), "");
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ways, VectorRegistersCleared, ::testing::ValuesIn(CLEARING_WAYS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
