// The record editor of TfSoub: a window generated from the field declarations, one label and
// one edit per field on a grid of character cells, and the editing of an existing record with
// its protection against a change made meanwhile by another workstation.
#include "framework/data_file.h"
#include "framework/editor_look.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/text_fit.h"
#include "framework/text_font.h"
#include "framework/window_places.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <initializer_list>
#include <map>

namespace {

constexpr std::size_t kMaxValue = 255;
constexpr int kOkButtonCells = 7;
// Editor rows lie (row height + 4) pixels apart, a label 6 pixels below its row's top.
constexpr int kRecordEditorRowGap = 4, kLabelOffset = 6;
// The edit sits this much above its label; both are placed by their vertical centre.
constexpr int kEditRaise = 2;

// Date and time fields get two more cells for their separators; the companion editor also
// counts the long dates.
int ExtraCells(uint8_t type, bool companion) {
    bool extra = type == ftDateYmd || type == ftDate || type == ftTime ||
                 (companion && (type == ftDate8Ymd || type == ftDate8));
    return extra ? 2 : 0;
}

// A caption of one cell gets two, so that it stays readable beside its edit.
int LabelWidth(std::size_t characters) {
    int width = Scaled(static_cast<double>(characters) * gCharWidth);
    return width == gCharWidth ? 2 * gCharWidth : width;
}

int LabelTop(int row) { return Scaled(static_cast<double>(row - 1) * (gRowHeight + kRecordEditorRowGap)) + kLabelOffset; }

// A caption or a note at a column and line of the editor's character grid.
tLabel& AddEditorLabel(tForm& editor, const std::string& name, const std::string& text, int column, int row,
                       int height) {
    tLabel& label = editor.Create<tLabel>(name);
    label.Caption = text;
    label.AutoSize = false;
    label.Transparent = true;
    label.Font = editor.Font;
    label.SetBounds(Scaled(static_cast<double>(column) * gCharWidth), LabelTop(row), LabelWidth(text.size()), height);
    return label;
}

std::string StoredPicture(const char* picture, int value) { return FormatPicD(picture, static_cast<double>(value)); }

int HelpLineHeight() { return gRowHeight + 3; }

// The help line at the foot of an editor of the given height; kept on the last whole text row
// inside the frame.
int HelpLineTop(int height, int helpHeight) {
    int clientHeight = (height / gRowHeight - 2) * gRowHeight;
    return std::min(height - 3 * helpHeight + 6, clientHeight - helpHeight);
}

// The OK button stands at the right of the editor's first line.
int OkButtonLeft(int editorWidth) { return editorWidth - (kOkButtonCells + 4) * gCharWidth; }

// The controls that go together when an editor folds: a field's label, edit and its note on its
// line after it or on the next line under it; or a note on a line of its own.
struct tFoldGroup {
    std::vector<tControl*> Controls;
    int Field = 0;  // 0 for a note on a line of its own
    int Row = 0, Rows = 1, Left = 0, Right = 0;
    void Add(tControl* c) {
        if (!c || !c->Visible) return;
        Left = Controls.empty() ? c->Left : std::min(Left, c->Left);
        Right = std::max(Right, c->Left + c->Width);
        Controls.push_back(c);
    }
    void Move(int dx, int dy) {
        for (tControl* c : Controls) c->SetBounds(c->Left + dx, c->Top + dy, c->Width, c->Height);
        Left += dx;
        Right += dx;
    }
};

// Where a field's note goes when the field folds: with it when it stands after the edit on the
// field's line, or under the field on the next line (a ruler).
bool NoteGoesWithField(const tFieldDescriptor& field, const TfSoub::tEditorControls& c) {
    if (c.Note->Top == c.Label->Top) return c.Note->Left >= c.Edit->Left;
    return field.NoteRow == field.Row + 1 && c.Note->Left >= c.Label->Left &&
           c.Note->Left < c.Edit->Left + c.Edit->Width;
}

// The last line on which a field's box is shown, also where it lies under the help line or
// below the declared box: the editor grows to it, as the user has to reach every field.
int LastShownFieldRow(const tFieldList& fields, const std::vector<TfSoub::tEditorControls>& controls) {
    int last = 0;
    for (int i = 1; i < static_cast<int>(controls.size()); ++i) {
        const tEdit* edit = controls[static_cast<std::size_t>(i)].Edit;
        if (edit && edit->Visible) last = std::max(last, static_cast<int>(fields.Field(i).Row));
    }
    return last;
}

// The groups of the editor's fields in field order; lastRow gets the last line they take.
std::vector<tFoldGroup> FoldGroups(const tFieldList& fields, std::vector<TfSoub::tEditorControls>& controls,
                                   int& lastRow) {
    std::vector<tFoldGroup> groups;
    lastRow = 0;
    for (int i = 1; i < static_cast<int>(controls.size()); ++i) {
        const tFieldDescriptor& field = fields.Field(i);
        TfSoub::tEditorControls& c = controls[static_cast<std::size_t>(i)];
        tFoldGroup group;
        group.Field = i;
        group.Row = field.Row;
        group.Add(c.Label);
        group.Add(c.Edit);
        if (c.Note && c.Note->Visible && NoteGoesWithField(field, c)) {
            group.Add(c.Note);
            group.Rows = field.NoteRow - field.Row + 1;
        } else if (c.Note && c.Note->Visible) {
            tFoldGroup note;
            note.Row = field.NoteRow;
            note.Add(c.Note);
            groups.push_back(note);
        }
        if (!group.Controls.empty()) groups.push_back(group);
        lastRow = std::max({lastRow, static_cast<int>(field.Row), static_cast<int>(field.NoteRow)});
    }
    return groups;
}

// A folded field that has no caption of its own stood under a heading of its window, which it
// leaves: it takes the form's caption for it, and what follows the caption moves right.
void CaptionFoldedField(TfSoub& window, tFoldGroup& group, std::vector<TfSoub::tEditorControls>& controls) {
    if (group.Field == 0) return;
    TfSoub::tEditorControls& c = controls[static_cast<std::size_t>(group.Field)];
    std::string caption = window.FoldedCaption(group.Field);
    if (caption.empty() || !c.Label->Caption.empty()) return;
    int width = LabelWidth(caption.size());
    c.Label->Caption = caption;
    c.Label->SetBounds(c.Label->Left, c.Label->Top, width, c.Label->Height);
    for (tControl* moved : group.Controls)
        if (moved != c.Label) moved->SetBounds(moved->Left + width, moved->Top, moved->Width, moved->Height);
    group.Right += width;
}

// A note declared where another field's box lies would stay hidden under that box, whatever a
// form writes into it: it stands after its own field's box, on the field's line.
void MoveHiddenNotes(std::vector<TfSoub::tEditorControls>& controls) {
    auto under = [&](const tLabel& note) {
        for (const TfSoub::tEditorControls& other : controls)
            if (other.Edit && other.Edit->Visible && other.Label->Top == note.Top && note.Left >= other.Edit->Left &&
                note.Left < other.Edit->Left + other.Edit->Width)
                return true;
        return false;
    };
    for (TfSoub::tEditorControls& c : controls)
        if (c.Note && under(*c.Note))
            c.Note->SetBounds(c.Edit->Left + c.Edit->Width + gCharWidth, c.Label->Top, c.Note->Width, c.Note->Height);
}

// The width that holds every field on its declared line inside the frame, the first line's
// clear of the OK button, as far as the screen allows; never less than the declared width.
int WidthForFields(const std::vector<tFoldGroup>& groups, int width, int areaWidth) {
    int cells = 0;
    for (const tFoldGroup& group : groups)
        cells = std::max(cells, (group.Right + gCharWidth - 1) / gCharWidth + (group.Row == 1 ? kOkButtonCells + 4 : 2));
    return std::max(width, std::min(areaWidth, cells * gCharWidth));
}

// Sets the groups folded under one line out from the first field column on the lines from
// `line`, as many beside each other as fit; gives the lines they take.
int SetOutFolded(TfSoub& window, const std::vector<tFoldGroup*>& folded,
                 std::vector<TfSoub::tEditorControls>& controls, int line, int firstColumn, int limit) {
    int row = line, rows = 0, x = firstColumn;
    for (tFoldGroup* group : folded) {
        CaptionFoldedField(window, *group, controls);
        if (x > firstColumn && x + group->Right - group->Left > limit) {
            row += rows;
            rows = 0;
            x = firstColumn;
        }
        int span = group->Right - group->Left;
        group->Move(x - group->Left, LabelTop(row) - LabelTop(group->Row));
        x += span + gCharWidth;
        rows = std::max(rows, group->Rows);
    }
    return row + rows - line;
}

// Folds the groups that lie beyond `limit`, or on the first line beyond `okLeft`, onto lines
// inserted under the field before them, and moves the lines under those down; gives the lines
// inserted, 0 where nothing folds.
int FoldInFieldOrder(TfSoub& window, std::vector<tFoldGroup>& groups, std::vector<TfSoub::tEditorControls>& controls,
                     int limit, int okLeft) {
    std::map<int, std::vector<tFoldGroup*>> folded;  // by the last line of the field before them
    std::vector<tFoldGroup*> staying;
    int under = 0, firstColumn = groups.empty() ? 0 : groups.front().Left;
    for (tFoldGroup& group : groups) {
        firstColumn = std::min(firstColumn, group.Left);
        if (group.Right > limit || (group.Row == 1 && group.Right > okLeft)) {
            folded[under > 0 ? under : group.Row].push_back(&group);
        } else {
            staying.push_back(&group);
            under = group.Row + group.Rows - 1;
        }
    }
    std::vector<std::pair<int, int>> inserted;  // the line they went under, the lines they take
    int insertedLines = 0;
    for (auto& [line, block] : folded) {
        int lines = SetOutFolded(window, block, controls, line + 1 + insertedLines, firstColumn, limit);
        inserted.emplace_back(line, lines);
        insertedLines += lines;
    }
    for (tFoldGroup* group : staying) {
        int down = 0;
        for (auto [line, lines] : inserted) down += line < group->Row ? lines : 0;
        group->Move(0, LabelTop(group->Row + down) - LabelTop(group->Row));
    }
    return insertedLines;
}

}  // namespace

