/*
 * Opens, drives and closes a list window, whose grid shows RowsShown of RecordCount records. The
 * list position is the grid row plus TopOffset, so moving means changing one of them and
 * redrawing. InitListWindow must run first: it resets the state, allocates the mark bits and
 * brings back stored settings; CloseList stores the position and column widths and frees the
 * marks. Keys go from sgRolKeyDown through DispatchKey to a movement or a hook, then to AfterKey,
 * which redraws once. On leaving, CurrentRecord and LastKey tell what was chosen.
 */
#include "framework/list_window.h"

#include "framework/czech_keys.h"
#include "framework/help_calls.h"
#include "framework/list_services.h"
#include "platform/codepage.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/session.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>

int gMarkBase = 0;

namespace {

// Bits 0 to 400,000 are valid, and bit 400,000 falls into byte 50,000, the last of 50,001. The two
// constants must change together.
constexpr int kMarkBytes = 50'001;
constexpr int kMarkCapacity = 400'000;
constexpr int kMaxStoredColumns = 40;

std::string PictureNumber(const char* picture, int value) {
    return FormatPicD(picture, static_cast<double>(value));
}

}  // namespace

// PopupMenu1 is used while the item members are initialised, so the class must declare it before
// them. The constructor wires the handlers and the fixed layout; the data and colours of a list
// come with InitListWindow.
TfRol::TfRol(std::string name)
    : tForm(std::move(name)),
      A1(PopupMenu1.Add("A1", "a")), b1(PopupMenu1.Add("b1", "b")), c1(PopupMenu1.Add("c1", "c")),
      d1(PopupMenu1.Add("d1", "d")), e1(PopupMenu1.Add("e1", "e")), f1(PopupMenu1.Add("f1", "f")),
      g1(PopupMenu1.Add("g1", "g")), h1(PopupMenu1.Add("h1", "h")), i1(PopupMenu1.Add("i1", "i")),
      j1(PopupMenu1.Add("j1", "j")), k1(PopupMenu1.Add("k1", "k")) {
    FormKey = Name;
    KeyPreview = true;
    PopupMenu = &PopupMenu1;
    for (tMenuItem& item : PopupMenu1.Items()) item.Visible = false;
    OnClose = [this](tForm&, tCloseAction& action) { FormClose(action); };
    OnResize = [this](tForm&) { FormResize(); };
    OnScreenResize = [this](tForm&) { ScreenResized(); };
    // A form may give the search label its text after the list was drawn: the box goes after
    // the label as it stands whenever the window comes up.
    OnActivate = [this](tForm&) { PlaceSearchBox(); };

    sgRol.FixedRows = 1;
    sgRol.FixedCols = 1;
    sgRol.RowSelect = true;
    sgRol.WantTabs = true;
    sgRol.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) { sgRolKeyDown(key, shift); };
    sgRol.OnKeyPress = [this](tControl&, char& key) { sgRolKeyPress(key); };
    sgRol.OnMouseDown = [this](tControl&, tMouseButton button, tShiftState shift, int x, int y) {
        sgRolMouseDown(button, shift, x, y);
    };
    sgRol.OnClick = [this](tControl&) { sgRolClick(); };
    sgRol.OnDblClick = [this](tControl&) { sgRolDblClick(); };

    lhled.Caption = "Najdi [F3]";
    lhled.SetBounds(0, 0, 80, 18);
    eHled.Enabled = false;
    eHled.SetBounds(88, 0, 120, 21);
    eHled.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) { eHledKeyDown(key, shift); };
    lKolik.SetBounds(216, 0, 248, 18);
    for (tEdit* help : {&lHelp, &lHelp2}) {
        help->ReadOnly = true;
        help->TabOrder = 100;
        help->OnEnter = [this](tControl&) { sgRol.SetFocus(); };
    }
    lHelp2.Visible = false;

    ScrollBar1.Vertical = true;
    ScrollBar1.PageSize = 0;
    ScrollBar1.Width = 8;
    sgRol.Overlay = &ScrollBar1;
    ScrollBar1.TabOrder = 101;
    ScrollBar1.OnChange = [this](tControl&) { ScrollBar1Change(); };
    ScrollBar1.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        LastKey = key;
        if (key == vkEscape) {
            CurrentRecord = -1;
            Close();
        }
    };

    Panel.Color = clBlack;
    Panel.Visible = false;
    Panel.Hint = "DblKlik - další obrázek, Pravý klik - AutoSize, Levý klik a pohyb - přesun obrázku, "
                 "Levý klik vpravo dole - zvětšení zmenšení  "_cp;
    Panel.SetBounds(400, 20, 326, 576);
    Image.SetBounds(3, 3, 320, 570);
    Image.OnMouseDown = [this](tControl&, tMouseButton button, tShiftState shift, int x, int y) {
        // Only a plain right click changes the picture's size mode. Any other button, or a right
        // click with Shift, Alt or Ctrl, is passed on as the left one and starts a drag.
        if (button == tMouseButton::Right && (shift & (ssShift | ssAlt | ssCtrl)) == 0) {
            PictureMouseDown(button, x, y);
        } else {
            PictureMouseDown(tMouseButton::Left, x, y);
        }
    };
    Image.OnMouseMove = [this](tControl&, tShiftState, int x, int y) { PictureMouseMove(x, y); };
    Image.OnMouseUp = [this](tControl&, tMouseButton, tShiftState, int, int) { PictureMouseUp(); };
    Image.OnDblClick = [this](tControl&) { NextPicture(); };

    MemoText.Visible = false;
    MemoText.OnMouseDown = [this](tControl&, tMouseButton button, tShiftState, int x, int y) {
        MemoMouseDown(button, x, y);
    };
    MemoText.OnMouseMove = [this](tControl&, tShiftState, int x, int y) { MemoMouseMove(x, y); };
    MemoText.OnMouseUp = [this](tControl&, tMouseButton, tShiftState, int, int) { MemoMouseUp(); };

    Panel1.Visible = false;
    BarSrt.Min = 0;
    BarSrt.Max = 100;
}

