/*
 * Builds an entry window from field descriptors, checks each value as its box is left and packs
 * the accepted values into a record. The fields must be defined before InitOknoWindow, which makes
 * their controls; UnpackOknoRecord may then fill the boxes, and ReleaseOknoWindow collects the
 * values and frees the controls. While the window is open the boxes hold the current text, and
 * FieldWrong and FieldUnfit mark the fields that hold back moving on and the OK. The vectors kept
 * per field are indexed from 1, slot 0 being unused.
 */
#include "framework/param_window.h"

#include "framework/czech_keys.h"
#include "framework/desk_calculator.h"
#include "framework/dialog_results.h"
#include "framework/editor_look.h"
#include "framework/help_calls.h"
#include "framework/list_window.h"
#include "framework/list_services.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/text_font.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/text_fit.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace {

constexpr int kRowGap = 4;
constexpr int kOknoOkCells = 7;  // "[OK-F2]"
constexpr tColor kHelpLineText = 0xF0F0F0;

int ScaledRound(double pixels) { return static_cast<int>(std::lround(gDpiScale * pixels)); }

// Gives exactly width characters: at width 4, "AB" becomes "AB" and two blanks, and "ABCDE"
// becomes "ABCD".
std::string Fitted(const std::string& text, std::size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
}

std::string ParamWindowBlanksToZeros(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '0');
    return text;
}

std::string StyleWord(unsigned style) {
    if (style == fsBold) return "Bold";
    if (style == fsItalic) return "Italic";
    if (style == 0) return "Normal";
    return {};
}

}  // namespace

void DefineOknoField(tFieldDescriptor& field, const std::string& caption, int column, int row,
                     const std::string& typeSpec, const std::string& initialValue, int noteColumn,
                     int noteRow, const std::string& noteText) {
    DefineField(field, caption, column, row, typeSpec, initialValue, noteColumn, noteRow, noteText);
    // Taken after DefineField has set the value; F12 in the field brings this text back.
    field.ValueBeforeEditing = field.Value;
}

TfOkno::TfOkno(std::string name) : tForm(std::move(name)) {
    KeyPreview = false;
    lDupl.Visible = false;
    TimerError.OnTimer = [this](tTimer&) {
        // Switching itself off first makes each start of the timer good for one selection. The
        // test below is needed because CurrentField is 0 until a field is entered and a box may
        // already be freed.
        TimerError.SetEnabled(false);
        if (CurrentField >= 1 && CurrentField < static_cast<int>(Edits.size()) && Edits[CurrentField])
            Edits[CurrentField]->SelectAll();
    };
    OnShow = [this](tForm&) {
        for (int i = 1; i <= OknoFieldCount; ++i)
            if (FieldState[i] == 1) {
                // Marks the change of focus as made by the program, so that FieldLeftByMouse does
                // not check a field for it.
                MovingByKey = true;
                Edits[i]->SetFocus();
                MovingByKey = false;
                break;
            }
    };
    OnClose = [this](tForm&, tCloseAction&) { FormClose(); };
}

TfOkno::~TfOkno() = default;

