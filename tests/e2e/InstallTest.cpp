#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/TaviRun.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

void removeTree(const std::string& path) {
    runProgram("rm", {"rm", "-rf", path});
}

}  // namespace

TEST(Install, PutsTheProgramAndTheSecretsNoteUnderThePrefix) {
    char pattern[] = "/tmp/tavi-install-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string prefix = pattern;

    TaviResult install = runProgram(CMAKE_COMMAND, {"cmake", "--install", TAVI_BUILD_DIR, "--prefix", prefix});
    EXPECT_EQ(0, install.status) << install.err;

    const std::string program = prefix + "/bin/tavi";
    EXPECT_TRUE(isExecutable(program));
    EXPECT_EQ(fileText(std::string(TESTS_SOURCE_DIR) + "/../docs/receiver-secrets.md"),
              fileText(prefix + "/share/doc/tavi/receiver-secrets.md"));

    TaviResult installed = runProgram(program, {"tavi", "-shdev", "junk"});
    TaviResult built = runTavi({"-shdev", "junk"});
    EXPECT_EQ(1, installed.status);
    EXPECT_EQ(built.err, installed.err);
    removeTree(prefix);
}

TEST(Install, TheStaticBuildNeedsNoSharedCxxRuntimeOrTinyXml) {
    if (!TAVI_STATIC_BUILD) {
        GTEST_SKIP() << "dynamic build (TAVI_STATIC off)";
    }
    TaviResult ldd = runProgram("ldd", {"ldd", TAVI_BINARY});
    EXPECT_EQ(std::string::npos, ldd.out.find("libstdc++")) << ldd.out;
    EXPECT_EQ(std::string::npos, ldd.out.find("tinyxml")) << ldd.out;
    EXPECT_EQ(std::string::npos, ldd.out.find("libgcc_s")) << ldd.out;
}
