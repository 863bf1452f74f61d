#ifndef TESTS_SUPPORT_NOCOREDUMPS_H
#define TESTS_SUPPORT_NOCOREDUMPS_H

// While one lives, the programs this process starts write no core dump (their soft limit is 0,
// the hard one stays as it was): a test that ends one by SIGQUIT, SIGABRT or SIGSEGV has no use
// for it, and reads what it would hold from the process itself.

#include <sys/resource.h>

class NoCoreDumps {
public:
    NoCoreDumps() : saved_(getrlimit(RLIMIT_CORE, &limit_) == 0) {
        if (saved_) {
            const struct rlimit none = {0, limit_.rlim_max};
            setrlimit(RLIMIT_CORE, &none);
        }
    }
    ~NoCoreDumps() {
        if (saved_) {
            setrlimit(RLIMIT_CORE, &limit_);
        }
    }
    NoCoreDumps(const NoCoreDumps&) = delete;
    NoCoreDumps& operator=(const NoCoreDumps&) = delete;

private:
    struct rlimit limit_ {};
    bool saved_;
};

#endif