// An editor narrower than its fields is widened to hold them, as far as the screen allows; one
// wider than the screen is made as wide as the screen. A field that would still lie beyond its
// right edge or under its OK button folds onto a line of its own inserted under the field before
// it, and the lines under it move down: the fields keep their order down the editor, so the
// cursor never goes back up. An editor taller than the screen, as declared, folded or grown to
// its last field, is made as high as the screen and scrolls with the field that has the focus,
// its help line kept on its last line. The item card beside another editor keeps its width.
void TfSoub::FoldToScreen(tForm& editor, std::vector<tEditorControls>& controls, bool companion) {
    int areaWidth = 0, areaHeight = 0;
    Application().WorkAreaSize(areaWidth, areaHeight);
    int lastRow = 0;
    std::vector<tFoldGroup> groups = FoldGroups(FieldDescriptors, controls, lastRow);
    int width = std::min(areaWidth, companion ? editor.Width : WidthForFields(groups, editor.Width, areaWidth));
    int height = editor.Height;
    int limit = (width / gCharWidth - 2) * gCharWidth, okLeft = companion ? limit : OkButtonLeft(width);
    int insertedLines = FoldInFieldOrder(*this, groups, controls, limit, okLeft);
    // The help line goes under every line of an editor widened or folded to its fields, else under
    // its last field: a field under it or below the box would be typed into unseen.
    bool fitted = insertedLines > 0 || width > std::min(editor.Width, areaWidth);
    int last = fitted ? lastRow + insertedLines : LastShownFieldRow(FieldDescriptors, controls);
    while (HelpLineTop(height, HelpLineHeight()) < LabelTop(last) + gRowHeight) height += gRowHeight;
    if (height > areaHeight) {
        height = areaHeight;
        editor.AutoScroll = true;
    }
    editor.SetBounds(std::min(editor.Left, std::max(0, areaWidth - width)), editor.Top, width, height);
}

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
    PadFieldValues();
}