void TfOkno::InitOknoWindow(const std::string& title, const std::string& helpLine, int left, int top, int right,
                            int bottom, tColor paper, tColor fontColour, int, int) {
    // Controls of an earlier setup go first, while the vectors still point to them; the
    // assignments below would lose them.
    FreeControls();
    Title = title;
    HelpLine = helpLine;
    Box = {left, top, right, bottom};
    Caption = title;
    if (!gUserCode.empty()) Caption += " Uživatel:"_cp + gUserCode;
    WindowKey = Name;
    LoadEditorFont(WindowKey, fontColour, paper, gEditorFontName, gEditorFontStyle, gEditorFontSize);
    Paper = paper;
    FontColour = fontColour;
    Font.Name = gEditorFontName;
    Font.Size = StrToInt0(gEditorFontSize);
    ApplyFontStyleWord(gEditorFontStyle, Font);
    // The window keeps its own cell size, which OknoAppearance changes without touching the shared
    // one.
    RowHeight = gRowHeight;
    CharWidth = gCharWidth;

    // The corners are cells counted from 1, both ends included. Columns 11 to 50 at 8 pixels give
    // Left 80 and a width of 41 cells, 328 pixels; rows 5 to 14 at a row height of 20 give 10 * 24
    // + 4 = 244 pixels.
    int place[4] = {(left - 1) * CharWidth, RowHeight * (top - 1),
                    (right - left + 2) * CharWidth, (bottom - top + 1) * (RowHeight + kRowGap) + kRowGap};
    const char* keys[4] = {" OknoLeft", " OknoTop", " OknoWidth", " OknoHeight"};
    for (int k = 0; k < 4; ++k) {
        int stored = StrToInt0(GetReg(kWindowSettingsFile, WindowKey + keys[k]));
        if (stored > 0) place[k] = stored;
    }
    SetBounds(place[0], place[1], place[2], place[3]);

    // Resized, not assigned, so states set before this call survive and only new fields start at
    // 1. A state of 1 is open, 0 is shown but disabled, and -1 is hidden.
    FieldState.resize(static_cast<std::size_t>(OknoFieldCount) + 1, 1);
    FieldWrong.assign(static_cast<std::size_t>(OknoFieldCount) + 1, 0);
    FieldUnfit.assign(static_cast<std::size_t>(OknoFieldCount) + 1, false);
    OpenedValues.assign(static_cast<std::size_t>(OknoFieldCount) + 1, std::string());
    Captions.assign(static_cast<std::size_t>(OknoFieldCount) + 1, nullptr);
    Notes.assign(static_cast<std::size_t>(OknoFieldCount) + 1, nullptr);
    Edits.assign(static_cast<std::size_t>(OknoFieldCount) + 1, nullptr);
    for (int i = 1; i <= OknoFieldCount; ++i) {
        const tFieldDescriptor& field = Fields.Field(i);
        const int state = FieldState[i];
        tLabel& label = Create<tLabel>("Label" + std::to_string(i));
        label.Caption = field.Caption;
        label.AutoSize = false;
        int labelTop = ScaledRound((field.Row - 1) * (RowHeight + kRowGap) + kRowGap);
        int labelLeft = ScaledRound(field.Column * CharWidth);
        // At least two cells wide, so a field with an empty caption still has its box set off from
        // the column.
        int labelWidth = std::max(ScaledRound(static_cast<double>(field.Caption.size()) * CharWidth), 2 * CharWidth);
        label.SetBounds(labelLeft, labelTop, labelWidth, ScaledRound(RowHeight));
        label.Visible = state != -1;
        Captions[i] = &label;

        tEdit& edit = Create<tEdit>("Edit" + std::to_string(i));
        bool date = field.TypeCode == ftDateYmd || field.TypeCode == ftDate;  // shown with its points
        edit.SetBounds(labelLeft + labelWidth + 10, labelTop - 2,
                       ScaledRound((field.Width + 2 + (date ? 2 : 0)) * CharWidth), ScaledRound(RowHeight));
        edit.SetText(field.Value);
        edit.MaxLength = static_cast<int>(IsDateField(field) ? TextWidth(field) : field.Width);
        edit.NumberBox = IsNumericField(field);
        edit.WantTabs = true;  // leaving by Tab is checked as leaving by Down is
        edit.TabOrder = i - 1;
        edit.Tag = i;
        edit.Visible = state != -1;
        edit.Enabled = state > 0;
        edit.OnKeyDown = [this, i](tControl&, uint16_t& key, tShiftState shift) { FieldKeyDown(i, key, shift); };
        edit.OnEnter = [this, i](tControl&) { FieldEntered(i); };
        edit.OnExit = [this, i](tControl&) { FieldLeftByMouse(i); };
        Edits[i] = &edit;

        if (field.NoteColumn != 0 && state != -1) {
            tLabel& note = Create<tLabel>("Note" + std::to_string(i));
            note.Caption = field.HelpText;
            note.SetBounds(ScaledRound(field.NoteColumn * CharWidth),
                           ScaledRound((field.NoteRow - 1) * (RowHeight + kRowGap) + kRowGap),
                           ScaledRound(static_cast<double>(field.HelpText.size()) * CharWidth), ScaledRound(RowHeight));
            Notes[i] = &note;
        }
    }
    // A loop of its own, so that the hook runs when the labels and boxes of all fields exist, not
    // just those up to its own field.
    for (int i = 1; i <= OknoFieldCount; ++i)
        if (Notes[i]) {
            std::string value = Edits[i]->Text();
            OknoFieldChanged(i, value);
            Edits[i]->SetText(value);
        }

    tButton& ok = Create<tButton>("OkButton");
    ok.Caption = "OK-F2";
    // The field boxes take tab orders from 0 up, so 200 and 201 put the button and the help line
    // last in a window of up to 200 fields.
    ok.TabOrder = 200;
    ok.OnClick = [this](tControl&) { OkButtonClick(); };
    ok.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key == vkEscape) return;
        key = 0;
        OkButtonKey();
    };
    OkButton = &ok;

    tEdit& help = Create<tEdit>("HelpLine");
    help.ReadOnly = true;
    help.Font.Style = fsBold;
    help.Font.Color = kHelpLineText;
    help.Color = clNavy;
    help.TabOrder = 201;
    help.TabStop = false;
    help.FocusOnPress = false;
    HelpBox = &help;
    // FitToScreen takes HelpBox as the sign that the controls are complete and then uses OkButton
    // without a test, so both must be set before this call.
    FitToScreen();
    OnScreenResize = [this](tForm&) { FitToScreen(); };

    ApplyLook();
    // The hooks above may have led to other texts in the boxes, so the values are read back before
    // they are noted as the opened ones.
    EditsToValues();
    NoteOpenedValues();
    WrapFields = 0;
    // Counts as cancelled until ConfirmOkno says otherwise, so a window closed without a confirmed
    // OK leaves the record alone.
    Cancelled = 1;
    CurrentField = 0;
}

