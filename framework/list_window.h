#pragma once
// TfRol, the scrolling keyboard-driven record list on which every record window stands. It
// shows positions 1..RecordCount as rows of a string grid, reads only the rows it shows, and
// turns each key, mouse action and menu choice into a call of one of its virtual operations.
// It knows nothing of files: the descendant (TfSoub) reads and writes the records and fills
// the hooks; forms fill the rest.
//
// Two uses, by EditMode: pick mode (Enter or a double click picks the current record and closes
// the window; the caller reads CurrentRecord and LastKey after the modal run) and edit mode
// (Enter and a double click call EditRecord). Space calls EditRecord in both.
//
// A list position maps to a record through the sort index in use (RowToRecord), then through
// the descendant's order table (OrderToRecord), then to the physical record; LastPhysicalRecord
// is the record number a read resolved to before the order table, which the marks follow.
//
// Window place, list position, column widths, the picture panel and the look live in
// par\okna2.par under FormKey (the form's name) + " Left", " Top", " Index", " Gridy" ...
#include "framework/field_declarations.h"
#include "framework/sort_index_file.h"
#include "platform/io_error.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/timer.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Key codes of LastKey: the virtual key plus one of these for the modifier held, the last of
// Ctrl, Shift, Alt that applies winning (Ctrl+Shift+F4 is Shift+F4, 2115).
constexpr int kCtrlKey = 1000, kShiftKey = 2000, kAltKey = 3000;

// List backgrounds while sort index 1..4 is in use.
constexpr std::array<tColor, 5> kSortIndexColours = {0, 0xE0FFE0, 0xFDFDF0, 0xA0FFFF, 0xFFE8FF};

// The record number that the first bit of the mark bitmap stands for; 0 except while the
// calendar borrows the bitmap with a base of its own.
extern int gMarkBase;

class TfRol : public tForm {
public:
    explicit TfRol(std::string name);
    ~TfRol() override;

    // Controls; descendants and forms refer to them by these names.
    tStringGrid sgRol{this, "sgRol"};  // column 0 marks the records
    tLabel lhled{this, "lhled"};
    tEdit eHled{this, "eHled"};        // the search text; enabled by F3 only
    tLabel lKolik{this, "lKolik"};     // records / position / marked
    tEdit lHelp{this, "lHelp"};        // help line; hands the focus back to the grid
    tEdit lHelp2{this, "lHelp2"};      // its second row, shown when the keys need two
    tScrollBar ScrollBar1{this, "ScrollBar1"};
    tPanel Panel{this, "Panel"};       // the record's picture
    tImage Image{&Panel, "Image"};
    tMemo MemoText{this, "MemoText"};  // a note area descendants fill and show; draggable
    tPanel Panel1{this, "Panel1"};     // progress panel descendants show during long runs
    tLabel LabSrt{&Panel1, "LabSrt"};
    tProgressBar BarSrt{&Panel1, "BarSrt"};
    tPopupMenu PopupMenu1{"PopupMenu1"};  // F10; items A1, b1 ... k1, hidden until a form uses them
    tMenuItem &A1, &b1, &c1, &d1, &e1, &f1, &g1, &h1, &i1, &j1, &k1;
    tTimer TimerError{10, false};    // TfSoub gives it a handler
    tTimer TimerSerPera{100, false};

