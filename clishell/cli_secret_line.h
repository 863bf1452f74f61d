#ifndef CLI_SECRET_LINE_H
#define CLI_SECRET_LINE_H

#include <cstddef>

// How the reading of a secret line ended.
enum SecretLineEnd {
    SECRET_ENTERED,      // the line ended with Enter
    SECRET_INTERRUPTED,  // the terminal's interrupt key (Ctrl-C) abandoned it, or its quit key
                         // raised a SIGQUIT that did not end the program
    SECRET_INPUT_ENDED,  // end of input, a read error, the idle timeout, or the terminal's
                         // end-of-file key (Ctrl-D) on an empty line
};

// Writes the prompt and reads one line from standard input without echo, key by key as the
// shell reads its own lines (the idle timeout ends it too). On a terminal the prompt, and the
// line end once the line is over, go to that terminal, through the controlling terminal when
// standard input is it (standard error when it cannot be written); keys typed before the prompt
// are dropped; the terminal's erase (a whole character when the terminal has IUTF8), word-erase
// and kill keys edit the line; its quit key ends it (the line end shown), wipes the entry, puts
// the terminal back as the reader found it and raises SIGQUIT, and its suspend key is ignored;
// its mode is set through vidset_reading, so that the program's handlers of job control keep to
// it across a stop, and is built on the terminal's settings as they are once the terminal is the
// program's (a job in the background is stopped until then). Elsewhere the prompt goes to
// standard error and every byte up to the newline is part of the line. A carriage return just
// before the line end is dropped. After SECRET_INPUT_ENDED the shell reads no further key (the
// end-of-file key ends its input as a real end does), and nothing is prompted once it can read
// none; an end of input inside the line is noted (cli_unfinished_line). Keeps the line's first
// size - 1 characters in `secret`, terminated (empty unless SECRET_ENTERED), and wipes every
// other copy of the line.
// REQUIRES: size >= 1.
SecretLineEnd cli_read_secret_line(const char* prompt, char* secret, size_t size);

#endif
