// The life of the record editor's fields while it is open: a field is entered, typed into and
// left; its text is brought into the field's format; the forms' checks may flag it wrong, which
// keeps the user on it; and the editor's key map (field advance, F-keys, F12 repeat, Ctrl+F9
// calculator, code entry, the Ctrl and Alt hooks, confirmation, the F11 look).
//
// Order of the events: a key-down runs the key step, which moves the focus itself, so the exit
// event that follows has nothing left to do. The boxes take Tab and Shift+Tab as keys for that
// reason. A move of the focus that no key caused reaches the key step through the exit event as
// Tab. A click runs the clicked box's mouse-down before the current box's exit: the mouse-down
// leaves the old field first and only then hands the focus over, or keeps it on a field flagged
// wrong.
#include "framework/record_window.h"

#include "framework/common_dialogs.h"
#include "framework/czech_keys.h"
#include "framework/desk_calculator.h"
#include "framework/dialog_results.h"
#include "framework/editor_look.h"
#include "framework/help_calls.h"
#include "framework/list_services.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/text_font.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/dialogs.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxCode = 20;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

bool IsNumberWithComma(uint8_t type) { return (type >= ftByte && type <= ftDouble) || (type >= ftCurrency && type <= ftDate8); }

// Blanks in the first width positions become "0".
std::string BlanksToZeros(std::string text, std::size_t width) {
    for (std::size_t i = 0; i < std::min(width, text.size()); ++i)
        if (text[i] == ' ') text[i] = '0';
    return text;
}

std::string FormatByType(const tFieldDescriptor& field, const std::string& text) {
    std::size_t width = field.Width;
    switch (field.TypeCode) {
    case ftText: case ftCode: case ftTextLower:
        return TrimLeftBlanks(TrimRightBlanks(text));
    case ftRightText: case ftRightTextLower: {
        std::string trimmed = TrimRightBlanks(text);
        return trimmed.size() < width ? std::string(width - trimmed.size(), ' ') + trimmed : trimmed;
    }
    case ftZerosAfter: case ftZerosAfterLower: {
        std::string trimmed = TrimLeftBlanks(text);
        if (trimmed.size() < width) trimmed.append(width - trimmed.size(), '0');
        return BlanksToZeros(trimmed, width);
    }
    case ftZerosBefore: case ftZerosBeforeLower: {
        std::string trimmed = TrimRightBlanks(text);
        if (trimmed.size() < width) trimmed.insert(0, width - trimmed.size(), '0');
        return BlanksToZeros(trimmed, width);
    }
    case ftFreeText: case ftFreeTextLower:
        return (text + std::string(width, ' ')).substr(0, width);
    case ftTime:
        return FormatTime6(ParseTime(text));
    default:
        return text;
    }
}

bool FormatTypedValue(const tFieldDescriptor& field, std::string& text) {
    return IsDateField(field) ? FormatTypedDate(field, text) : FormatTypedNumber(field, text);
}

bool IsValueBeforeEditing(const tFieldDescriptor& field, const std::string& text) {
    if (IsDateField(field)) return TrimRightBlanks(text) == TrimRightBlanks(field.ValueBeforeEditing);
    return TypedNumber(field, text) == TypedNumber(field, field.ValueBeforeEditing);
}

std::size_t ShownDateWidth(uint8_t type) { return type == ftDate8 || type == ftDate8Ymd ? 10 : 8; }

bool PadsToWidth(uint8_t type) {
    return type <= ftFreeText || type == ftDateYmd || type == ftDate || type == ftTime || type == ftDate8Ymd ||
           type == ftDate8 || type == ftCode || (type >= ftTextLower && type <= ftFreeTextLower);
}

}  // namespace

// ---- Formatting ----

void TfSoub::FormatFieldValue(int field, std::string& text) {
    if (field < 1 || field > FieldCount) return;
    if (CodeEntryMode) {
        CodeText = CzechKeysToDigits(CodeText).substr(0, kMaxCode);
        text = CodeText;
        ShowInBox(field, text);
    }
    const tFieldDescriptor& descriptor = FieldDescriptors.Field(field);
    if (IsNumberWithComma(descriptor.TypeCode)) std::replace(text.begin(), text.end(), ',', '.');
    FieldUnfit[At(field)] = false;
    if (IsNumericField(descriptor) || IsDateField(descriptor)) {
        // A number or a date the field cannot take stays as typed and holds the user on the
        // field; the value the record already holds is kept, however wide or odd. A date checked
        // here leaves gDateError for the form's checks.
        if (!FormatTypedValue(descriptor, text)) {
            if (EditingExisting && IsValueBeforeEditing(descriptor, text)) text = descriptor.ValueBeforeEditing;
            else FieldUnfit[At(field)] = true;
        }
    } else {
        text = FormatByType(descriptor, text);
    }
    ShowInBox(field, text);
}

