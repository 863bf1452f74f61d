/*
 * Makes a temporary folder on the first call, exports its path in XDG_RUNTIME_DIR for this process
 * and the children it starts later, and removes it at exit.
 */
#include "support/OwnLockFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

class LockFolder {
public:
    LockFolder() : m_maker(getpid()) {
        std::string pattern = "/tmp/tavi-locks-XXXXXX";
        // mkdtemp fills in the X's in place, so pattern holds the real path only after this call.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no lock folder " + pattern + ": " + std::strerror(errno));
        }
        m_path = pattern;
        setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    }
    // A child forked from the test process that ends through exit() leaves it to the parent.
    ~LockFolder() {
        if (getpid() == m_maker) {
            // Given an error code, remove_all reports a failed removal there; an exception leaving
            // a destructor would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    LockFolder(const LockFolder&) = delete;
    LockFolder& operator=(const LockFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    pid_t m_maker;
    std::string m_path;
};

}  // namespace

const std::string& ownLockFolder() {
    static LockFolder folder;
    return folder.path();
}
