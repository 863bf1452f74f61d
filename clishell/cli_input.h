#ifndef CLI_INPUT_H
#define CLI_INPUT_H

// Reads one key (a byte) from standard input, waiting again when a signal other than the
// idle alarm breaks the wait; answers EOF at the end of input or once the shell timed out.
int cli_read_key();
// From now on every key read answers EOF, as at the end of input: the user has ended it with
// a key that the terminal, in key-by-key mode, hands over as a byte (Ctrl-D at a prompt), or a
// script is read no further (a line longer than the line editor keeps).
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
