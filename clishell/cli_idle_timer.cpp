/*
 * Ends an idle shell through SIGALRM: when the countdown runs out, the handler writes a prepared
 * message and clears loopOK, which the reading loops test. Install before arming, as the signal's
 * default action ends the process.
 */
#include "cli_idle_timer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

volatile sig_atomic_t loopOK = 1;

namespace {

// Formatted before any alarm, since the handler may only write.
char idleMessage[64];
size_t idleMessageLength = 0;
struct sigaction previousAction;
bool installed = false;

}  // namespace

void handleALARM(int)
{
    // The interrupted code may be about to test errno, so write must not change it.
    const int savedErrno = errno;
    const ssize_t written = write(STDERR_FILENO, idleMessage, idleMessageLength);
    (void)written;
    loopOK = 0;
    errno = savedErrno;
}

void cli_install_idle_timer()
{
    // A second install would save handleALARM itself as the previous action.
    if (installed) {
        return;
    }
    const int length = snprintf(idleMessage, sizeof idleMessage,
                                "\nNo activity for %d seconds.  Exiting.\n", IDLE_SECONDS);
    idleMessageLength = length > 0 ? size_t(length) : 0;
    struct sigaction action {};
    action.sa_handler = handleALARM;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    installed = sigaction(SIGALRM, &action, &previousAction) == 0;
}

void cli_remove_idle_timer()
{
    cli_disarm_idle_timer();
    if (installed) {
        sigaction(SIGALRM, &previousAction, nullptr);
        installed = false;
    }
}

void cli_arm_idle_timer()
{
    alarm(IDLE_SECONDS);
}

void cli_disarm_idle_timer()
{
    alarm(0);
}
