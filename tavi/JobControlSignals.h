#ifndef JOBCONTROLSIGNALS_H
#define JOBCONTROLSIGNALS_H

// A stop and the resumption after it (job control: the suspend key at the shell's prompt,
// kill -TSTP, or a SIGSTOP, which cannot be caught). On SIGTSTP the terminal goes back to the
// settings the program found, as long as the run is stopped; on SIGCONT the program's own mode
// is set again, whatever the calling shell left, so that after fg a password prompt still does
// not echo and the shell's lines are not shown twice. A resumption in the background (bg) does
// not set it over the calling shell's mode: the kernel stops the program again (SIGTTOU) as it
// tries, so that fg, which continues only a stopped job, continues it, and the mode is set then,
// once the terminal is the program's (cli_terminal.h, vidresume).

// Installs the handlers of SIGTSTP and SIGCONT, except for a SIGTSTP the process was started
// with ignored, which stays ignored. Call once, with handleEndingSignals.
void handleJobControlSignals();

#endif
