// Where the table lock lives and what it refuses: a folder another user could reach, replace or
// point elsewhere is never used; the lock goes with a run that dies and is named by the
// network namespace. Each case builds its folders in a scratch folder of its own and points
// XDG_RUNTIME_DIR and TMPDIR there.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TableChangeLock.h"
#include "support/CaseNames.h"
#include "support/ScratchFolder.h"

namespace {

// The lock file's name contains this text, which the namespace test below looks for.
const char ADDRESS[] = "127.0.0.9";
// A user the tests make a folder's owner.
const uid_t STRANGER = 65534;

// A variable of the environment set or removed for as long as the object lives.
class EnvironmentVariable {
public:
    // Without a value the variable is removed. Only the pointer to the name is kept, so the name
    // must outlive the object; the callers pass literals.
    EnvironmentVariable(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = getenv(name)) {
            // Copied into a string before set runs, because a later setenv or unsetenv may change
            // the memory getenv points to.
            m_saved = old;
        }
        set(value);
    }
    ~EnvironmentVariable() { set(m_saved); }
    // A copy would restore the old value a second time, possibly while the original is still in
    // use.
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

    const char* m_name;
    // Empty when the variable did not exist, so the destructor removes it again instead of leaving
    // an empty one.
    std::optional<std::string> m_saved;
};

// Holds a reference, so it must not outlive the scratch folder. Its methods only compose paths,
// except privateElsewhere, which also makes its folder.
struct Layout {
    const ScratchFolder& scratch;
    std::string runtime() const { return scratch.path("runtime"); }
    std::string temporary() const { return scratch.path("tmp"); }
    // Named by the effective user: for user 1000 it ends in tmp/tavi-1000.
    std::string ownFolder() const { return temporary() + "/tavi-" + std::to_string(geteuid()); }
    std::string privateElsewhere() const {
        const std::string path = scratch.path("elsewhere");
        // Mode 0700 leaves the link that leads here as the only reason to reject it. The result is
        // not checked, so a repeated call still answers the path.
        mkdir(path.c_str(), 0700);
        return path;
    }
};

struct FolderCase {
    const char* name;
    // Makes the folders (the temporary one is there unless a case removes it).
    std::function<void(const Layout&)> make;
    // When false, XDG_RUNTIME_DIR is removed for the case, even if the test run itself has one.
    bool runtimeSet;
    bool needsRoot;
    // Where the lock file is made, or the refusal with PATH for the folder it names.
    std::function<std::string(const Layout&)> lockedIn;
    // Empty when the lock must be taken. Otherwise it must contain PATH, since the test replaces
    // that word and std::string::replace throws if find came back without a match.
    std::string refusal;
};

