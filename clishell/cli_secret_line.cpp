#include "cli_secret_line.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// What the word-erase key leaves: the blanks at the end go, then the word before them.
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

// Reads keys into the line until it is over; `keys` holds the terminal's editing keys, none
// when standard input is not a terminal.
SecretLineEnd readKeys(const struct termios* keys, char* line, size_t& length)
{
    for (;;) {
        const int key = cli_read_key();
        if (key == EOF) {
            return SECRET_INPUT_ENDED;
        }
        if (key == '\n' || isKey(key, keys, VEOL)) {
            return SECRET_ENTERED;
        }
        if (isKey(key, keys, VINTR)) {
            return SECRET_INTERRUPTED;
        }
        if (isKey(key, keys, VEOF)) {
            // As on the terminal's own line: the key ends the input only on an empty line.
            // It is a byte like any other to the shell's reads: they have to be told.
            if (length == 0) {
                cli_end_input();
                return SECRET_INPUT_ENDED;
            }
        } else if (isKey(key, keys, VERASE)) {
            length -= length > 0 ? 1 : 0;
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
    struct termios keys;
    const bool terminal = tcgetattr(STDIN_FILENO, &keys) == 0;
    if (terminal) {
        // Key by key without echo, the signal keys handed over as bytes: Ctrl-C abandons the
        // line instead of ending the program, and Ctrl-D is seen without waiting for Enter.
        struct termios secretMode = keys;
        secretMode.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG);
        secretMode.c_cc[VMIN] = 1;
        secretMode.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &secretMode);
    }
    cli_drop_typed_ahead();
    fflush(stdout);
    fputs(prompt, stderr);

    char line[MAX_SECRET_LINE];
    size_t length = 0;
    const SecretLineEnd end = readKeys(terminal ? &keys : nullptr, line, length);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &keys);
        fputs("\n", stderr);
    }
    if (end == SECRET_ENTERED) {
        memcpy(secret, line, std::min(length, size - 1));
    }
    explicit_bzero(line, sizeof line);
    cli_wipe_stdio_buffers();
    return end;
}
