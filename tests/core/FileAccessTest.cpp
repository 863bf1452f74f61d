// Whole-file reads that take only regular files within a size, and replacements that never
// leave a file cut short.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileAccess.h"
#include "support/ChildOutput.h"
#include "support/RecordingReport.h"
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

    // A child process that runs body and exits with its answer: its wait status, and what it
    // wrote on standard error.
    static ChildOutput childRun(const std::function<int()>& body) {
        int errors[2];
        EXPECT_EQ(pipe(errors), 0);
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(errors[0]);
            dup2(errors[1], STDERR_FILENO);
            _exit(body());
        }
        close(errors[1]);
        EXPECT_GT(child, 0);
        const ChildOutput output = readChildOutput(child, errors[0]);
        close(errors[0]);
        return output;
    }

    static int waitStatusOf(const std::function<int()>& body) { return childRun(body).status; }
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

// Ids of nobody on the machine: a user who saves, another user, and a group of each.
const uid_t SAVER = 12345;
const uid_t OTHER = 23456;
const gid_t OTHERS_GROUP = 23457;

struct Ownership {
    const char* name;
    uid_t savedBy;             // 0: root
    bool saverInOthersGroup;   // the saver belongs to OTHERS_GROUP
    uid_t oldOwner;
    gid_t oldGroup;
    mode_t mode;
    mode_t folderMode;  // the folder is OTHERS_GROUP's
    uid_t newOwner;
    gid_t newGroup;
    mode_t newMode;
    const char* ownershipLost;  // what the report names as not kept: "owner", "group", "owner group" or nothing
    const char* setIdLost;      // the set-ID bits it names as not kept: "user", "group", "user group" or nothing
    bool replaced = true;       // else the old file stays as it was
};

// A saver other than root has the group SAVER of its own.
const Ownership OWNERSHIPS[] = {
    // Set-ID bits, which a change of owner clears, are given after the owner.
    {"RootGivesTheFileBack", 0, false, OTHER, OTHERS_GROUP, 06750, 0777, OTHER, OTHERS_GROUP, 06750, "", ""},
    {"AnOwnerInTheGroupKeepsBoth", SAVER, true, SAVER, OTHERS_GROUP, 0660, 0777, SAVER, OTHERS_GROUP, 0660, "", ""},
    {"AnotherUserInTheGroupKeepsTheGroup", SAVER, true, OTHER, OTHERS_GROUP, 0666, 0777, SAVER, OTHERS_GROUP, 0666,
     "owner", ""},
    {"AnotherUserOutsideTheGroupKeepsNeither", SAVER, false, OTHER, OTHERS_GROUP, 0666, 0777, SAVER, SAVER, 0666,
     "owner group", ""},
    {"AnOwnerOutsideTheGroupLosesTheGroup", SAVER, false, SAVER, OTHERS_GROUP, 0666, 0777, SAVER, SAVER, 0666, "group",
     ""},
    // The kernel clears set-ID bits on a write by anyone but root: they are given after it.
    {"AnOwnerKeepsPlainPermissions", SAVER, false, SAVER, SAVER, 0644, 0777, SAVER, SAVER, 0644, "", ""},
    {"AnOwnerKeepsSetUserId", SAVER, false, SAVER, SAVER, 04755, 0777, SAVER, SAVER, 04755, "", ""},
    {"AnOwnerKeepsSetGroupIdOfItsOwnGroup", SAVER, false, SAVER, SAVER, 02775, 0777, SAVER, SAVER, 02775, "", ""},
    {"AnOwnerKeepsBothSetIdBits", SAVER, false, SAVER, SAVER, 06775, 0777, SAVER, SAVER, 06775, "", ""},
    {"AnOwnerInTheGroupKeepsItsSetGroupId", SAVER, true, SAVER, OTHERS_GROUP, 06775, 0777, SAVER, OTHERS_GROUP, 06775,
     "", ""},
    {"RootKeepsEverySetIdBitAndTheStickyBit", 0, false, OTHER, OTHERS_GROUP, 07755, 0777, OTHER, OTHERS_GROUP, 07755,
     "", ""},
    // A set-ID bit of an owner or group the file does not keep would be the saver's own.
    {"AnOwnerOutsideTheGroupLosesItsSetGroupId", SAVER, false, SAVER, OTHERS_GROUP, 06775, 0777, SAVER, SAVER, 04775,
     "group", "group"},
    {"AnotherUserInTheGroupLosesTheOwnersSetUserId", SAVER, true, OTHER, OTHERS_GROUP, 06775, 0777, SAVER,
     OTHERS_GROUP, 02775, "owner", "user"},
    {"AnotherUserOutsideTheGroupLosesBothSetIdBits", SAVER, false, OTHER, OTHERS_GROUP, 06777, 0777, SAVER, SAVER,
     0777, "owner group", "user group"},
    // New files in a set-group-ID folder take its group, which the kernel lets no one outside it
    // give set-group-ID.
    {"ASetGroupIdFolderKeepsTheGroupButNotItsSetGroupId", SAVER, false, SAVER, OTHERS_GROUP, 02775, 02777, SAVER,
     OTHERS_GROUP, 0775, "", "group"},
    // A sticky folder lets no one but its owner replace another user's file: the new file, which
    // would not have kept the owner and group, never replaces it, and nothing is said of it.
    {"AStickyFolderKeepsAnotherUsersFileAndNothingIsSaidOfIt", SAVER, false, OTHER, OTHERS_GROUP, 0666, 01777, OTHER,
     OTHERS_GROUP, 0666, "", "", false},
};

