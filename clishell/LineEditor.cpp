#include "LineEditor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "cli_characters.h"
#include "cli_history.h"
#include "cli_shell.h"

namespace {

const int BELL = 0x07;
const int BACKSPACE = 0x08;
const int DEL = 127;
const int ESC = 27;

int ctrl(char letter)
{
    return letter - 'A' + 1;
}

void putText(const char* text)
{
    fputs(text, stdout);
}

void putTimes(int c, int count)
{
    for (int i = 0; i < count; ++i) {
        putchar(c);
    }
}

bool isBlank(char c)
{
    return isspace(static_cast<unsigned char>(c));
}

}  // namespace

void cli_clear_line(char* cmd, int l, int cursor, bool utf8)
{
    if (cursor < l) {
        putTimes(' ', int(cellCount(cmd, size_t(cursor), size_t(l), utf8)));
    }
    const int shown = int(cellCount(cmd, 0, size_t(l), utf8));
    putTimes(BACKSPACE, shown);
    putTimes(' ', shown);
    putTimes(BACKSPACE, shown);
    memset(cmd, 0, size_t(l));
}

void show_prompt(cli_def* cli)
{
    putText(cli->hostname.c_str());
    putText(cli->modestring.c_str());
    putText(cli->promptchar.c_str());
}

const LineEditor::KeyBinding LineEditor::KEYS[] = {
    {0, &LineEditor::ignore},
    {'\n', &LineEditor::endLine},
    {ctrl('C'), &LineEditor::bell},
    {BACKSPACE, &LineEditor::backspace},
    {DEL, &LineEditor::backspace},
    {ctrl('W'), &LineEditor::deleteWord},
    {ctrl('L'), &LineEditor::redrawLine},
    {ctrl('U'), &LineEditor::eraseLine},
    {ctrl('K'), &LineEditor::eraseToEnd},
    {ctrl('D'), &LineEditor::quitOnEmptyLine},
    {ctrl('Z'), &LineEditor::leaveMode},
    {'\t', &LineEditor::complete},
    {ctrl('P'), &LineEditor::historyBack},
    {ctrl('N'), &LineEditor::historyForward},
    {ctrl('B'), &LineEditor::left},
    {ctrl('F'), &LineEditor::right},
    {ctrl('A'), &LineEditor::home},
    {ctrl('E'), &LineEditor::end},
    {ESC, &LineEditor::startEscape},
};

// After ESC "[": the arrow keys.
const LineEditor::KeyBinding LineEditor::ESCAPED_KEYS[] = {
    {'A', &LineEditor::historyBack},
    {'B', &LineEditor::historyForward},
    {'C', &LineEditor::right},
    {'D', &LineEditor::left},
};

LineEditor::LineEditor(cli_def* cli, bool utf8) : cli_(cli), utf8_(utf8)
{
    cmd_[0] = '\0';
}

LineEditor::LineEditor(cli_def* cli, bool utf8, const char* prompt)
    : cli_(cli), utf8_(utf8), answerPrompt_(prompt)
{
    cmd_[0] = '\0';
}

void LineEditor::begin(const std::string& text)
{
    explicit_bzero(cmd_, sizeof cmd_);
    l_ = static_cast<int>(std::min(text.size(), size_t(MAX_LINE)));
    memcpy(cmd_, text.data(), size_t(l_));
    cmd_[l_] = '\0';
    cursor_ = l_;
    esc_ = NO_ESCAPE;
    inHistory_ = 0;
    askedForHelp_ = false;
    lostCharacters_ = false;
    heldReturn_ = false;
    endedInput_ = false;
}

bool LineEditor::find(const KeyBinding* bindings, size_t count, int key, Action& action)
{
    for (size_t i = 0; i < count; ++i) {
        if (bindings[i].key == key) {
            action = bindings[i].action;
            return true;
        }
    }
    return false;
}

bool LineEditor::handleKey(int key)
{
    if (heldReturn_) {
        heldReturn_ = false;
        if (key != '\n') {
            refuse();
        }
    }
    const bool ended = actOn(key);
    // Once nothing of it is left, the line is typed afresh.
    if (l_ == 0) {
        lostCharacters_ = false;
    }
    return ended;
}

bool LineEditor::actOn(int key)
{
    Action action = nullptr;
    if (esc_ == ESCAPE) {
        esc_ = key == '[' ? ESCAPE_BRACKET : NO_ESCAPE;
        return false;
    }
    if (esc_ == ESCAPE_BRACKET) {
        esc_ = NO_ESCAPE;
        const size_t count = sizeof ESCAPED_KEYS / sizeof ESCAPED_KEYS[0];
        return find(ESCAPED_KEYS, count, key, action) && (this->*action)();
    }
    if (find(KEYS, sizeof KEYS / sizeof KEYS[0], key, action)) {
        return (this->*action)();
    }
    return insert(key);
}

