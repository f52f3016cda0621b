#pragma once
// Text entry: the one-line edit and the many-line memo. Texts are code page 1250.
#include "platform/ui/control.h"

#include <string>
#include <vector>

class tEdit : public tControl {
public:
    tEdit(tControl* parent, std::string name);

    const std::string& Text() const { return Value; }
    void SetText(std::string text);  // OnChange when it differs
    int MaxLength = 0;               // what the user may type; 0 = no limit. A text set is kept whole.
    bool ReadOnly = false;
    // The box holds a number: while nobody types in it, the number shows whole or as "#" across
    // the box, never cut at its edge.
    bool NumberBox = false;
    char PasswordChar = 0;
    bool WantTabs = false;  // Tab and Shift+Tab come to the edit instead of moving the focus
    int SelStart = 0, SelLength = 0;  // the caret is at SelStart + SelLength
    // The focus coming in selects the whole text, as in a Windows dialog: the first character
    // typed replaces it, while Home, End and the arrows keep it for editing.
    bool AutoSelect = false;
    void SelectAll();
    tNotifyEvent OnChange;
    bool Narrows() const override { return true; }

protected:
    bool AcceptsFocus() const override { return true; }
    bool WantsTab() const override { return WantTabs; }
    void FocusGained() override;
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(tMouseButton button, tShiftState shift, int x, int y) override;
    void ReplaceSelection(const std::string& text);

private:
    std::string Value;
    int Scroll = 0;
    int Caret() const { return SelStart + SelLength; }
    void MoveCaret(int to, bool extend);
};

class tMemo : public tControl {
public:
    tMemo(tControl* parent, std::string name);

    std::vector<std::string> Lines;
    bool ReadOnly = false;
    int CaretLine = 0, CaretColumn = 0;
    int TopLine = 0;  // the first line shown
    tNotifyEvent OnChange;

    void LoadFromFile(const std::string& hostPath);  // throws tIoError; CR LF or LF lines
    void SaveToFile(const std::string& hostPath) const;  // CR LF lines; throws tIoError
    void Add(std::string line) { Lines.push_back(std::move(line)); }
    void Delete(int index);
    void Clear();
    std::string Text() const;  // lines joined by CR LF
    bool Narrows() const override { return true; }

protected:
    bool AcceptsFocus() const override { return true; }
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(tMouseButton button, tShiftState shift, int x, int y) override;

private:
    void KeepCaretShown();
    void Changed();
};
