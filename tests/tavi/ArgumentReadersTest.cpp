/*
 * Checks the functions that read numbers out of shell words: mygetIntOpt and mygetFloatOpt for one
 * number, mygetIntOpts for a list. A test lays its words out with Words, passes argc, argv and a
 * start position to a reader, and compares the answer and, where it matters, the text on stderr
 * and the stored value. Single values start at 7, so a refused word shows as a 7 left untouched.
 * Capturing has to start before the call under test, and the captured text is fetched once after
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ArgumentReaders.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

const char MALFORMED_INTEGER[] = "Missing or malformed integer value\n";
const char MALFORMED_FLOAT[] = "Missing or malformed float value after option \n";
const char TOO_LARGE[] = "Parameter too large to represent\n";

// Typed words as the shell hands them to a callback: writable, ended by a null entry.
class Words {
public:
    Words(std::initializer_list<const char*> words) {
        for (const char* w : words) {
            texts.emplace_back(w);
        }
        // The pointers are taken only after texts is complete: while it grows, its strings may
        // move, and a short string can keep its characters inside itself.
        for (std::string& t : texts) {
            pointers.push_back(&t[0]);
        }
        // The null entry is not counted by argc(), so with no words argc() is 0 and argv()[0] is
        // null.
        pointers.push_back(nullptr);
    }
    Words(const Words&) = delete;  // the pointers lead into this object's own texts
    Words& operator=(const Words&) = delete;
    int argc() const { return static_cast<int>(texts.size()); }
    char** argv() { return pointers.data(); }

private:
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

struct IntCase {
    const char* word;
    int answer;  // with the word at position 1, reporting form
    int value;   // what value holds afterwards (it starts at 7)
    const char* message;
};

TEST(ArgumentReaders, WholeNumbersInCNotationWithinTheIntRange) {
    const IntCase cases[] = {
        {"42", 1, 42, ""},
        {"-17", 1, -17, ""},
        {"0x10", 1, 16, ""},
        {"010", 1, 8, ""},
        {"12  ", 1, 12, ""},
        {"2147483647", 1, 2147483647, ""},
        {"-2147483648", 1, -2147483647 - 1, ""},
        // Beyond int: never cut down to some other value the receiver would be sent.
        {"2147483648", -1, 7, TOO_LARGE},
        {"4294967312", -1, 7, TOO_LARGE},
        {"-2147483649", -1, 7, TOO_LARGE},
        {"99999999999999999999999", -1, 7, TOO_LARGE},
        {"12x", -1, 7, MALFORMED_INTEGER},
        {"abc", -1, 7, MALFORMED_INTEGER},
        {"", -1, 7, MALFORMED_INTEGER},
        {"1.5", -1, 7, MALFORMED_INTEGER},
    };
    for (const IntCase& c : cases) {
        Words words = {"first", c.word};
        int value = 7;
        CaptureStderr();
        // On success a single reader answers the position of the word it read, here 1; a refusal
        // answers -1.
        EXPECT_EQ(mygetIntOpt(words.argc(), words.argv(), 1, value, true), c.answer) << c.word;
        EXPECT_EQ(GetCapturedStderr(), c.message) << c.word;
        EXPECT_EQ(value, c.value) << c.word;
    }
}

TEST(ArgumentReaders, TheSilentFormAnswersOneBeforeAndSaysNothingOfAMalformedWord) {
    Words words = {"first", "abc"};
    int value = 7;
    CaptureStderr();
    // The answer is the position less one: 0 for the malformed word at 1, and 1 for position 2,
    // where the null entry stands.
    EXPECT_EQ(mygetIntOpt(words.argc(), words.argv(), 1, value, false), 0);
    EXPECT_EQ(mygetIntOpt(words.argc(), words.argv(), 2, value, false), 1) << "no word there";
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(value, 7);

    // A number too large is reported whichever form asks.
    Words large = {"5000000000"};
    CaptureStderr();
    // At position 0 the one-before answer would be -1 too, so the message is what shows that this
    // word was refused as too large.
    EXPECT_EQ(mygetIntOpt(large.argc(), large.argv(), 0, value, false), -1);
    EXPECT_EQ(GetCapturedStderr(), TOO_LARGE);
}

TEST(ArgumentReaders, AMissingWordIsMalformedInTheReportingForm) {
    Words none = {};
    int value = 7;
    float real = 7;
    CaptureStderr();
    // Both calls write into one capture, so the expected text joins the two messages in call
    // order.
    EXPECT_EQ(mygetIntOpt(none.argc(), none.argv(), 0, value, true), -1);
    EXPECT_EQ(mygetFloatOpt(none.argc(), none.argv(), 0, real, true), -1);
    EXPECT_EQ(GetCapturedStderr(), std::string(MALFORMED_INTEGER) + MALFORMED_FLOAT);
}

TEST(ArgumentReaders, RealNumbersMustBeFiniteAndFitAFloat) {
    // The words are read at position 0, hence the answer 0 on success. 1e39 fits a double but not
    // a float, and -1e400 fits neither; both must end in the same message.
    const struct {
        const char* word;
        int answer;
        float value;
        const char* message;
    } cases[] = {
        {"27.5", 0, 27.5f, ""},
        {"-0.128", 0, -0.128f, ""},
        {"1e3 ", 0, 1000.0f, ""},
        {"3", 0, 3.0f, ""},
        {"nan", -1, 7.0f, MALFORMED_FLOAT},
        {"NAN", -1, 7.0f, MALFORMED_FLOAT},
        {"inf", -1, 7.0f, MALFORMED_FLOAT},
        {"-infinity", -1, 7.0f, MALFORMED_FLOAT},
        {"1e39", -1, 7.0f, TOO_LARGE},
        {"-1e400", -1, 7.0f, TOO_LARGE},
        {"27.5MSPS", -1, 7.0f, MALFORMED_FLOAT},
        {"x", -1, 7.0f, MALFORMED_FLOAT},
    };
    for (const auto& c : cases) {
        Words words = {c.word};
        float value = 7.0f;
        CaptureStderr();
        EXPECT_EQ(mygetFloatOpt(words.argc(), words.argv(), 0, value, true), c.answer) << c.word;
        EXPECT_EQ(GetCapturedStderr(), c.message) << c.word;
        EXPECT_FLOAT_EQ(value, c.value) << c.word;
    }
}

TEST(ArgumentReaders, AListEndsAtTheFirstWordThatIsNotANumber) {
    Words words = {"1", "0x2", "x", "4"};
    std::vector<int> values = {99};
    // The 99 must vanish, since the list replaces what the vector held. The answer 2 is the
    // position after the last number taken, where "x" stands.
    EXPECT_EQ(mygetIntOpts(words.argc(), words.argv(), 0, values, 1, 16), 2);
    EXPECT_EQ(values, (std::vector<int>{1, 2}));
}

TEST(ArgumentReaders, AListTakesAtMostCmaxNumbersAndMinusOneMeansNoLimit) {
    Words words = {"cmd", "1", "2", "3", "4", "5"};
    std::vector<int> values;
    // Starting at 1 and taking three numbers gives 1 + 3 = 4; without a limit the answer is 6, the
    // end of the words.
    EXPECT_EQ(mygetIntOpts(words.argc(), words.argv(), 1, values, 1, 3), 4);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mygetIntOpts(words.argc(), words.argv(), 1, values, 1, -1), 6);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ArgumentReaders, AListReportsTooFewWordsTooFewNumbersAndTooLargeOnes) {
    // Too few words answers the start position, 0, while a bad word before cmin is reached answers
    // -1. The last row has met its cmin of 1, yet the oversized second word still fails the list.
    struct {
        Words words;
        int cmin;
        int answer;
        const char* message;
    } cases[] = {
        {{}, 1, 0, "Option wants at least 1 parameters\n"},
        {{"1"}, 2, 0, "Option wants at least 2 parameters\n"},
        {{"x", "y"}, 1, -1, "Parameter should be an integer value\n"},
        {{"1", "x"}, 2, -1, "Parameter should be an integer value\n"},
        {{"1", "2147483648"}, 1, -1, TOO_LARGE},
    };
    // The loop goes by plain reference because Words cannot be copied and argv() is not const.
    for (auto& c : cases) {
        std::vector<int> values;
        CaptureStderr();
        EXPECT_EQ(mygetIntOpts(c.words.argc(), c.words.argv(), 0, values, c.cmin, 16), c.answer);
        EXPECT_EQ(GetCapturedStderr(), c.message);
    }
}

}  // namespace
