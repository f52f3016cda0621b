// Drawing, layout, place and look of the list windows, positioning and sort-index browsing.
#include "framework/list_window.h"

#include "framework/text_font.h"
#include "framework/window_places.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/text_fit.h"
#include "runtime/file_helpers.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

constexpr int kMinWidth = 200, kMinHeight = 180;
constexpr int kScreenMargin = 100;
constexpr int kMarkColumnWidth = 10;
constexpr int kWidthOfBadGroup = 200;
const char kMarkSign = 17;
constexpr int kSearchBoxLeft = 88, kSearchLineGap = 8;

std::string Number7(int value) { return FormatPicD("#######", static_cast<double>(value)); }

}  // namespace

// ---- Look and place ----

void TfRol::LoadLook() {
    LoadTextFont(FormKey, ListFontColour, ListColour);
    sgRol.Font.Name = gTextFontName;
    sgRol.Font.Size = StrToInt0(gTextFontSize);
    ApplyFontStyleWord(gTextFontStyle, sgRol.Font);
    gTextFontColor = ListFontColour;
    gTextFontPaper = ListColour;
    CharWidth = std::max(1, gCharWidth);
    RowHeight = std::max(1, gRowHeight);
    sgRol.Font.Color = ListFontColour;
    sgRol.Color = ListColour;
}

void TfRol::PlaceWindow() {
    auto [l, t, r, b] = ListCells;
    int top = (t - 1) * RowHeight, left = (l - 1) * CharWidth;
    int width = (r - l + 1) * CharWidth, height = (b - t + 8) * RowHeight;
    auto stored = [this](const char* word) { return StrToInt0(GetReg(kWindowFile, FormKey + word)); };
    if (int v = stored(" Left"); v > 0) left = v;
    if (int v = stored(" Top"); v > 0) top = v;
    if (int v = stored(" Width"); v > 0) width = v;
    if (int v = stored(" Height"); v > 0) height = v;
    height = std::max(height, kMinHeight);
    width = std::max(width, kMinWidth);
    int areaWidth = 0, areaHeight = 0;
    Application().WorkAreaSize(areaWidth, areaHeight);
    left = std::min(left, areaWidth - kScreenMargin);
    top = std::min(top, areaHeight - kScreenMargin);
    // A terminal shows nothing beyond its edges: a window larger than the screen is made as
    // large as the screen, so that its rows, search line and help line lie on it.
    Given = {width, height};
    width = std::min(width, std::max(kMinWidth, areaWidth));
    height = std::min(height, std::max(kMinHeight, areaHeight));
    Fitted = {width, height};
    Wanted = Given;
    bool wasOpen = ListOpen;
    ListOpen = false;  // the resize event lays out only an open list
    SetBounds(left, top, width, height);
    ListOpen = wasOpen;
    FitRowsToWindow();
}

// A window too low for any row still shows one, so that paging has a page size. A help line on
// two rows takes one of the list's.
void TfRol::FitRowsToWindow() {
    RowsFit = std::max(1, Height / (Scaled(RowHeight) + 1) - 7 - ReservedRows - (static_cast<int>(HelpLineRows().size()) - 1));
    CharsFit = Width / std::max(1, Scaled(CharWidth));
}

void TfRol::PlaceControlsUnderGrid() {
    for (tControl* c : std::initializer_list<tControl*>{&eHled, &lhled, &lKolik}) c->Font = sgRol.Font;
    lKolik.Font.Color = gScrambleOutput ? clRed : ListFontColour;
    lhled.Font.Color = ListFontColour;
}

void TfRol::FormResize() {
    if (!ListOpen) return;
    if (!FittingToScreen) Wanted = {Width, Height};
    FitRowsToWindow();
    LayoutList();
    PlaceScrollBar();
}

void TfRol::ScreenResized() {
    if (!ListOpen) return;
    int areaWidth = 0, areaHeight = 0;
    Application().WorkAreaSize(areaWidth, areaHeight);
    int width = std::min(Wanted.Width, std::max(kMinWidth, areaWidth));
    int height = std::min(Wanted.Height, std::max(kMinHeight, areaHeight));
    Fitted = width < Wanted.Width || height < Wanted.Height ? tSize{width, height} : Given;
    FittingToScreen = true;
    SetBounds(Left, Top, width, height);
    FittingToScreen = false;
}

