#include "FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "LibraryReport.h"
#include "TemporaryFile.h"

namespace {

const mode_t PERMISSION_BITS = 07777;
const mode_t NEW_FILE_MODE = 0666;

// The permissions fopen would give a new file. Reading the mask sets it, so it is put back at
// once; the program has one thread.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return NEW_FILE_MODE & ~mask;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a name leads to, through any symbolic links, so that the replacement lands on the
// file and the links stay.
std::string fileBehind(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string file = resolved;
    free(resolved);
    return file;
}

// The new file takes the old one's owner and group, as sed -i does: a save by root must not take
// a user's file away from them. Only root may give a file away; anyone else keeps the group
// where they belong to it. Before the permissions: a change of owner may clear set-ID bits.
void keepOwner(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) == 0) {
        return;
    }
    const int reason = errno;
    const bool groupKept = fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    struct stat now;
    const bool ownerKept = fstat(fd, &now) == 0 && now.st_uid == old.st_uid;
    if (ownerKept && groupKept) {
        return;
    }
    libraryReport().ownershipNotKept(!ownerKept, !groupKept, reason);
}

bool writeAndClose(FILE* file, const std::function<bool(FILE*)>& writeContent, bool toDisk) {
    bool written =
        writeContent(file) && fflush(file) == 0 && ferror(file) == 0 && (!toDisk || fsync(fileno(file)) == 0);
    return fclose(file) == 0 && written;
}

FileRead readOpenFile(int fd, size_t maxBytes, std::string& bytes) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return FileRead::FAILED;
    }
    if (!S_ISREG(info.st_mode)) {
        return FileRead::NOT_REGULAR;
    }
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        return FileRead::TOO_LARGE;
    }
    // Reading up to one byte past the limit tells a file that grew since from one that did not.
    char block[4096];
    for (;;) {
        const ssize_t got = read(fd, block, std::min(sizeof block, maxBytes + 1 - bytes.size()));
        if (got == 0) {
            return FileRead::READ;
        }
        if (got < 0 && errno != EINTR) {
            return FileRead::FAILED;
        }
        if (got > 0) {
            bytes.append(block, static_cast<size_t>(got));
        }
        if (bytes.size() > maxBytes) {
            return FileRead::TOO_LARGE;
        }
    }
}

bool writeInPlace(const std::string& path, const std::function<bool(FILE*)>& writeContent) {
    FILE* file = fopen(path.c_str(), "w");
    return file != nullptr && writeAndClose(file, writeContent, false);
}

}  // namespace

FileRead readRegularFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return FileRead::NOT_OPENED;
    }
    const FileRead result = readOpenFile(fd, maxBytes, bytes);
    close(fd);
    if (result != FileRead::READ) {
        bytes.clear();
    }
    return result;
}

bool replaceFile(const std::string& path, const std::function<bool(FILE*)>& writeContent) {
    struct stat old;
    const bool exists = stat(path.c_str(), &old) == 0;
    // A device or FIFO cannot be replaced, nor can a link to nowhere without losing the link.
    struct stat link;
    if ((exists && !S_ISREG(old.st_mode)) || (!exists && lstat(path.c_str(), &link) == 0)) {
        return writeInPlace(path, writeContent);
    }
    // A file that could not be written in place is not replaced either.
    if (exists && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return false;
    }
    const std::string target = exists ? fileBehind(path) : path;
    TemporaryFile fresh(folderOf(target) + "/.tavi-XXXXXX");
    const int fd = fresh.descriptor();
    if (fd < 0) {
        return false;
    }
    if (exists) {
        keepOwner(fd, old);
    }
    FILE* file = fchmod(fd, exists ? old.st_mode & PERMISSION_BITS : newFileMode()) == 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        close(fd);
        return false;
    }
    return writeAndClose(file, writeContent, true) && fresh.renameTo(target);
}
