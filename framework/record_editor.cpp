// The record editor of TfSoub: a window generated from the field declarations, one label and
// one edit per field on a grid of character cells, and the editing of an existing record with
// its protection against a change made meanwhile by another workstation.
#include "framework/data_file.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxValue = 255;
constexpr int kOkButtonCells = 7;
// Editor rows lie (row height + 4) pixels apart, a label 6 pixels below its row's top.
constexpr int kRowGap = 4, kLabelOffset = 6;
// The edit sits this much above its label; both are placed by their vertical centre.
constexpr int kEditRaise = 2;

bool IsDateOrTime(uint8_t type) { return type == ftDateYmd || type == ftDate || type == ftTime; }

// A caption of one cell gets two, so that it stays readable beside its edit.
int LabelWidth(std::size_t characters) {
    int width = static_cast<int>(characters) * gCharWidth;
    return width == gCharWidth ? 2 * gCharWidth : width;
}

int LabelTop(int row) { return (row - 1) * (gRowHeight + kRowGap) + kLabelOffset; }

std::string StoredPicture(const char* picture, int value) { return FormatPicD(picture, static_cast<double>(value)); }

}  // namespace

void TfSoub::SaveOriginalValues() {
    for (int i = 1; i <= FieldDescriptors.Count(); ++i) {
        tFieldDescriptor& field = FieldDescriptors.Field(i);
        field.ValueBeforeEditing = field.Value;
    }
}

void TfSoub::SaveStoredValues() {
    for (int i = 1; i <= FieldDescriptors.Count(); ++i) {
        tFieldDescriptor& field = FieldDescriptors.Field(i);
        field.StoredValue = field.Value;
    }
}

void TfSoub::ValuesToEditor() {
    for (std::size_t i = 1; i < EditorControls.size(); ++i)
        EditorControls[i].Edit->SetText(FieldDescriptors.Field(static_cast<int>(i)).Value);
}

void TfSoub::EditorToValues() {
    for (std::size_t i = 1; i < EditorControls.size(); ++i)
        FieldDescriptors.Field(static_cast<int>(i)).Value = EditorControls[i].Edit->Text().substr(0, kMaxValue);
}

void TfSoub::EditRecord() {
    if (RecordCount < 1 || !EditAllowed || UpdateBanned()) return;
    EditingExisting = true;
    ReopenDataFile();
    if (CurrentRecord >= 1 && CurrentRecord <= RecordCount) {
        LoadRecord(CurrentRecord);
        RecordBeforeEditing.assign(MainBuffer, MainBuffer + RecordLength);
        UnpackRecord();
        SaveOriginalValues();
        ShowRecordEditor();
        if (!EditorCancelledFlag) SaveEditedRecord();
    }
    ReopenDataFile();
}

// The user edited without a lock; the edit is written only when the record on file is still,
// byte for byte, the one the edit began from. The comparison and the write run under the
// write lock, so another workstation's save cannot slip in between them.
void TfSoub::SaveEditedRecord() {
    bool changedElsewhere = false;
    {
        tRecordWriteLock lock(DataFilePath);
        LoadRecord(CurrentRecord);
        changedElsewhere = !std::equal(RecordBeforeEditing.begin(), RecordBeforeEditing.end(), MainBuffer);
        if (!changedElsewhere) {
            PackRecord();
            SaveStoredValues();
            DataChanged = true;
            WriteRecord(CurrentRecord);
        }
    }
    if (changedElsewhere) Messages().ShowMessage(kChangedByOtherUser);
    Redraw();
}

void TfSoub::ShowRecordEditor() {
    EditorCancelledFlag = true;
    BuildEditor();
    BeforeEditor();
    struct tFreeEditor {
        TfSoub& Window;
        ~tFreeEditor() {
            Window.EditorControls.clear();
            Window.OkButton = nullptr;
            Window.HelpLineEdit = nullptr;
            Window.EditorForm.reset();
            Window.EditorFieldIndex = -1;
        }
    } freeEditor{*this};
    EditorForm->ShowModal();
    EditorToValues();
    SaveEditorPlace();
}