// ---- Layout ----

void TfRol::LayoutList() {
    sgRol.DefaultRowHeight = Scaled(RowHeight);
    RowsShown = std::min(RowsFit, RecordCount);
    if (!PresetHeads) {
        ColumnCount = FieldCount - UnlistedFields;
        ColumnHeads.assign(static_cast<std::size_t>(ColumnCount), {});
        for (int i = 1; i <= ColumnCount && i + UnlistedFields <= FieldDescriptors.Count(); ++i)
            ColumnHeads[static_cast<std::size_t>(i - 1)] = FieldDescriptors.Field(i + UnlistedFields).Caption;
    }
    ColumnHeads.resize(static_cast<std::size_t>(std::max(ColumnCount, 0)));
    ColumnText.resize(static_cast<std::size_t>(std::max(ColumnCount, FieldCount)));
    sgRol.RowCount = RowsShown + 1;
    sgRol.ColCount = ColumnCount + 1;
    sgRol.SetColWidth(0, kMarkColumnWidth);

    int total = 0;
    std::string stored = ColumnCount >= 2 ? GetReg(kWindowFile, FormKey + " Gridy") : std::string();
    if (!stored.empty()) {
        for (std::size_t at = 0, column = 0; at < stored.size(); at += 3, ++column) {
            int width = StrToInt0(stored.substr(at, 3));
            if (width < 1) width = kWidthOfBadGroup;
            int c = static_cast<int>(column);
            // A width stored before the column's numbers grew would show them as "#".
            if (c >= 1 && c <= ColumnCount && ColumnKind(c) == tCellKind::Number)
                width = std::max(width, Scaled((ColumnChars(c) + 1) * CharWidth));
            if (c < sgRol.ColCount) sgRol.SetColWidth(c, width);
            total += width;
        }
    } else {
        for (int i = 1; i <= ColumnCount; ++i) {
            int width = Scaled((ColumnChars(i) + 1) * CharWidth);
            sgRol.SetColWidth(i, width);
            total += width;
        }
    }
    for (int i = 1; i <= ColumnCount; ++i) sgRol.SetColKind(i, ColumnKind(i));
    sgRol.Height = (Scaled(RowHeight) + 1) * (sgRol.RowCount + 2);
    sgRol.Width = total;

    int helpTop = Height - 2 * lHelp.Height - 15;
    for (tEdit* help : {&lHelp, &lHelp2}) {
        help->Color = clNavy;
        help->Font.Color = 0xF0F0F0;
        help->Font.Style = fsBold;
        help->Left = 0;
        help->Width = Width - 6;
    }
    lHelp.Top = HelpLineRows().size() > 1 ? helpTop - RowHeight : helpTop;
    lHelp2.Top = helpTop;
    if (sgRol.ColCount > 2) sgRol.Width = Width - 20;
    Redraw();
    PlaceScrollBar();
}

// The field column i shows, or nullptr where a form set columns of its own.
const tFieldDescriptor* TfRol::ColumnField(int i) const {
    int f = i + UnlistedFields;
    bool fieldColumn = f <= FieldDescriptors.Count() && (!PresetHeads || ColumnCount == FieldCount);
    return fieldColumn ? &FieldDescriptors.Field(f) : nullptr;
}

// A field's column holds numbers or texts as the field's type says (an item number is a text:
// cut at the window's edge, it shows its first characters); a form's own column is guessed.
tCellKind TfRol::ColumnKind(int i) const {
    const tFieldDescriptor* field = ColumnField(i);
    if (!field) return tCellKind::Guess;
    return IsNumericField(*field) ? tCellKind::Number : tCellKind::Text;
}