TfRol::~TfRol() = default;

// ---- Set-up and close ----

void TfRol::InitListWindow(int left, int top, int right, int bottom, int recordCount,
                           int initialRecord, const std::string& title, const std::string& helpLine,
                           tColor listColour, tColor fontColour) {
    sgRol.Left = 0;
    sgRol.Top = 0;
    FormKey = Name;
    if (ReservedRows < 0 || ReservedRows > 30) ReservedRows = 0;
    ListTitle = title;
    ListHelpLine = helpLine;

    // The test keeps a window that is opened again from getting the PIN and user added twice.
    if (Caption.find(" PIN:") == std::string::npos) {
        Caption += " PIN:" + gSessionPin;
        if (!gUserCode.empty()) Caption += " Uživatel:"_cp + gUserCode + " " + UserName(gUserCode);
    }

    TopOffset = 0;
    CurrentRecord = initialRecord;
    RecordCount = std::max(0, recordCount);
    LeftColumn = 1;
    CharOffset = 1;
    ScrollBar1.Max = RecordCount;
    ListColour = listColour;
    ListFontColour = fontColour;
    ListCells = {left, top, right, bottom};
    // Both ends count: rows 3 to 22 give 20 rows that fit. With only 7 records RowsShown is 7, so
    // that no grid row stands without a record.
    RowsFit = std::max(1, bottom - top + 1);
    RowsShown = std::min(RowsFit, RecordCount);
    RangeStart = RangeEnd = 0;
    NumberOffset = 0;
    MarkedCount = 0;
    FormUse = 1;

    // Marks of an earlier opening are dropped with the old buffer. MarkCapacity is the bound that
    // the mark methods check against, so it must go with the buffer's size.
    MarkBits = std::make_unique<uint8_t[]>(kMarkBytes);  // zeroed
    MarkCapacity = kMarkCapacity;

    LoadLook();
    // Taken after LoadLook, so these hold the colours then in force; CloseList puts the list
    // colour back when a sort index is on.
    NaturalListColour = ListColour;
    NaturalFontColour = ListFontColour;
    PlaceWindow();
    PlaceControlsUnderGrid();

    DigitBuffer.clear();
    EditMode = CodeEntryMode = NoSearchWrap = false;
    ListOpen = true;
    LayoutList();
    PicturesOn = false;
    Panel.Visible = false;
    CharScroll = false;

    int stored = StrToInt0(GetReg(kWindowFile, FormKey + " Index"));
    // The position saved by CloseList wins over initialRecord, but only while it lies within the
    // present count: 40 is ignored when 30 records are left.
    if (stored >= 1 && stored <= RecordCount) GoToRecord(stored, 2);

    auto storedValue = [this](const char* word) { return StrToInt0(GetReg(kWindowFile, FormKey + word)); };
    // A value of 0 or less leaves the current place or size as it is. The Img values come from
    // PictureMouseUp and the Text values from MemoMouseUp.
    if (int v = storedValue(" ImgLeft"); v > 0) Panel.Left = v;
    if (int v = storedValue(" ImgTop"); v > 0) Panel.Top = v;
    if (int v = storedValue(" ImgWidth"); v > 0) Panel.Width = v;
    if (int v = storedValue(" ImgHeight"); v > 0) Panel.Height = v;
    if (int v = storedValue(" TextLeft"); v > 0) MemoText.Left = v;
    if (int v = storedValue(" TextTop"); v > 0) MemoText.Top = v;
    MemoText.Visible = false;
    lKolik.Font.Color = gScrambleOutput ? clRed : ListFontColour;
    FocusControl(&sgRol);
}