void TfSoub::BuildEditor() {
    EditorForm = std::make_unique<tForm>(Name + "Editor");
    tForm& editor = *EditorForm;
    editor.Caption = EditorCaption;
    if (!gUserCode.empty()) editor.Caption += " Uživatel:"_cp + gUserCode;

    auto [l, t, r, b] = EditorCells;
    int top = (t - 1) * gRowHeight;
    int left = (l - 1) * gCharWidth;
    int height = (b - t + 1) * (gRowHeight + kRowGap);
    int width = (r - l + 2) * (gCharWidth + 1);
    auto stored = [this](const char* word) { return StrToInt0(GetReg(kWindowFile, FormKey + word)); };
    if (int v = stored(" AktLeft"); v > 0) left = v;
    if (int v = stored(" AktTop"); v > 0) top = v;
    if (int v = stored(" AktWidth"); v > 0) width = v;
    if (int v = stored(" AktHeight"); v > 0) height = v;
    if (int v = stored(" AktPaper"); v > 0) EditorPaper = static_cast<tColor>(v);
    int workWidth = 0, workHeight = 0;
    Application().WorkAreaSize(workWidth, workHeight);
    left = std::min(left, workWidth - 100);
    top = std::min(top, workHeight - 100);
    editor.SetBounds(left, top, width, height);
    editor.Color = EditorPaper;
    editor.Font.Color = EditorFontColour;
    editor.KeyPreview = true;
    editor.OnActivate = [this](tForm&) { EditorActivate(); };
    editor.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) { EditorKeyDown(EditorFieldIndex, key, shift); };

    EditorFieldIndex = 0;
    EditorControls.assign(static_cast<std::size_t>(FieldCount) + 1, {});
    for (int i = 1; i <= FieldCount; ++i) {
        const tFieldDescriptor& field = FieldDescriptors.Field(i);
        int state = FieldState[static_cast<std::size_t>(i)];
        tEditorControls& controls = EditorControls[static_cast<std::size_t>(i)];

        tLabel& label = editor.Create<tLabel>("Label" + std::to_string(i));
        label.Caption = field.Caption;
        label.AutoSize = false;
        label.Transparent = true;
        label.Font = editor.Font;
        label.SetBounds(field.Column * gCharWidth, LabelTop(field.Row), LabelWidth(field.Caption.size()), gRowHeight);
        label.Visible = state >= 0;
        controls.Label = &label;

        tEdit& edit = editor.Create<tEdit>("Edit" + std::to_string(i));
        edit.Color = EditorPaper;
        edit.Font = editor.Font;
        edit.SetText(field.Value);
        int cells = field.Width + (IsDateOrTime(field.TypeCode) ? 2 : 0) + 2;
        edit.SetBounds(label.Left + label.Width, label.Top - kEditRaise, cells * gCharWidth, gRowHeight + 2);
        edit.MaxLength = field.Width;
        edit.Tag = i;
        edit.TabOrder = i - 1;
        edit.Visible = state >= 0;
        edit.Enabled = state > 0;
        // The user lands on the whole value: typing replaces it.
        edit.OnEnter = [this, i, &edit](tControl&) {
            EditorFieldIndex = i;
            edit.SelectAll();
        };
        controls.Edit = &edit;

        if (state < 0) continue;
        if (EditorFieldIndex == 0) EditorFieldIndex = i;
        if (field.NoteColumn > 0) {
            tLabel& note = editor.Create<tLabel>("Note" + std::to_string(i));
            note.Caption = field.HelpText;
            note.AutoSize = false;
            note.Transparent = true;
            note.Font = editor.Font;
            note.SetBounds(field.NoteColumn * gCharWidth, LabelTop(field.NoteRow), LabelWidth(field.HelpText.size()),
                           gRowHeight);
            controls.Note = &note;
        }
    }

    tButton& ok = editor.Create<tButton>("OkButton");
    ok.Caption = "OK-F2";
    ok.Font = editor.Font;
    ok.SetBounds(width - (kOkButtonCells + 4) * gCharWidth, 4, kOkButtonCells * gCharWidth, gRowHeight);
    ok.TabOrder = FieldCount;
    ok.OnClick = [this](tControl&) { ConfirmEditor(); };
    OkButton = &ok;

    tEdit& help = editor.Create<tEdit>("HelpLineEdit");
    help.Font = editor.Font;
    help.Font.Style = 0;
    help.Font.Color = Rgb(240, 240, 240);
    help.Color = Rgb(0, 0, 128);
    help.ReadOnly = true;
    help.SetText(EditorHelpLine.substr(0, static_cast<std::size_t>(width / 6 + 1)));
    help.SetBounds(0, 0, width - gCharWidth, gRowHeight + 3);
    help.Top = height - 3 * help.Height + 6;
    help.Visible = HelpLineVisible;
    help.TabOrder = FieldCount + 1;
    HelpLineEdit = &help;

    if (EditorFieldIndex > 0 && EditorControls[static_cast<std::size_t>(EditorFieldIndex)].Edit->Enabled)
        editor.FocusControl(EditorControls[static_cast<std::size_t>(EditorFieldIndex)].Edit);
}