void TfSoub::PadFieldValues() {
    for (int i = 1; i <= FieldDescriptors.Count(); ++i) {
        tFieldDescriptor& field = FieldDescriptors.Field(i);
        // A date is kept in the form it is shown in, which the forms read; it is typed longer.
        std::size_t width = IsDateField(field) ? std::max<std::size_t>(field.Width, ShownDateWidth(field.TypeCode)) : TextWidth(field);
        if (PadsToWidth(field.TypeCode)) field.Value = (field.Value + std::string(width, ' ')).substr(0, width);
    }
}

void TfSoub::ShowInBox(int field, const std::string& text) {
    if (field >= 1 && At(field) < EditorControls.size()) EditorControls[At(field)].Edit->SetText(text);
}

void TfSoub::FieldExit(int field, std::string& text) {
    if (field == 0) return;
    for (std::size_t i = 1; i < EditorControls.size(); ++i) {
        tEdit& box = *EditorControls[i].Edit;
        box.Visible = FieldState[i] != -1;
        if (FieldState[i] == 0) box.Enabled = false;
        if (FieldState[i] == 1) box.Enabled = true;
    }
    FormatFieldValue(field, text);
    FieldChecked(field, text);
}

// The form's own checks see only a value the field took: a typed number it cannot hold stays
// in its box as typed, and no figure shown beside it is computed from it. A value the field
// takes reaches the form's checks as typed, as some judge it before it is rounded.
void TfSoub::LeaveField(int field, std::string& text) {
    std::string formatted = text;
    FormatFieldValue(field, formatted);
    if (FieldUnfit[At(field)]) text = formatted;
    else FieldExit(field, text);
}

// ---- Keys ----

void TfSoub::EditorKeyDown(tEdit& box, uint16_t& key, tShiftState shift) {
    int current = EditorFieldIndex;
    bool codeField = current >= 1 && current <= FieldCount && FieldDescriptors.Field(current).TypeCode == ftCode;
    if (codeField && ((key == 'B' && PreviousKey == vkShift) || key == vkEnd || key == vkCapsLock)) {
        CodeEntryMode = true;
        CodeText.clear();
    }
    PreviousKey = key;
    LastKey = key;
    EditorText = box.Text();
    EditorFieldIndex = box.Tag;
    if ((shift & ssCtrl) && key != vkControl) LastKey = key + kCtrlKey;
    if ((shift & ssShift) && key != vkShift) LastKey = key + kShiftKey;
    if ((shift & ssAlt) && key != vkAlt) LastKey = key + kAltKey;
    // The box itself does nothing with the keys the editor acts on.
    bool editorKey = (key >= vkF1 && key <= vkF12) || key == vkEscape || key == vkUp || key == vkDown ||
                     key == vkEnter || key == vkTab || LastKey == kCtrlKey + 'B';
    DispatchEditorKey();
    ProcessEditorKey();
    if (editorKey) key = 0;
}

