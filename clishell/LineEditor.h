#ifndef LINE_EDITOR_H
#define LINE_EDITOR_H

#include <cstddef>
#include <string>

#include "RegisteredSecret.h"
#include "cli_types.h"

// Erases the displayed line (from the cursor) and empties cmd; with utf8, a UTF-8 character
// shows in the cells of its display width (cli_characters.h).
// REQUIRES: cmd holds at least l bytes.
void cli_clear_line(char* cmd, int l, int cursor, bool utf8);
// Prints the host name, the mode string and the prompt character on standard output.
void show_prompt(cli_def* cli);

// The line being typed at the shell prompt, or in answer to a command's question: edits it key
// by key and echoes every change on standard output. Typed characters are always inserted,
// never overwrite. With utf8 (a terminal with IUTF8) the erase, word-erase and kill keys take a
// UTF-8 character whole, the cursor moves a character with the marks of no width after it, and
// every backspace, blank and redraw of the echo counts the cells a character shows in (two for
// a wide character, none for a combining mark), so that the line is what the screen shows.
// The line may carry a secret (a password given on it): the buffer is held as a
// RegisteredSecret for as long as the editor lives, wiped by an ending signal's handler.
class LineEditor {
public:
    // In bytes, as the buffer holds them; the carriage return of a CR LF line end is not counted.
    static const int MAX_LINE = 4095;

    // The shell's own line, after its prompt: a "?" typed at the end asks for help, and Ctrl-D
    // on an empty line types "quit".
    LineEditor(cli_def* cli, bool utf8);
    // An answer, after `prompt` (which the editor shows again where it redraws the line): "?"
    // is a character like any other, and Ctrl-D on an empty line ends the input (endedInput).
    LineEditor(cli_def* cli, bool utf8, const char* prompt);
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Starts a new line that holds `text` (at most MAX_LINE bytes), cursor at its end;
    // nothing of the line before stays in the buffer.
    void begin(const std::string& text);
    // Handles one key (a byte); answers true when the key ended the line.
    bool handleKey(int key);
    // Prints the prompt and the line on a new line and puts the cursor back.
    void redraw();
    std::string line() const;
    bool empty() const;
    // The line ended with a "?" typed at its end (a help request).
    bool askedForHelp() const;
    // A key was refused for want of room (with the bell) since the line was last empty: the
    // line is not what was typed.
    bool lostCharacters() const;
    // Ctrl-D on an empty answer line ended it: the person has ended the input.
    bool endedInput() const;

private:
    typedef bool (LineEditor::*Action)();
    struct KeyBinding {
        int key;
        Action action;
    };
    static const KeyBinding KEYS[];
    static const KeyBinding ESCAPED_KEYS[];

    static bool find(const KeyBinding* bindings, size_t count, int key, Action& action);
    bool actOn(int key);
    bool insert(int key);
    void showHistoryLine(const std::string* text);
    void showPrompt();
    void showInserted(int at);
    int characterBefore(int at) const;
    int characterAfter(int at) const;
    int cells(int from, int to) const;
    bool zeroWidthAt(int at) const;
    int afterZeroWidth(int at) const;
    int repaintStart(int at) const;
    void repaint(int from, int backUp, int removedCells);

    bool ignore();
    bool endLine();
    bool bell();
    bool refuse();
    bool backspace();
    bool deleteWord();
    bool redrawLine();
    bool eraseLine();
    bool eraseToEnd();
    bool quitOnEmptyLine();
    bool leaveMode();
    bool complete();
    bool historyBack();
    bool historyForward();
    bool left();
    bool right();
    bool home();
    bool end();
    bool startEscape();

    enum EscapeState { NO_ESCAPE, ESCAPE, ESCAPE_BRACKET };

    cli_def* cli_;
    bool utf8_;
    const char* answerPrompt_ = nullptr;  // none: the shell's own line
    char cmd_[MAX_LINE + 1];
    RegisteredSecret cmdHeld_{cmd_, sizeof cmd_};
    int l_ = 0;
    int cursor_ = 0;
    EscapeState esc_ = NO_ESCAPE;
    int inHistory_ = 0;
    bool askedForHelp_ = false;
    bool lostCharacters_ = false;
    bool heldReturn_ = false;  // a carriage return typed on a full line, not yet taken nor refused
    bool endedInput_ = false;
};

#endif