// The characters column i shows: its field's value, or the heading a form set. Every font takes
// one cell a character on a terminal, so the width is the same whenever a form sets its font.
int TfRol::ColumnChars(int i) const {
    int heading = static_cast<int>(ColumnHeads[static_cast<std::size_t>(i - 1)].size());
    const tFieldDescriptor* column = ColumnField(i);
    if (!column) return heading;
    const tFieldDescriptor& field = *column;
    int wide = field.TypeCode == ftDateYmd || field.TypeCode == ftDate || field.TypeCode == ftTime;
    int value = static_cast<int>(field.Value.size()) + wide;
    // A form's own headings are read whole; a field's caption is cut to its value, as it always was.
    return PresetHeads ? std::max(value, heading) : value;
}

namespace {

constexpr int kHelpRowsMost = 2;

// The help text from the character offset on (the help texts begin with a blank, which is thus
// not shown at the first offset), at most 250 characters.
std::string HelpFrom(const std::string& help, int offset) {
    std::size_t from = static_cast<std::size_t>(std::max(0, offset));
    return from < help.size() ? help.substr(from, 250) : std::string();
}

}  // namespace

// The help line on the cells inside the window's frame.
std::vector<std::string> TfRol::HelpLineRows() const {
    int cells = Width / std::max(1, CharWidth) - 2;
    return WrapHelpKeys(HelpFrom(ListHelpLine, CharOffset), cells, kHelpRowsMost);
}

void TfRol::ShowHelpLine() {
    std::vector<std::string> rows = HelpLineRows();
    bool twoRows = rows.size() > 1;
    if (twoRows != lHelp2.Visible && ListOpen) {
        // The list gives a row up to the help line's second, or takes it back.
        lHelp2.Visible = twoRows;
        FitRowsToWindow();
        LayoutList();
        return;
    }
    lHelp2.Visible = twoRows;
    lHelp.SetText(rows[0]);
    lHelp2.SetText(twoRows ? rows[1] : std::string());
}

void TfRol::ResizeGrid() {
    SizeGridToRows();
    Redraw();
}

// The scroll bar follows the grid's height: its column overlaps the grid's last cell, which a
// bar shorter than a grown grid would leave showing beneath it.
void TfRol::SizeGridToRows() {
    sgRol.RowCount = RowsShown + 1;
    sgRol.Height = (Scaled(RowHeight) + 1) * (sgRol.RowCount + 2);
    PlaceScrollBar();
}

void TfRol::PlaceScrollBar() {
    ScrollBar1.Top = sgRol.Top + 2;
    ScrollBar1.Height = sgRol.Height - 4;
    ScrollBar1.Left = sgRol.Width;
    if (Width - 5 < ScrollBar1.Left + ScrollBar1.Width) ScrollBar1.Left = Width - ScrollBar1.Width - 10;
}

void TfRol::ScrollBar1Change() {
    int position = ScrollBar1.Position();
    CurrentRecord = position;
    if (position < RecordCount - RowsShown + 1) TopOffset = position;
    TopOffset = std::max(0, TopOffset);
    Redraw();
}

// ---- Drawing ----

std::string TfRol::RowText(int n) {
    ReadDisplayRecord(n);
    UnpackDisplayRecord();
    std::string text;
    for (int i = 1; i <= FieldCount && i <= static_cast<int>(ColumnText.size()); ++i)
        text += ColumnText[static_cast<std::size_t>(i - 1)] + " ";
    return text;
}

std::string TfRol::CounterText(int position) const {
    return Number7(RecordCount) + "/" + Number7(position) + "  Vybráno:"_cp +
           FormatPicD("######", static_cast<double>(MarkedCount));
}

void TfRol::ShowCounter(int position) { lKolik.Caption = CounterText(position); }

void TfRol::ShowListProgress(int maximum) {
    Panel1.SetBounds(sgRol.Left + 4 * CharWidth, sgRol.Top + 2 * RowHeight, 44 * CharWidth, RowHeight);
    BarSrt.SetBounds(CharWidth, 0, 42 * CharWidth, RowHeight);
    LabSrt.Visible = false;
    BarSrt.Max = std::max(1, maximum);
    SetListProgress(0);
    Panel1.Visible = true;
}

void TfRol::SetListProgress(int position) {
    BarSrt.Position = position;
    Repaint();
}

void TfRol::HideListProgress() { Panel1.Visible = false; }