    // The record buffers of the descendant: the record read or written, the record drawn.
    uint8_t* MainBuffer = nullptr;
    uint8_t* DisplayBuffer = nullptr;
    int RecordLength = 0;
    int RecordCount = 0;        // the list shows positions 1..RecordCount
    int FormUse = 0;            // the forms' own; set to 1 at set-up
    int CurrentRecord = 0;      // grid row + TopOffset; -1 after Esc; the record after a pick
    int TopOffset = 0;          // positions above the first grid row
    int LastPhysicalRecord = 0; // the record the last read resolved to (marks follow it)
    int RowsShown = 0;          // grid rows in use
    int FieldCount = 0;
    int ColumnCount = 0;        // data columns shown; FieldCount unless PresetHeads
    tFieldList FieldDescriptors;  // 1..FieldCount, allocated and declared by TfSoub
    std::vector<std::string> ColumnText;   // [i - 1]: column i of the row being drawn
    std::vector<std::string> ColumnHeads;  // [i - 1]: heading of column i
    bool PresetHeads = false;   // the form filled ColumnHeads and ColumnCount itself
    int UnlistedFields = 0;     // leading fields the editor shows but the list rows leave out
    std::string FormKey;        // the form's name: prefix of its keys in par\okna2.par
    int LastKey = 0;            // last key with modifier coding; 13 after a pick, 27 after Esc
    int PreviousKey = 0;        // raw code of the previous key-down
    std::array<int, 4> ListCells{};  // list box in character cells: left, top, right, bottom
    tColor ListColour = clWhite, ListFontColour = clBlack;
    tColor NaturalListColour = clWhite, NaturalFontColour = clBlack;  // before a sort index
    int RangeStart = 0, RangeEnd = 0;  // the marking range; 0 = not set
    std::unique_ptr<uint8_t[]> MarkBits;  // 50,001 bytes while the list is open
    int MarkCapacity = 0;
    int RowsFit = 1, CharsFit = 1;
    int LeftColumn = 1;         // first data column shown
    int CharOffset = 1;         // horizontal character offset, 1..999
    int ReservedRows = 0;       // rows kept free under the list, 0..30
    int RowHeight = 18, CharWidth = 8;
    int NumberOffset = 0;       // taken from a typed record number
    std::string ListTitle, ListHelpLine;
    int MarkedCount = 0;
    std::string DigitBuffer;    // typed digits, at most 16
    std::string CodeText;       // a scanned or typed code, at most 20
    bool CodeEntryMode = false;
    bool CompactSearch = false; // the search ignores blanks and ",-."
    // [0] the sort index in use (0 = file order, 1..4), [k] the entries of index file k.
    std::array<int, 5> SortIndexState{};
    std::array<tSortIndexFile, 5> SortIndexFiles;  // [1..4], opened and closed by TfSoub
    bool EditMode = false;
    bool NoSearchWrap = false;
    // Columns scroll by CharOffset characters. A list of one column, a line of text a row, always
    // does, its heading with it: column steps would only scroll its one column out of sight.
    bool CharScroll = false;
    bool PicturesOn = false;

