/*
 * Keeps a selection in a list of strings and lets the user move it by keyboard or mouse. The list
 * box changes its index freely and then lets KeepShown bring index and scroll position back into
 * range. The combo box pairs an edit text with an index into its items; DropDown shows a copy of
 * the items in a modal window around a list box, and a choice comes back through SetItemIndex.
 */
#include "platform/ui/list_controls.h"

#include "platform/ui/form.h"

#include <algorithm>
#include <cctype>

namespace {

bool LessWithoutCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The open list of a combo box: a frameless window under the box.
class tDropWindow : public tForm {
public:
    tDropWindow(const tComboBox& box, const std::vector<std::string>& items, int index) : tForm("fDropDown") {
        BorderStyle = tBorderStyle::Single;
        TopMost = true;
        KeyPreview = true;
        List.Items = items;
        // With no item chosen (-1) the list opens on the first one, so Enter straight away picks
        // it.
        List.ItemIndex = std::max(0, index);
        tRect r = box.CellRect();
        // At most 8 items show at once; the two extra rows are for the frame. Three items give a
        // window of 5 rows with a list of 3.
        int rows = std::min<int>(static_cast<int>(items.size()), 8) + 2;
        SetBounds(r.X * gCharWidth - gCharWidth, (r.Y + 1) * gRowHeight,
                  (r.W + 2) * gCharWidth, rows * gRowHeight);
        List.SetBounds(0, 0, r.W * gCharWidth, (rows - 2) * gRowHeight);
        OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
            if (key == vkEnter) ModalResult = mrOk;
            else if (key == vkEscape) ModalResult = mrCancel;
            else return;
            // A zero key tells later handlers that it is used up. Other keys return above with
            // their code intact, so the list can still move on them.
            key = 0;
        };
        List.OnClick = [this](tControl&) { ModalResult = mrOk; };
    }
    tListBox List{this, "List"};
};

}  // namespace

tListBox::tListBox(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 121;
    Height = 97;
    Color = clWhite;
}

int tListBox::Add(const std::string& item) {
    auto at = Items.end();
    // Items must already be in this order for the search to work. An equal item goes after those
    // present: adding "b" to A, B, C returns 2.
    if (Sorted) at = std::upper_bound(Items.begin(), Items.end(), item, LessWithoutCase);
    return static_cast<int>(Items.insert(at, item) - Items.begin());
}

void tListBox::KeepShown() {
    int n = static_cast<int>(Items.size());
    if (n == 0) {
        ItemIndex = -1;
        return;
    }
    // The empty list has returned by now, so the upper bound n - 1 is never below 0.
    ItemIndex = std::clamp(ItemIndex, 0, n - 1);
    int rows = std::max(1, CellRect().H);
    if (ItemIndex < TopIndex) TopIndex = ItemIndex;
    // Scrolls just far enough to make the item the last row: with 5 rows and item 7, TopIndex
    // becomes 3 and items 3 to 7 show.
    if (ItemIndex >= TopIndex + rows) TopIndex = ItemIndex - rows + 1;
}

void tListBox::KeyDown(uint16_t& key, tShiftState shift) {
    (void)shift;
    int page = std::max(1, CellRect().H);
    switch (key) {
    // The steps may leave the range; KeepShown clamps them afterwards. From -1, both Up and Down
    // end on item 0.
    case vkUp: ItemIndex -= 1; break;
    case vkDown: ItemIndex += 1; break;
    case vkPageUp: ItemIndex -= page; break;
    case vkPageDown: ItemIndex += page; break;
    case vkHome: ItemIndex = 0; break;
    case vkEnd: ItemIndex = static_cast<int>(Items.size()) - 1; break;
    default: return;
    }
    KeepShown();
    key = 0;
}

void tListBox::MouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    if (button == tMouseButton::Left) {
        int index = TopIndex + y / std::max(1, gRowHeight);
        // A click below the last item leaves the selection as it was.
        if (index < static_cast<int>(Items.size())) ItemIndex = index;
    }
    tControl::MouseDown(button, shift, x, y);
}

