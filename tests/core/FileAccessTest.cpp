// Whole-file reads that take only regular files within a size, and replacements that never
// leave a file cut short.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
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

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
const int SURVIVED = 3;

// Stands for the shell's terminal restore: it leaves a mark, then ends the process by the signal.
int markPipe[2];

void markAndReraise(int signal) {
    const ssize_t written = write(markPipe[1], "!", 1);
    (void)written;
    raise(signal);
}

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

// Interrupted part-way through the write, a replacement leaves the old file and nothing beside
// it, and the signal still ends the process as it would have: by the default action, or by the
// handler the process had for it.
TEST_F(FileAccess, ASignalDuringAReplacementRemovesTheNewFileAndEndsTheProcess) {
    for (const int ending : ENDING_SIGNALS) {
        for (const bool ownHandler : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(ending)) + (ownHandler ? ", own handler" : ", default action"));
            const std::string old = write("config.xml", "old text");
            ASSERT_EQ(pipe(markPipe), 0);
            const int status = waitStatusOf([&] {
                setAction(ending, ownHandler ? markAndReraise : SIG_DFL, SA_RESETHAND | SA_NODEFER);
                replaceFile(old, [ending](FILE* file) { return fputs("half", file) >= 0 && raise(ending) == 0; });
                return SURVIVED;
            });
            close(markPipe[1]);
            char mark = 0;
            EXPECT_EQ(read(markPipe[0], &mark, 1), ownHandler ? 1 : 0);
            close(markPipe[0]);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending) << status;
            EXPECT_EQ(readFile(old), "old text");
            EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
        }
    }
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

// Guarded only while the new file exists: afterwards, whether the replacement went through or
// not, every action and the signal mask are as they were.
TEST_F(FileAccess, AReplacementPutsThePreviousSignalActionsBack) {
    const std::string old = write("config.xml", "old text");
    const int status = waitStatusOf([&old] {
        setAction(SIGINT, markAndReraise, SA_RESETHAND | SA_NODEFER);
        setAction(SIGTERM, SIG_DFL);
        setAction(SIGHUP, SIG_IGN);
        sigset_t before;
        sigprocmask(SIG_SETMASK, nullptr, &before);
        bool guardedMeanwhile = true;
        auto watching = [&guardedMeanwhile](bool succeeds) {
            return [&guardedMeanwhile, succeeds](FILE*) {
                guardedMeanwhile = guardedMeanwhile && actionOf(SIGINT).sa_handler != markAndReraise &&
                                   actionOf(SIGTERM).sa_handler != SIG_DFL && actionOf(SIGHUP).sa_handler == SIG_IGN;
                return succeeds;
            };
        };
        const bool results = replaceFile(old, watching(true)) && !replaceFile(old, watching(false));
        sigset_t after;
        sigprocmask(SIG_SETMASK, nullptr, &after);
        const struct sigaction interrupt = actionOf(SIGINT);
        const bool restored = interrupt.sa_handler == markAndReraise &&
                              (interrupt.sa_flags & SA_RESETHAND) && (interrupt.sa_flags & SA_NODEFER) &&
                              actionOf(SIGTERM).sa_handler == SIG_DFL && actionOf(SIGHUP).sa_handler == SIG_IGN &&
                              sigismember(&after, SIGINT) == sigismember(&before, SIGINT) &&
                              sigismember(&after, SIGTERM) == sigismember(&before, SIGTERM);
        return results && guardedMeanwhile && restored ? 0 : 1;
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
