#include "cli_input.h"

#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli_idle_timer.h"
#include "cli_terminal.h"

namespace {

// Whether a reader has ended the input (cli_end_input) before its end came; no handler reads it.
bool inputEndedByReader = false;
// The line the input ended inside of, as its reader noted it, for the run's status; no handler reads it.
UnfinishedLine unfinishedLine = NO_UNFINISHED_LINE;

// Whether stdin's buffer holds no byte, so that the next getchar reads from descriptor 0.
// With glibc this is the very test its own inline getc makes; a push-back area (from ungetc)
// counts as not empty. Elsewhere the buffer is taken as not empty.
bool inputBufferEmpty()
{
#ifdef __GLIBC__
    return stdin->_IO_read_ptr >= stdin->_IO_read_end && stdin->_IO_save_base == nullptr;
#else
    return false;
#endif
}

// Waits until a key can be read, unless the idle alarm ends the shell first; answers loopOK.
// SIGALRM stays blocked from the test of loopOK until ppoll waits with it unblocked, so an
// alarm cannot land in between and leave the wait to the next key.
bool awaitKey()
{
    if (!loopOK || !inputBufferEmpty()) {
        return loopOK;
    }
    sigset_t alarmOnly;
    sigset_t previous;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    if (pthread_sigmask(SIG_BLOCK, &alarmOnly, &previous) != 0) {
        return loopOK;
    }
    while (loopOK) {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        // Ready, hung up or in error: getchar reads the key or reports the end.
        if (ppoll(&input, 1, nullptr, &previous) >= 0 || errno != EINTR) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return loopOK;
}

}  // namespace

int cli_read_key()
{
    if (inputEndedByReader) {
        return EOF;
    }
    for (;;) {
        if (!awaitKey()) {
            return EOF;
        }
        const int key = getchar();
        if (key != EOF || !loopOK || !ferror(stdin) || errno != EINTR) {
            return loopOK ? key : EOF;
        }
        clearerr(stdin);
    }
}

void cli_end_input()
{
    inputEndedByReader = true;
}

bool cli_input_ended()
{
    return inputEndedByReader || !loopOK || feof(stdin);
}

void cli_drop_typed_ahead()
{
    if (!isatty(STDIN_FILENO)) {
        return;
    }
    vidflush();
#ifdef __GLIBC__
    if (stdin->_IO_read_ptr != nullptr && stdin->_IO_read_end > stdin->_IO_read_ptr) {
        explicit_bzero(stdin->_IO_read_ptr, size_t(stdin->_IO_read_end - stdin->_IO_read_ptr));
    }
#endif
    __fpurge(stdin);
}

void cli_note_unfinished_line(UnfinishedLine line)
{
    unfinishedLine = line;
}

UnfinishedLine cli_unfinished_line()
{
    return unfinishedLine;
}

void cli_wipe_stdio_buffers()
{
#ifdef __GLIBC__
    // Only what stdio is done with: bytes before the read pointer were handed out, those after
    // the end of the last read are left of a longer read before it, and a flushed output buffer
    // holds nothing pending.
    if (stdin->_IO_read_base != nullptr && stdin->_IO_read_ptr > stdin->_IO_read_base) {
        explicit_bzero(stdin->_IO_read_base, size_t(stdin->_IO_read_ptr - stdin->_IO_read_base));
    }
    if (stdin->_IO_read_end >= stdin->_IO_buf_base && stdin->_IO_read_end < stdin->_IO_buf_end) {
        explicit_bzero(stdin->_IO_read_end, size_t(stdin->_IO_buf_end - stdin->_IO_read_end));
    }
    if (fflush(stdout) == 0 && stdout->_IO_buf_base != nullptr &&
        stdout->_IO_write_ptr == stdout->_IO_write_base) {
        explicit_bzero(stdout->_IO_buf_base, size_t(stdout->_IO_buf_end - stdout->_IO_buf_base));
    }
#endif
}
