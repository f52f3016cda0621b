/*
 * Turns keys and mouse clicks into edits of a single line of text and of a list of lines, and
 * draws both in character cells. In tEdit, typing and deleting go through ReplaceSelection and
 * caret keys through MoveCaret, while Paint derives the scroll position from the caret. In tMemo,
 * the handlers move the caret freely and KeepCaretShown then brings it back into the text and the
 * view. Positions count bytes, one byte being one character and one cell. OnChange runs once the
 * new text is in place, so a handler reads the new state.
 */
#include "platform/ui/edit.h"

#include "platform/io_error.h"
#include "platform/ui/form.h"
#include "platform/ui/text_fit.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

tEdit::tEdit(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 121;
    Height = 21;
    Color = clWhite;
}

void tEdit::SetText(std::string text) {
    // Matters when the text is unchanged: the selection is dropped but the caret stays at
    // SelStart, and OnChange is not raised. A different text puts the caret at its end.
    SelStart = std::min(SelStart, static_cast<int>(text.size()));
    SelLength = 0;
    if (text == Value) return;
    Value = std::move(text);
    SelStart = static_cast<int>(Value.size());
    // A text the program puts into an edit the user is not in shows from its first character.
    if (!Focused()) Scroll = 0;
    if (OnChange) OnChange(*this);
}

void tEdit::SelectAll() {
    SelStart = 0;
    SelLength = static_cast<int>(Value.size());
}

// tForm calls this just before OnEnter, so a handler there can still change the selection.
void tEdit::FocusGained() {
    if (AutoSelect) SelectAll();
}

// SelStart is the fixed end of the selection and SelLength is signed: extending from 5 back to 2
// gives SelLength -3, and Caret() is then 2.
void tEdit::MoveCaret(int to, bool extend) {
    to = std::clamp(to, 0, static_cast<int>(Value.size()));
    if (extend) {
        SelLength = to - SelStart;
    } else {
        SelStart = to;
        SelLength = 0;
    }
}

void tEdit::ReplaceSelection(const std::string& text) {
    // The selection may run backwards, so its ends are sorted first. In "abcdef" with SelStart 4
    // and SelLength -2, the range is 2 to 4; putting in "X" gives "abXef" with the caret at 3.
    int from = std::min(SelStart, Caret()), to = std::max(SelStart, Caret());
    std::string next = Value.substr(0, static_cast<size_t>(from)) + text + Value.substr(static_cast<size_t>(to));
    // A replacement that would pass the limit is refused whole, not shortened; text and selection
    // stay as they were.
    if (MaxLength > 0 && static_cast<int>(next.size()) > MaxLength) return;
    Value = next;
    SelStart = from + static_cast<int>(text.size());
    SelLength = 0;
    if (OnChange) OnChange(*this);
}

namespace {

// Positions outside the text count as no word, and only a space separates words: punctuation
// belongs to the word it touches.
bool InWord(const std::string& text, int at) {
    return at >= 0 && at < static_cast<int>(text.size()) && text[static_cast<size_t>(at)] != ' ';
}

// Ctrl+Left: the start of the word before the caret. Ctrl+Right: the start of the next word.
int WordLeft(const std::string& text, int caret) {
    while (caret > 0 && !InWord(text, caret - 1)) --caret;
    while (caret > 0 && InWord(text, caret - 1)) --caret;
    // In "one two" a caret at 7 stops at 4; from 4 it first passes the blank to 3, then the word
    // to 0.
    return caret;
}

int WordRight(const std::string& text, int caret) {
    int end = static_cast<int>(text.size());
    while (caret < end && InWord(text, caret)) ++caret;
    while (caret < end && !InWord(text, caret)) ++caret;
    // In "one two" a caret at 0 passes the word to 3 and the blank to 4; from 4 it reaches 7, the
    // end of the text.
    return caret;
}

}  // namespace

void tEdit::KeyDown(uint16_t& key, tShiftState shift) {
    bool extend = shift & ssShift, word = shift & ssCtrl;
    switch (key) {
    case vkLeft: MoveCaret(word ? WordLeft(Value, Caret()) : Caret() - 1, extend); break;
    case vkRight: MoveCaret(word ? WordRight(Value, Caret()) : Caret() + 1, extend); break;
    case vkHome: MoveCaret(0, extend); break;
    case vkEnd: MoveCaret(static_cast<int>(Value.size()), extend); break;
    case vkDelete:
        if (ReadOnly) break;
        if (SelLength == 0) {
            if (SelStart >= static_cast<int>(Value.size())) break;
            // With nothing selected, the character after the caret becomes the selection, so one
            // call serves both cases.
            SelLength = 1;
        }
        ReplaceSelection("");
        break;
    default: return;
    }
}