// With a height of 300 and rows of 20 the help line starts at 250, which leaves a row and 10
// pixels below it for the frame.
int TfOkno::HelpLineTop(int height) const { return height - 2 * RowHeight - 10; }

// The OK button stands at the right of the first line, clear of the boxes there.
int TfOkno::OkButtonLeft(int width) const {
    // Starts 112 pixels from the right edge and moves right past each control whose middle lies in
    // the first row. The result may lie beyond the given width; FitToScreen widens the window for
    // it.
    int left = width - 62 - 50;
    for (int i = 1; i <= OknoFieldCount; ++i)
        for (const tControl* c : FieldControls(i))
            if (c->Top + c->Height / 2 < RowHeight + kRowGap) left = std::max(left, c->Left + c->Width + CharWidth);
    return left;
}

std::vector<const tControl*> TfOkno::FieldControls(int field) const {
    std::vector<const tControl*> shown;
    // A hidden field reports no controls, so it takes no room when the button and the height are
    // worked out; a disabled one still does.
    if (FieldState[field] == -1) return shown;
    for (const tControl* c : {static_cast<const tControl*>(Captions[field]), static_cast<const tControl*>(Edits[field]),
                              static_cast<const tControl*>(Notes[field])})
        if (c) shown.push_back(c);
    return shown;
}