void makeFolder(const std::string& path, mode_t mode) {
    ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path;
    // mkdir takes the umask's bits away, so the mode is set again: under umask 077 a folder asked
    // for as 0750 would come out as 0700 and no longer be open to its group.
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

auto runtimeFolder = [](const Layout& l) { return l.runtime(); };
auto ownFolder = [](const Layout& l) { return l.ownFolder(); };

class TableChangeLockFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(TableChangeLockFolder, IsTheUsersOwnOrTheChangeIsRefused) {
    const FolderCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    ScratchFolder scratch("lock-folders");
    Layout layout{scratch};
    makeFolder(layout.temporary(), 0755);
    c.make(layout);
    // Both variables must be in place before takeFor is called, and they go back to their old
    // values when the test ends.
    EnvironmentVariable runtime("XDG_RUNTIME_DIR",
                                c.runtimeSet ? std::optional<std::string>(layout.runtime()) : std::nullopt);
    EnvironmentVariable temporary("TMPDIR", layout.temporary());

    TableChangeLock lock;
    ::testing::internal::CaptureStderr();
    const bool taken = lock.takeFor(ADDRESS);
    const std::string err = ::testing::internal::GetCapturedStderr();

    if (c.refusal.empty()) {
        EXPECT_TRUE(taken);
        EXPECT_EQ(err, "");
        struct stat info;
        const std::string file = c.lockedIn(layout) + "/" + TableChangeLock::fileName(ADDRESS);
        // lstat looks at the name itself, so a symbolic link would show up as a link and not as
        // its target.
        ASSERT_EQ(lstat(file.c_str(), &info), 0) << file;
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // The mask 07777 covers the set-id and sticky bits too, so the mode must be exactly 0600.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        ASSERT_EQ(lstat(c.lockedIn(layout).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u);
        EXPECT_EQ(info.st_uid, geteuid());
    } else {
        EXPECT_FALSE(taken);
        std::string expected = "tavi: " + c.refusal + "; nothing was sent.\n";
        // Swaps the four letters of PATH for the real path, giving for instance "tavi: the lock
        // folder .../tavi-0 is a symbolic link; nothing was sent."
        expected.replace(expected.find("PATH"), 4, c.lockedIn(layout));
        EXPECT_EQ(err, expected);
    }
}

// An unsuitable runtime folder is passed over in favour of the user's own folder under TMPDIR, but
// an unsuitable own folder ends in a refusal, as there is no further choice.
INSTANTIATE_TEST_SUITE_P(
    Folders, TableChangeLockFolder,
    ::testing::ValuesIn(std::vector<FolderCase>{
        {"PrivateRuntimeFolder", [](const Layout& l) { makeFolder(l.runtime(), 0700); }, true, false, runtimeFolder,
         ""},
        {"RuntimeFolderOpenToOthersPassedOver", [](const Layout& l) { makeFolder(l.runtime(), 0711); }, true, false,
         ownFolder, ""},
        {"RuntimeFolderOfAnotherUserPassedOver",
         [](const Layout& l) {
             makeFolder(l.runtime(), 0700);
             // The mode is already 0700, so the owner is the only thing wrong with this folder.
             ASSERT_EQ(chown(l.runtime().c_str(), STRANGER, STRANGER), 0);
         },
         true, true, ownFolder, ""},
        {"RuntimeFolderThatIsALinkPassedOver",
         [](const Layout& l) { ASSERT_EQ(symlink(l.privateElsewhere().c_str(), l.runtime().c_str()), 0); }, true, false,
         ownFolder, ""},
        {"NoRuntimeFolderMakesOneInTheTemporaryFolder", [](const Layout&) {}, false, false, ownFolder, ""},
        {"OwnFolderMadeBefore", [](const Layout& l) { makeFolder(l.ownFolder(), 0700); }, false, false, ownFolder, ""},
        {"OwnFolderThatIsALink",
         [](const Layout& l) { ASSERT_EQ(symlink(l.privateElsewhere().c_str(), l.ownFolder().c_str()), 0); }, false,
         false, ownFolder, "the lock folder PATH is a symbolic link"},
        {"OwnFolderOpenToItsGroup", [](const Layout& l) { makeFolder(l.ownFolder(), 0750); }, false, false, ownFolder,
         "the lock folder PATH is open to other users"},
        {"OwnFolderOpenToOthers", [](const Layout& l) { makeFolder(l.ownFolder(), 0703); }, false, false, ownFolder,
         "the lock folder PATH is open to other users"},
        {"OwnFolderOfAnotherUser",
         [](const Layout& l) {
             makeFolder(l.ownFolder(), 0700);
             ASSERT_EQ(chown(l.ownFolder().c_str(), STRANGER, STRANGER), 0);
         },
         false, true, ownFolder, "the lock folder PATH belongs to another user"},
        {"OwnFolderThatIsAFile", [](const Layout& l) { ASSERT_TRUE(writeFile(l.ownFolder(), "")); }, false, false,
         ownFolder, "the lock folder PATH is not a folder"},
        {"NoTemporaryFolder", [](const Layout& l) { ASSERT_EQ(rmdir(l.temporary().c_str()), 0); }, false, false,
         ownFolder, "cannot make the lock folder PATH: No such file or directory"},
        {"LockFileThatIsALink",
         [](const Layout& l) {
             makeFolder(l.ownFolder(), 0700);
             const std::string target = l.privateElsewhere() + "/target";
             ASSERT_TRUE(writeFile(target, ""));
             // The folder is private and the target is an ordinary file, so only the link can
             // cause the expected ELOOP text. PATH stands for the file here, not for its folder.
             ASSERT_EQ(symlink(target.c_str(), (l.ownFolder() + "/" + TableChangeLock::fileName(ADDRESS)).c_str()), 0);
         },
         false, false, [](const Layout& l) { return l.ownFolder() + "/" + TableChangeLock::fileName(ADDRESS); },
         std::string("cannot open the lock file PATH: ") + strerror(ELOOP)},
        {"LockFileThatIsAFifo",
         [](const Layout& l) {
             makeFolder(l.ownFolder(), 0700);
             ASSERT_EQ(mkfifo((l.ownFolder() + "/" + TableChangeLock::fileName(ADDRESS)).c_str(), 0600), 0);
         },
         false, false, [](const Layout& l) { return l.ownFolder() + "/" + TableChangeLock::fileName(ADDRESS); },
         "the lock file PATH is not a regular file"},
    }),
    caseNameField);

// Runs body in a child; answers its exit status, or -1.
int inChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        // _exit skips the exit handlers and the buffered output that the child copied from the
        // test program.
        _exit(body());
    }
    int status = 0;
    // status is read only after waitpid has answered for this child; a child ended by a signal
    // gives -1.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TableChangeLockHolder : public ::testing::Test {
