#ifndef TESTS_E2E_FIRMWAREFIXTURE_H
#define TESTS_E2E_FIRMWAREFIXTURE_H

// What the -updatefirmware runs start from, by the binary on loopback and in process alike: a
// code file of three sections (1200, 1200 and 100 bytes), receivers with the download that
// expect it, the texts the run prints and the record of a download that took the whole file.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "support/ScratchFolder.h"

namespace firmware {

const char* const PASSWORD = "secret";
const std::string LOADING = "\nLoading: ";
const std::string COMPLETE = "Download complete.  Please wait...\n";
const std::string STARTING = "Starting new firmware ...\n";
// -updatefirmware runs last, after the empty line every one-shot run prints.
const std::string RUN_LINE = "\n";

inline std::vector<uint8_t> codeOf(size_t n) {
    std::vector<uint8_t> code(n);
    for (size_t i = 0; i < n; ++i) {
        code[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    return code;
}

// The code and the file in /tmp that holds it, removed when the object goes.
struct CodeFile {
    std::vector<uint8_t> code = codeOf(2500);
    ScratchFolder folder{"firmware"};
    std::string file = folder.fileHolding("code", code);

    const std::string& path() const { return file; }
};

// A receiver of a model of the K62 family with the test's password, neither started nor attached.
inline std::unique_ptr<SimulatedK62Receiver> k62(const std::string& model) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(model);
    config.password = PASSWORD;
    return std::make_unique<SimulatedK62Receiver>(config);
}

inline std::unique_ptr<SimulatedK83M29Receiver> k83m29() {
    K83M29SimConfig config;
    config.password = PASSWORD;
    return std::make_unique<SimulatedK83M29Receiver>(config);
}

// The receiver checks every section against the file's code.
inline void expectCode(SimulatedKTabReceiver& receiver, const CodeFile& file) {
    receiver.scriptDownload([&file](SimCodeDownload& d) { d.expectCode(file.code); });
}

// The command line of a run against the receiver, logged in, with switches after the login.
inline std::vector<std::string> argumentsFor(const SimulatedReceiver& receiver,
                                             const std::vector<std::string>& switches) {
    std::vector<std::string> arguments = {"-ip", receiver.address(), "-pw", PASSWORD};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    return arguments;
}

// What a run of -shdev printed for the receiver, without the run's own empty line after it.
template <class Result>
std::string deviceDisplayIn(const Result& shown) {
    EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
    if (shown.out.empty()) {
        ADD_FAILURE() << "-shdev printed nothing";
        return "";
    }
    EXPECT_EQ(shown.out.back(), '\n');
    return shown.out.substr(0, shown.out.size() - 1);
}

// What -updatefirmware prints when the download goes through: the device shown after the start.
inline std::string loadedAndStarted(const CodeFile& file, const std::string& display) {
    return RUN_LINE + LOADING + file.path() + "\n" + COMPLETE + STARTING + display;
}

inline void expectWholeFileTaken(const SimulatedKTabReceiver& receiver, const CodeFile& file) {
    SimDownloadRecord record = receiver.downloadRecord();
    EXPECT_EQ(record.problem, "");
    EXPECT_EQ(record.sectionSizes, (std::vector<size_t>{1206, 1206, 106}));
    EXPECT_EQ(record.code, file.code);
    EXPECT_EQ(record.starts, 1);
}

}  // namespace firmware

#endif
