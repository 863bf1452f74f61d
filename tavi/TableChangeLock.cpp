#include "TableChangeLock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CommandPreamble.h"
#include "TerminalText.h"

namespace {

const char NOTHING_SENT[] = "; nothing was sent.";

void refuse(const std::string& what) {
    fprintf(stderr, "tavi: %s%s\n", what.c_str(), NOTHING_SENT);
}

std::string shown(const std::string& path) {
    return terminalText(path);
}

// Why an open folder is not one only its user reaches, or "" when it is.
std::string unsafeFolderReason(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return std::string("cannot be examined: ") + strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return "is not a folder";
    }
    if (info.st_uid != geteuid()) {
        return "belongs to another user";
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return "is open to other users";
    }
    return "";
}

// Why a folder could not be opened, the open's errno given; only said, never acted on.
std::string unopenedFolderReason(const std::string& path, int openError) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        return "is a symbolic link";
    }
    if (openError == ENOTDIR) {
        return "is not a folder";
    }
    return std::string("cannot be opened: ") + strerror(openError);
}

int openFolder(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// $XDG_RUNTIME_DIR when it is absolute and a folder only the user reaches; else -1.
int runtimeFolder(std::string& path) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return -1;
    }
    path = runtime;
    int fd = openFolder(path);
    if (fd >= 0 && !unsafeFolderReason(fd).empty()) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// ${TMPDIR:-/tmp}/tavi-<uid>, made when missing; -1, with the line printed, when it cannot be
// made or opened or is not the user's private folder.
int temporaryFolder(std::string& path) {
    const char* temporary = getenv("TMPDIR");
    path = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
    path += "/tavi-" + std::to_string(geteuid());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        refuse("cannot make the lock folder " + shown(path) + ": " + strerror(errno));
        return -1;
    }
    int fd = openFolder(path);
    if (fd < 0) {
        refuse("the lock folder " + shown(path) + " " + unopenedFolderReason(path, errno));
        return -1;
    }
    std::string reason = unsafeFolderReason(fd);
    if (!reason.empty()) {
        close(fd);
        refuse("the lock folder " + shown(path) + " " + reason);
        return -1;
    }
    return fd;
}

// The network namespace the run is in, as the kernel numbers it.
std::string networkNamespace() {
    struct stat info;
    return stat("/proc/self/ns/net", &info) == 0 ? std::to_string(info.st_ino) : "unknown";
}

// The user's lock folder, its path in path; -1, with the line printed, when there is none.
int lockFolder(std::string& path) {
    int fd = runtimeFolder(path);
    return fd >= 0 ? fd : temporaryFolder(path);
}

// The lock file opened in its folder, or -1 with the line printed.
int openLockFile(const std::string& name) {
    std::string folderPath;
    int folder = lockFolder(folderPath);
    if (folder < 0) {
        return -1;
    }
    const std::string path = shown(folderPath + "/" + name);
    int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    int openError = errno;
    close(folder);
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        refuse("the lock file " + path + " is not a regular file");
        return -1;
    }
    if (fd < 0) {
        refuse("cannot open the lock file " + path + ": " + strerror(openError));
    }
    return fd;
}

}  // namespace

TableChangeLock::~TableChangeLock() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

std::string TableChangeLock::fileName(const std::string& address) {
    return "tavi-tables-" + address + "-net" + networkNamespace() + ".lock";
}

bool TableChangeLock::take() {
    return checkLoggedIn() && takeFor(deviceIPStr);
}

bool TableChangeLock::takeFor(const std::string& address) {
    in_addr parsed;
    char dotted[INET_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 ||
        inet_ntop(AF_INET, &parsed, dotted, sizeof dotted) == nullptr) {
        refuse("no lock can be named for the receiver address " + shown(address));
        return false;
    }
    if (m_fd >= 0) {
        return true;
    }
    int fd = openLockFile(fileName(dotted));
    if (fd < 0) {
        return false;
    }
    NetworkCalls& calls = network();
    const long long begun = calls.monotonicMicros();
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        const long long waited = calls.monotonicMicros() - begun;
        if (lockError != EWOULDBLOCK && lockError != EINTR) {
            refuse("cannot lock the tables of " + std::string(dotted) + ": " + strerror(lockError));
        } else if (waited >= WAIT_MICROS) {
            refuse(std::string("another tavi run is still changing the tables of ") + dotted + " after " +
                   std::to_string(WAIT_MICROS / NetworkCalls::MICROS_PER_SECOND) + " s");
        } else {
            calls.pause(std::min(RETRY_PAUSE_MICROS, WAIT_MICROS - waited));
            continue;
        }
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