void TfSoub::EditRecord() {
    if (RecordCount < 1 || !EditAllowed || UpdateBanned()) return;
    EditingExisting = true;
    ReopenDataFile();
    if (CurrentRecord >= 1 && CurrentRecord <= RecordCount) {
        ReadRecord(CurrentRecord);
        RecordBeforeEditing.assign(MainBuffer, MainBuffer + RecordLength);
        UnpackRecord();
        SaveOriginalValues();
        ShowRecordEditor();
        if (!EditorCancelledFlag) SaveEditedRecord();
    }
    ReopenDataFile();
    // Drawn after the reopen, so the list shows the file as it now is.
    if (!EditorCancelledFlag) Redraw();
}

// The user edited without a lock; the edit is written only when the record on file is still,
// byte for byte, the one the edit began from. The comparison and the write run under the
// write lock, so another workstation's save cannot slip in between them.
void TfSoub::SaveEditedRecord() {
    // The ban may have come while the user was typing.
    if (UpdateBanned()) return;
    bool changedElsewhere = false;
    {
        tRecordWriteLock lock(DataFilePath);
        WriteLockTaken();
        // A record that cannot be read again is not overwritten either.
        bool read = ReadRecordChecked(CurrentRecord);
        changedElsewhere = read && !std::equal(RecordBeforeEditing.begin(), RecordBeforeEditing.end(), MainBuffer);
        if (read && !changedElsewhere) {
            PackRecord();
            SaveStoredValues();
            DataChanged = true;
            WriteRecord(CurrentRecord);
            AfterLockedWrite();
        }
    }
    if (changedElsewhere) Messages().ShowMessage(kChangedByOtherUser);
}