protected:
    TableChangeLockHolder() : runtime("XDG_RUNTIME_DIR", scratch.path()) {}

    // Whether some open file description holds the lock file's lock.
    bool held() {
        int fd = open(scratch.path(TableChangeLock::fileName(ADDRESS)).c_str(), O_RDWR | O_CLOEXEC);
        // flock locks belong to an open file description, so this separate open conflicts even
        // with a lock held by the same process. EWOULDBLOCK tells a held lock from other failures,
        // and a missing file counts as not held.
        bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) {
            // Also lets go of the lock if the attempt above got it.
            close(fd);
        }
        return locked;
    }

    // Must be declared before runtime, whose initializer uses its path; members are built in the
    // order of declaration.
    ScratchFolder scratch{"lock-holder"};
    EnvironmentVariable runtime;
};

TEST_F(TableChangeLockHolder, TheLockIsHeldWhileItsObjectLivesAndGoesWithARunThatDies) {
    {
        TableChangeLock lock;
        ASSERT_TRUE(lock.takeFor(ADDRESS));
        EXPECT_TRUE(held());
    }
    EXPECT_FALSE(held());

    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    pid_t child = fork();
    if (child == 0) {
        TableChangeLock lock;
        char taken = lock.takeFor(ADDRESS) ? 'y' : 'n';
        // Sent after takeFor has returned, so the parent cannot test the lock too early.
        if (write(ready[1], &taken, 1) != 1) {
            _exit(1);
        }
        // Keeps the lock object alive until the parent kills the child.
        pause();
        _exit(0);
    }
    // With the parent's copy closed, a child that dies before writing makes the read return 0
    // instead of waiting forever.
    close(ready[1]);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    close(ready[0]);
    EXPECT_EQ(taken, 'y');
    EXPECT_TRUE(held());
    // SIGKILL runs no destructor, so only the kernel's closing of the descriptors can release the
    // lock.
    kill(child, SIGKILL);
    // Waits until the child is gone; without this the next check could still find the lock held.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(held());
}

// The suites run side by side in namespaces of their own with the same loopback addresses.
TEST_F(TableChangeLockHolder, TheSameAddressInAnotherNetworkNamespaceIsAnotherLock) {
    const std::string here = TableChangeLock::fileName(ADDRESS);
    EXPECT_NE(here.find(ADDRESS), std::string::npos);
    int names[2];
    ASSERT_EQ(pipe(names), 0);
    const int made = inChild([&] {
        close(names[0]);
        // Done in a child so that the test program stays in its own namespace. Status 2 is kept
        // for this failure and turns into a skip below.
        if (unshare(CLONE_NEWNET) != 0) {
            return 2;
        }
        const std::string there = TableChangeLock::fileName(ADDRESS);
        // The parent reads only after the child has ended, which works because a file name fits
        // into the pipe's buffer.
        return write(names[1], there.data(), there.size()) == static_cast<ssize_t>(there.size()) ? 0 : 1;
    });
    // Must come before the read: when the child wrote nothing, an open write end here would block
    // it forever.
    close(names[1]);
    char text[256];
    ssize_t got = read(names[0], text, sizeof text);
    close(names[0]);
    if (made == 2) {
        GTEST_SKIP() << "no network namespace can be made here";
    }
    ASSERT_EQ(made, 0);
    ASSERT_GT(got, 0);
    // The bytes come without a terminating null, so the length is taken from read.
    const std::string there(text, static_cast<size_t>(got));
    EXPECT_NE(there, here);
    EXPECT_NE(there.find(ADDRESS), std::string::npos);
}

}  // namespace
