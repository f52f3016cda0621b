/*
 * Draws simple controls on a screen of character cells and turns keys and mouse presses into
 * clicks, focus moves or scroll positions. Constructors set default sizes in pixels, while each
 * Paint works on CellRect, which is in cells. A KeyDown that uses a key sets it to 0 through the
 * reference, and leaves a key it has no use for as it was. Scroll bar input goes through
 * SetPosition, which keeps the limits and reports changes.
 */
#include "platform/ui/basic_controls.h"

#include "platform/ui/form.h"
#include "platform/ui/text_fit.h"

#include <algorithm>

namespace {

tColor TextColour(const tControl& c) { return c.Enabled ? c.Font.Color : clGray; }
uint8_t FontAttr(const tControl& c) { return (c.Font.Style & fsBold) ? caBold : 0; }

}  // namespace

tLabel::tLabel(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Height = 16;
    ParentColor = true;
}

// One cell per byte of the caption, and at least one for an empty caption; -1 stands for no
// natural width when AutoSize is off.
int tLabel::NaturalCellWidth() const {
    return AutoSize ? std::max(1, static_cast<int>(Caption.size())) : -1;
}

void tLabel::Paint(tScreen& screen) {
    tRect r = CellRect();
    tColor bg = Transparent ? ParentBackground() : BackColor();
    screen.Fill(r, Font.Color, bg);
    // A caption wider than what its window shows of it gives up blanks before words.
    tRect clip = screen.GetClip();
    // The room ends at the label's edge or the clip's, whichever comes first: a label at 10, 30
    // wide, under a clip ending at 25 has 15 cells.
    std::string text = SqueezeBlanks(Caption, std::min(r.W, clip.X + clip.W - r.X));
    int n = static_cast<int>(text.size());
    int x = r.X;
    // Placement uses the squeezed length: with r.X 10, r.W 20 and 6 characters, right alignment
    // starts at 24 and centring at 17.
    if (Alignment == tAlignment::Right) x = r.X + r.W - n;
    if (Alignment == tAlignment::Center) x = r.X + (r.W - n) / 2;
    screen.Text(x, r.Y, text, TextColour(*this), bg, FontAttr(*this));
}

tButton::tButton(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 75;
    Height = 25;
    Color = clBtnFace;
}

void tButton::Paint(tScreen& screen) {
    tRect r = CellRect();
    uint8_t attr = FontAttr(*this) | (Focused() ? caReverse : 0);
    screen.Fill(r, TextColour(*this), Color, ' ', attr);
    std::string text = "[" + Caption + "]";
    // The brackets count in the centring: "[OK]" in 12 cells starts at offset 4. A caption that is
    // too long starts at the left edge, so its beginning stays visible.
    int x = r.X + std::max(0, (r.W - static_cast<int>(text.size())) / 2);
    screen.Text(x, r.Y, text, TextColour(*this), Color, attr, r.W);
}

void tButton::KeyDown(uint16_t& key, tShiftState shift) {
    // Shift makes no difference, but with Ctrl or Alt the key is left alone. It is cleared before
    // Click, so it counts as used whatever the click sets off.
    if ((key == vkEnter || key == vkSpace) && !(shift & (ssCtrl | ssAlt))) {
        key = 0;
        Click();
    }
}

void tButton::Clicked() {
    // A button with mrNone leaves the form's result as it is; any other value is copied to the
    // form that owns the button.
    if (ModalResult == mrNone) return;
    if (tForm* form = OwnerForm()) form->ModalResult = ModalResult;
}

tCheckBox::tCheckBox(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 97;
    Height = 17;
    ParentColor = true;
}

void tCheckBox::Paint(tScreen& screen) {
    tRect r = CellRect();
    uint8_t attr = FontAttr(*this);
    screen.Fill(r, TextColour(*this), BackColor());
    // Focus reverses only the mark here, not the caption, which starts at column 4 after the three
    // characters of the mark and a blank.
    screen.Text(r.X, r.Y, Checked ? "[x]" : "[ ]", TextColour(*this), BackColor(),
                attr | (Focused() ? caReverse : 0));
    screen.Text(r.X + 4, r.Y, Caption, TextColour(*this), BackColor(), attr, r.W - 4);
}

void tCheckBox::KeyDown(uint16_t& key, tShiftState shift) {
    // Unlike a button, a check box does not take Enter and leaves it in key.
    if (key == vkSpace && !(shift & (ssCtrl | ssAlt))) {
        key = 0;
        Click();
    }
}

tRadioButton::tRadioButton(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 113;
    Height = 17;
    ParentColor = true;
}

// The radio buttons directly under one parent form a group. Checking one clears the others by
// writing IsChecked directly; unchecking one picks no replacement, so a group may have none
// checked.
void tRadioButton::SetChecked(bool checked) {
    if (checked && Parent())
        for (tControl* sibling : Parent()->Controls())
            if (auto* radio = dynamic_cast<tRadioButton*>(sibling); radio && radio != this)
                radio->IsChecked = false;
    IsChecked = checked;
}

void tRadioButton::Paint(tScreen& screen) {
    tRect r = CellRect();
    uint8_t attr = FontAttr(*this);
    tColor fg = TextColour(*this);
    screen.Fill(r, fg, BackColor());
    screen.Text(r.X, r.Y, IsChecked ? "(*)" : "( )", fg, BackColor(), attr);
    screen.Text(r.X + 4, r.Y, Caption, fg, BackColor(), attr | (Focused() ? caReverse : 0), r.W - 4);
}

