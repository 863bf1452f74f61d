// Files that are no configuration file, saves that cannot be completed and names full of
// terminal controls, end to end against a simulated K62M20: every bad file is refused with the
// load's text and status 1, sends nothing and leaves nothing pending, also in the shell, which
// stays up; a save past a file-size limit leaves the old file byte for byte, and a user's save
// keeps what it may of the old file and speaks only of a file it saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigFileSupport.h"
#include "E2ESupport.h"
#include "KTabWrites.h"
#include "ShellPty.h"
#include "SimCodeDownload.h"
#include "SimulatedK62Receiver.h"
#include "support/TaviRun.h"

namespace {

using namespace configfile;
using namespace ktabwrites;

const char PASSWORD[] = "secret";
const std::string SAVE_FAILED = "\nError saving configuration.\n";
// Far longer than any refusal takes; a run that hangs is killed at this and fails.
const int HANG_MS = 20000;

std::string attributes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    return text;
}

class BadFilesNet : public ::testing::Test, protected ScratchFolder {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start("K62M20"));
    }

    void start(const char* model) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(model);
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK62Receiver>(config);
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    std::vector<std::string> login() const { return {"-ip", sim->address(), "-pw", PASSWORD}; }

    TaviResult run(const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = login();
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        TaviRunOptions options;
        options.timeoutMs = HANG_MS;
        return runTavi(arguments, options);
    }

    // The run of the binary by program, whose words end in the binary's path.
    TaviResult runBy(const std::string& program, std::vector<std::string> words,
                     const std::vector<std::string>& switches) {
        for (const std::string& word : login()) {
            words.push_back(word);
        }
        words.insert(words.end(), switches.begin(), switches.end());
        TaviRunOptions options;
        options.timeoutMs = HANG_MS;
        return runProgram(program, words, options);
    }

    // The run under a file-size limit of 512 bytes, the limit's signal left as tavi finds it
    // or ignored.
    TaviResult runLimited(const std::vector<std::string>& switches, bool signalIgnored) {
        std::string script = signalIgnored ? "trap '' XFSZ; " : "";
        script += "ulimit -f 1; exec \"$@\"";
        return runBy("/bin/sh", {"sh", "-c", script, "sh", TAVI_BINARY}, switches);
    }

    // The run by a user other than root, of a group of its own and no other.
    TaviResult runAs(uid_t user, const std::vector<std::string>& switches) {
        const std::string id = std::to_string(user);
        return runBy("setpriv", {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", TAVI_BINARY},
                     switches);
    }

    std::string fifo() {
        const std::string name = path("fifo.xml");
        EXPECT_EQ(mkfifo(name.c_str(), 0600), 0);
        return name;
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

// A directory crashed the loader, /dev/zero grew without end, a FIFO without a writer blocked
// and a root of many attributes took minutes. The watchdog after the load shows that nothing
// of the file went out or stayed pending.
TEST_F(BadFilesNet, EveryFileThatIsNoConfigurationIsRefusedAndSendsNothing) {
    writeFile(path("wide.xml"), "<K62_CONFIG" + attributes(100000) + "/>");
    writeFile(path("wider.xml"), "<K62_CONFIG><CONTENT/><SATELLITE" + attributes(30000) + "/></K62_CONFIG>");
    for (const std::string& file : {path(), std::string("/dev/zero"), fifo(), path("wide.xml"), path("wider.xml")}) {
        SCOPED_TRACE(file);
        sim->clearDatagrams();
        TaviResult result = run({"-load", file, "-camwatchdog", "5"});
        ASSERT_TRUE(loggedIn(result));
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, LOAD_FAILED + END_OF_RUN + "\nCAM watchdog interval changed successfully.\n");
        EXPECT_EQ(writePorts(*sim), std::vector<uint16_t>{ktabport::CAM_WATCHDOG});
        EXPECT_EQ(sim->tables().camWatchdogInterval, 5);
    }
}

TEST_F(BadFilesNet, TheShellRefusesThemAndStaysUp) {
    ShellPty shell(login());
    ASSERT_TRUE(shell.started());
    const std::string prompt = "TAVI " + sim->address() + "> ";
    size_t at = shell.waitFor(prompt);
    ASSERT_NE(at, std::string::npos) << shell.output();
    for (const std::string& file : {path(), std::string("/dev/zero"), fifo()}) {
        shell.type("load " + file + "\n");
        at = shell.waitFor("\r\nError loading configuration from file.\r\n", at);
        ASSERT_NE(at, std::string::npos) << file << ": " << shell.output();
        at = shell.waitFor(prompt, at);
        ASSERT_NE(at, std::string::npos) << file << ": " << shell.output();
    }
    sim->clearDatagrams();
    shell.type("lnb power off\n");
    at = shell.waitFor("\r\nLNB powered off.\r\n", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    EXPECT_EQ(writePorts(*sim), std::vector<uint16_t>{ktabport::RF});
    shell.type("exit\n");
    int status = shell.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// With the limit the save was killed by SIGXFSZ and left the file cut in an attribute.
TEST_F(BadFilesNet, ASavePastAFileSizeLimitLeavesTheOldFileByteForByte) {
    const std::string kept = path("keep.xml");
    TaviResult first = run({"-save", kept});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string good = readFile(kept);
    ASSERT_GT(good.size(), 512u);
    sim->updateTables([](KTabState& s) { s.pat[0] = {77, 0x77}; });
    for (bool signalIgnored : {false, true}) {
        SCOPED_TRACE(signalIgnored ? "SIGXFSZ ignored" : "SIGXFSZ as tavi finds it");
        TaviResult result = runLimited({"-save", kept}, signalIgnored);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, SAVE_FAILED + END_OF_RUN);
        EXPECT_EQ(readFile(kept), good);
        EXPECT_EQ(names(), std::vector<std::string>{"keep.xml"});
    }
    TaviResult full = run({"-save", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, SAVE_FAILED + END_OF_RUN);
}

// Ids of nobody on the machine, each with a group of the same number.
const uid_t SAVER = 4242;
const uid_t OTHER = 4343;

// A user's save over their own set-ID file left it without the bits, and said nothing; in a
// sticky folder, a save over another user's file said what a file that never took its place
// did not keep. Only a file that replaced the old one is spoken of.
TEST_F(BadFilesNet, ASaveByAUserKeepsTheirSetIdBitsAndSpeaksOnlyOfAFileItSaved) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "making files of other users, and saving as one, needs root";
    }
    const struct {
        const char* name;
        uid_t oldOwner;
        mode_t mode;
        mode_t folderMode;
        bool saved;
        std::string err;
        uid_t newOwner;
        mode_t newMode;
    } cases[] = {
        {"OwnSetUserId", SAVER, 04755, 0777, true, "", SAVER, 04755},
        {"OwnSetGroupId", SAVER, 02775, 0777, true, "", SAVER, 02775},
        {"OwnBothSetIdBits", SAVER, 06775, 0777, true, "", SAVER, 06775},
        {"AnotherUsersFileInAStickyFolder", OTHER, 0666, 01777, false, "", OTHER, 0666},
        {"AnotherUsersSetIdFile", OTHER, 06777, 0777, true,
         "tavi: the saved file does not keep the old file's owner and group: Operation not permitted.\n"
         "tavi: the saved file does not keep the old file's set-user-ID and set-group-ID bits.\n",
         SAVER, 0777},
    };
    const std::string file = path("config.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chmod(path().c_str(), c.folderMode), 0);
        // A new file each time: where fs.protected_regular is set, not even root opens another
        // user's file in a sticky folder to write it.
        unlink(file.c_str());
        ASSERT_TRUE(writeFile(file, "old"));
        ASSERT_EQ(chown(file.c_str(), c.oldOwner, c.oldOwner), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        TaviResult result = runAs(SAVER, {"-save", file});
        EXPECT_EQ(result.status, c.saved ? 0 : 1);
        EXPECT_EQ(result.out, (c.saved ? "\nConfiguration saved to " + file + ".\n" : SAVE_FAILED) + END_OF_RUN);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(readFile(file).rfind(c.saved ? "<K62M20_CONFIG>" : "old", 0), 0u);
        struct stat info;
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.newOwner);
        EXPECT_EQ(info.st_mode & 07777, c.newMode) << std::oct << info.st_mode;
        EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
    }
}

// A CSV file at the limit takes no record, and one the record would cross keeps its lines.
TEST_F(BadFilesNet, ACsvRecordPastAFileSizeLimitIsReportedAndTakenBack) {
    for (size_t size : {600u, 500u}) {
        SCOPED_TRACE(size);
        const std::string csv = path("status" + std::to_string(size) + ".csv");
        const std::string lines(size, 'x');
        writeFile(csv, lines);
        TaviResult result = runLimited({"-csv1status", csv}, false);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out,
                  "ERROR: Could not write to file \"" + csv + "\" due to error: [27] File too large\n" + END_OF_RUN);
        EXPECT_EQ(readFile(csv), lines);
    }
}