void TfRol::FormClose(tCloseAction& action) {
    (void)action;
    SetReg(kWindowFile, FormKey + " Left", PictureNumber("@@@@", Left));
    SetReg(kWindowFile, FormKey + " Top", PictureNumber("@@@@", Top));
    // A window the screen made smaller keeps the size it was given, for a larger screen.
    SetReg(kWindowFile, FormKey + " Width", PictureNumber("@@@@", Width == Fitted.Width ? Given.Width : Width));
    // Given 1000 and fitted to 800, a height still at 800 is stored as 1000; one changed to 700 is
    // stored as 700.
    SetReg(kWindowFile, FormKey + " Height", PictureNumber("@@@@", Height == Fitted.Height ? Given.Height : Height));
}

void TfRol::CloseList() {
    // A form may close a list it never opened (its open failed, or it was never shown).
    if (!ListOpen) return;
    ListOpen = false;
    if (SortIndexState[0] > 0) ListColour = NaturalListColour;
    // From here on IsMarked is false for every record, so the marks must be read before the list
    // is closed.
    MarkBits.reset();
    MarkCapacity = 0;
    // This is a position in the list, which under a sort index is not the record number.
    SetReg(kWindowFile, FormKey + " Index", PictureNumber("@@@@@@", GridRow() + TopOffset));
    if (ColumnCount > 1) {
        std::string widths;
        int last = std::min(ColumnCount, kMaxStoredColumns);
        // Column 0 is included, so with ColumnCount 5 six widths are written, and at the limit of
        // 40 there are 41.
        for (int c = 0; c <= last; ++c) widths += PictureNumber("@@@", sgRol.ColWidth(c));
        SetReg(kWindowFile, FormKey + " Gridy", widths);
    }
}

// ---- Keys ----