void TfSoub::DispatchEditorKey() {
    int field = EditorFieldIndex;
    int code = LastKey;
    switch (code) {
    case kCtrlKey + vkF1: EditorManual(); break;
    case kCtrlKey + vkF2: EditorStoredReports(); break;
    case kCtrlKey + vkF3: EditorKeyCtrlF3(field); break;
    case kCtrlKey + vkF4: EditorKeyCtrlF4(field); break;
    case kCtrlKey + vkF5: EditorKeyCtrlF5(field); break;
    case kCtrlKey + vkF6: EditorKeyCtrlF6(field); break;
    case kCtrlKey + vkF7: EditorKeyCtrlF7(field); break;
    case kCtrlKey + vkF8: EditorKeyCtrlF8(field); break;
    case kCtrlKey + vkF9: CalculatorOnField(); break;
    case kCtrlKey + vkF12: SaveEditorTemplate(); break;
    case kShiftKey + vkF12: LoadEditorTemplate(); break;
    case kAltKey + vkF1: EditorKeyAltF1(field); break;
    case kAltKey + vkF2: EditorKeyAltF2(field); break;
    case kAltKey + vkF3: EditorKeyAltF3(field); break;
    case kAltKey + vkF4: EditorKeyAltF4(field); break;
    case kAltKey + vkF5: EditorKeyAltF5(field); break;
    case kAltKey + vkF6: EditorKeyAltF6(field); break;
    case kAltKey + vkF7: EditorKeyAltF7(field); break;
    case kAltKey + vkF8: EditorKeyAltF8(field); break;
    case kAltKey + vkF9: EditorKeyAltF9(field); break;
    case kAltKey + vkF10: EditorKeyAltF10(field); break;
    case vkF1: ShowFormHelp(field); break;
    case vkF3: EditorKeyF3(field); break;
    case vkF4: EditorKeyF4(field); break;
    case vkF5: EditorKeyF5(field); break;
    case vkF6: EditorKeyF6(field); break;
    case vkF7: EditorKeyF7(field); break;
    case vkF8: EditorKeyF8(field); break;
    case vkF9: EditorKeyF9(field); break;
    case vkF10: PrintEditor(); break;
    case vkF11: EditorAppearance(); break;
    case vkF12:
        // Repeat: the value this field got in the record last written through this editor.
        EditorText = FieldDescriptors.Field(field).StoredValue;
        ShowInBox(field, EditorText);
        LastKey = vkDown;
        break;
    case kCtrlKey + 'B':
        CodeEntryMode = true;
        CodeText.clear();
        break;
    case vkEnter:
        if (!CodeEntryMode) break;
        CodeEntryMode = false;
        CodeText = CzechKeysToDigits(EditorControls[At(field)].Edit->Text()).substr(0, kMaxCode);
        ShowInBox(field, CodeText);
        break;
    default:
        break;
    }
}

// RunCalculator gives 0 both for a cancel and for a result of 0: only an accepted result is
// written back.
void TfSoub::CalculatorOnField() {
    double result = RunCalculator(StrToReal(EditorControls[At(EditorFieldIndex)].Edit->Text()));
    if (!fKalk().Accepted) return;
    EditorText = RemoveSpaces(FixedStr(result, 16, 2));
    ShowInBox(EditorFieldIndex, EditorText);
}

void TfSoub::ProcessEditorKey() {
    if (!EditorForm) return;
    int key = LastKey;
    if (key == vkEscape) {
        TimerError.SetEnabled(false);
        EditorCancelledFlag = true;
        EditorCancelled();
        EditorForm->Close();
        return;
    }
    int f = EditorFieldIndex;
    if (f < 1 || f > FieldCount) {
        LastKey = 0;
        return;
    }
    EditorText = EditorControls[At(f)].Edit->Text();
    bool advance = false, stopTimerFirst = false;
    if (key == vkDown || key == vkF2) {
        LeaveField(f, EditorText);
        ShowInBox(f, EditorText);
        MarkLeft(f);
        if (StaysOnWrongField(f)) {
            LastKey = 0;
            return;
        }
        if (key == vkF2) {
            EditorOk(f);
            return;
        }
        advance = stopTimerFirst = true;
    } else if (key == gAdvanceKey1) {
        FormatFieldValue(f, EditorText);
        if (!FieldUnfit[At(f)]) FieldChanged(f, EditorText);
        ShowInBox(f, EditorText);
        MarkLeft(f);
        advance = !StaysOnWrongField(f);
    } else if (key == vkUp || key == kBackTabKey || key == gAdvanceKey2) {
        LeaveField(f, EditorText);
        ShowInBox(f, EditorText);
        MarkLeft(f);
        if (!StaysOnWrongField(f)) {
            if (EditorFieldIndex != f || key == gAdvanceKey2) {
                advance = true;
            } else {
                // Up and Shift+Tab always wrap, and never confirm.
                for (int tries = 0; tries < FieldCount; ++tries) {
                    if (--EditorFieldIndex < 1) EditorFieldIndex = FieldCount;
                    if (FieldState[At(EditorFieldIndex)] >= 1) break;
                }
                FocusField(EditorFieldIndex);
            }
        }
    }
    if (advance) {
        if (EditorFieldIndex != f) {
            FocusField(EditorFieldIndex);  // a form's hook chose the next field
        } else if (AdvanceField(stopTimerFirst)) {
            return;
        }
    }
    LastKey = 0;
}