void tEdit::KeyPress(char& key) {
    // Unsigned, because code page letters above 127 would be negative in a signed char and fail
    // the c < 32 test below.
    unsigned char c = static_cast<unsigned char>(key);
    if (c == 1) {  // Ctrl+A
        SelectAll();
        return;
    }
    // Tested after Ctrl+A, so a read-only text can still be selected whole.
    if (ReadOnly) return;
    if (c == 8) {
        if (SelLength == 0) {
            if (SelStart == 0) return;
            SelStart -= 1;
            SelLength = 1;
        }
        ReplaceSelection("");
        return;
    }
    if (c < 32) return;
    ReplaceSelection(std::string(1, key));
}

void tEdit::MouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    // Pixels become a cell, and Scroll turns the cell into a text position: with Scroll 5, a click
    // in cell 3 asks for position 8. MoveCaret clamps a click past the end.
    if (button == tMouseButton::Left) MoveCaret(Scroll + x / std::max(1, gCharWidth), false);
    tControl::MouseDown(button, shift, x, y);
}

void tEdit::Paint(tScreen& screen) {
    tRect r = CellRect();
    tColor fg = Enabled ? Font.Color : clGray;
    uint8_t attr = caUnderline | ((Font.Style & fsBold) ? caBold : 0);
    screen.Fill(r, fg, Color, ' ', attr);
    int caret = Caret();
    bool focused = Focused();
    // A text that fits with the caret after it shows from its first character: a key typed over
    // a longer selected text does not leave the box scrolled past the new one.
    Scroll = std::min(Scroll, std::max(0, static_cast<int>(Value.size()) + 1 - r.W));
    // Only the edit being typed in follows its caret; the others keep their place.
    if (focused && caret < Scroll) Scroll = caret;
    // Puts the caret in the last cell: with 10 cells and the caret at 12, Scroll becomes 3 and the
    // caret is drawn in cell 9.
    if (focused && caret >= Scroll + r.W) Scroll = caret - r.W + 1;
    Scroll = std::clamp(Scroll, 0, std::max(0, static_cast<int>(Value.size())));
    int from = std::min(SelStart, caret), to = std::max(SelStart, caret);
    std::string shown = Value;
    tRect clip = screen.GetClip();
    // The cells left before the clip's right edge, so that text is fitted to what will be seen,
    // not to a box partly cut off.
    int room = std::min(r.W, clip.X + clip.W - r.X);
    if (NumberBox && !focused) {
        std::string_view number(Value);
        // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, which leaves
        // an empty number.
        number = number.substr(0, number.find_last_not_of(' ') + 1);
        Scroll = 0;
        shown = FitCellText(number, room, tCellKind::Number);
    } else if (ReadOnly && !focused) {
        // A line to read, not to edit (a help line): it gives up blanks before words.
        shown = Value.substr(0, static_cast<size_t>(Scroll)) +
                SqueezeBlanks(std::string_view(Value).substr(static_cast<size_t>(Scroll)), room);
    }
    // Bounded by shown, not Value, since fitting can change the length.
    for (int i = 0; i < r.W && Scroll + i < static_cast<int>(shown.size()); ++i) {
        int at = Scroll + i;
        char ch = PasswordChar ? PasswordChar : shown[static_cast<size_t>(at)];
        bool selected = focused && at >= from && at < to;
        screen.Put(r.X + i, r.Y, {ch, fg, Color, static_cast<uint8_t>(attr | (selected ? caReverse : 0))});
    }
    if (focused && OwnerForm() && OwnerForm()->Active() && screen.GetClip().Contains(r.X + caret - Scroll, r.Y)) {
        screen.CursorX = r.X + caret - Scroll;
        screen.CursorY = r.Y;
    }
}

tMemo::tMemo(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 185;
    Height = 89;
    Color = clWhite;
}

void tMemo::LoadFromFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    // Thrown before Lines is cleared, so a file that cannot be opened leaves the memo as it was.
    if (!in) throw tIoError(ErrorNumberFromErrno(errno, hostPath), hostPath);
    std::stringstream all;
    all << in.rdbuf();
    Lines.clear();
    std::string text = all.str(), line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Keeps a last line without a line end; a file that ends in LF gets no extra empty line.
    if (!line.empty()) Lines.push_back(line);
    CaretLine = CaretColumn = TopLine = 0;
    Changed();
}

void tMemo::SaveToFile(const std::string& hostPath) const {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    if (!out) throw tIoError(ErrorNumberFromErrno(errno, hostPath), hostPath);
    for (const auto& line : Lines) out << line << "\r\n";
    // Flushing here brings out errors of buffered writes, such as a full disk, which the stream's
    // destructor would swallow.
    if (!out.flush()) throw tIoError(kErrWriteFailure, hostPath);
}

void tMemo::Delete(int index) {
    if (index < 0 || index >= static_cast<int>(Lines.size())) return;
    Lines.erase(Lines.begin() + index);
    CaretLine = std::min(CaretLine, std::max(0, static_cast<int>(Lines.size()) - 1));
    Changed();
}