void TfRol::sgRolKeyDown(uint16_t& key, tShiftState shift) {
    int code = key;
    key = 0;  // the list moves itself; the grid does no navigation of its own
    CurrentRecord = GridRow() + TopOffset;
    // Ctrl followed at once by B, or Caps Lock, begins a new code. Neither reaches DispatchKey,
    // and LastKey keeps its old value.
    if ((code == 'B' && PreviousKey == vkControl) || code == vkCapsLock) {
        CodeEntryMode = true;
        CodeText.clear();
        PreviousKey = code;
        return;
    }
    LastKey = code;
    PreviousKey = code;
    // Each test starts again from the plain code, so the offsets never add up: with Ctrl and Alt
    // both held the key counts as the Alt one. A modifier key gets no offset for itself.
    if ((shift & ssCtrl) && code != vkControl) LastKey = code + kCtrlKey;
    if ((shift & ssShift) && code != vkShift) LastKey = code + kShiftKey;
    if ((shift & ssAlt) && code != vkAlt) LastKey = code + kAltKey;
    CurrentRecord = GridRow() + TopOffset;
    bool redraw = true;
    DispatchKey(LastKey, redraw);
    // AfterKey reads CurrentRecord from the grid again, which would overwrite the -1 or the record
    // number that Escape and Enter leave for the caller; those keys therefore clear redraw.
    if (redraw) AfterKey();
}

void TfRol::AfterKey() {
    Redraw();
    CurrentRecord = GridRow() + TopOffset;
    ShowCounter(CurrentRecord);
    if (PicturesOn && CurrentRecord > 0) ShowPicture(0);
    AfterRedraw();
}

