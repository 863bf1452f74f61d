#ifndef ENDINGSIGNALS_H
#define ENDINGSIGNALS_H

// The signals that end a run: SIGINT, SIGTERM, SIGHUP and SIGQUIT. Whichever comes, what the run
// has pending is undone first (a typed secret's buffers wiped, the shell's terminal mode, a
// save's new file), and the signal then takes its default action, so that the run ends as it
// would have (SIGQUIT with its core dump, which then holds no password being typed).

// Installs the one handler for each of them, except one the process was started with ignored,
// which stays ignored (as under nohup). Call once, before the terminal or any file is touched.
void handleEndingSignals();

#endif
