/*
 * A push button that paints its bracketed caption in its own colours and swaps its background
 * while the pointer is over it.
 */
#include "framework/color_button.h"

#include <algorithm>

TColorButton::TColorButton(tControl* parent, std::string name) : tButton(parent, std::move(name)) {}

void TColorButton::MouseEntered() {
    // A repeated enter would store the hover colour as the normal one.
    if (Hovered) return;
    Hovered = true;
    StoredBackColor = BackColor;
    BackColor = HoverColor;
}

void TColorButton::MouseLeft() {
    if (!Hovered) return;
    Hovered = false;
    BackColor = StoredBackColor;
}

void TColorButton::Paint(tScreen& screen) {
    tRect r = CellRect();
    // The focused button shows its frame as the reversed look; a disabled one greyed.
    uint8_t attr = Focused() ? caReverse : 0;
    tColor text = Enabled ? ForeColor : clGray;
    screen.Fill(r, text, BackColor, ' ', attr);
    std::string caption = "[" + Caption + "]";
    // In a width of 10, "[OK]" starts 3 cells in; a caption that is too wide starts at the left
    // edge.
    int x = r.X + std::max(0, (r.W - static_cast<int>(caption.size())) / 2);
    screen.Text(x, r.Y, caption, text, BackColor, attr, r.W);
}