// The window grows until its help line stands under the last shown field, whatever height it
// was declared or left with. A window then taller than the screen is as high as the screen and
// scrolls with the focused field, its help line kept on its last row: a value is never typed
// under the help line or below the screen.
void TfOkno::FitToScreen() {
    if (!HelpBox) return;
    int areaWidth = 0, areaHeight = 0;
    Application().WorkAreaSize(areaWidth, areaHeight);
    int lastBottom = 0;
    for (int i = 1; i <= OknoFieldCount; ++i)
        for (const tControl* c : FieldControls(i)) lastBottom = std::max(lastBottom, c->Top + RowHeight);
    // Grows by whole rows, so RowHeight must be above 0 for the loop to end. With rows of 20 and a
    // last field ending at 260, a height of 300 puts the help line at 250, too high; 320 puts it
    // at 270 and is kept.
    int height = Height;
    while (HelpLineTop(height) < lastBottom) height += RowHeight;
    AutoScroll = height > areaHeight;
    Foot = AutoScroll ? HelpBox : nullptr;
    height = std::min(height, areaHeight);
    int okLeft = OkButtonLeft(Width);
    // Room for the button and two more cells is added, but the screen's width has the last word.
    int width = std::min(std::max(Width, okLeft + (kOknoOkCells + 2) * CharWidth), areaWidth);
    SetBounds(std::min(Left, areaWidth - width), std::min(Top, areaHeight - height), width, height);
    // The position is asked for again because the width may have changed since okLeft was
    // computed.
    OkButton->SetBounds(OkButtonLeft(width), 4, kOknoOkCells * CharWidth, RowHeight);
    // The keys that fit inside the frame, each whole.
    HelpBox->SetText(WrapHelpKeys(HelpLine, width / CharWidth - 2, 1).front());
    HelpBox->SetBounds(0, HelpLineTop(height), width - CharWidth, RowHeight);
}

void TfOkno::ApplyLook() {
    Color = Paper;
    for (tControl* control : Controls()) {
        // The help line keeps its own navy ground and bold light text whatever look the user
        // picks.
        if (control == HelpBox) continue;
        control->Font = Font;
        control->Font.Color = FontColour;
    }
}

// Needs the boxes, so it comes after InitOknoWindow; without a record buffer it does nothing. The
// span is made from a bare pointer, so the buffer must hold at least PackedRecordSize bytes. The
// unpacked values then replace those noted at the setup as the opened ones.
void TfOkno::UnpackOknoRecord() {
    if (!RecordBuffer) return;
    std::size_t size = PackedRecordSize(Fields);
    UnpackRecord(Fields, std::span<const uint8_t>(RecordBuffer, size));
    for (int i = 1; i <= OknoFieldCount; ++i) Edits[i]->SetText(Fields.Field(i).Value);
    NoteOpenedValues();
}

void TfOkno::NoteOpenedValues() {
    for (int i = 1; i <= OknoFieldCount; ++i) OpenedValues[i] = Fields.Field(i).Value;
}

void TfOkno::EditsToValues() {
    for (int i = 1; i <= OknoFieldCount; ++i)
        if (Edits[i]) Fields.Field(i).Value = Edits[i]->Text();
}

void TfOkno::ReleaseOknoWindow() {
    if (Cancelled == 0) {
        // The typed values live in the boxes, so they are fetched before packing and before the
        // controls go. The fields are cleared in either case, so a caller that still needs the
        // values must have them in the record or copy them earlier.
        EditsToValues();
        if (RecordBuffer) PackRecord(Fields, std::span<uint8_t>(RecordBuffer, PackedRecordSize(Fields)));
    }
    FreeControls();
    Fields.Clear();
}

void TfOkno::FreeControls() {
    // The timer and the focus let go of the boxes before these are freed. Each pointer below
    // becomes null before its control is freed, so an exit handler that runs meanwhile finds no
    // box and returns.
    TimerError.SetEnabled(false);
    FocusControl(nullptr);
    for (std::vector<tLabel*>* labels : {&Captions, &Notes})
        for (tLabel*& label : *labels)
            if (label) Free(*std::exchange(label, nullptr));
    for (tEdit*& edit : Edits)
        if (edit) Free(*std::exchange(edit, nullptr));
    if (OkButton) Free(*std::exchange(OkButton, nullptr));
    if (HelpBox) Free(*std::exchange(HelpBox, nullptr));
}

