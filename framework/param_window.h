#pragma once
// TfOkno, the character-cell parameter window: a fixed set of values that are no records of a
// data file, one caption and one edit box each on a grid of character cells, an "OK-F2" button
// and a help line, driven from the keyboard like the record editor.
//
// One use: the descendant sets OknoFieldCount, allocates and declares the fields
// (Fields.Allocate, DefineOknoField), sets FieldState and RecordBuffer, calls InitOknoWindow and
// UnpackOknoRecord, shows the window modally and calls ReleaseOknoWindow, which packs the values
// into the buffer only when the window was confirmed. A field's value is packed as the record
// windows pack theirs (framework/field_declarations.h): the kinds are the same codes.
#include "framework/field_declarations.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

#include <array>
#include <string>
#include <vector>

constexpr int kMaxOknoFields = 70;

// Value and ValueBeforeEditing take the initial value; the width is its length. The type
// text is the record windows' ("X", "Y", "L", "P", " ", "D", "d", or a "#"/"@" mask ending in
// B, I, L, R or W).
void DefineOknoField(tFieldDescriptor& field, const std::string& caption, int column, int row,
                     const std::string& typeSpec, const std::string& initialValue, int noteColumn,
                     int noteRow, const std::string& noteText);

class TfOkno : public tForm {
public:
    explicit TfOkno(std::string name = "fOkno");
    ~TfOkno() override;

    tLabel lDupl{this, "lDupl"};  // never shown
    tFontDialog FontDialog1;
    tColorDialog ColorDialog1;
    tTimer TimerError{100, false};  // selects the current field's text

    int OknoFieldCount = 0;
    int LastKey = 0;               // key + 1000 with Ctrl, + 2000 with Shift, + 3000 with Alt
    uint8_t* RecordBuffer = nullptr;
    int RowHeight = 18, CharWidth = 8;
    std::array<int, 4> Box{};      // left column, top row, right column, bottom row
    std::string Title, HelpLine;
    tColor Paper = clWhite, FontColour = clBlack;
    int Cancelled = 1;             // 1 after Esc, 0 once confirmed
    int CurrentField = 0;
    int WrapFields = 0;            // 0: past the last field confirms; 1: goes on at field 1
    std::string WindowKey;         // the form's name
    tFieldList Fields;             // 1..OknoFieldCount
    std::vector<int> FieldState;   // [i]: -1 hidden, 0 shown but disabled, 1 enabled
    std::vector<int> FieldWrong;   // [i]: 1 while a descendant's hook holds the value wrong
    std::vector<bool> FieldUnfit;  // [i]: the typed number does not fit the field
    bool LetterConversion = false; // Ctrl+B: the next Enter turns top-row letters into digits

    // Controls of one use, [i] for field i ([0] unused); Notes[i] only with a note column.
    std::vector<tLabel*> Captions, Notes;
    std::vector<tEdit*> Edits;
    tButton* OkButton = nullptr;
    tEdit* HelpBox = nullptr;

    // The two numbers at the end are not used.
    void InitOknoWindow(const std::string& title, const std::string& helpLine, int left, int top, int right,
                        int bottom, tColor paper, tColor fontColour, int unused1, int unused2);
    void UnpackOknoRecord();
    // The edit texts into the descriptors.
    void EditsToValues();

    // Virtual operations, in slot order.
    virtual void ReleaseOknoWindow();
    virtual void OkButtonKey() { ConfirmOkno(); }
    virtual void FieldEnterKey(int field, std::string& value) { (void)field; (void)value; }
    virtual void OknoFieldExit(int field, std::string& value);
    virtual void OknoFieldChanged(int field, std::string& value) { (void)field; (void)value; }
    virtual void OkButtonClick() { ConfirmOkno(); }
    virtual void ConfirmOkno();
    virtual void OknoHelp(int field);
    virtual void ReservedOknoHook1() {}
    virtual void OknoKeyF2(int field) { (void)field; ConfirmOkno(); }
    virtual void OknoKeyF3(int) {}
    virtual void OknoKeyF4(int) {}
    virtual void OknoKeyF5(int) {}
    virtual void OknoKeyF6(int) {}
    virtual void OknoKeyF7(int) {}
    virtual void OknoKeyF8(int) {}
    virtual void OknoKeyF9(int) {}
    virtual void OknoKeyF10(int) {}
    virtual void OknoAppearance(int choice);
    virtual void OknoKeyAltF1(int) {}
    virtual void OknoKeyAltF2(int) {}
    virtual void OknoKeyAltF3(int) {}
    virtual void OknoKeyAltF4(int) {}
    virtual void OknoKeyAltF5(int) {}
    virtual void OknoKeyAltF6(int) {}
    virtual void OknoKeyAltF7(int) {}
    virtual void OknoKeyAltF8(int) {}
    virtual void OknoKeyAltF9(int) {}
    virtual void OknoKeyAltF10(int) {}
    virtual void ReservedOknoHook2() {}
    virtual void OknoNotes(int field);
    virtual void OknoStoredReports(int field);
    virtual void OknoKeyCtrlF3(int) {}
    virtual void OknoKeyCtrlF4(int) {}
    virtual void OknoKeyCtrlF5(int) {}
    virtual void OknoKeyCtrlF6(int) {}
    virtual void OknoKeyCtrlF7(int) {}
    virtual void OknoKeyCtrlF8(int) {}
    virtual void ReservedOknoHook3() {}
    virtual void OknoKeyCtrlF12(int) {}
    virtual void OknoKeyShiftF12(int) {}

protected:
    // The value formatted by its kind and padded to its width; a number or a date the field
    // cannot take comes back as typed (ValueUnfit).
    std::string FormatOknoValue(int field, const std::string& value) const;
    // A typed number the field's picture cannot show whole or its binary type cannot hold, or a
    // typed date that does not exist or whose year the field cannot keep, other than the value
    // the window opened with: leaving the field or confirming refuses it.
    bool ValueUnfit(int field, const std::string& value) const;
    bool FieldRefused(int field) const;
    bool KeepsRefusedField(int field);
    // "Údaj <caption> je chybný".
    void ShowWrongField(int field);

private:
    bool MovingByKey = false;  // the focus moves because of a key, not the mouse
    std::vector<std::string> OpenedValues;  // [i]: the value field i opened with
    void NoteOpenedValues();
    bool IsOpenedValue(int field, const std::string& value) const;
    void FieldKeyDown(int field, uint16_t& key, tShiftState shift);
    bool DispatchFunctionKey(int field, tEdit& box);
    void NavigateByKey(int field, tEdit& box, int code);
    void MoveToField(int from, int step);
    void TabFromField(int field, tEdit& box, bool forward);
    void FieldEntered(int field);
    void FieldLeftByMouse(int field);
    void RunCalculatorOnField(tEdit& box);
    int HelpLineTop(int height) const;
    int OkButtonLeft(int width) const;
    // The caption, edit and note of a field that is not hidden.
    std::vector<const tControl*> FieldControls(int field) const;
    void FitToScreen();
    void ApplyLook();
    void FormClose();
    void FreeControls();
};

TfOkno& fOkno();