void TfRol::DispatchKey(int code, bool& redraw) {
    auto setGridRow = [this](int row) { sgRol.Row = row; };
    // Every key that moves the list is redrawn once after it (AfterKey), so the grid is
    // only resized here.
    auto fullPage = [this] {
        RowsShown = std::min(RowsFit, RecordCount);
        SizeGridToRows();
    };
    switch (code) {
    case vkEnter:
        redraw = false;
        if (RecordCount < 1) return;
        // Six or more typed digits are taken as a code and not as a record number: 123456 and
        // Enter go to FindByCode, while 12345 and Enter go on with the current record.
        if (CodeEntryMode || DigitBuffer.size() > 5) {
            if (CodeText.empty()) CodeText = DigitBuffer;
            CodeEntryMode = false;
            FindByCode();
            return;
        }
        DigitBuffer.clear();
        // The position is turned into its record number while the index is still set; only then is
        // the index switched off.
        if (SortIndexState[0] > 0) {
            CurrentRecord = IndexRecord(SortIndexState[0], CurrentRecord);
            SortIndexState[0] = 0;
        }
        CurrentRecord = std::min(CurrentRecord, RecordCount);
        if (EditMode) {
            if (CurrentRecord > 0) EditRecord();
        } else {
            LastKey = vkEnter;
            BeforeLeave();
            Close();
        }
        return;
    case vkEscape:
        redraw = false;
        CurrentRecord = -1;
        BeforeLeave();
        Close();
        return;
    case vkSpace:
        DigitBuffer.clear();
        if (CurrentRecord > 0) EditRecord();
        break;
    case vkPageUp:
        // The grid may show fewer rows than fit. It is brought to a full page first, so the jump
        // is a full page long.
        if (RowsShown < RowsFit && RowsShown < RecordCount) fullPage();
        DigitBuffer.clear();
        TopOffset = std::max(0, TopOffset - RowsShown);
        break;
    case vkPageDown:
        if (RowsShown < RowsFit) fullPage();
        // The top stops where the last page is full: with 50 records, 20 rows and top 20, the next
        // top is min(40, 30) = 30, which shows 31 to 50.
        TopOffset = std::max(0, std::min(TopOffset + RowsShown, RecordCount - RowsShown));
        DigitBuffer.clear();
        break;
    case vkEnd:
        // fullPage comes first, because the last offset is worked out from the RowsShown it sets.
        fullPage();
        TopOffset = RecordCount - RowsShown;
        setGridRow(RowsShown);
        DigitBuffer.clear();
        break;
    case vkHome:
        TopOffset = 0;
        fullPage();
        setGridRow(1);
        DigitBuffer.clear();
        break;
    case vkLeft:
        LeftColumn = std::max(1, LeftColumn - 1);
        CharOffset = std::max(1, CharOffset - 1);
        break;
    case vkUp:
        // A grid shorter than what fits first gains a row when the cursor is at its top; the step
        // up itself follows below.
        if (RowsShown < RowsFit && GridRow() == 1 && RowsShown < RecordCount) {
            ++RowsShown;
            SizeGridToRows();
        }
        DigitBuffer.clear();
        if (GridRow() == 1 && TopOffset > 0) --TopOffset;
        else if (GridRow() > 1) setGridRow(GridRow() - 1);
        break;
    case vkRight:
        if (ColumnCount > 1 && LeftColumn < FieldCount - 1) ++LeftColumn;
        if (CharOffset < 999) ++CharOffset;
        break;
    case vkDown:
        DigitBuffer.clear();
        if (TopOffset < RecordCount - RowsShown && GridRow() == RowsShown) ++TopOffset;
        else if (GridRow() < RowsShown) setGridRow(GridRow() + 1);
        break;
    case vkInsert:
        ToggleMarks();
        AfterInsertKey();
        StepDown();
        break;
    case vkDelete: KeyDelete(); break;
    case vkMultiply: DigitBuffer.clear(); KeyNumStar(0); break;
    case vkAdd: DigitBuffer.clear(); KeyNumPlus(0); break;
    case vkSubtract: DigitBuffer.clear(); KeyNumMinus(0); break;
    case vkF1: ShowFormHelp(0); DigitBuffer.clear(); break;
    case vkF2: KeyF2(0); DigitBuffer.clear(); break;
    case vkF3: OpenSearch(CurrentRecord); DigitBuffer.clear(); break;
    case vkF4: NewRecord(0); DigitBuffer.clear(); break;
    case vkF5: KeyF5(0); DigitBuffer.clear(); break;
    case vkF6: KeyF6(CurrentRecord); DigitBuffer.clear(); break;
    case vkF7: KeyF7(CurrentRecord); DigitBuffer.clear(); break;
    case vkF8: DeleteRecord(CurrentRecord); DigitBuffer.clear(); break;
    case vkF9: KeyF9(CurrentRecord); DigitBuffer.clear(); break;
    case vkF10:
        PrintList(CurrentRecord);
        // If PrintList has changed LastKey, the menu stays closed.
        if (LastKey == vkF10) PopupMenu1.Popup(Left + 15, Top + 50);
        DigitBuffer.clear();
        break;
    case vkF11: AppearanceMenu(CurrentRecord); DigitBuffer.clear(); break;
    case vkF12: KeyF12(CurrentRecord); DigitBuffer.clear(); break;
    case kCtrlKey + vkSpace: redraw = false; KeyCtrlSpace(); break;
    case kCtrlKey + vkLeft: CharOffset = std::max(1, CharOffset - 20); break;
    case kCtrlKey + vkRight:
        if (CharOffset < 979) CharOffset += 20;
        break;
    case kCtrlKey + 'D': ExportDbf(); break;
    case kCtrlKey + 'E': ExportText(); break;
    case kCtrlKey + 'K':
        // Start and end may be set in either order: MarkRange does nothing until both are set and
        // the end is not before the start.
        RangeEnd = CurrentRecord;
        MarkRange();
        break;
    case kCtrlKey + 'Y':
    case kCtrlKey + 'Z':
        RangeStart = CurrentRecord;
        MarkRange();
        break;
    case kCtrlKey + vkF1: ShowManual(0); break;
    case kCtrlKey + vkF2: ShowStoredReports(0); break;
    case kCtrlKey + vkF3: KeyCtrlF3(0); break;
    case kCtrlKey + vkF4: KeyCtrlF4(0); break;
    case kCtrlKey + vkF5: KeyCtrlF5(0); break;
    case kCtrlKey + vkF6: KeyCtrlF6(0); break;
    case kCtrlKey + vkF7: KeyCtrlF7(0); break;
    case kCtrlKey + vkF8: KeyCtrlF8(0); break;
    case kCtrlKey + vkF9: KeyCtrlF9(0); break;
    case kCtrlKey + 'L': KeyCtrlL(); break;
    case kCtrlKey + vkF12: SaveTemplate(0); break;
    case kShiftKey + vkF4: OverwriteRecord(0); break;
    case kShiftKey + vkF10: KeyShiftF10(0); break;
    case kShiftKey + vkF12: LoadTemplate(0); break;
    case kAltKey + vkSpace: redraw = false; KeyAltSpace(); break;
    case kAltKey + vkF1: UseSortIndex1(0); break;
    case kAltKey + vkF2: UseSortIndex2(0); break;
    case kAltKey + vkF3: UseSortIndex3(0); break;
    case kAltKey + vkF4: UseSortIndex4(0); break;
    case kAltKey + vkF5: KeyAltF5(0); break;
    case kAltKey + vkF6: KeyAltF6(0); break;
    case kAltKey + vkF7: KeyAltF7(0); break;
    case kAltKey + vkF8: KeyAltF8(0); break;
    case kAltKey + vkF9: KeyAltF9(0); break;
    case kAltKey + vkF10: UseNaturalOrder(0); break;
    case kAltKey + vkF11: KeyAltF11(0); break;
    case kAltKey + vkF12: KeyAltF12(0); break;
    default:
        if (code >= '0' && code <= '9') {
            if (CodeEntryMode) {
                // A code holds at most 20 characters and drops the rest. Outside code entry digits
                // do nothing here; sgRolKeyPress collects them.
                if (CodeText.size() < 20) CodeText += static_cast<char>(code);
                CodeText = CzechKeysToDigits(CodeText);
            }
        } else if (code >= 'A' && code <= 'Z') {
            LetterKey(code);
        }
        break;
    }
}