void tMemo::Clear() {
    Lines.clear();
    CaretLine = CaretColumn = TopLine = 0;
    Changed();
}

std::string tMemo::Text() const {
    std::string text;
    for (const auto& line : Lines) text += line + "\r\n";
    return text;
}

void tMemo::Changed() {
    if (OnChange) OnChange(*this);
}

void tMemo::KeepCaretShown() {
    // An empty memo counts as one line, because clamp needs an upper bound not below the lower
    // one.
    int lines = std::max(1, static_cast<int>(Lines.size()));
    CaretLine = std::clamp(CaretLine, 0, lines - 1);
    // The line is settled first, as the column's limit is that line's length.
    int length = CaretLine < static_cast<int>(Lines.size()) ? static_cast<int>(Lines[static_cast<size_t>(CaretLine)].size()) : 0;
    CaretColumn = std::clamp(CaretColumn, 0, length);
    int rows = std::max(1, CellRect().H);
    if (CaretLine < TopLine) TopLine = CaretLine;
    if (CaretLine >= TopLine + rows) TopLine = CaretLine - rows + 1;
}

void tMemo::KeyDown(uint16_t& key, tShiftState shift) {
    (void)shift;
    int rows = std::max(1, CellRect().H);
    switch (key) {
    case vkUp: --CaretLine; break;
    case vkDown: ++CaretLine; break;
    case vkLeft: --CaretColumn; break;
    case vkRight: ++CaretColumn; break;
    case vkHome: CaretColumn = 0; break;
    // Larger than a line is expected to be; KeepCaretShown cuts it to the line's length.
    case vkEnd: CaretColumn = 1 << 30; break;
    case vkPageUp: CaretLine -= rows; break;
    case vkPageDown: CaretLine += rows; break;
    case vkDelete:
        if (ReadOnly || CaretLine >= static_cast<int>(Lines.size())) break;
        if (auto& line = Lines[static_cast<size_t>(CaretLine)]; CaretColumn < static_cast<int>(line.size())) {
            line.erase(static_cast<size_t>(CaretColumn), 1);
        } else if (CaretLine + 1 < static_cast<int>(Lines.size())) {
            // At the end of a line, Delete joins the next one to it, copying its text before the
            // erase.
            line += Lines[static_cast<size_t>(CaretLine) + 1];
            Lines.erase(Lines.begin() + CaretLine + 1);
        }
        Changed();
        break;
    default: return;
    }
    KeepCaretShown();
}

void tMemo::KeyPress(char& key) {
    unsigned char c = static_cast<unsigned char>(key);
    if (ReadOnly || (c < 32 && c != 13 && c != 8)) return;
    if (Lines.empty()) Lines.emplace_back();
    // Lines and the caret are public and may have changed since the last key, so the caret is
    // clamped before it is used as an index.
    KeepCaretShown();
    auto& line = Lines[static_cast<size_t>(CaretLine)];
    if (c == 13) {
        std::string rest = line.substr(static_cast<size_t>(CaretColumn));
        line.resize(static_cast<size_t>(CaretColumn));
        // The insert may move the strings in memory, so line must not be used after it.
        Lines.insert(Lines.begin() + CaretLine + 1, rest);
        ++CaretLine;
        CaretColumn = 0;
    } else if (c == 8) {
        if (CaretColumn > 0) {
            line.erase(static_cast<size_t>(--CaretColumn), 1);
        } else if (CaretLine > 0) {
            auto& previous = Lines[static_cast<size_t>(CaretLine) - 1];
            // The caret goes to the joint, so the length is taken before appending: "ab" and "cd"
            // become "abcd" with the caret at 2.
            CaretColumn = static_cast<int>(previous.size());
            previous += line;
            Lines.erase(Lines.begin() + CaretLine);
            --CaretLine;
        }
    } else {
        line.insert(static_cast<size_t>(CaretColumn++), 1, key);
    }
    KeepCaretShown();
    Changed();
}

void tMemo::MouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    if (button == tMouseButton::Left) {
        // A click below the last line or past a line's end lands on the nearest valid place
        // through KeepCaretShown.
        CaretLine = TopLine + y / std::max(1, gRowHeight);
        CaretColumn = x / std::max(1, gCharWidth);
        KeepCaretShown();
    }
    tControl::MouseDown(button, shift, x, y);
}

void tMemo::Paint(tScreen& screen) {
    tRect r = CellRect();
    tColor fg = Enabled ? Font.Color : clGray;
    screen.Fill(r, fg, Color);
    for (int row = 0; row < r.H; ++row) {
        size_t index = static_cast<size_t>(TopLine + row);
        if (index >= Lines.size()) break;
        screen.Text(r.X, r.Y + row, Lines[index], fg, Color, 0, r.W);
    }
    if (Focused() && !ReadOnly) {
        screen.CursorX = r.X + CaretColumn;
        screen.CursorY = r.Y + CaretLine - TopLine;
    }
}