void LineEditor::redraw()
{
    putText("\r\n");
    showPrompt();
    putText(cmd_);
    putTimes(BACKSPACE, cells(cursor_, l_));
}

std::string LineEditor::line() const
{
    return std::string(cmd_, size_t(l_));
}

bool LineEditor::empty() const
{
    return l_ == 0;
}

bool LineEditor::askedForHelp() const
{
    return askedForHelp_;
}

bool LineEditor::lostCharacters() const
{
    return lostCharacters_;
}

bool LineEditor::endedInput() const
{
    return endedInput_;
}

int LineEditor::characterBefore(int at) const
{
    return int(withoutLastCharacter(cmd_, size_t(at), utf8_));
}

int LineEditor::characterAfter(int at) const
{
    return int(characterEnd(cmd_, size_t(l_), size_t(at), utf8_));
}

int LineEditor::cells(int from, int to) const
{
    return int(cellCount(cmd_, size_t(from), size_t(to), utf8_));
}

bool LineEditor::zeroWidthAt(int at) const
{
    return at < l_ && characterCells(cmd_, size_t(at), size_t(characterAfter(at)), utf8_) == 0;
}

int LineEditor::afterZeroWidth(int at) const
{
    while (zeroWidthAt(at)) {
        at = characterAfter(at);
    }
    return at;
}

// A character of no width (a combining mark) shows in the cell of the character before it:
// where one is taken away, put in, or comes to follow another character, that cell changes, and
// the repaint begins at the last character before `at` that takes a cell of its own. With none
// before it (the line begins with such marks) they show in the prompt's last cell: -1.
int LineEditor::repaintStart(int at) const
{
    while (at > 0) {
        at = characterBefore(at);
        if (!zeroWidthAt(at)) {
            return at;
        }
    }
    return -1;
}

// After an edit that left the line before `from` as the screen shows it: the screen's cursor
// goes back `backUp` cells to `from` (or, from -1, to the line's start after the prompt, printed
// again), the line from there is printed, then `removedCells` blanks over the cells it no longer
// takes, and the cursor goes back to its place.
void LineEditor::repaint(int from, int backUp, int removedCells)
{
    if (from < 0) {
        putchar('\r');
        showPrompt();
        from = 0;
    } else {
        putTimes(BACKSPACE, backUp);
    }
    putText(cmd_ + from);
    putTimes(' ', removedCells);
    putTimes(BACKSPACE, cells(cursor_, l_) + removedCells);
}

void LineEditor::showPrompt()
{
    if (answerPrompt_) {
        putText(answerPrompt_);
    } else {
        show_prompt(cli_);
    }
}

bool LineEditor::insert(int key)
{
    // A full line refuses the key wherever the cursor is, so that what it holds stays as typed.
    // A carriage return at its end may begin a CR LF line end, which is no part of the line:
    // the next key tells.
    if (l_ >= MAX_LINE) {
        if (key == '\r' && cursor_ == l_) {
            heldReturn_ = true;
            return false;
        }
        return refuse();
    }
    if (cursor_ == l_) {
        cmd_[l_++] = char(key);
        cmd_[l_] = '\0';
        putchar(key);
        ++cursor_;
    } else {
        memmove(cmd_ + cursor_ + 1, cmd_ + cursor_, size_t(l_ - cursor_));
        cmd_[cursor_] = char(key);
        cmd_[++l_] = '\0';
        ++cursor_;
        showInserted(cursor_ - 1);
    }
    if (key == '?' && cursor_ == l_ && !answerPrompt_) {
        putText("\r\n");
        askedForHelp_ = true;
        return true;
    }
    return false;
}

// Shows the line from the byte inserted at `at` on, and puts the cursor (just after that byte)
// back. A character typed inside the line comes a byte at a time: it shows once its last byte
// is in, its first bytes, held back until now, with it.
void LineEditor::showInserted(int at)
{
    const int start = characterBefore(at + 1);
    const int whole = start + int(characterLength(cmd_[start], utf8_));
    if (at + 1 < whole) {
        return;
    }
    if (at + 1 > whole) {
        // A byte beyond a whole character shows on its own.
        putText(cmd_ + at);
        putTimes(BACKSPACE, cells(at + 1, l_));
        return;
    }
    const bool markMoves = characterCells(cmd_, size_t(start), size_t(whole), utf8_) == 0 || zeroWidthAt(whole);
    const int from = markMoves ? repaintStart(start) : start;
    repaint(from, from < 0 ? 0 : cells(from, start), 0);
}

bool LineEditor::ignore()
{
    return false;
}

bool LineEditor::endLine()
{
    putText("\r\n");
    return true;
}

bool LineEditor::bell()
{
    putchar(BELL);
    return false;
}