// Lays a value out for its field type without refusing it: a number or date that cannot be laid
// out comes back as typed or as it was opened, and ValueUnfit makes the same tests to decide on
// refusal.
std::string TfOkno::FormatOknoValue(int field, const std::string& value) const {
    const tFieldDescriptor& f = Fields.Field(field);
    const std::size_t width = f.Width;
    std::string text = value;
    switch (f.TypeCode) {
    case ftText: text = TrimLeftBlanks(TrimRightBlanks(text)); break;
    case ftRightText: {
        text = TrimRightBlanks(text);
        if (text.size() < width) text.insert(0, width - text.size(), ' ');
        break;
    }
    // Filled with zeros on the right: at width 5, "12" becomes "12000". Blanks left inside turn to
    // zeros too, so "1 2" becomes "10200".
    case ftZerosAfter: {
        text = TrimLeftBlanks(text);
        if (text.size() < width) text.append(width - text.size(), '0');
        text = ParamWindowBlanksToZeros(text);
        break;
    }
    // Filled with zeros on the left: at width 5, "12" becomes "00012". Leading blanks are not
    // trimmed but end up as zeros, with the same result.
    case ftZerosBefore: {
        text = TrimRightBlanks(text);
        if (text.size() < width) text.insert(0, width - text.size(), '0');
        text = ParamWindowBlanksToZeros(text);
        break;
    }
    case ftByte: case ftInteger: case ftLongint: case ftReal: case ftWord:
        // A number the field cannot show whole stays as typed, for leaving the field to refuse;
        // the number the window opened with is kept as it came, however wide.
        if (!FormatTypedNumber(f, text))
            return TypedNumber(f, value) == TypedNumber(f, OpenedValues[field]) ? OpenedValues[field] : value;
        // The larger of the two widths means that this call pads but never cuts: a cut number
        // would be another number.
        return Fitted(text, std::max(width, text.size()));
    case ftDateYmd: case ftDate: case ftDate8Ymd: case ftDate8:
        // An opened date is recognised by its text, whereas an opened number is recognised by its
        // numeric value.
        if (!FormatTypedDate(f, text)) return IsOpenedValue(field, value) ? OpenedValues[field] : value;
        return Fitted(text, std::max(width, text.size()));
    default: break;
    }
    // Here a longer text is cut to the field's width, unlike numbers and dates.
    return Fitted(text, width);
}

// Text fields are never unfit. A number or date that cannot be laid out is still accepted if it
// equals the one the window opened with, so the user can pass a field without having to repair old
// data.
bool TfOkno::ValueUnfit(int field, const std::string& value) const {
    const tFieldDescriptor& f = Fields.Field(field);
    std::string laidOut = value;
    if (IsDateField(f)) return !FormatTypedDate(f, laidOut) && !IsOpenedValue(field, value);
    return IsNumericField(f) && !FormatTypedNumber(f, laidOut) &&
           TypedNumber(f, value) != TypedNumber(f, OpenedValues[field]);
}

bool TfOkno::IsOpenedValue(int field, const std::string& value) const {
    // Trailing blanks do not count because the boxes show trimmed text while the noted values may
    // be padded.
    return TrimRightBlanks(value) == TrimRightBlanks(OpenedValues[static_cast<std::size_t>(field)]);
}

// The descendant's hook sees only a value the field took.
void TfOkno::OknoFieldExit(int field, std::string& value) {
    for (int i = 1; i <= OknoFieldCount; ++i) {
        Edits[i]->Visible = FieldState[i] != -1;
        Edits[i]->Enabled = FieldState[i] == 1;
    }
    // Judged on the text as typed, before the layout below replaces it.
    FieldUnfit[field] = ValueUnfit(field, value);
    value = FormatOknoValue(field, value);
    if (!FieldUnfit[field]) OknoFieldChanged(field, value);
}

