#include <gtest/gtest.h>

#include <string>

#include "CommandOutput.h"
#include "ProgramReport.h"
#include "ReceiverSecrets.h"
#include "support/SecretsEnvironment.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A request that reads the reset word before it would send, as the library's resets do.
bool resetWordRead() {
    unsigned char word[RESET_WORD_SIZE];
    return ReceiverSecrets::resetWord(word);
}

TEST(RequestOutcome, OnlyASettingRefusedDuringTheRequestMakesItsFailureUnsent) {
    SecretsEnvironment secrets;
    ProgramReport::install();
    CaptureStderr();
    EXPECT_EQ(requestOutcome("reset", resetWordRead), RequestOutcome::DONE);
    EXPECT_EQ(requestOutcome("reset", [] { return false; }), RequestOutcome::FAILED);
    EXPECT_EQ(GetCapturedStderr(), "");

    secrets.set(ReceiverSecrets::RESET_WORD_VARIABLE, "RSET");
    CaptureStderr();
    EXPECT_EQ(requestOutcome("reset", resetWordRead), RequestOutcome::NOT_SENT);
    EXPECT_EQ(GetCapturedStderr(), "tavi: TAVI_RESET_WORD must be 8 hexadecimal digits; its value is not used.\n"
                                   "tavi: the reset request was not sent.\n");
    // A refusal before this request is not this request's, and one after it has ended neither.
    CaptureStderr();
    EXPECT_EQ(requestOutcome("reset", [] { return false; }), RequestOutcome::FAILED);
    EXPECT_FALSE(resetWordRead());
    EXPECT_EQ(requestOutcome("reset", [] { return false; }), RequestOutcome::FAILED);
    GetCapturedStderr();
    useLibraryReport(nullptr);
}

}  // namespace
