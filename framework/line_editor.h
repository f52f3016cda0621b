#pragma once
// TfEdituj, a borderless one-line editor in a fixed-pitch font that its caller places over a
// text line (the report viewer edits a report line with it). The text never grows beyond the
// length handed in: typing in insert mode pushes characters off the end.
#include "platform/ui/form.h"

#include <string>

class TfEdituj : public tForm {
public:
    TfEdituj();

    std::string EditText;
    int FirstVisible = 1;   // index (from 1) of the first character shown
    int CursorColumn = 1;   // from 1, within the shown part
    int TextLength = 0;
    int MaxLength = 0;
    int WidthChars = 1;
    int ExitKey = 0;        // the last key; the caller reads it after the window closed
    bool InsertMode = false;

    // Places and loads the editor in overwrite mode; the caller then shows it modally and takes
    // EditText when ExitKey is Enter, Up or Down.
    void init(int left, int top, const std::string& text, int firstVisible, int widthChars, int cursorColumn);
    // The characters shown: FirstVisible .. FirstVisible + WidthChars - 1, padded with blanks.
    std::string ShownText() const;
    void vysvit() { Repaint(); }

protected:
    void Paint(tScreen& screen) override;

private:
    void FormKeyDown(uint16_t& key);
    void FormKeyPress(char key);
    void StepRight();
    int Position() const { return FirstVisible + CursorColumn - 1; }  // in EditText, from 1
    void SetText(std::string text);
};

TfEdituj& fEdituj();
