// Measured on demand by scripts/bench-reader (which sets TAVI_BENCH_READER_RUNS); skipped
// otherwise. The slowest file within the reader's bounds, each read or refused, against a K62's
// own saved file (its witness), in one run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Receiver.h"
#include "discovery/ReceiverFactory.h"
#include "ktab/K62StatusMSG.h"
#include "support/RepeatedText.h"
#include "support/ScratchFolder.h"

namespace {

// Every form built here is padded towards this limit of 262,144 bytes, and the test asserts that
// none exceeds it.
const size_t MAX_FILE_BYTES = 256 * 1024;
// Offset in the status packet of the byte that tells the factory which model to build. The rest of
// the packet stays zero.
const size_t DEVICE_CODE_BYTE = 32;
const unsigned char K62M20_CODE = 115;

// As many times as `text` fits beside the file in the reader's bound.
size_t fitting(const std::string& file, const std::string& text, size_t beside = 0) {
    // The division rounds down, so the file, the bytes set aside and all the copies together stay
    // within the bound: with a 2,144-byte file, a 4-byte text fits 260,000 / 4 = 65,000 times. The
    // file and the bytes beside it must not exceed the bound themselves, as the unsigned
    // subtraction would wrap.
    return (MAX_FILE_BYTES - file.size() - beside) / text.size();
}

// Inserts just before the first closing CONTENT tag, so the added markup becomes the element's
// last children. The file must hold that tag: without it the insert throws std::out_of_range.
std::string withContent(const std::string& file, const std::string& content) {
    const std::string end = "</CONTENT>";
    std::string text = file;
    text.insert(text.find(end), content);
    return text;
}

struct Form {
    const char* name;
    std::string text;
};

// The saved file has to stay first, because the test takes its baseline from the first form.
// Padding counts are worked out from the size of the saved text, so they follow it when the
// witness changes.
std::vector<Form> forms(const std::string& saved) {
    const std::string carrier = "Carrier Freq. &lt; L.O. Freq.";
    std::string annotatedCarrier = saved;
    annotatedCarrier.replace(annotatedCarrier.find(carrier), carrier.size(),
                             "Carrier Freq.<!----> " + repeated("<!----> ", 10000) + "&lt; L.O. Freq.");
    // One closing tag goes before the root and one opening tag into the content, so the two are
    // measured as a single 6-byte unit and both halves fit together.
    const size_t pairs = fitting(saved, "</><a>");
    // One element with 64 differently named empty attributes, a0 to a63, 442 bytes in all.
    const std::string attributes = [] {
        std::string all = "<a";
        for (int i = 0; i < 64; ++i) {
            all += " a" + std::to_string(i) + "=''";
        }
        return all + "/>";
    }();
    // In the long comment the last dash of the filler completes the closing mark, so 4 + filler +
    // 2 bytes end one byte under the bound. The character reference form adds 12 bytes around its
    // repeated tags, within the 32 set aside for them.
    return {
        {"the saved file", saved},
        {"closing tags before the root, elements opened in its content",
         repeated("</>", pairs) + withContent(saved, repeated("<a>", pairs))},
        {"20,000 closing tags before the root, 20,000 elements opened",
         repeated("</>", 20000) + withContent(saved, repeated("<a>", 20000))},
        {"10,000 closing tags before the root, 10,000 nested elements closed",
         repeated("</>", 10000) + withContent(saved, repeated("<a>", 10000) + repeated("</a>", 10000))},
        {"elements nested to the bound, again and again",
         withContent(saved, repeated(repeated("<a>", 250) + repeated("</a>", 250), fitting(saved, "<a></a>") / 250))},
        {"64 attributes to each element", withContent(saved, repeated(attributes, fitting(saved, attributes)))},
        {"256 KiB of comment", withContent(saved, "<!--" + std::string(MAX_FILE_BYTES - saved.size() - 7, '-') + "->")},
        {"small comments", withContent(saved, repeated("<!---->", fitting(saved, "<!---->")))},
        {"10,000 comments inside one text, a blank between each", annotatedCarrier},
        {"elements side by side", withContent(saved, repeated("<a/>", fitting(saved, "<a/>")))},
        {"PID entries beyond the table",
         withContent(saved, repeated("<PID Number='1'/>", fitting(saved, "<PID Number='1'/>")))},
        {"character references over closing tags",
         withContent(saved, "<a>&#x" + repeated("</a>", fitting(saved, "</a>", 32)) + "x;</a>")},
    };
}

// A nonzero result is followed by a cancel inside the timed span, so such a form's figure includes
// both calls.
double millisOfLoad(Receiver& receiver, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    if (receiver.loadConfigFromXML(path, true) != 0) {
        receiver.cancel();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST(ConfigReaderBench, TheSlowestFileWithinTheBoundsAgainstASavedFile) {
    const char* runsText = getenv("TAVI_BENCH_READER_RUNS");
    if (runsText == nullptr) {
        GTEST_SKIP() << "measured by scripts/bench-reader";
    }
    // Text that is no number reads as 0 and is raised to 1, so there is at least one measurement
    // to take a median from.
    const int runs = std::max(1, atoi(runsText));
    std::vector<unsigned char> packet(sizeof(K62StatusMSG));
    packet[DEVICE_CODE_BYTE] = K62M20_CODE;
    std::unique_ptr<Receiver> receiver(ReceiverFactory::Create(packet.data(), packet.size(), "127.0.0.2", 0, true));
    ASSERT_NE(receiver, nullptr);
    ScratchFolder folder;
    // A K62's file as its save writes it.
    const std::string witness = readFile(std::string(TESTS_SOURCE_DIR) + "/core/witness/config-save-K62.txt");
    const std::string heading = "== K62 variant 0\n";
    // The section runs from after its heading to the next one, keeping its final newline. If no
    // heading follows, npos + 1 wraps to 0 and the count to a huge number, which substr cuts at
    // the end of the text.
    const size_t from = witness.find(heading) + heading.size();
    const std::string saved = witness.substr(from, witness.find("\n== ", from) + 1 - from);

    double plain = 0;
    double slowest = 0;
    std::string slowestName;
    for (const Form& form : forms(saved)) {
        ASSERT_LE(form.text.size(), MAX_FILE_BYTES) << form.name;
        const std::string path = folder.fileHolding("form.xml", form.text);
        ASSERT_FALSE(path.empty());
        std::vector<double> millis;
        for (int i = 0; i < runs; ++i) {
            millis.push_back(millisOfLoad(*receiver, path));
        }
        std::sort(millis.begin(), millis.end());
        // The middle of an odd number of runs, index 2 of 5, and the upper of the two middle ones
        // of an even number, index 2 of 4.
        const double median = millis[millis.size() / 2];
        printf("bench-reader: %-66s %7zu bytes %9.3f ms\n", form.name, form.text.size(), median);
        // Zero marks that no baseline exists yet, so the first form sets it and only later forms
        // compete for slowest.
        if (plain == 0) {
            plain = median;
        } else if (median > slowest) {
            slowest = median;
            slowestName = form.name;
        }
    }
    printf("bench-reader: slowest within the bounds: %s, %.3f ms, %.1f times the saved file's %.3f ms\n",
           slowestName.c_str(), slowest, slowest / plain, plain);
}

}  // namespace