bool LineEditor::refuse()
{
    lostCharacters_ = true;
    return bell();
}

bool LineEditor::backspace()
{
    if (l_ == 0 || cursor_ == 0) {
        return bell();
    }
    const int start = characterBefore(cursor_);
    const int removed = cursor_ - start;
    const int removedCells = int(characterCells(cmd_, size_t(start), size_t(cursor_), utf8_));
    // A mark taken away, or one after the cursor that comes to follow the character before.
    const bool markMoves = removedCells == 0 || zeroWidthAt(cursor_);
    const int from = markMoves ? repaintStart(start) : start;
    const int backUp = from < 0 ? 0 : cells(from, cursor_);
    memmove(cmd_ + start, cmd_ + cursor_, size_t(l_ - cursor_));
    l_ -= removed;
    memset(cmd_ + l_, 0, size_t(removed));
    cursor_ = start;
    // A one-cell character at the line's end: backspace, blank, backspace.
    repaint(from, backUp, removedCells);
    return false;
}

bool LineEditor::deleteWord()
{
    while (cursor_ > 0 && isBlank(cmd_[cursor_ - 1])) {
        backspace();
    }
    while (cursor_ > 0 && !isBlank(cmd_[cursor_ - 1])) {
        backspace();
    }
    return false;
}

bool LineEditor::redrawLine()
{
    redraw();
    return false;
}

bool LineEditor::eraseLine()
{
    // Marks at the line's start show in the prompt's last cell, which the prompt printed again
    // clears.
    const bool marksOnThePrompt = zeroWidthAt(0);
    cli_clear_line(cmd_, l_, cursor_, utf8_);
    l_ = cursor_ = 0;
    if (marksOnThePrompt) {
        putchar('\r');
        showPrompt();
    }
    return false;
}

bool LineEditor::eraseToEnd()
{
    if (cursor_ < l_) {
        const int removedCells = cells(cursor_, l_);
        // Marks cut off the character before the cursor.
        const int from = zeroWidthAt(cursor_) ? repaintStart(cursor_) : cursor_;
        const int backUp = from < 0 ? 0 : cells(from, cursor_);
        l_ = cursor_;
        cmd_[l_] = '\0';
        repaint(from, backUp, removedCells);
    }
    return false;
}

bool LineEditor::quitOnEmptyLine()
{
    if (l_ != 0) {
        return false;
    }
    if (answerPrompt_) {
        endedInput_ = true;
        return endLine();
    }
    begin("quit");
    putText("quit\r\n");
    return true;
}

bool LineEditor::leaveMode()
{
    if (cli_->mode != MODE_EXEC) {
        eraseLine();
        cli_set_configmode(cli_, MODE_EXEC, nullptr);
        cli_->showprompt = true;
    }
    return false;
}

bool LineEditor::complete()
{
    // Nothing completes; the bell says so.
    return cursor_ == l_ ? bell() : false;
}

void LineEditor::showHistoryLine(const std::string* text)
{
    if (!text) {
        return;
    }
    const int position = inHistory_;
    eraseLine();
    begin(*text);
    inHistory_ = position;
    putText(cmd_);
}

bool LineEditor::historyBack()
{
    showHistoryLine(cli_history_back(cli_, inHistory_));
    return false;
}

bool LineEditor::historyForward()
{
    showHistoryLine(cli_history_forward(cli_, inHistory_));
    return false;
}

// The cursor keys step over a character and the marks of no width after it, which show in its
// cells: a step over cells.
bool LineEditor::left()
{
    if (cursor_ > 0) {
        int to = characterBefore(cursor_);
        while (to > 0 && zeroWidthAt(to)) {
            to = characterBefore(to);
        }
        putTimes(BACKSPACE, cells(to, cursor_));
        cursor_ = to;
    }
    return false;
}

bool LineEditor::right()
{
    if (cursor_ < l_) {
        // Marks just after the cursor show before it already.
        const int from = afterZeroWidth(cursor_);
        const int next = from < l_ ? afterZeroWidth(characterAfter(from)) : from;
        fwrite(cmd_ + from, 1, size_t(next - from), stdout);
        cursor_ = next;
    }
    return false;
}

bool LineEditor::home()
{
    if (cursor_ > 0) {
        putchar('\r');
        showPrompt();
        // Marks at the line's start show in the prompt's last cell again.
        fwrite(cmd_, 1, size_t(afterZeroWidth(0)), stdout);
        cursor_ = 0;
    }
    return false;
}

bool LineEditor::end()
{
    if (cursor_ < l_) {
        putText(cmd_ + afterZeroWidth(cursor_));
        cursor_ = l_;
    }
    return false;
}

bool LineEditor::startEscape()
{
    esc_ = ESCAPE;
    return false;
}
