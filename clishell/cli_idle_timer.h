#ifndef CLI_IDLE_TIMER_H
#define CLI_IDLE_TIMER_H

#include <csignal>

const int IDLE_SECONDS = 600;

// 1 while the shell may go on; the idle-timeout handler clears it.
extern volatile sig_atomic_t loopOK;

// SIGALRM handler: prints "\nNo activity for 600 seconds.  Exiting.\n" on standard error
// and clears loopOK.
void handleALARM(int signal);
// Installs handleALARM without SA_RESTART, so that the alarm also breaks a blocking read.
void cli_install_idle_timer();
// Cancels the alarm and puts back the handler that was there before.
void cli_remove_idle_timer();
// (Re)starts the IDLE_SECONDS countdown, replacing a running one.
void cli_arm_idle_timer();
void cli_disarm_idle_timer();

#endif
