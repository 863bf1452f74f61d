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

// What a new file keeps of the old one: its owner and group (with the errno of the refused
// change) and the set-ID bits it goes without.
struct Kept {
    bool owner = true;
    bool group = true;
    int error = 0;
    mode_t setIdLost = 0;
};

// The new file takes the old one's owner and group, as sed -i does: a save by root must not take
// a user's file away from them. Only root may give a file away; anyone else keeps the group
// where they belong to it. Before the permissions: a change of owner may clear set-ID bits.
void keepOwner(int fd, const struct stat& old, Kept& kept) {
    if (fchown(fd, old.st_uid, old.st_gid) == 0) {
        return;
    }
    kept.error = errno;
    kept.group = fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    struct stat now;
    kept.owner = fstat(fd, &now) == 0 && now.st_uid == old.st_uid;
}

// Gives the file its permissions once the last byte is written, since a write by anyone but root
// clears the set-ID bits. A set-ID bit of an owner or group the file does not keep would lend
// the saver's own id, so it is left off, as cp -p does; the kernel itself leaves set-group-ID
// off for a group the saver is not in.
bool givePermissions(int fd, mode_t mode, Kept& kept) {
    const mode_t withheld = (kept.owner ? 0 : S_ISUID) | (kept.group ? 0 : S_ISGID);
    struct stat now;
    if (fchmod(fd, mode & ~withheld) != 0 || fstat(fd, &now) != 0) {
        return false;
    }
    kept.setIdLost = mode & (S_ISUID | S_ISGID) & ~now.st_mode;
    return true;
}

// Told only once the new file has replaced the old one: a save that fails keeps everything.
void reportNotKept(const Kept& kept) {
    if (!kept.owner || !kept.group) {
        libraryReport().ownershipNotKept(!kept.owner, !kept.group, kept.error);
    }
    if (kept.setIdLost != 0) {
        libraryReport().setIdBitsNotKept(kept.setIdLost & S_ISUID, kept.setIdLost & S_ISGID);
    }
}

// Writes all of the content out of the stream's buffer into the file.
bool writeOut(FILE* file, const std::function<bool(FILE*)>& writeContent) {
    return writeContent(file) && fflush(file) == 0 && ferror(file) == 0;
}

// Closes the file; whether that and all before it went well.
bool closeAfter(FILE* file, bool wentWell) {
    return fclose(file) == 0 && wentWell;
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
    return file != nullptr && closeAfter(file, writeOut(file, writeContent));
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
    Kept kept;
    if (exists) {
        keepOwner(fd, old, kept);
    }
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    const bool whole = writeOut(file, writeContent) &&
                       givePermissions(fd, exists ? old.st_mode & PERMISSION_BITS : newFileMode(), kept) &&
                       fsync(fd) == 0;
    if (!closeAfter(file, whole) || !fresh.renameTo(target)) {
        return false;
    }
    reportNotKept(kept);
    return true;
}