bool TfOkno::FieldRefused(int field) const { return FieldWrong[field] == 1 || FieldUnfit[field]; }

void TfOkno::ShowWrongField(int field) { ShowWrongValue(Fields.Field(field)); }

void TfOkno::ConfirmOkno() {
    for (int i = 1; i <= OknoFieldCount; ++i)
        if (FieldState[i] == 1 && FieldRefused(i)) {
            ShowWrongField(i);
            FocusControl(Edits[i]);
            return;
        }
    Cancelled = 0;
    ModalResult = mrOk;
}

void TfOkno::OknoHelp(int field) { Messages().ShowMessage("Help SOUB" + FormatPicD("####", field)); }

// The topic is the window's key, so all fields of a window share one note.
void TfOkno::OknoNotes(int) { ShowNote(WindowKey); }

void TfOkno::OknoStoredReports(int) { ShowStoredReportsList(); }

void TfOkno::OknoAppearance(int) {
    int choice = PickFromList(10, 10, NoDialogCallback, "Úprava vizáže"_cp,
                              {"Změna barvy pozadí"_cp, "Změna písma a jeho barvy"_cp});
    if (choice == 1) {
        ColorDialog1.Color = Paper;
        if (ColorDialog1.Execute()) Paper = ColorDialog1.Color;
    } else if (choice == 2) {
        FontDialog1.Font = Font;
        FontDialog1.Font.Color = FontColour;
        if (FontDialog1.Execute()) {
            FontColour = FontDialog1.Font.Color;
            Font = FontDialog1.Font;
        }
        if (PromptFields(10, 10, NoDialogCallback, "Úprava vizáže"_cp,
                         {"Výška písmen"_cp, FormatPicD("####", RowHeight), "Šířka písmen"_cp,
                          FormatPicD("####", CharWidth)})) {
            // Typed sizes are held within limits: a height of 5 becomes 10 and one of 40 becomes
            // 30.
            RowHeight = std::clamp(StrToInt0(gAnswers[0]), 10, 30);
            CharWidth = std::clamp(StrToInt0(gAnswers[1]), 5, 30);
        }
    }
    ApplyLook();
}

// Runs on every close, confirmed or not. The four place keys must match those InitOknoWindow reads
// back.
void TfOkno::FormClose() {
    auto store = [this](const std::string& key, const std::string& value) {
        SetReg(kWindowSettingsFile, WindowKey + key, value);
    };
    store(" OknoLeft", FormatPicD("@@@@", Left));
    store(" OknoTop", FormatPicD("@@@@", Top));
    store(" OknoWidth", FormatPicD("@@@@", Width));
    store(" OknoHeight", FormatPicD("@@@@", Height));
    store(" FontPaperA", FormatPicD("-@@@@@@@@@@", static_cast<double>(Paper)));
    store(" FontColorA", FormatPicD("-@@@@@@@@@@", static_cast<double>(FontColour)));
    store(" FontNameA", Font.Name);
    store(" VyskaFontuA", FormatPicD("###", RowHeight));
    store(" SirkaFontuA", FormatPicD("###", CharWidth));
    store(" FontSizeA", FormatPicD("@@@@-", Font.Size));
    store(" FontStyleA", StyleWord(Font.Style));
}

// ---- Keys ----

