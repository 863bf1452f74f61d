#ifndef ENDINGSIGNALS_H
#define ENDINGSIGNALS_H

// The signals that end a run: every one whose default action ends the process (SIGKILL and
// SIGSTOP aside, which no handler can take). Whichever comes, what the run has pending is
// undone first (a typed secret's buffers and the vector registers wiped, the shell's terminal
// mode, a save's new file), and the signal then takes its default action, so that the run ends
// as it would have (with its core dump for SIGQUIT, SIGABRT, SIGSEGV and the others that dump
// one, which then holds no password being typed).

// Installs the one handler for each of them, on an alternate stack of its own so that a stack
// overflow's SIGSEGV reaches it too, except for one the process was started with ignored, which
// stays ignored (as under nohup). A handler the program installs later for one of them (the
// shell's idle SIGALRM) takes its place meanwhile. Call once, before the terminal or any file
// is touched.
void handleEndingSignals();

#endif
