#pragma once
// Lists of text lines: the list box and the combo box (an edit with a list to choose from).
#include "platform/ui/edit.h"

#include <string>
#include <vector>

class tListBox : public tControl {
public:
    tListBox(tControl* parent, std::string name);

    std::vector<std::string> Items;
    bool Sorted = false;  // Add keeps the items in order (byte order, letters without case)
    int ItemIndex = -1;   // -1 = none
    int TopIndex = 0;     // the first item shown
    int Add(const std::string& item);  // returns its index
    bool Narrows() const override { return true; }

protected:
    bool AcceptsFocus() const override { return true; }
    bool ScrollsWithWheel() const override { return true; }
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void MouseDown(tMouseButton button, tShiftState shift, int x, int y) override;

private:
    void KeepShown();
};

// Up and Down step through the items; F4 or Alt+Down opens the list in a window of its own.
// With Style DropDownList the text can only be one of the items.
class tComboBox : public tEdit {
public:
    enum class tStyle { DropDown, DropDownList };
    tComboBox(tControl* parent, std::string name);

    std::vector<std::string> Items;
    tStyle Style = tStyle::DropDown;
    int ItemIndex() const { return Index; }
    void SetItemIndex(int index);  // sets the text; OnChange when it changed
    bool DropDown();               // the list window; true when an item was chosen

protected:
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(tMouseButton button, tShiftState shift, int x, int y) override;

private:
    int Index = -1;
};
