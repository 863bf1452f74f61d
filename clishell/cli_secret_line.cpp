#include "cli_secret_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "RegisteredSecret.h"
#include "cli_characters.h"
#include "cli_idle_timer.h"
#include "cli_input.h"
#include "cli_terminal.h"

namespace {

// As long as a terminal's own line may be; further characters are not taken, as there.
const size_t MAX_SECRET_LINE = 4095;

bool isKey(int key, const struct termios* keys, int which)
{
    return keys != nullptr && keys->c_cc[which] != _POSIX_VDISABLE && key == keys->c_cc[which];
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What the word-erase key leaves: the blanks at the end go, then the word before them. Blanks
// are single bytes, so no character is ever cut in two.
size_t withoutLastWord(const char* line, size_t length)
{
    while (length > 0 && isBlank(line[length - 1])) {
        --length;
    }
    while (length > 0 && !isBlank(line[length - 1])) {
        --length;
    }
    return length;
}

// Whether the descriptor is open on the terminal that standard input is.
bool onInputTerminal(int fd)
{
    struct stat input;
    struct stat other;
    return fd >= 0 && fstat(STDIN_FILENO, &input) == 0 && fstat(fd, &other) == 0 && S_ISCHR(input.st_mode) &&
           S_ISCHR(other.st_mode) && input.st_rdev == other.st_rdev;
}

// A descriptor for writing to standard input's terminal, or -1: the controlling terminal when
// that is the one (as getpass writes to it), else standard input itself when it is open for
// writing, else the device its name gives, checked to be the same.
int openInputTerminal()
{
    int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (onInputTerminal(tty)) {
        return tty;
    }
    if (tty >= 0) {
        close(tty);
    }
    if ((fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDWR) {
        return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    }
    char name[PATH_MAX];
    tty = ttyname_r(STDIN_FILENO, name, sizeof name) == 0 ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    if (tty >= 0 && !onInputTerminal(tty)) {
        close(tty);
        tty = -1;
    }
    return tty;
}

// The prompt goes where the entry is read: to standard input's terminal when it is one, so
// that it is seen there whatever standard error is; else to standard error.
FILE* openPromptOutput(bool terminal)
{
    const int tty = terminal ? openInputTerminal() : -1;
    FILE* output = tty >= 0 ? fdopen(tty, "w") : nullptr;
    if (tty >= 0 && output == nullptr) {
        close(tty);
    }
    return output != nullptr ? output : stderr;
}

void show(FILE* output, const char* text)
{
    fputs(text, output);
    fflush(output);
}

// The quit key ends the program as it does at the shell's prompt, once the line end is shown
// and the terminal is back as this reader found it, with nothing of the entry left behind for
// a core dump. Returns only when the signal did not end the program (ignored or caught): the
// entry is gone, so it is abandoned.
void quit(char* line)
{
    explicit_bzero(line, MAX_SECRET_LINE);
    cli_wipe_stdio_buffers();
    raise(SIGQUIT);
}

// Reads keys into the line until it is over; `keys` holds the terminal's editing keys, none
// when standard input is not a terminal. `quitKey` tells that the quit key abandoned it.
SecretLineEnd readKeys(const struct termios* keys, char* line, size_t& length, bool& quitKey)
{
    const bool utf8 = keys != nullptr && (keys->c_iflag & IUTF8);
    for (;;) {
        const int key = cli_read_key();
        if (key == EOF) {
            // The idle timeout ends the entry too, but it is not the input's end.
            if (length > 0 && loopOK) {
                cli_note_unfinished_line(UNFINISHED_SECRET_LINE);
            }
            return SECRET_INPUT_ENDED;
        }
        if (key == '\n' || isKey(key, keys, VEOL)) {
            // A line ended by CR LF ends where the command reader ends it.
            if (length > 0 && line[length - 1] == '\r') {
                --length;
            }
            return SECRET_ENTERED;
        }
        if (isKey(key, keys, VINTR)) {
            return SECRET_INTERRUPTED;
        }
        if (isKey(key, keys, VQUIT)) {
            quitKey = true;
            return SECRET_INTERRUPTED;
        }
        if (isKey(key, keys, VSUSP)) {
            // Not suspended (the terminal would be left in this mode), nor part of the entry.
            continue;
        }
        if (isKey(key, keys, VEOF)) {
            // As on the terminal's own line: the key ends the input only on an empty line.
            // It is a byte like any other to the shell's reads: they have to be told.
            if (length == 0) {
                cli_end_input();
                return SECRET_INPUT_ENDED;
            }
        } else if (isKey(key, keys, VERASE)) {
            length = withoutLastCharacter(line, length, utf8);
        } else if (isKey(key, keys, VWERASE) && (keys->c_lflag & IEXTEN)) {
            length = withoutLastWord(line, length);
        } else if (isKey(key, keys, VKILL)) {
            length = 0;
        } else if (key != 0 && length < MAX_SECRET_LINE) {
            line[length++] = char(key);
        }
    }
}

}  // namespace

SecretLineEnd cli_read_secret_line(const char* prompt, char* secret, size_t size)
{
    explicit_bzero(secret, size);
    if (cli_input_ended()) {
        return SECRET_INPUT_ENDED;
    }
    // Key by key without echo, the signal keys handed over as bytes: Ctrl-C abandons the line
    // instead of ending the program, and Ctrl-D is seen without waiting for Enter. The editing
    // keys are those of the settings found, which are taken in the foreground.
    struct termios keys;
    const bool terminal = vidset_reading(ICANON | ECHO | ISIG, keys);
    cli_drop_typed_ahead();
    fflush(stdout);
    FILE* promptOutput = openPromptOutput(terminal);
    show(promptOutput, prompt);

    char line[MAX_SECRET_LINE];
    // Reached by the handler of a signal that ends the program while the line is read.
    RegisteredSecret lineHeld(line, sizeof line);
    size_t length = 0;
    bool quitKey = false;
    const SecretLineEnd end = readKeys(terminal ? &keys : nullptr, line, length, quitKey);
    if (terminal) {
        // First, so that what follows starts a line of its own, the calling shell's prompt too.
        show(promptOutput, "\n");
        vidreset_reading();
    }
    if (promptOutput != stderr) {
        fclose(promptOutput);
    }
    if (quitKey) {
        quit(line);
    }
    if (end == SECRET_ENTERED) {
        memcpy(secret, line, std::min(length, size - 1));
    }
    cli_wipe_stdio_buffers();
    return end;
}
