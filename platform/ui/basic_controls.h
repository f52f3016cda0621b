#pragma once
// The small controls: label, button, check box, option button, panel, progress bar, scroll bar.
#include "platform/ui/control.h"

#include <string>

enum class tAlignment { Left, Right, Center };

class tLabel : public tControl {
public:
    tLabel(tControl* parent, std::string name);
    std::string Caption;
    tAlignment Alignment = tAlignment::Left;
    bool AutoSize = true;      // the label is as wide as its caption
    bool Transparent = false;  // drawn on the parent's colour

protected:
    void Paint(tScreen& screen) override;
    int NaturalCellWidth() const override;
};

// Enter and Space press the focused button; a click presses it too. A button with a ModalResult
// ends the modal run of its form with that result.
class tButton : public tControl {
public:
    tButton(tControl* parent, std::string name);
    std::string Caption;
    int ModalResult = mrNone;

protected:
    bool AcceptsFocus() const override { return true; }
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void Clicked() override;
};

class tCheckBox : public tControl {
public:
    tCheckBox(tControl* parent, std::string name);
    std::string Caption;
    bool Checked = false;

protected:
    bool AcceptsFocus() const override { return true; }
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void Clicked() override { Checked = !Checked; }
};

// Option buttons of one parent form a group: checking one unchecks the others. An option button
// that receives the focus is checked (a pick list selects the entry the user moves to); the arrow
// keys move to the previous or next enabled option of the group.
class tRadioButton : public tControl {
public:
    tRadioButton(tControl* parent, std::string name);
    std::string Caption;
    bool Checked() const { return IsChecked; }
    void SetChecked(bool checked);

protected:
    bool AcceptsFocus() const override { return true; }
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void Clicked() override { SetChecked(true); }
    void FocusGained() override { SetChecked(true); }

private:
    bool IsChecked = false;
};

// A coloured area that holds other controls.
class tPanel : public tControl {
public:
    tPanel(tControl* parent, std::string name);
    std::string Caption;

protected:
    void Paint(tScreen& screen) override;
};

class tProgressBar : public tControl {
public:
    tProgressBar(tControl* parent, std::string name);
    int Min = 0, Max = 100, Position = 0;
    bool Narrows() const override { return true; }

protected:
    void Paint(tScreen& screen) override;
};

class tScrollBar : public tControl {
public:
    tScrollBar(tControl* parent, std::string name);
    bool Vertical = false;
    int Min = 0, Max = 100, PageSize = 0, SmallChange = 1, LargeChange = 1;
    int Position() const { return Pos; }
    void SetPosition(int position);  // kept in range; OnChange when it moved
    tNotifyEvent OnChange;

protected:
    bool AcceptsFocus() const override { return true; }
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void MouseDown(tMouseButton button, tShiftState shift, int x, int y) override;

private:
    int Pos = 0;
};