void TfOkno::FieldKeyDown(int field, uint16_t& key, tShiftState shift) {
    // The press of a modifier arrives as a key of its own and must not replace LastKey.
    if (key == vkShift || key == vkControl || key == vkAlt) return;
    if (key == vkTab && !(shift & (ssCtrl | ssAlt))) {
        TabFromField(field, *Edits[field], !(shift & ssShift));
        key = 0;
        return;
    }
    // Each line starts again from the plain key, so with several modifiers held the last test
    // wins: Ctrl+Alt+F3 counts as Alt+F3.
    LastKey = key;
    if (shift & ssCtrl) LastKey = key + kCtrlKey;
    if (shift & ssShift) LastKey = key + kShiftKey;
    if (shift & ssAlt) LastKey = key + kAltKey;
    tEdit& box = *Edits[field];
    bool handled = DispatchFunctionKey(field, box);
    // Read only after the dispatch, which may change LastKey: F12 restores the old text and sets
    // Down, so the same key press goes on to leave the field. A key that nobody handled keeps its
    // code and reaches the box.
    int code = LastKey;
    if (code == vkEscape || code == vkDown || code == vkF2 || code == vkUp || code == gAdvanceKey1 ||
        code == gAdvanceKey2) {
        NavigateByKey(field, box, code);
        handled = true;
    }
    if (handled) key = 0;
}

bool TfOkno::DispatchFunctionKey(int field, tEdit& box) {
    switch (LastKey) {
    case vkF1: OknoHelp(field); break;
    case vkF3: OknoKeyF3(field); break;
    case vkF4: OknoKeyF4(field); break;
    case vkF5: OknoKeyF5(field); break;
    case vkF6: OknoKeyF6(field); break;
    case vkF7: OknoKeyF7(field); break;
    case vkF8: OknoKeyF8(field); break;
    case vkF9: OknoKeyF9(field); break;
    case vkF10: OknoKeyF10(field); break;
    case vkF11: OknoAppearance(0); break;
    case vkF12:
        box.SetText(Fields.Field(field).ValueBeforeEditing);
        LastKey = vkDown;
        break;
    case kCtrlKey + vkF1: OknoNotes(field); break;
    case kCtrlKey + vkF2: OknoStoredReports(field); break;
    case kCtrlKey + vkF3: OknoKeyCtrlF3(field); break;
    case kCtrlKey + vkF4: OknoKeyCtrlF4(field); break;
    case kCtrlKey + vkF5: OknoKeyCtrlF5(field); break;
    case kCtrlKey + vkF6: OknoKeyCtrlF6(field); break;
    case kCtrlKey + vkF7: OknoKeyCtrlF7(field); break;
    case kCtrlKey + vkF8: OknoKeyCtrlF8(field); break;
    case kCtrlKey + vkF9: RunCalculatorOnField(box); break;
    case kCtrlKey + vkF12: OknoKeyCtrlF12(field); break;
    case kShiftKey + vkF12: OknoKeyShiftF12(field); break;
    case kAltKey + vkF1: OknoKeyAltF1(field); break;
    case kAltKey + vkF2: OknoKeyAltF2(field); break;
    case kAltKey + vkF3: OknoKeyAltF3(field); break;
    case kAltKey + vkF4: OknoKeyAltF4(field); break;
    case kAltKey + vkF5: OknoKeyAltF5(field); break;
    case kAltKey + vkF6: OknoKeyAltF6(field); break;
    case kAltKey + vkF7: OknoKeyAltF7(field); break;
    case kAltKey + vkF8: OknoKeyAltF8(field); break;
    case kAltKey + vkF9: OknoKeyAltF9(field); break;
    case kAltKey + vkF10: OknoKeyAltF10(field); break;
    // Only sets the flag. The letters are converted when gAdvanceKey1 leaves the field, and the
    // flag is dropped then.
    case kCtrlKey + 'B': LetterConversion = true; break;
    default: return false;
    }
    return true;
}