void TfSoub::ShowRecordEditor() {
    EditorCancelledFlag = true;
    FieldUnfit.assign(static_cast<std::size_t>(FieldCount) + 1, false);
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
    SaveEditorPlace(*EditorForm, EditorPlacedSize, EditorForm->Color, EditorForm->Font.Color);
}

// Place and size from the editor box in character cells, replaced by the place the window was
// left at, and kept on the screen. The record editor takes a saved paper above 0, the
// companion editor any saved paper but 0.
void TfSoub::PlaceEditorWindow(tForm& editor, bool companion) {
    editor.Caption = EditorCaption;
    if (!gUserCode.empty()) editor.Caption += " Uživatel:"_cp + gUserCode;
    auto [l, t, r, b] = EditorCells;
    editor.Top = (t - 1) * gRowHeight;
    editor.Left = (l - 1) * gCharWidth;
    editor.Height = Scaled(static_cast<double>(b - t + 1) * (gRowHeight + kRecordEditorRowGap));
    editor.Width = (r - l + 2) * (gCharWidth + 1);
    auto stored = [this](const char* word) { return StrToInt0(GetReg(kWindowFile, FormKey + word)); };
    if (int v = stored(" AktLeft"); v > 0) editor.Left = v;
    if (int v = stored(" AktTop"); v > 0) editor.Top = v;
    if (int v = stored(" AktWidth"); v > 0) editor.Width = v;
    if (int v = stored(" AktHeight"); v > 0) editor.Height = v;
    int paper = stored(" AktPaper");
    if (companion ? paper != 0 : paper > 0) EditorPaper = static_cast<tColor>(paper);
    (companion ? CompanionPlacedSize : EditorPlacedSize) = {editor.Width, editor.Height};
    KeepOnScreen(editor);
    editor.SetBounds(editor.Left, editor.Top, editor.Width, editor.Height);
    editor.Color = EditorPaper;
}

// One label and one edit per field, and a note label where the field declares one. The
// companion editor only shows: its labels are lower, its edits carry no events, and a field
// shown but not enabled keeps its edit enabled.
std::vector<TfSoub::tEditorControls> TfSoub::BuildFieldControls(tForm& editor, bool companion) {
    std::vector<tEditorControls> all(static_cast<std::size_t>(FieldCount) + 1);
    for (int i = 1; i <= FieldCount; ++i) {
        const tFieldDescriptor& field = FieldDescriptors.Field(i);
        int state = FieldState[static_cast<std::size_t>(i)];
        tEditorControls& controls = all[static_cast<std::size_t>(i)];

        int labelHeight = companion ? Scaled(gRowHeight - 2) : gRowHeight;
        tLabel& label = AddEditorLabel(editor, "Label" + std::to_string(i), field.Caption, field.Column, field.Row,
                                       labelHeight);
        label.Visible = state >= 0;
        controls.Label = &label;

        tEdit& edit = editor.Create<tEdit>("Edit" + std::to_string(i));
        edit.Color = EditorPaper;
        edit.Font = editor.Font;
        edit.SetText(field.Value);
        int cells = field.Width + ExtraCells(field.TypeCode, companion) + 2;
        edit.SetBounds(label.Left + label.Width, label.Top - kEditRaise, Scaled(static_cast<double>(cells) * gCharWidth),
                       Scaled(companion ? gRowHeight : gRowHeight + 2));
        edit.MaxLength = static_cast<int>(TextWidth(field));
        edit.NumberBox = IsNumericField(field);
        edit.Tag = i;
        edit.TabOrder = i - 1;
        edit.Visible = state >= 0;
        edit.Enabled = companion ? state >= 0 : state > 0;
        controls.Edit = &edit;

        if (state < 0 || field.NoteColumn == 0) continue;
        controls.Note = &AddEditorLabel(editor, "Note" + std::to_string(i), field.HelpText, field.NoteColumn,
                                        field.NoteRow, labelHeight);
        // Forms write names into notes once the editor is up: a note shows its text whole,
        // however short the declared one was.
        controls.Note->AutoSize = true;
    }
    MoveHiddenNotes(all);
    return all;
}