// To the next enabled field; past the last one the fields wrap, or the editor is confirmed
// (the result is then true).
bool TfSoub::AdvanceField(bool stopTimerFirst) {
    int from = EditorFieldIndex;
    for (int tries = 0; tries <= FieldCount; ++tries) {
        if (++EditorFieldIndex > FieldCount) {
            if (!WrapFields) {
                if (stopTimerFirst) TimerError.SetEnabled(false);
                // A refused confirmation leaves the user where he was.
                EditorFieldIndex = from;
                ConfirmEditor();
                return true;
            }
            EditorFieldIndex = 1;
        }
        if (FieldState[At(EditorFieldIndex)] >= 1) break;
    }
    FocusField(EditorFieldIndex);
    return false;
}

bool TfSoub::LeaveRemainingFields(int field) {
    for (int step = 1; step < FieldCount; ++step) {
        int next = (field - 1 + step) % FieldCount + 1;
        if (FieldState[At(next)] < 1 || FieldLeft[At(next)]) continue;
        EditorFieldIndex = next;
        EditorText = EditorControls[At(next)].Edit->Text();
        LeaveField(next, EditorText);
        ShowInBox(next, EditorText);
        MarkLeft(next);
        if (StaysOnWrongField(next)) return false;
        if (EditorFieldIndex != next) {
            FocusField(EditorFieldIndex);  // a check sent the user to another field
            return false;
        }
    }
    EditorFieldIndex = field;
    return true;
}

void TfSoub::MarkLeft(int field) {
    if (field >= 1 && At(field) < FieldLeft.size()) FieldLeft[At(field)] = true;
}

// The message comes before the focus: the focus selects the field's text once the editor is
// active again, so that what the user types next replaces the refused value.
bool TfSoub::StaysOnWrongField(int field) {
    if (!FieldRefused(field)) return false;
    EditorFieldIndex = field;
    if (FieldUnfit[At(field)]) ShowWrongField(field);
    FocusField(field);
    return true;
}

bool TfSoub::FieldRefused(int field) const {
    std::size_t at = At(std::max(field, 0));
    return (at < FieldWrong.size() && FieldWrong[at] == 1) || (at < FieldUnfit.size() && FieldUnfit[at]);
}

void TfSoub::ShowWrongField(int field) { ShowWrongValue(FieldDescriptors.Field(field)); }

void TfSoub::FocusField(int field) {
    TimerError.SetEnabled(true);
    if (field < 1 || At(field) >= EditorControls.size()) return;
    tEdit* box = EditorControls[At(field)].Edit;
    if (box->CanFocus()) EditorForm->FocusControl(box);
}

// ---- Box events ----

void TfSoub::EditorEnter(tEdit& box) {
    // While the current field is wrong, the number stays on it.
    if (!FieldRefused(EditorFieldIndex)) EditorFieldIndex = box.Tag;
    int field = EditorFieldIndex;
    if (field < 1 || field > FieldCount) return;
    EditorText = EditorControls[At(field)].Edit->Text();
    FormatFieldValue(field, EditorText);
    FieldChecked(field, EditorText);
    ShowInBox(field, TrimRightBlanks(EditorText));
    TimerError.SetEnabled(true);
}

void TfSoub::EditorExit(tEdit& box) {
    int field = EditorFieldIndex;
    if (field >= 1 && field <= FieldCount) {
        EditorText = EditorControls[At(field)].Edit->Text();
        FormatFieldValue(field, EditorText);
        FieldChecked(field, EditorText);
    }
    if (LastKey == 0) {
        LastKey = vkTab;
        EditorFieldIndex = box.Tag;
        EditorText = box.Text();
        ProcessEditorKey();
    }
    LastKey = 0;
}