    // Virtual operations, in the order descendants override them.
    virtual void sgRolMouseDown(tMouseButton button, tShiftState shift, int x, int y);
    virtual void FormClose(tCloseAction& action);
    // The caller runs it after the modal run; safe on a list that was never opened. TfSoub
    // closes its files first, then calls this.
    virtual void CloseList();
    virtual void BeforeLeave() {}
    virtual std::string RowText(int n);
    // A row of the list could not be read while drawing: shown once until a redraw reads all.
    virtual void ShowRedrawError(const tIoError& error);
    virtual void Redraw();
    virtual void AfterRowsDrawn() {}
    virtual void AfterRedraw() {}
    virtual std::string PictureKey(int n);
    virtual std::string PicturePath(int pictureIndex);
    virtual void FindByCode() {}
    // Position -> record through the sort index in use (a descendant returns IndexRecord), and
    // record -> physical record through its order table.
    virtual int RowToRecord(int position) { return position; }
    virtual int OrderToRecord(int position) { return position; }
    virtual void LayoutList();
    virtual void SearchNext();
    virtual std::string SearchText(int n);
    virtual int RunSearch(const std::string& text);
    virtual void ReadRecord(int n) { (void)n; }
    virtual void ReadDisplayRecord(int n) { (void)n; }
    virtual void WriteRecord(int n) { (void)n; }
    virtual void UnpackDisplayRecord() {}
    virtual void KeyDelete() {}
    virtual void EditRecord() {}
    virtual void KeyCtrlSpace() {}
    virtual void KeyAltSpace() {}
    virtual void OpenCurrentRecord() {}
    // A double click on a row, once it is the current record: edits it, or chooses it.
    virtual void DoubleClickRecord();
    virtual void ShowFormHelp(int) {}
    virtual void KeyF2(int) {}
    virtual void OpenSearch(int currentRecord);
    // TfRol's part runs after the descendant appended a record: AppendSortIndexEntries.
    virtual void NewRecord(int key);
    virtual void KeyF5(int) {}
    virtual void KeyF6(int) {}
    virtual void KeyF7(int) {}
    virtual void DeleteRecord(int) {}
    virtual void KeyF9(int) {}
    virtual void PrintList(int) {}
    virtual void AppearanceMenu(int currentRecord);
    virtual void KeyF12(int) {}
    // True when sort index k may order the list now; a window whose lookups need every record
    // in the index makes one from its file here when its own is short or missing.
    virtual bool SortIndexUsable(int k) { return SortIndexState[static_cast<std::size_t>(k)] > 0; }
    virtual void UseSortIndex1(int) { UseSortIndex(1); }
    virtual void UseSortIndex2(int) { UseSortIndex(2); }
    virtual void UseSortIndex3(int) { UseSortIndex(3); }
    virtual void UseSortIndex4(int) { UseSortIndex(4); }
    virtual void KeyAltF5(int) {}
    virtual void KeyAltF6(int) {}
    virtual void KeyAltF7(int) {}
    virtual void KeyAltF8(int) {}
    virtual void KeyAltF9(int) {}
    virtual void UseNaturalOrder(int);
    virtual void KeyAltF11(int) {}
    virtual void KeyAltF12(int) {}
    virtual void ShowManual(int);
    virtual void ShowStoredReports(int);
    virtual void KeyCtrlF3(int) {}
    virtual void KeyCtrlF4(int) {}
    virtual void KeyCtrlF5(int) {}
    virtual void KeyCtrlF6(int) {}
    virtual void KeyCtrlF7(int) {}
    virtual void KeyCtrlF8(int) {}
    virtual void KeyCtrlF9(int) {}
    virtual void KeyCtrlL() {}  // the terminal repaints the screen; a list may read again too
    virtual void ReservedListHook1() {}
    virtual void ReservedListHook2() {}
    virtual void OverwriteRecord(int) {}
    virtual void KeyShiftF10(int) {}
    virtual void LoadTemplate(int) {}
    virtual void SaveTemplate(int) {}
    virtual void KeyNumPlus(int) {}
    virtual void KeyNumMinus(int) {}
    virtual void KeyNumStar(int) {}
    virtual void ExportText() {}
    virtual void ExportDbf() {}
    virtual void PutScannedCode(int editorField) { (void)editorField; }
    virtual void LetterKey(int keyCode) { (void)keyCode; }
    virtual void CtrlClick() {}
    virtual void SortByColumn(int column) { (void)column; }
    virtual void NextPicture() {}
    virtual void ReservedListHook3() {}
    virtual void ReservedListHook4() {}
    virtual void ReservedListHook5() {}
    virtual void ReservedListHook6() {}
    virtual void AfterInsertKey() {}

    // Set-up by the descendant's open, once the record count is known: the list box in
    // character cells, the count, the record to show first, title, help line and colours.
    void InitListWindow(int left, int top, int right, int bottom, int recordCount,
                        int initialRecord, const std::string& title, const std::string& helpLine,
                        tColor listColour, tColor fontColour);
    // Kinds: 0 keep the grid row, 1 n on the top row, 2 n on the bottom row, 3 the page that
    // holds n; any other kind only redraws. Positions outside 1..RecordCount are refused.
    void GoToRecord(int n, int kind);
    void MarkRecord(int n);
    void UnmarkRecord(int n);
    bool IsMarked(int n) const;
    void ShowPicture(int pictureIndex);
    void ResizeGrid();  // SizeGridToRows, then Redraw
    // The progress panel over the grid while records move: shown at 0 of maximum, moved (drawn
    // at once), hidden.
    void ShowListProgress(int maximum);
    void SetListProgress(int position);
    void HideListProgress();
    void PlaceScrollBar();
    void StepDown();
    int GridRow() const { return sgRol.Row; }
    // The text without blanks, ",", "-" and ".": the second pass of the search.
    static std::string CompactText(const std::string& text);

