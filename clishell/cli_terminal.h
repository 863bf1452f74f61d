#ifndef CLI_TERMINAL_H
#define CLI_TERMINAL_H

#include <termios.h>

// The terminal settings of standard input as saved, and as set for key-by-key reading.
extern struct termios Savevid;
extern struct termios newvid;

// The mode found, and so the mode given back at the end, is the one the program finds once its
// process group is the terminal's foreground one: started in the background (`tavi ... &`), it
// would find the calling shell's own line-editing mode there (Enter as a carriage return, say),
// so each function below that takes the terminal's settings first waits until the terminal is
// the program's, stopped by the kernel as a background job that touches its terminal is
// (SIGTTOU) until `fg` continues it. Where it cannot wait so (SIGTTOU ignored or blocked, a
// process group without a job-control shell to continue it) it goes on with what it reads, but
// never writes a mode read in the background: it takes the settings again the first time it
// runs in the foreground. Nothing here writes the terminal's mode while the program is in the
// background: its own mode waits, stopped by the kernel, for fg (where the kernel would make
// the write at once, it is not made), and a found mode is not given back there, since the
// terminal holds the mode of the job in the foreground.

// Saves the settings of the terminal on standard input (nothing to save when it is not one).
void vidsave();
// Key-by-key reading without echo: clears ICANON and ECHO, keeps every other setting, and
// sets VMIN and VTIME. Changes nothing when standard input is not a terminal. Once changed,
// the saved settings come back also when the program exits without vidreset.
void vidsetup(int vmin, int vtime);
// Writes the saved settings back.
void vidreset();
// Writes the saved settings back if the shell has changed the terminal and not yet restored
// it, else the settings a reader found if it has set its own mode (vidset_reading).
// Async-signal-safe: for the handler of a signal that ends or stops the program.
void vidreset_if_changed();
// A reader's own mode for the time it reads (the secret reader's): takes the settings in force
// (in the foreground, as vidsave does) into `found`, and sets them with the local flags given
// cleared, VMIN 1 and VTIME 0; known here, so that a stop and the resumption after it keep to
// it. False, and nothing set, when standard input is not a terminal.
bool vidset_reading(tcflag_t localFlagsOff, struct termios& found);
// The reader is done: the settings it found are written back.
void vidreset_reading();
// Writes the mode in force again (a reader's while it reads, else the shell's key-by-key
// mode), which the calling shell may have changed while the program was stopped; nothing when
// the program has set none. In the background (continued by `bg`) the write stops the program
// (SIGTTOU) until fg continues it in the foreground, where the write is then made; it is not
// made where SIGTTOU would not stop it. Async-signal-safe: for the handler of SIGCONT.
void vidresume();

// Drops the keys the terminal holds typed but not yet read. From the background they are those
// typed for the job in the foreground: the kernel holds the flush until fg, and it is not made
// where the kernel would make it at once.
void vidflush();

#endif