void TfSoub::BuildEditor() {
    EditorForm = std::make_unique<tForm>(Name + "Editor");
    tForm& editor = *EditorForm;
    LoadEditorFont(FormKey, EditorFontColour, EditorPaper, editor.Font.Name, FontStyleWord(editor.Font.Style),
                   std::to_string(editor.Font.Size));
    editor.Font.Name = gEditorFontName;
    editor.Font.Size = StrToInt0(gEditorFontSize);
    ApplyFontStyleWord(gEditorFontStyle, editor.Font);
    EditorFontColour = gEditorFontColour;
    PlaceEditorWindow(editor, false);
    editor.Font.Color = EditorFontColour;
    editor.OnActivate = [this](tForm&) { EditorActivate(); };

    EditorControls = BuildFieldControls(editor, false);
    FoldToScreen(editor, EditorControls, false);
    FieldLeft.assign(EditorControls.size(), false);
    EditorFieldIndex = 0;
    for (int i = 1; i <= FieldCount; ++i) {
        BindFieldEvents(*EditorControls[static_cast<std::size_t>(i)].Edit);
        if (EditorFieldIndex == 0 && FieldState[static_cast<std::size_t>(i)] >= 0) EditorFieldIndex = i;
    }
    // Esc leaves the editor from the button and the help line as well.
    editor.KeyPreview = true;
    editor.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEscape || (EditorForm->ActiveControl() && EditorForm->ActiveControl()->Tag > 0)) return;
        key = 0;
        LastKey = vkEscape;
        ProcessEditorKey();
    };

    int width = editor.Width, height = editor.Height;
    tButton& ok = editor.Create<tButton>("OkButton");
    ok.Caption = "OK-F2";
    ok.Font = editor.Font;
    ok.SetBounds(OkButtonLeft(width), 4, kOkButtonCells * gCharWidth, gRowHeight);
    ok.TabOrder = FieldCount;
    // Pressing the button, or any key that reaches it, confirms the editor.
    ok.OnMouseDown = [this](tControl&, tMouseButton, tShiftState, int, int) { ConfirmEditor(); };
    ok.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        key = 0;
        ConfirmEditor();
    };
    OkButton = &ok;

    tEdit& help = editor.Create<tEdit>("HelpLineEdit");
    help.Font = editor.Font;
    help.Font.Style = 0;
    help.Font.Color = Rgb(240, 240, 240);
    help.Color = Rgb(0, 0, 128);
    help.ReadOnly = true;
    // The keys that fit inside the frame, each whole.
    help.SetText(WrapHelpKeys(EditorHelpLine, width / gCharWidth - 2, 1).front());
    help.SetBounds(0, 0, width - gCharWidth, HelpLineHeight());
    help.Top = HelpLineTop(height, help.Height);
    help.Visible = HelpLineVisible;
    help.TabOrder = FieldCount + 1;
    editor.Foot = &help;
    HelpLineEdit = &help;

    // A right click makes room: the content scrolls when it does not fit, the help line goes.
    editor.OnMouseDown = [this](tControl&, tMouseButton button, tShiftState, int, int) {
        if (button != tMouseButton::Right) return;
        EditorForm->AutoScroll = true;
        if (HelpLineEdit) HelpLineEdit->Visible = false;
    };

    if (EditorFieldIndex > 0 && EditorControls[static_cast<std::size_t>(EditorFieldIndex)].Edit->Enabled)
        editor.FocusControl(EditorControls[static_cast<std::size_t>(EditorFieldIndex)].Edit);
}