// For a child of a test run as root: from now on it is the user SAVER.
bool becomeSaver(bool inOthersGroup) {
    const gid_t groups[] = {OTHERS_GROUP};
    return setgroups(inOthersGroup ? 1 : 0, groups) == 0 && setgid(SAVER) == 0 && setuid(SAVER) == 0;
}

// The report's lines for what the saved file does not keep.
std::string linesLost(const Ownership& c) {
    std::string lines;
    if (c.ownershipLost[0] != '\0') {
        lines += "ownershipNotKept " + std::string(c.ownershipLost) + " " + std::to_string(EPERM) + "\n";
    }
    if (c.setIdLost[0] != '\0') {
        lines += "setIdBitsNotKept " + std::string(c.setIdLost) + "\n";
    }
    return lines;
}

// A root cron job that saves an operator's file must leave it theirs, and a user's save keeps
// their own file's permissions. A saver who may not give the file away gets a line for each
// thing it does not keep, once the new file has the old one's place, and the save goes through.
TEST_F(FileAccess, AReplacementKeepsTheOldFilesOwnerGroupAndPermissionsWhereItMay) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "making files of other users, and saving as one, needs root";
    }
    ASSERT_EQ(chown(path().c_str(), 0, OTHERS_GROUP), 0);
    for (const Ownership& c : OWNERSHIPS) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chmod(path().c_str(), c.folderMode), 0);
        // Where fs.protected_regular is set, not even root opens another user's file in a sticky
        // folder to write it.
        std::filesystem::remove(path("config.xml"));
        const std::string old = write("config.xml", "old text");
        ASSERT_EQ(chown(old.c_str(), c.oldOwner, c.oldGroup), 0);
        ASSERT_EQ(chmod(old.c_str(), c.mode), 0);
        const ChildOutput saved = childRun([&c, &old] {
            if (c.savedBy != 0 && !becomeSaver(c.saverInOthersGroup)) {
                return 2;
            }
            RecordingReport report;
            const bool replaced = replaceFile(old, writing("new text"));
            for (const std::string& event : report.events) {
                fprintf(stderr, "%s\n", event.c_str());
            }
            return replaced ? 0 : 1;
        });
        EXPECT_TRUE(WIFEXITED(saved.status) && WEXITSTATUS(saved.status) == (c.replaced ? 0 : 1)) << saved.status;
        EXPECT_EQ(saved.text, linesLost(c));
        EXPECT_EQ(readFile(old), c.replaced ? "new text" : "old text");
        struct stat info;
        ASSERT_EQ(stat(old.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.newOwner);
        EXPECT_EQ(info.st_gid, c.newGroup);
        EXPECT_EQ(info.st_mode & 07777, c.newMode) << std::oct << info.st_mode;
        EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
    }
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

// The new file takes the name, not the old file's content: as with sed -i, another hard link
// still holds the old text.
TEST_F(FileAccess, AnotherHardLinkKeepsTheOldText) {
    const std::string old = write("config.xml", "old text");
    const std::string other = path("other.xml");
    ASSERT_EQ(link(old.c_str(), other.c_str()), 0);
    ASSERT_TRUE(replaceFile(old, writing("new text")));
    EXPECT_EQ(readFile(old), "new text");
    EXPECT_EQ(readFile(other), "old text");
    EXPECT_EQ(names(), (std::vector<std::string>{"config.xml", "other.xml"}));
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
        pthread_sigmask(SIG_SETMASK, nullptr, &before);
        auto untouched = [&before] {
            sigset_t now;
            pthread_sigmask(SIG_SETMASK, nullptr, &now);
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

// Run by a user other than root, since root may write any file.
TEST_F(FileAccess, AFileThatCannotBeWrittenIsNotReplaced) {
    const std::string old = write("config.xml", "read only");
    ASSERT_EQ(chmod(old.c_str(), 0444), 0);
    ASSERT_EQ(chmod(path().c_str(), 0777), 0);
    const int status = waitStatusOf([&old] {
        if (geteuid() == 0 && !becomeSaver(false)) {
            return 2;
        }
        return replaceFile(old, writing("new")) ? 1 : 0;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(old), "read only");
    EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
}

}  // namespace
