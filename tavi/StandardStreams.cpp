#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void printWriteError(int reason) {
    if (reason != 0) {
        fprintf(stderr, "tavi: write error: %s\n", strerror(reason));
    } else {
        fputs("tavi: write error\n", stderr);
    }
}

}  // namespace

bool openStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Those below fd are open by now, so /dev/null opens as fd, the lowest one free.
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) != fd) {
            fprintf(stderr, "tavi: cannot open /dev/null: %s\n", strerror(errno));
            return false;
        }
    }
    return true;
}

int reportWriteError(int reason) {
    printWriteError(reason);
    clearerr(stdout);
    return EXIT_FAILURE;
}

int finishStandardStreams(int status) {
    bool failed = ferror(stdout) != 0;
    int reason = 0;
    if (fflush(stdout) != 0) {
        failed = true;
        reason = errno;
    }
    if (fclose(stdout) != 0) {
        failed = true;
        reason = reason != 0 ? reason : errno;
    }
    if (failed) {
        printWriteError(reason);
        status = EXIT_FAILURE;
    }
    // Standard error is unbuffered: every write to it has been tried by now.
    return ferror(stderr) != 0 ? EXIT_FAILURE : status;
}