// On the last record neither branch applies and the cursor stays. With 50 records and 20 rows, row
// 20 at top 10 only raises the top to 11.
void TfRol::StepDown() {
    if (TopOffset < RecordCount - RowsShown && GridRow() == RowsShown) ++TopOffset;
    else if (GridRow() + TopOffset < RecordCount) sgRol.Row = GridRow() + 1;
}

// ---- Mouse ----

void TfRol::sgRolMouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    tShiftState keys = shift & (ssShift | ssAlt | ssCtrl);
    if (button == tMouseButton::Right) {
        if (keys == ssCtrl) CtrlClick();
        return;
    }
    if (button != tMouseButton::Left || y >= sgRol.DefaultRowHeight) return;
    int column = 0;
    int sum = sgRol.ColWidth(0);
    // The sum starts with the fixed column and goes on at LeftColumn, since columns scrolled off
    // take no width; the 1 is for the grid line. With widths 30, 50 and 60 and a click at x = 100
    // the sums are 81 and 142, so the second shown column is taken. A click past the last column
    // leaves 0.
    for (int c = LeftColumn; c < sgRol.ColCount; ++c) {
        sum += sgRol.ColWidth(c) + 1;
        if (sum >= x) {
            column = c;
            break;
        }
    }
    SortByColumn(column);
}

void TfRol::sgRolClick() {
    // The cap gives the last record for a row beyond it, and 0 in an empty list.
    CurrentRecord = std::min(GridRow() + TopOffset, RecordCount);
    CurrentRecord = RowToRecord(CurrentRecord);
    ShowPicture(0);
}

void TfRol::sgRolDblClick() {
    CurrentRecord = std::min(GridRow() + TopOffset, RecordCount);
    DoubleClickRecord();
}

void TfRol::DoubleClickRecord() {
    if (EditMode) EditRecord();
    else Close();
    // Set last, so a double click reads as Enter whatever key came before.
    LastKey = vkEnter;
}

// ---- Hooks with a default of their own ----

void TfRol::ShowManual(int) { ShowNote(Name); }

void TfRol::ShowStoredReports(int) { ShowStoredReportsList(); }