void TfOkno::NavigateByKey(int field, tEdit& box, int code) {
    // Escape closes without reading or checking the box, so a refused value cannot keep the user
    // in the window.
    if (code == vkEscape) {
        Cancelled = 1;
        Close();
        return;
    }
    std::string value = box.Text();
    // FieldEnterKey runs for this key alone, and not when the key is set to Down; it gets the
    // value already laid out, before the check in OknoFieldExit.
    if (code == gAdvanceKey1 && code != vkDown) {
        if (LetterConversion) value = CzechKeysToDigits(value);
        LetterConversion = false;
        value = FormatOknoValue(field, value);
        FieldEnterKey(field, value);
        OknoFieldExit(field, value);
    } else {
        OknoFieldExit(field, value);
    }
    // The layout pads to the field's width; in the box those blanks would only be in the way of
    // typing.
    box.SetText(TrimRightBlanks(value));
    if (KeepsRefusedField(field)) return;
    if (code == vkF2) {
        OknoKeyF2(field);
        return;
    }
    MoveToField(field, code == vkUp ? -1 : +1);
}

// A value the field refuses keeps the user on it, with its message.
bool TfOkno::KeepsRefusedField(int field) {
    if (!FieldRefused(field)) return false;
    // The message here is for a value unfit for its type; a field refused through FieldWrong alone
    // is kept without it.
    if (FieldUnfit[field]) ShowWrongField(field);
    // Selects the whole text shortly afterwards, so that typing replaces the refused value.
    TimerError.SetEnabled(true);
    return true;
}

// Tab and Shift+Tab go on in the window's order, to its button as well, once the field took its
// value; a value it refuses keeps the user on it, as Down and Up do.
void TfOkno::TabFromField(int field, tEdit& box, bool forward) {
    std::string value = box.Text();
    OknoFieldExit(field, value);
    box.SetText(TrimRightBlanks(value));
    if (KeepsRefusedField(field)) return;
    // The value was checked above; without the flag the exit handler of the box would check it a
    // second time.
    MovingByKey = true;
    SelectNext(forward);
    MovingByKey = false;
}

// Looks for the next open field. With three fields of which the second is disabled, Down from 1
// goes to 3, Up from 1 wraps to 3, and Down from 3 confirms the window, or goes back to 1 when
// WrapFields is set.
void TfOkno::MoveToField(int from, int step) {
    for (int i = from + step;; i += step) {
        if (i > OknoFieldCount) {
            if (WrapFields == 0) {
                ConfirmOkno();
                return;
            }
            i = 1;
        }
        if (i < 1) i = OknoFieldCount;
        // Back at the start, no other field is open; without this test the walk would never end.
        if (i == from) return;
        if (FieldState[i] == 1) {
            MovingByKey = true;
            Edits[i]->SetFocus();
            MovingByKey = false;
            return;
        }
    }
}

void TfOkno::FieldEntered(int field) {
    // While the field left behind is refused, CurrentField stays on it, so the timer selects the
    // text there and not in the field just entered.
    if (CurrentField < 1 || CurrentField > OknoFieldCount || !FieldRefused(CurrentField)) CurrentField = field;
    std::string value = FormatOknoValue(field, Edits[field]->Text());
    OknoFieldChanged(field, value);
    Edits[field]->SetText(TrimRightBlanks(value));
    TimerError.SetEnabled(true);
}

void TfOkno::FieldLeftByMouse(int field) {
    // Moves made by keys were checked before the focus changed, and a box being freed is already
    // null.
    if (MovingByKey || !Edits[field]) return;
    std::string value = Edits[field]->Text();
    // The focus has already gone, so a refused value cannot hold it here; the mark stays in
    // FieldUnfit and ConfirmOkno stops on it.
    OknoFieldExit(field, value);
    Edits[field]->SetText(TrimRightBlanks(value));
}

void TfOkno::RunCalculatorOnField(tEdit& box) {
    double result = RunCalculator(StrToReal(box.Text()));
    // Without acceptance in the calculator the field keeps its text. The blanks that pad the
    // picture are removed before the number goes into the box.
    if (fKalk().Accepted) box.SetText(RemoveSpaces(FormatPic("############.##", result)));
}

TfOkno& fOkno() {
    static TfOkno form;
    return form;
}