void TfSoub::BindFieldEvents(tEdit& box) {
    box.OnEnter = [this](tControl& sender) { EditorEnter(static_cast<tEdit&>(sender)); };
    box.OnExit = [this](tControl& sender) { EditorExit(static_cast<tEdit&>(sender)); };
    box.OnKeyDown = [this](tControl& sender, uint16_t& key, tShiftState shift) {
        EditorKeyDown(static_cast<tEdit&>(sender), key, shift);
    };
    // Tab and Shift+Tab are keys of the key step, which leaves the field before the focus moves
    // on or back, as Down and Up do.
    box.WantTabs = true;
    // The click is the editor's to handle before the focus moves (see EditorMouseDown).
    box.FocusOnPress = false;
    box.OnMouseDown = [this](tControl& sender, tMouseButton button, tShiftState, int, int) {
        EditorMouseDown(static_cast<tEdit&>(sender), button);
    };
}

void TfSoub::ShowEmbeddedEditor(tControl* focus) {
    EditorCancelledFlag = true;
    if (!CompanionEditor) {
        CompanionEditor = std::make_unique<tForm>(Name + "Companion");
        tForm& companion = *CompanionEditor;
        PlaceEditorWindow(companion, true);
        companion.Font.Name = gTextFontName;
        companion.Font.Size = StrToInt0(gTextFontSize);
        companion.Font.Color = ListFontColour;
        ApplyFontStyleWord(gTextFontStyle, companion.Font);
        // The window's own font, unless the shared look sets one font for every window.
        if (!gSharedTextFont) {
            ApplyFontStyleWord(GetReg(kWindowFile, FormKey + " AktFontStyle"), companion.Font);
            std::string name = GetReg(kWindowFile, FormKey + " AktFontName");
            if (!name.empty()) companion.Font.Name = name;
            if (int size = StrToInt0(GetReg(kWindowFile, FormKey + " AktFontSize")); size > 0) companion.Font.Size = size;
            if (int colour = StrToInt0(GetReg(kWindowFile, FormKey + " AktColor")); colour != 0)
                EditorFontColour = companion.Font.Color = static_cast<tColor>(colour);
        }
        RowHeight = gRowHeight;
        CharWidth = gCharWidth;
        CompanionControls = BuildFieldControls(companion, true);
        FoldToScreen(companion, CompanionControls, true);
    }
    ShowCompanionTexts();
    CompanionEditor->OnActivate = [this](tForm&) { EditorActivate(); };
    CompanionEditor->Show();
    if (focus) focus->SetFocus();
}

void TfSoub::ShowCompanionTexts() {
    for (int i = 1; i <= FieldCount; ++i) {
        const tFieldDescriptor& field = FieldDescriptors.Field(i);
        tEditorControls& controls = CompanionControls[static_cast<std::size_t>(i)];
        controls.Label->Caption = field.Caption;
        if (controls.Note) controls.Note->Caption = field.HelpText;
        controls.Edit->SetText(field.Value);
    }
}

void TfSoub::FoldEmbeddedEditor(int width) {
    if (!CompanionEditor || width >= CompanionEditor->Width) return;
    tForm& companion = *CompanionEditor;
    companion.FocusControl(nullptr);
    for (const tEditorControls& c : CompanionControls)
        for (tControl* control : std::initializer_list<tControl*>{c.Label, c.Edit, c.Note})
            if (control) companion.Free(*control);
    companion.AutoScroll = false;
    companion.SetBounds(companion.Left, companion.Top, width, CompanionPlacedSize.Height);
    CompanionControls = BuildFieldControls(companion, true);
    FoldToScreen(companion, CompanionControls, true);
    ShowCompanionTexts();
}

void TfSoub::CloseEmbeddedEditor() {
    if (!CompanionEditor) return;
    SaveEditorPlace(*CompanionEditor, CompanionPlacedSize, EditorPaper, EditorFontColour);
    CompanionControls.clear();
    CompanionEditor.reset();
}

void TfSoub::SaveEditorPlace(const tForm& editor, const tPlacedSize& size, tColor paper, tColor fontColour) {
    SetReg(kWindowFile, FormKey + " AktLeft", StoredPicture("@@@@", editor.Left));
    SetReg(kWindowFile, FormKey + " AktTop", StoredPicture("@@@@", editor.Top));
    SetReg(kWindowFile, FormKey + " AktWidth", StoredPicture("@@@@", size.Width));
    SetReg(kWindowFile, FormKey + " AktHeight", StoredPicture("@@@@", size.Height));
    SetReg(kWindowFile, FormKey + " AktPaper", StoredPicture("-@@@@@@@@@@@", static_cast<int>(paper)));
    SetReg(kWindowFile, FormKey + " AktColor", StoredPicture("-@@@@@@@@@@@", static_cast<int>(fontColour)));
}