void TfSoub::EditorMouseDown(tEdit& box, tMouseButton button) {
    if (button == tMouseButton::Right) {
        EditorForm->AutoScroll = true;
        if (HelpLineEdit) HelpLineEdit->Visible = false;
        return;
    }
    // A hidden or disabled box takes no click.
    if (!box.CanFocus()) return;
    int field = EditorFieldIndex;
    if (field < 1 || field > FieldCount) return;
    EditorText = EditorControls[At(field)].Edit->Text();
    LeaveField(field, EditorText);
    ShowInBox(field, EditorText);
    MarkLeft(field);
    if (FieldRefused(field)) {
        if (FieldUnfit[At(field)]) ShowWrongField(field);
        FocusField(field);
        return;
    }
    EditorFieldIndex = box.Tag;
    LastKey = 1;  // the exit of the old box that follows does not process it again
    EditorForm->FocusControl(&box);
    LastKey = 0;
}

void TfSoub::TimerErrorTimer() {
    TimerError.SetEnabled(false);
    if (!EditorForm || !EditorForm->Active()) return;
    if (EditorFieldIndex >= 1 && At(EditorFieldIndex) < EditorControls.size())
        EditorControls[At(EditorFieldIndex)].Edit->SelectAll();
}

// ---- Confirmation ----

// A refusal names the first enabled wrong field and puts the user on it.
void TfSoub::ConfirmEditor() {
    for (int i = 1; i <= FieldCount; ++i) {
        if (FieldState[At(i)] > 0 && (FieldWrong[At(i)] > 0 || FieldUnfit[At(i)])) {
            ShowWrongField(i);
            if (EditorForm) {
                EditorFieldIndex = i;
                FocusField(i);
            }
            return;
        }
    }
    EditorCancelledFlag = false;
    TimerError.SetEnabled(false);
    if (EditorForm) EditorForm->Close();
}

// F2 takes what leaving the remaining fields one by one takes: a warning is shown and passed,
// a refusal keeps the user on its field.
void TfSoub::EditorOk(int field) {
    if (LeaveRemainingFields(field)) ConfirmEditor();
}

// ---- Other keys ----

void TfSoub::PrintEditor() {
    if (EditorForm) PrintFormImage(*EditorForm);
}

void TfSoub::EditorManual() { ShowNote(Name + FormatPicD("@@", EditorFieldIndex)); }

void TfSoub::EditorStoredReports() { ShowStoredReportsList(); }

void TfSoub::EditorAppearance() {
    int choice = PickFromList(10, 10, NoDialogCallback, "Úprava vizáže"_cp,
                              {"Změna barvy pozadí"_cp, "Změna písma a jeho barvy"_cp});
    if (choice == 1) {
        tColorDialog dialog;
        dialog.Color = EditorForm->Color;
        if (!dialog.Execute()) return;
        SetReg(kWindowFile, FormKey + " FontPaperA", LookColourText(dialog.Color));
        EditorForm->Color = EditorPaper = dialog.Color;
        LeaveSharedLook();
    } else if (choice == 2) {
        tFontDialog dialog;
        dialog.Font = EditorForm->Font;
        if (dialog.Execute()) {
            EditorForm->Font = dialog.Font;
            EditorFontColour = dialog.Font.Color;
            SetReg(kWindowFile, FormKey + " FontColorA", LookColourText(dialog.Font.Color));
            SetReg(kWindowFile, FormKey + " FontSizeA", LookSizeText(dialog.Font.Size));
            // An underlined style has no word: its key goes, and the caller's style holds.
            SetReg(kWindowFile, FormKey + " FontStyleA",
                   dialog.Font.Style & fsUnderline ? std::string() : FontStyleWord(dialog.Font.Style));
            SetReg(kWindowFile, FormKey + " FontNameA", dialog.Font.Name);
        }
        PromptFields(10, 10, NoDialogCallback, "Úprava vizáže"_cp,
                     {"Výška písmen"_cp, FormatPicD("####", gEditorRowHeight)});
        gEditorRowHeight = std::clamp(static_cast<int>(StrToInt0(gAnswers[0])), 10, 30);
        SetReg(kWindowFile, FormKey + " VyskaFontuA", LookCellText(gEditorRowHeight));
        LeaveSharedLook();
    }
}

void TfSoub::PutScannedCode(int editorField) {
    ShowInBox(editorField, CodeText);
    ProcessEditorKey();
}

void TfSoub::CloseOnEsc(tControl&, uint16_t& key, tShiftState) {
    if (key == vkEscape) Close();
}