namespace {

std::atomic<int> gShownFileErrors{0};

}  // namespace

int ShownFileErrors() { return gShownFileErrors.load(); }

void NoteShownFileError() { ++gShownFileErrors; }

void TfRol::ShowRedrawError(const tIoError& error) {
    NoteShownFileError();
    Messages().ShowMessage(UserPrefix() + "cte soubor: err " + IntToStrW(error.Code, 6));
}

void TfRol::Redraw() {
    RowsShown = std::max(0, std::min(RowsShown, RecordCount));
    sgRol.Color = ListColour;
    sgRol.RowCount = RowsShown + 1;
    sgRol.LeftCol = std::max(1, LeftColumn);
    sgRol.TopRow = 1;
    sgRol.FixedRows = 1;
    if (ColumnText.size() < static_cast<std::size_t>(std::max(ColumnCount, FieldCount)))
        ColumnText.resize(static_cast<std::size_t>(std::max(ColumnCount, FieldCount)));
    for (int i = 1; i <= ColumnCount; ++i) sgRol.Cells(i, 0) = ColumnHeads[static_cast<std::size_t>(i - 1)];
    bool byCharacters = CharScroll || ColumnCount == 1;
    std::size_t charsLeftOut = static_cast<std::size_t>(std::max(CharOffset - 1, 0));
    if (ColumnCount == 1) {
        std::string& heading = sgRol.Cells(1, 0);
        heading.erase(0, std::min(charsLeftOut, heading.size()));
    }
    bool failed = false;
    for (int r = 1; r <= RowsShown; ++r) {
        int p = TopOffset + r;
        if (p > RecordCount) {
            for (int i = 1; i <= ColumnCount; ++i) sgRol.Cells(i, r).clear();
            continue;
        }
        try {
            RowText(p);
        } catch (const tIoError& error) {
            // A file shortened under the open window (by another program, or a failed write):
            // the rows that can be read are shown, and the error once, not at every key.
            if (!failed && !RedrawFailing) ShowRedrawError(error);
            failed = true;
            for (int i = 0; i <= ColumnCount; ++i) sgRol.Cells(i, r).clear();
            continue;
        }
        sgRol.Cells(0, r) = IsMarked(LastPhysicalRecord) ? std::string(1, kMarkSign) : " ";
        for (int i = 1; i <= ColumnCount; ++i) {
            std::string cell = ColumnText[static_cast<std::size_t>(i - 1 + UnlistedFields)];
            if (byCharacters) cell = LineFrom(cell, charsLeftOut).substr(0, 255);
            if (ColumnCount == 1 && gCsvSemicolons) std::replace(cell.begin(), cell.end(), ';', ' ');
            sgRol.Cells(i, r) = std::move(cell);
        }
    }
    RedrawFailing = failed;
    ShowHelpLine();

    lhled.Top = sgRol.Height + 4;
    eHled.Top = lhled.Top - 2;
    lKolik.Top = lhled.Top;

    // After the list shrank or the window grew smaller, the current row is one of the rows in use.
    if (RecordCount > 0) sgRol.Row = std::clamp(sgRol.Row, 1, std::max(1, RowsShown));
    else sgRol.Row = 0;  // an empty list has no current row
    if (sgRol.Row + TopOffset == 0 && RecordCount > 0) sgRol.Row = 1;
    CurrentRecord = GridRow() + TopOffset;
    ShowCounter(CurrentRecord);
    AfterRowsDrawn();
    PlaceSearchBox();
    if (PicturesOn && CurrentRecord > 0) ShowPicture(0);
    AfterRedraw();
}

// The search box right of its label's text, whatever text a form gave the label, and the counter
// right of the box.
void TfRol::PlaceSearchBox() {
    int labelEnd = lhled.Left + static_cast<int>(lhled.Caption.size()) * CharWidth;
    eHled.Left = std::max(kSearchBoxLeft, labelEnd + kSearchLineGap);
    lKolik.Left = eHled.Left + eHled.Width + kSearchLineGap;
}

// ---- Positioning ----

