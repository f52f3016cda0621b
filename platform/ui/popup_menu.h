#pragma once
// A popup menu: a list of items shown at a point, opened by the right button on a control whose
// PopupMenu (or whose parent's) is set, or by Popup(). Choosing an item runs its OnClick after
// the menu has closed.
#include <deque>
#include <functional>
#include <string>

struct tMenuItem {
    std::string Name;
    std::string Caption;
    bool Visible = true;
    bool Enabled = true;
    int Tag = 0;
    std::function<void(tMenuItem& sender)> OnClick;
};

class tPopupMenu {
public:
    explicit tPopupMenu(std::string name) : Name(std::move(name)) {}
    std::string Name;
    tMenuItem& Add(std::string name, std::string caption);  // references stay valid
    tMenuItem* Find(const std::string& name);
    std::deque<tMenuItem>& Items() { return MenuItems; }

    // Shows the visible items with their top left corner at the screen pixel (x, y) and waits for
    // a choice; returns the item chosen (its OnClick has run) or nullptr after Esc.
    tMenuItem* Popup(int x, int y);

private:
    std::deque<tMenuItem> MenuItems;
};
