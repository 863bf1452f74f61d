// Whole-file reads that take only regular files within a size, and replacements that never
// leave a file cut short.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileAccess.h"
#include "support/ScratchFolder.h"

namespace {

const size_t LIMIT = 100;

class FileAccess : public ::testing::Test, protected ScratchFolder {
protected:
    std::string write(const std::string& name, const std::string& text) {
        writeFile(path(name), text);
        return path(name);
    }

    static std::function<bool(FILE*)> writing(const std::string& text, bool succeeds = true) {
        return [text, succeeds](FILE* file) { return fputs(text.c_str(), file) >= 0 && succeeds; };
    }

    // The wait status of a child process that runs body and exits with its answer.
    static int waitStatusOf(const std::function<int()>& body) {
        const pid_t child = fork();
        if (child == 0) {
            _exit(body());
        }
        int status = -1;
        EXPECT_GT(child, 0);
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return status;
    }
};

// A handler of the process's own, which the library must leave in place.
void mark(int) {}

void setAction(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

struct sigaction actionOf(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action;
}

TEST_F(FileAccess, OnlyARegularFileWithinTheLimitIsRead) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = write("sparse", "");
    ASSERT_EQ(truncate(sparse.c_str(), 1L << 30), 0);
    const struct {
        std::string path;
        FileRead result;
        std::string bytes;
    } cases[] = {
        {write("small", "abc"), FileRead::READ, "abc"},
        {write("empty", ""), FileRead::READ, ""},
        {write("full", std::string(LIMIT, 'x')), FileRead::READ, std::string(LIMIT, 'x')},
        {write("over", std::string(LIMIT + 1, 'x')), FileRead::TOO_LARGE, ""},
        {sparse, FileRead::TOO_LARGE, ""},
        {path(), FileRead::NOT_REGULAR, ""},
        // Opening it for reading would wait for a writer that never comes.
        {fifo, FileRead::NOT_REGULAR, ""},
        {"/dev/zero", FileRead::NOT_REGULAR, ""},
        {path("missing"), FileRead::NOT_OPENED, ""},
        {"", FileRead::NOT_OPENED, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(readRegularFile(c.path, LIMIT, bytes), c.result) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
}

TEST_F(FileAccess, AReplacementTakesTheOldFilesPlaceAndPermissions) {
    const std::string old = write("config.xml", "old text");
    ASSERT_EQ(chmod(old.c_str(), 0640), 0);
    ASSERT_TRUE(replaceFile(old, writing("new text")));
    EXPECT_EQ(readFile(old), "new text");
    struct stat info;
    ASSERT_EQ(stat(old.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});

    const mode_t mask = umask(022);
    ASSERT_TRUE(replaceFile(path("fresh.xml"), writing("fresh")));
    umask(mask);
    ASSERT_EQ(stat((path("fresh.xml")).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(readFile(path("fresh.xml")), "fresh");
}

TEST_F(FileAccess, AReplacementThroughALinkKeepsTheLink) {
    const std::string target = write("target.xml", "old");
    const std::string link = path("link.xml");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(replaceFile(link, writing("new")));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"link.xml", "target.xml"}));
}

TEST_F(FileAccess, AFailedReplacementLeavesTheOldFileAndNothingBesideIt) {
    const std::string old = write("config.xml", "old text, byte for byte");
    EXPECT_FALSE(replaceFile(old, writing("half", false)));
    EXPECT_EQ(readFile(old), "old text, byte for byte");
    EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
    EXPECT_FALSE(replaceFile(path("no/such/folder.xml"), writing("text")));
}

// Past a file-size limit (the signal ignored, as tavi ignores it) the write fails with EFBIG.
TEST_F(FileAccess, AWritePastTheFileSizeLimitLeavesTheOldFile) {
    const std::string oldText(300, 'o');
    const std::string old = write("config.xml", oldText);
    const int status = waitStatusOf([&old] {
        struct rlimit limit = {512, 512};
        signal(SIGXFSZ, SIG_IGN);
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 && !replaceFile(old, writing(std::string(4096, 'n'))) ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(old), oldText);
    EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
}

// As under nohup: the replacement goes through and the signal is still ignored after it.
TEST_F(FileAccess, AnIgnoredSignalStaysIgnoredDuringAReplacement) {
    const std::string old = write("config.xml", "old text");
    const int status = waitStatusOf([&old] {
        setAction(SIGHUP, SIG_IGN);
        const bool replaced =
            replaceFile(old, [](FILE* file) { return raise(SIGHUP) == 0 && fputs("new text", file) >= 0; });
        return replaced && actionOf(SIGHUP).sa_handler == SIG_IGN ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(old), "new text");
    EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
}

// Signals are the program's to handle: a replacement, whether it goes through or not, changes no
// signal's action, and holds signals back only for a moment of its own.
TEST_F(FileAccess, AReplacementLeavesEverySignalActionAndTheMaskAsTheyWere) {
    const std::string old = write("config.xml", "old text");
    const int status = waitStatusOf([&old] {
        setAction(SIGINT, mark, SA_RESETHAND);
        setAction(SIGTERM, SIG_DFL);
        setAction(SIGHUP, SIG_IGN);
        setAction(SIGQUIT, SIG_DFL);
        sigset_t before;
        sigprocmask(SIG_SETMASK, nullptr, &before);
        auto untouched = [&before] {
            sigset_t now;
            sigprocmask(SIG_SETMASK, nullptr, &now);
            const struct sigaction interrupt = actionOf(SIGINT);
            bool same = interrupt.sa_handler == mark && (interrupt.sa_flags & SA_RESETHAND) &&
                        actionOf(SIGTERM).sa_handler == SIG_DFL && actionOf(SIGHUP).sa_handler == SIG_IGN &&
                        actionOf(SIGQUIT).sa_handler == SIG_DFL;
            for (int signal = 1; signal < NSIG; ++signal) {
                same = same && sigismember(&now, signal) == sigismember(&before, signal);
            }
            return same;
        };
        bool untouchedMeanwhile = true;
        auto watching = [&](bool succeeds) {
            return [&untouchedMeanwhile, &untouched, succeeds](FILE*) {
                untouchedMeanwhile = untouchedMeanwhile && untouched();
                return succeeds;
            };
        };
        const bool results = replaceFile(old, watching(true)) && !replaceFile(old, watching(false));
        return results && untouchedMeanwhile && untouched() ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
}

TEST_F(FileAccess, AFileThatCannotBeWrittenIsNotReplaced) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    const std::string old = write("config.xml", "read only");
    ASSERT_EQ(chmod(old.c_str(), 0444), 0);
    EXPECT_FALSE(replaceFile(old, writing("new")));
    EXPECT_EQ(readFile(old), "read only");
}

}  // namespace
