/*
 * Creates a uniquely named file and keeps its name in one static buffer until the file is renamed
 * or removed. Constructor, renameTo and destructor each change the file and the buffer with
 * signals held, so a handler on that thread sees both before or both after the change. m_pending
 * marks the object that owns the buffer.
 */
#include "TemporaryFile.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

char pending[PATH_MAX];
bool inUse = false;

// Every signal held back on this thread while the file and its name change together.
class SignalsHeld {
public:
    // The old mask is kept, so signals the caller had already blocked stay blocked afterwards.
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &m_previous);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

}  // namespace

TemporaryFile::TemporaryFile(const std::string& pattern) {
    // A name that does not fit could not be made either.
    if (inUse || pattern.size() >= sizeof pending) {
        return;
    }
    SignalsHeld held;
    pending[pattern.copy(pending, pattern.size())] = '\0';
    m_descriptor = mkostemp(pending, O_CLOEXEC);
    inUse = true;
    m_pending = true;
    if (m_descriptor < 0) {
        release();
    }
}

TemporaryFile::~TemporaryFile() {
    if (!m_pending) {
        return;
    }
    SignalsHeld held;
    unlink(pending);
    release();
}

bool TemporaryFile::renameTo(const std::string& target) {
    if (!m_pending) {
        return false;
    }
    SignalsHeld held;
    // A failed rename leaves m_pending set, so the destructor still unlinks the file.
    if (rename(pending, target.c_str()) != 0) {
        return false;
    }
    release();
    return true;
}

const char* TemporaryFile::pendingName() {
    return pending;
}

void TemporaryFile::release() {
    pending[0] = '\0';
    inUse = false;
    m_pending = false;
}