    // The grid's handlers; the front end calls them, and so may descendants.
    void sgRolKeyDown(uint16_t& key, tShiftState shift);
    void sgRolKeyPress(char& key);

    // The help line from the character offset on, on one row or, when its keys need more, on two
    // (WrapHelpKeys); a change in the rows it takes lays the list out again. Forms that give
    // the list another help line after it was opened show it with this.
    void ShowHelpLine();

protected:
    // Entry p of sort index k, when the index is open and covers p.
    std::optional<tSortIndexEntry> IndexEntry(int k, int p) const;
    // While a sort index is in use, every open index gets the entry (RecordCount, RecordCount),
    // so the record just appended stays reachable; but for one that lacks records before it
    // (tSortIndexFile::Append). Called under the lock of the append, as another workstation's
    // entry would take the same place in the index.
    void AppendSortIndexEntries();
    // The record shown at position p of sort index k (p itself when the index does not cover p
    // or its entry names no record of the list, so a damaged index cannot break the list).
    int IndexRecord(int k, int p) const;
    // The second number of entry p of index k as stored (forms may keep a value of their own
    // there), or p when the index does not cover p.
    int IndexSecond(int k, int p) const;
    void UseSortIndex(int k);
    // Back to the grid from the search box, searching first for a non-empty text when asked.
    void CloseSearchBox(bool search);
    std::string CounterText(int position) const;
    void ShowCounter(int position);
    bool RedrawFailing = false;  // the last redraw met a row it could not read
    void FormResize();
    void ScrollBar1Change();
    std::vector<std::string> HelpLineRows() const;  // as the window's width shows it
    // The screen took another size: the window takes its wanted size as far as the screen has
    // it, and lays itself out again; so a shrunk terminal keeps its rows and its help line.
    virtual void ScreenResized();
    void FitRowsToWindow();

private:
    struct tDrag {
        bool Active = false;
        bool Sizing = false;
        int StartX = 0, StartY = 0;
    };
    tDrag PictureDrag, MemoDrag;
    bool ListOpen = false;  // between InitListWindow and CloseList
    // The size set-up gave the window, and the size it got on a screen that was smaller.
    struct tSize {
        int Width = 0, Height = 0;
    };
    tSize Given, Fitted;
    // The size the window would have on a screen large enough: the one set-up gave it, or the
    // one a form gave it later; a new screen size fits the window to it again.
    tSize Wanted;
    bool FittingToScreen = false;

    // The grid's rows and height for RowsShown, not drawn: a key or a move that goes on to
    // redraw reads each shown row once.
    void SizeGridToRows();
    int ColumnChars(int column) const;
    const tFieldDescriptor* ColumnField(int column) const;
    tCellKind ColumnKind(int column) const;
    void DispatchKey(int code, bool& redraw);
    void AfterKey();
    void ToggleMarks();
    void MarkRange();
    void ToggleMark(int n);
    void TypedDigit(char digit);
    void eHledKeyDown(uint16_t& key, tShiftState shift);
    void sgRolClick();
    void sgRolDblClick();
    void LoadLook();
    void PlaceWindow();
    void PlaceControlsUnderGrid();
    void PlaceSearchBox();
    void PictureMouseDown(tMouseButton button, int x, int y);
    void PictureMouseMove(int x, int y);
    void PictureMouseUp();
    void MemoMouseDown(tMouseButton button, int x, int y);
    void MemoMouseMove(int x, int y);
    void MemoMouseUp();
    // The font dialog over the grid's font; when accepted, the grid and the list take its font.
    bool ChooseListFont();
    void LetterCellPrompt(int maxCharWidth, bool forAllWindows);
};

// How many file errors the list and record windows have shown since the program started. A
// window shows a failed read or write and goes on; a run that nobody watches (a batch run) and
// that met one meanwhile has failed, though each of its steps went on to its end.
int ShownFileErrors();
void NoteShownFileError();  // by the windows, as they show one

// The window file of the list windows.
inline constexpr const char* kWindowFile = "par\\okna2.par";
inline constexpr const char* kStandardLookFile = "par\\oknag.par";