void tListBox::Paint(tScreen& screen) {
    tRect r = CellRect();
    screen.Fill(r, Font.Color, Color);
    for (int row = 0; row < r.H; ++row) {
        int index = TopIndex + row;
        if (index >= static_cast<int>(Items.size())) break;
        bool current = index == ItemIndex;
        tColor fg = current ? clWhite : Font.Color, bg = current ? clNavy : Color;
        // Fills the whole row first, so that the bar of the current item reaches past the end of a
        // short text.
        screen.Fill({r.X, r.Y + row, r.W, 1}, fg, bg);
        screen.Text(r.X, r.Y + row, Items[static_cast<size_t>(index)], fg, bg, 0, r.W);
    }
}

tComboBox::tComboBox(tControl* parent, std::string name) : tEdit(parent, std::move(name)) {
    Width = 145;
}

void tComboBox::SetItemIndex(int index) {
    // -1 is valid and clears the text; other indexes outside the list are ignored.
    if (index < -1 || index >= static_cast<int>(Items.size())) return;
    // Set before the text, so that an OnChange handler already reads the new ItemIndex.
    Index = index;
    SetText(index < 0 ? std::string() : Items[static_cast<size_t>(index)]);
    SelectAll();
}

bool tComboBox::DropDown() {
    if (Items.empty()) return false;
    tDropWindow window(*this, Items, Index);
    if (window.ShowModal() != mrOk || window.List.ItemIndex < 0) return false;
    SetItemIndex(window.List.ItemIndex);
    return true;
}

void tComboBox::KeyDown(uint16_t& key, tShiftState shift) {
    int n = static_cast<int>(Items.size());
    if (key == vkF4 || (key == vkDown && (shift & ssAlt))) {
        key = 0;
        DropDown();
    } else if ((key == vkDown || key == vkUp) && n > 0) {
        // Without a current item (-1) both arrows lead to item 0; at either end the index stays
        // put.
        int next = key == vkDown ? std::min(n - 1, Index + 1) : std::max(0, Index - 1);
        key = 0;
        // The text is compared too, because it may have been edited away from the item while Index
        // stayed; the arrow then restores the item's text.
        if (next != Index || Text() != Items[static_cast<size_t>(next)]) SetItemIndex(next);
    } else if (Style == tStyle::DropDown) {
        tEdit::KeyDown(key, shift);
    }
}

void tComboBox::KeyPress(char& key) {
    if (Style == tStyle::DropDownList) {
        // Typing a letter picks the next item that starts with it.
        int n = static_cast<int>(Items.size());
        for (int k = 1; k <= n; ++k) {
            // Starts after the current item and wraps round to it last: with 3 items and Index 1
            // the order is 2, 0, 1. Repeating a letter thus cycles through its items.
            int i = (Index + k) % n;
            const std::string& item = Items[static_cast<size_t>(i)];
            if (!item.empty() && std::tolower(static_cast<unsigned char>(item[0])) ==
                                     std::tolower(static_cast<unsigned char>(key))) {
                SetItemIndex(i);
                return;
            }
        }
        return;
    }
    tEdit::KeyPress(key);
    // The edited text is looked up again after each character. The match is exact, case included,
    // and the first of equal items wins; otherwise Index becomes -1.
    auto it = std::find(Items.begin(), Items.end(), Text());
    Index = it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

void tComboBox::MouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    tEdit::MouseDown(button, shift, x, y);
    // The arrow is the last cell of the box, where Paint puts the 'v'. In a box 10 cells wide that
    // is column 9.
    bool onArrow = x / std::max(1, gCharWidth) >= CellRect().W - 1;
    if (button == tMouseButton::Left && (onArrow || Style == tStyle::DropDownList)) {
        PressedHere = false;
        DropDown();
    }
}

void tComboBox::Paint(tScreen& screen) {
    tEdit::Paint(screen);
    tRect r = CellRect();
    screen.Put(r.X + r.W - 1, r.Y, {'v', clBlack, clBtnFace, 0});
}