void TfRol::GoToRecord(int n, int kind) {
    if (n < 1 || n > RecordCount) return;
    if (RowsShown < RowsFit) {
        RowsShown = std::min(RowsFit, RecordCount);
        SizeGridToRows();  // drawn once, at the new place
    }
    int q = n / RowsShown, m = n % RowsShown;
    if (m == 0) {
        m = RowsShown;
        --q;
    }
    CurrentRecord = n;
    int row = GridRow();
    switch (kind) {
    case 0:
        TopOffset = n - row;
        if (TopOffset < 0) {
            TopOffset = 0;
            row = n;
        }
        if (RecordCount - TopOffset < RowsShown) {
            TopOffset = RecordCount - RowsShown;
            row = n - TopOffset;
        }
        break;
    case 1:
        TopOffset = n < RowsShown ? 0 : n - 1;
        if (n > RecordCount - RowsShown) TopOffset = RecordCount - RowsShown;
        row = n - TopOffset;
        break;
    case 2:
        TopOffset = std::max(0, n - RowsShown);
        if (n + RowsShown > RecordCount) TopOffset = RecordCount - RowsShown;
        row = n - TopOffset;
        break;
    case 3:
        TopOffset = q * RowsShown;
        row = m;
        if (RecordCount - TopOffset < RowsShown) {
            TopOffset = RecordCount - RowsShown;
            row = n - TopOffset;
        }
        break;
    default: break;
    }
    sgRol.Row = row;
    Redraw();
}

// ---- Sort indexes ----

std::optional<tSortIndexEntry> TfRol::IndexEntry(int k, int p) const {
    if (k < 1 || k > 4 || p < 1 || p > SortIndexState[static_cast<std::size_t>(k)]) return std::nullopt;
    const tSortIndexFile& file = SortIndexFiles[static_cast<std::size_t>(k)];
    if (!file.IsOpen()) return std::nullopt;
    return file.Entry(p);
}

int TfRol::IndexRecord(int k, int p) const {
    std::optional<tSortIndexEntry> entry = IndexEntry(k, p);
    return entry && entry->Record >= 1 && entry->Record <= RecordCount ? entry->Record : p;
}

int TfRol::IndexSecond(int k, int p) const {
    std::optional<tSortIndexEntry> entry = IndexEntry(k, p);
    return entry ? entry->Second : p;
}

void TfRol::UseSortIndex(int k) {
    auto entries = [this](int index) { return SortIndexState[static_cast<std::size_t>(index)]; };
    int previous = SortIndexState[0];
    if (previous == k || !SortIndexUsable(k)) return;
    if (previous > 0 && entries(previous) >= CurrentRecord) CurrentRecord = IndexRecord(previous, CurrentRecord);
    SortIndexState[0] = k;
    if (CurrentRecord >= 1 && entries(k) >= CurrentRecord) GoToRecord(IndexSecond(k, CurrentRecord), 0);
    if (previous == 0) {
        NaturalFontColour = ListFontColour;
        NaturalListColour = ListColour;
    }
    ListColour = kSortIndexColours[static_cast<std::size_t>(k)];
    Redraw();
}

void TfRol::UseNaturalOrder(int) {
    int j = SortIndexState[0];
    if (j > 0 && SortIndexState[static_cast<std::size_t>(j)] > 0 && CurrentRecord >= 1 &&
        SortIndexState[static_cast<std::size_t>(j)] >= CurrentRecord)
        GoToRecord(IndexRecord(j, CurrentRecord), 0);
    SortIndexState[0] = 0;
    ListColour = NaturalListColour;
    Redraw();
}

void TfRol::NewRecord(int) { AppendSortIndexEntries(); }

void TfRol::AppendSortIndexEntries() {
    // The record just appended stays reachable while the list browses through an index.
    if (SortIndexState[0] <= 0) return;
    for (std::size_t k = 1; k <= 4; ++k) {
        if (SortIndexState[k] <= 0 || !SortIndexFiles[k].IsOpen()) continue;
        // An index short of records before this one takes none: the record then shows after
        // the index's end with the others it lacks.
        if (SortIndexFiles[k].Append({RecordCount, RecordCount})) ++SortIndexState[k];
    }
}
