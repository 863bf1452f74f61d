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

// Reads one key (a byte) from standard input, waiting again when a signal other than the
// idle alarm breaks the wait; answers EOF at the end of input or once the shell timed out.
int cli_read_key();
// From now on every key read answers EOF, as at the end of input: the user has ended it with
// a key that the terminal, in key-by-key mode, hands over as a byte (Ctrl-D at a prompt).
void cli_end_input();
// Whether the shell can read no further key: the input has ended or the shell timed out.
bool cli_input_ended();
// On a terminal, drops the keys typed but not yet read, those stdio holds (wiped first) as
// well as the terminal's: they were typed before a prompt asked for them.
void cli_drop_typed_ahead();

// The line, if any, that the input ended inside of: its bytes came without a line end, and it
// was neither run nor taken. OVERLONG_LINE: input that is not a terminal held a line longer than
// the line editor keeps; it was not used, and the input was read no further.
enum UnfinishedLine {
    NO_UNFINISHED_LINE,
    UNFINISHED_COMMAND_LINE,
    UNFINISHED_SECRET_LINE,
    UNFINISHED_ANSWER_LINE,  // the answer to a command's question (cli_read_answer_line)
    OVERLONG_LINE,
};
// A reader that met the end of input (not the idle timeout) inside a line says so here;
// cli_init forgets it.
void cli_note_unfinished_line(UnfinishedLine line);
UnfinishedLine cli_unfinished_line();

// Wipes the bytes of standard input that have been read and those of standard output that
// have been written out, which stdio keeps in its buffers until they are overwritten: a typed
// line may carry a secret.
void cli_wipe_stdio_buffers();

#endif
