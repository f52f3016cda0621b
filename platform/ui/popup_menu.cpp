/*
 * Opens a list of named items as a modal window and hands back the one picked. Popup copies
 * pointers to the visible items into a window, which keeps the current row, the scroll position
 * and the choice. Keys and clicks end in Choose, which stores an index and sets ModalResult; Popup
 * turns that index back into an item and runs its OnClick.
 */
#include "platform/ui/popup_menu.h"

#include "platform/ui/form.h"

#include <algorithm>
#include <vector>

namespace {

// The menu itself: a small window that draws its items and takes Up, Down, Enter, Esc and clicks.
class tMenuWindow : public tForm {
public:
    explicit tMenuWindow(std::string name, std::vector<tMenuItem*> items)
        : tForm(std::move(name)), Items(std::move(items)) {
        KeyPreview = false;
        Color = clWhite;
        size_t widest = 0;
        for (auto* item : Items) widest = std::max(widest, item->Caption.size());
        tForm::SetBounds(0, 0, static_cast<int>(widest + 4) * gCharWidth,
                         static_cast<int>(Items.size() + 2) * gRowHeight);
        // Direction 0 searches from the top for the first enabled item; if there is none, Current
        // stays -1 and Enter chooses nothing.
        Step(0);
    }
    int Chosen = -1;

protected:
    // A menu taller than the screen shows the rows its frame holds, scrolled so that the
    // current item is among them.
    void Paint(tScreen& screen) override {
        tForm::Paint(screen);
        tRect client = ClientCells();
        int rows = std::max(1, client.H);
        // With 5 rows, Current 7 and First 0, the range is 3 to 7, so First becomes 3 and the
        // current item stands on the last row.
        if (Current >= 0) First = std::clamp(First, Current - rows + 1, Current);
        First = std::clamp(First, 0, std::max(0, static_cast<int>(Items.size()) - rows));
        for (int row = 0; row < rows && First + row < static_cast<int>(Items.size()); ++row) {
            size_t i = static_cast<size_t>(First + row);
            bool current = static_cast<int>(i) == Current;
            tColor fg = !Items[i]->Enabled ? clGray : current ? clWhite : clBlack;
            tColor bg = current ? clNavy : Color;
            int y = client.Y + row;
            screen.Fill({client.X, y, client.W, 1}, fg, bg);
            screen.Text(client.X + 1, y, Items[i]->Caption, fg, bg, 0, client.W - 1);
        }
    }
    void KeyDown(uint16_t& key, tShiftState shift) override {
        (void)shift;
        if (key == vkDown) Step(1);
        else if (key == vkUp) Step(-1);
        else if (key == vkEscape) Close();
        else if (key == vkEnter) Choose(Current);
        // Cleared for unhandled keys too, so a key pressed in the menu counts as used up.
        key = 0;
    }
    void MouseDown(tMouseButton button, tShiftState shift, int x, int y) override {
        (void)button;
        (void)shift;
        (void)x;
        Choose(First + y / std::max(1, gRowHeight));
    }

private:
    std::vector<tMenuItem*> Items;
    int Current = -1;
    int First = 0;  // the item on the first row
    void Step(int direction) {
        int n = static_cast<int>(Items.size());
        for (int k = 1; k <= n; ++k) {
            // C++ keeps the sign of a remainder, hence the added n: Up from item 0 of 4 gives -1,
            // then 3. The last k comes back to Current, so a sole enabled item stays selected.
            int i = direction == 0 ? k - 1 : ((Current + direction * k) % n + n) % n;
            if (Items[static_cast<size_t>(i)]->Enabled) {
                Current = i;
                return;
            }
        }
    }
    void Choose(int index) {
        if (index < 0 || index >= static_cast<int>(Items.size()) || !Items[static_cast<size_t>(index)]->Enabled) return;
        // An index into the visible items the window was given, not into the whole menu.
        Chosen = index;
        ModalResult = mrOk;
    }
};

}  // namespace

tMenuItem& tPopupMenu::Add(std::string name, std::string caption) {
    // A deque does not move its elements when it grows at the end, so references handed out
    // earlier survive.
    MenuItems.push_back({});
    MenuItems.back().Name = std::move(name);
    MenuItems.back().Caption = std::move(caption);
    return MenuItems.back();
}

tMenuItem* tPopupMenu::Find(const std::string& name) {
    for (auto& item : MenuItems)
        if (item.Name == name) return &item;
    return nullptr;
}

tMenuItem* tPopupMenu::Popup(int x, int y) {
    std::vector<tMenuItem*> shown;
    for (auto& item : MenuItems)
        if (item.Visible) shown.push_back(&item);
    // Disabled items count as shown: a menu of nothing else still opens, but Choose refuses each
    // of them.
    if (shown.empty()) return nullptr;
    tMenuWindow window(Name, shown);
    window.BorderStyle = tBorderStyle::Single;
    window.TopMost = true;
    window.SetBounds(x, y, window.Width, window.Height);
    if (window.ShowModal() != mrOk || window.Chosen < 0) return nullptr;
    tMenuItem* chosen = shown[static_cast<size_t>(window.Chosen)];
    // The handler runs before the pointer is returned, so it must leave this item in the menu.
    if (chosen->OnClick) chosen->OnClick(*chosen);
    return chosen;
}
