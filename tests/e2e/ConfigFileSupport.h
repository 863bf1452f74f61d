#ifndef TESTS_E2E_CONFIGFILESUPPORT_H
#define TESTS_E2E_CONFIGFILESUPPORT_H

// What the configuration-file tests of every family share: the load command's two texts, the
// file helpers and a fixture with a private folder for the files a run writes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace configfile {

const std::string LOADED = "\nConfiguration loaded.\n";
const std::string LOAD_FAILED = "\nError loading configuration from file.\n";
// The one-shot runner's line after the switches that come before -reboot.
const std::string END_OF_RUN = "\n";

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string savedText(const std::string& path) {
    return "\nConfiguration saved to " + path + ".\n";
}

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavi-e2e-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (!folder.empty()) {
            EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
        }
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
};

}  // namespace configfile

#endif