void TfSoub::SaveEditorPlace() {
    const tForm& editor = *EditorForm;
    SetReg(kWindowFile, FormKey + " AktLeft", StoredPicture("@@@@", editor.Left));
    SetReg(kWindowFile, FormKey + " AktTop", StoredPicture("@@@@", editor.Top));
    SetReg(kWindowFile, FormKey + " AktWidth", StoredPicture("@@@@", editor.Width));
    SetReg(kWindowFile, FormKey + " AktHeight", StoredPicture("@@@@", editor.Height));
    SetReg(kWindowFile, FormKey + " AktPaper", StoredPicture("-@@@@@@@@@@@", static_cast<int>(editor.Color)));
    SetReg(kWindowFile, FormKey + " AktColor", StoredPicture("-@@@@@@@@@@@", static_cast<int>(editor.Font.Color)));
}

// ---- Keys of the editor ----

void TfSoub::ConfirmEditor() {
    for (int i = 1; i <= FieldCount; ++i) {
        if (FieldState[static_cast<std::size_t>(i)] > 0 && FieldWrong[static_cast<std::size_t>(i)] > 0) {
            Messages().ShowMessage("Údaj "_cp + FieldDescriptors.Field(i).Caption + " je chybný"_cp);
            return;
        }
    }
    EditorCancelledFlag = false;
    if (EditorForm) EditorForm->Close();
}

void TfSoub::EditorKeyDown(int field, uint16_t& key, tShiftState shift) {
    (void)shift;
    bool onField = EditorForm->ActiveControl() != nullptr && EditorForm->ActiveControl() != OkButton;
    switch (key) {
    case vkEscape:
        key = 0;
        EditorCancelledFlag = true;
        EditorCancelled();
        EditorForm->Close();
        break;
    case vkF2:
        key = 0;
        ConfirmEditor();
        break;
    case vkEnter:
    case vkDown:
        if (!onField) break;  // Enter on the button presses it
        key = 0;
        MoveToField(field, +1);
        break;
    case vkUp:
        key = 0;
        MoveToField(field, -1);
        break;
    default:
        break;
    }
}

// The next enabled field in the direction of step; moving down past the last field confirms
// the editor unless the fields wrap, moving up past the first always wraps.
void TfSoub::MoveToField(int from, int step) {
    int i = from;
    for (int tries = 0; tries < FieldCount; ++tries) {
        i += step;
        if (i > FieldCount) {
            if (!WrapFields) {
                ConfirmEditor();
                return;
            }
            i = 1;
        }
        if (i < 1) i = FieldCount;
        if (FieldState[static_cast<std::size_t>(i)] >= 1) {
            EditorFieldIndex = i;
            EditorForm->FocusControl(EditorControls[static_cast<std::size_t>(i)].Edit);
            return;
        }
    }
}