void tRadioButton::KeyDown(uint16_t& key, tShiftState shift) {
    (void)shift;
    int step = (key == vkDown || key == vkRight) ? 1 : (key == vkUp || key == vkLeft) ? -1 : 0;
    if (key == vkSpace) {
        key = 0;
        Click();
    }
    // After Space the step is 0, so this returns before any member is read again once the click
    // has run.
    if (step == 0 || !Parent()) return;
    std::vector<tRadioButton*> group;
    for (tControl* sibling : Parent()->Controls())
        if (auto* radio = dynamic_cast<tRadioButton*>(sibling)) group.push_back(radio);
    auto it = std::find(group.begin(), group.end(), this);
    int n = static_cast<int>(group.size());
    int i = static_cast<int>(it - group.begin());
    for (int k = 1; k < n; ++k) {
        // Adding n before the second remainder keeps the index from going negative: with n 3, i 0
        // and step -1 it is (-1 + 3) % 3 = 2. As k stays below n, the button never reaches itself;
        // if no other can take the focus, the key stays unused.
        tRadioButton* next = group[static_cast<size_t>(((i + step * k) % n + n) % n)];
        if (next->CanFocus()) {
            key = 0;
            next->SetFocus();
            return;
        }
    }
}

tPanel::tPanel(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 185;
    Height = 41;
    Color = clBtnFace;
}

void tPanel::Paint(tScreen& screen) {
    tRect r = CellRect();
    screen.Fill(r, Font.Color, Color);
    if (!Caption.empty()) {
        int x = r.X + std::max(0, (r.W - static_cast<int>(Caption.size())) / 2);
        screen.Text(x, r.Y + r.H / 2, Caption, TextColour(*this), Color, FontAttr(*this), r.W);
    }
}

tProgressBar::tProgressBar(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 150;
    Height = 17;
}

void tProgressBar::Paint(tScreen& screen) {
    tRect r = CellRect();
    // A span of at least 1 avoids division by zero when Max equals Min, and the clamp keeps the
    // bar inside its rectangle. With 20 cells, a range of 0 to 200 and position 50, 5 cells are
    // filled.
    int span = std::max(1, Max - Min);
    int done = std::clamp(Position - Min, 0, span);
    int filled = static_cast<int>(static_cast<long>(r.W) * done / span);
    screen.Fill(r, clBlack, clSilver);
    screen.Fill({r.X, r.Y, filled, r.H}, clWhite, clNavy);
}

tScrollBar::tScrollBar(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 121;
    Height = 17;
}

void tScrollBar::SetPosition(int position) {
    // The last position still shows a full page: Min 0, Max 100 and PageSize 10 give 91. A
    // PageSize of 0 or 1 allows Max itself.
    int top = std::max(Min, Max - std::max(PageSize - 1, 0));
    position = std::clamp(position, Min, top);
    // An unchanged position raises no OnChange, so a handler that sets the same position again
    // does not recurse.
    if (position == Pos) return;
    Pos = position;
    if (OnChange) OnChange(*this);
}

void tScrollBar::Paint(tScreen& screen) {
    tRect r = CellRect();
    screen.Fill(r, clBlack, clSilver);
    int length = Vertical ? r.H : r.W;
    // Two arrows and a thumb need three cells; a shorter bar shows only its background.
    if (length < 3) return;
    int span = std::max(1, Max - Min);
    // The thumb moves over cells 1 to length - 2, between the arrows. With length 12, range 0 to
    // 100 and Pos 50 it is at 1 + 9 * 50 / 100 = 5, rounded down.
    int thumb = 1 + static_cast<int>(static_cast<long>(length - 3) * std::clamp(Pos - Min, 0, span) / span);
    for (int i = 0; i < length; ++i) {
        char ch = i == 0 ? (Vertical ? '^' : '<') : i == length - 1 ? (Vertical ? 'v' : '>') : ' ';
        tColor bg = i == thumb ? clNavy : clSilver;
        int x = Vertical ? r.X : r.X + i, y = Vertical ? r.Y + i : r.Y;
        for (int k = 0; k < (Vertical ? r.W : r.H); ++k)
            screen.Put(Vertical ? x + k : x, Vertical ? y : y + k, {ch, clBlack, bg, 0});
    }
}

void tScrollBar::KeyDown(uint16_t& key, tShiftState shift) {
    (void)shift;
    switch (key) {
    case vkUp: case vkLeft: SetPosition(Pos - SmallChange); break;
    case vkDown: case vkRight: SetPosition(Pos + SmallChange); break;
    case vkPageUp: SetPosition(Pos - LargeChange); break;
    case vkPageDown: SetPosition(Pos + LargeChange); break;
    case vkHome: SetPosition(Min); break;
    // SetPosition lowers Max to the last full page. The key counts as used even when the bar is
    // already at its limit and does not move.
    case vkEnd: SetPosition(Max); break;
    default: return;
    }
    key = 0;
}

void tScrollBar::MouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    tControl::MouseDown(button, shift, x, y);
    if (button != tMouseButton::Left) return;
    tRect r = CellRect();
    int length = Vertical ? r.H : r.W;
    int at = Vertical ? y / std::max(1, gRowHeight) : x / std::max(1, gCharWidth);
    if (at <= 0) SetPosition(Pos - SmallChange);
    else if (at >= length - 1) SetPosition(Pos + SmallChange);
    else if (length > 3) SetPosition(Min + (Max - Min) * (at - 1) / (length - 3));
}