// ESC, the 8-bit CSI written in UTF-8 and alone, and DEL, in every name a message echoes.
TEST_F(BadFilesNet, ControlCharactersInEchoedNamesAreShownAsQuestionMarks) {
    const std::string controls = "\x1b[31m\xc2\x9b" "1m\x9b\x7f";
    const std::string shown = "?[31m?1m??";

    const std::string saved = path("s" + controls + ".xml");
    TaviResult save = run({"-save", saved});
    EXPECT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(save.out, savedText(path("s" + shown + ".xml")) + END_OF_RUN);
    EXPECT_FALSE(readFile(saved).empty());

    const std::string csv = path("no" + controls + "/status.csv");
    TaviResult export1 = run({"-csv1status", csv});
    EXPECT_EQ(export1.out, "ERROR: Could not write to file \"" + path("no" + shown + "/status.csv") +
                               "\" due to error: [2] No such file or directory\n" + END_OF_RUN);

    TaviResult unknown = runTavi({"-x" + controls});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "\ntavi: unknown option `-x" + shown +
                               "'\n\nInvalid switch.  Type tavi -help for a list of valid switches.\n\n ");

    TaviResult address = runTavi({"-ip", "10.1.2.3" + controls, "-pw", PASSWORD, "-shdev"});
    EXPECT_EQ(address.out, "Invalid receiver IP address specified: 10.1.2.3" + shown + ".\n\nLogin unsuccessful.\n\n");
}

// The firmware file's name is echoed when it cannot be read (a folder), on a model that takes
// firmware.
TEST_F(BadFilesNet, AFirmwareFileNameOfControlCharactersIsShownAsQuestionMarks) {
    ASSERT_NO_FATAL_FAILURE(start("K62M28"));
    const std::string code = path("code\x1b[31m");
    ASSERT_EQ(mkdir(code.c_str(), 0700), 0);
    TaviResult result = run({"-updatefirmware", code});
    EXPECT_NE(result.out.find("Error reading file: " + path("code?[31m") + "\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
    EXPECT_TRUE(sim->received(dlport::REQUEST).empty());
}

}  // namespace
