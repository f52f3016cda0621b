#pragma once
// TColorButton, a push button with its own background, text and hover colours (the main
// window's conversion button has red text). The terminal has no pointer hover; a front end that
// tracks the pointer calls MouseEntered and MouseLeft.
#include "platform/ui/basic_controls.h"

class TColorButton : public tButton {
public:
    TColorButton(tControl* parent, std::string name);

    tColor BackColor = clBtnFace;
    tColor ForeColor = clBlack;
    tColor HoverColor = clBtnFace;

    void MouseEntered();
    void MouseLeft();

protected:
    void Paint(tScreen& screen) override;

private:
    tColor StoredBackColor = clBtnFace;
    bool Hovered = false;
};
