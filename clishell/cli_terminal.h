#ifndef CLI_TERMINAL_H
#define CLI_TERMINAL_H

#include <termios.h>

// The terminal settings of standard input as saved, and as set for key-by-key reading.
extern struct termios Savevid;
extern struct termios newvid;

// Saves the settings of the terminal on standard input (nothing to save when it is not one).
void vidsave();
// Key-by-key reading without echo: clears ICANON and ECHO, keeps every other setting, and
// sets VMIN and VTIME. Changes nothing when standard input is not a terminal. Once changed,
// the saved settings come back whatever ends the program: program exit, and SIGINT,
// SIGTERM, SIGHUP and SIGQUIT (those left at their default action), which are then raised
// again with that action.
void vidsetup(int vmin, int vtime);
// Writes the saved settings back.
void vidreset();

// Reads one key (a byte) from standard input, waiting again when a signal other than the
// idle alarm breaks the wait; answers EOF at the end of input or once the shell timed out.
int cli_read_key();

// Wipes the bytes of standard input that have been read and those of standard output that
// have been written out, which stdio keeps in its buffers until they are overwritten: a typed
// line may carry a secret.
void cli_wipe_stdio_buffers();

// For prompts that need the terminal's own line editing (getpass): leave puts the saved
// settings back for a while, but without echo, so that nothing typed shows between two
// prompts either; reenter sets the key-by-key ones again. Both do nothing unless vidsetup is
// in force.
void cli_leave_raw_mode();
void cli_reenter_raw_mode();

#endif
