/*
 * Exercises the list window through TfComputedList, whose rows are computed and whose hooks note
 * their calls, and through a list with declared fields. The usual order is Open or InitListWindow,
 * a queued script, ShowModal to play it, and CloseList, which writes position, column widths and
 * place to the window file. Each test has its own temporary folder, so these settings start out
 * empty. CurrentRecord, TopOffset and GridRow tell where the list stands, and LastKey tells how it
 * was left.
 */
#include "framework/list_window.h"

#include "list_fixture.h"
#include "platform/messages.h"
#include "framework/pick_list.h"
#include "framework/text_font.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "runtime/codecs.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/params.h"
#include "runtime/settings.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// With 18 rows to a page, Page Up from 100 gives 82 and Page Down from 3 gives 21. Typed digits
// build up a number: 4 jumps to record 4, and the following 5 to 45.
TEST(ListWindow, KeysMoveTheListAndTypedDigitsJumpToTheRecord) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(100);
    ASSERT_EQ(list.RowsFit, 18);
    std::vector<int> seen;
    auto note = [&] { seen.push_back(list.CurrentRecord); };
    ui.Key(vkEnd).Do(note).Key(vkPageUp).Do(note).Key(vkUp).Do(note).Key(vkHome).Do(note)
        .Key(vkDown).Key(vkDown).Do(note).Key(vkPageDown).Do(note)
        .Text("4").Do(note).Text("5").Do(note)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("    100/     45  Vybráno:      "_cp)) << ui.Dump(); })
        .Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(seen, (std::vector<int>{100, 82, 81, 1, 3, 21, 4, 45}));
    // Esc reports that nothing was chosen, but the place in the list is kept apart from that:
    // closing still stores 45.
    EXPECT_EQ(list.CurrentRecord, -1);
    EXPECT_EQ(list.LastKey, 27);
    list.CloseList();
    EXPECT_EQ(GetReg(kWindowFile, "fComputed Index"), "000045");

    list.Open(100);
    EXPECT_EQ(list.CurrentRecord, 45) << "the list returns where it was left";
    // The offset of the first row plus the row within the grid gives the position in the list.
    EXPECT_EQ(list.TopOffset + list.GridRow(), 45);
    list.CloseList();

    // Fifty records cannot hold position 80, so the list opens at its top.
    SetReg(kWindowFile, "fComputed Index", "000080");
    list.Open(50);
    EXPECT_EQ(list.TopOffset, 0) << "a stored position beyond the records is ignored";
    list.CloseList();
}

// The heading takes the first grid row, so with the list at its top the cell at grid.Y + 6 belongs
// to record 6. The row follows the mouse during the drag, to 4 on the way, and the release on 6
// sets the record.
TEST(ListWindow, TheWheelMovesThreeRowsAndADragSelectsTheRowReleasedOn) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(100);
    std::vector<int> seen;
    auto note = [&] { seen.push_back(list.TopOffset + list.GridRow()); };
    ui.Wheel("sgRol", 3).Do(note).Wheel("sgRol", 3).Do(note).Wheel("sgRol", -3).Do(note).Key(vkHome).Do([&] {
        tRect grid = ui.CellsOf("sgRol");
        ui.Press(grid.X + 4, grid.Y + 2).Move(grid.X + 4, grid.Y + 4).Do(note).Move(grid.X + 4, grid.Y + 6)
            .Release(grid.X + 4, grid.Y + 6).Do([&] { seen.push_back(list.CurrentRecord); }).Key(vkEscape);
    });
    list.ShowModal();
    EXPECT_EQ(seen, (std::vector<int>{4, 7, 4, 4, 6}));
    list.CloseList();
}

}  // namespace

namespace {

// The key code is the virtual key plus 1000 for Ctrl, 2000 for Shift or 3000 for Alt. With two
// held the amounts are not added: Ctrl+Shift+F4 is 115 + 2000.
TEST(ListWindow, TheLastModifierHeldWinsInTheKeyCode) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(30);
    struct tCase {
        uint16_t Key;
        tShiftState Shift;
        int LastKey;
        std::string Call;
    };
    std::vector<tCase> cases = {
        {vkF4, ssCtrl | ssShift, 2115, "OverwriteRecord"},  // Ctrl+Shift+F4 is Shift+F4
        {vkF1, ssCtrl | ssAlt, 3112, "UseSortIndex1"},      // Ctrl+Alt+F1 is Alt+F1
        {vkF5, ssAlt, 3116, "KeyAltF5"},
        {vkF12, ssCtrl, 1123, "SaveTemplate"},
        {'D', ssCtrl, 1068, "ExportDbf"},
        {'Q', 0, 81, "LetterKey 81"},
    };
    for (const tCase& c : cases) {
        // The checks run later, inside ShowModal, so each takes its own copy of the case.
        ui.Key(c.Key, c.Shift).Do([&list, c] {
            ASSERT_FALSE(list.Calls.empty()) << c.Call;
            EXPECT_EQ(list.Calls.back(), c.Call);
            EXPECT_EQ(list.KeysAtCalls.back(), c.LastKey) << c.Call;
            // Emptied after each key, so a key that reaches no hook fails the check that Calls is
            // not empty.
            list.Calls.clear();
        });
    }
    ui.Key(vkEscape);
    list.ShowModal();
    list.CloseList();
}

// In pick mode Space edits record 3 and the list stays open; Enter then closes it with 3 as the
// choice. In edit mode Enter edits too, and only Esc leaves.
TEST(ListWindow, EnterPicksInPickModeAndEditsInEditMode) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(30);
    ui.Key(vkDown).Key(vkDown).Key(vkSpace).Key(vkEnter);
    list.ShowModal();
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"EditRecord 3"})) << "Space edits in pick mode too";
    EXPECT_EQ(list.CurrentRecord, 3);
    EXPECT_EQ(list.LastKey, 13);

    list.EditMode = true;
    list.Calls.clear();
    ui.Key(vkDown).Key(vkEnter).Do([&] { EXPECT_TRUE(list.Visible) << "edit mode stays open"; }).Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"EditRecord 4"}));
    list.CloseList();

    // With no records there is nothing to pick, edit or mark, so none of the three keys reaches a
    // hook or closes the window.
    TfComputedList empty;
    empty.Open(0);
    ui.Key(vkEnter).Key(vkSpace).Key(vkInsert)
        .Do([&] { EXPECT_TRUE(empty.Visible) << "Enter on an empty list does nothing"; })
        .Key(vkEscape);
    empty.ShowModal();
    EXPECT_TRUE(empty.Calls.empty());
    EXPECT_EQ(empty.MarkedCount, 0) << "nothing to mark";
    empty.CloseList();
}

// Digits that come quickly are taken for a scanned code: they are collected without moving the
// list, and Enter hands them to FindByCode. Code entry can also be started by hand, and then
// typing speed does not matter.
TEST(ListWindow, FastDigitsCollectForTheCodeLookupAndCodeEntryStartsWithCtrlThenB) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(100);
    // The pause keeps the first digit from counting as a fast one, so it still jumps to record 7.
    ui.Wait(500).Do([&] { ui.SpacingMs = 10; });  // a code reader types faster than 50 ms a digit
    ui.Text("7123456").Do([&] { EXPECT_EQ(list.CurrentRecord, 7) << "only the first digit moves"; })
        .Key(vkEnter).Do([&] { ui.SpacingMs = 100; });
    ui.Key(vkControl).Key('B').Text("98").Key(vkEnter);  // Ctrl released, then B: code entry
    ui.Key(vkHome).Key('B');                             // B after another key is a letter
    ui.Key(vkCapsLock).Text("ěš"_cp).Key(vkEnter);          // the Czech top row types digits
    ui.Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"FindByCode 7123456", "FindByCode 98",
                                                    "LetterKey 66", "FindByCode 23"}));
    list.CloseList();
}

}  // namespace

namespace {

// Ctrl+Y sets the start of a range and Ctrl+K its end, both included, so 10 to 14 makes five
// marks.
TEST(ListWindow, InsertAndTheRangeKeysMarkRecordsAndTheCounterShowsThem) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(100);
    // The jump is queued like a key, so that it takes place between the keys around it.
    auto goTo = [&](int n) { ui.Do([&list, n] { list.GoToRecord(n, 0); }); };
    goTo(10);
    ui.Key('Y', ssCtrl);
    goTo(14);
    ui.Key('K', ssCtrl).Do([&] {
        EXPECT_EQ(list.MarkedCount, 5);
        for (int n = 10; n <= 14; ++n) EXPECT_TRUE(list.IsMarked(n)) << n;
        EXPECT_FALSE(list.IsMarked(15));
        EXPECT_TRUE(ui.ScreenContains("Vybráno:     5"_cp)) << ui.Dump();
        tRect grid = ui.CellsOf("sgRol");
        int row = grid.Y + list.GridRow();  // the heading row is grid row 0
        EXPECT_EQ(ui.Cell(grid.X, row).Ch, 17) << "the mark column shows the mark";
    });
    goTo(12);
    ui.Key(vkInsert).Do([&] {
        EXPECT_EQ(list.MarkedCount, 0) << "Insert inside the range toggles the whole range";
        EXPECT_EQ(list.CurrentRecord, 13) << "and moves one row down";
    });
    // Record 20 lies outside the range, so Insert marks this one record alone.
    goTo(20);
    ui.Key(vkInsert).Do([&] {
        EXPECT_EQ(list.MarkedCount, 1);
        EXPECT_TRUE(list.IsMarked(20));
    });
    ui.Key(vkEscape);
    list.ShowModal();

    // The bitmap covers record numbers 0..400,000 from gMarkBase.
    list.MarkRecord(400'000);
    // Numbers on either side of the bitmap are ignored: they are neither marked nor reported as
    // marked.
    list.MarkRecord(400'001);
    list.MarkRecord(-1);
    EXPECT_TRUE(list.IsMarked(400'000));
    EXPECT_FALSE(list.IsMarked(400'001));
    EXPECT_FALSE(list.IsMarked(-1));
    list.CloseList();
    EXPECT_FALSE(list.IsMarked(20)) << "closing frees the marks";
}

// The script visits the records found in the order 3, 3, 4, 5, 2, 2. The second 3 is reached by
// wrapping round, and the 4 shows that a search without wrapping finds nothing and stays put.
TEST(ListWindow, SearchIgnoresAccentsAndCaseWrapsAndTriesAgainWithoutSeparators) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Texts = {"Praha", "Brno", "Město Albrechtice"_cp, "Ostrava", "12.345 Kč"_cp, "Plzeň"_cp};
    list.Open(6);
    // The first F3 opens the search field and the second runs the search.
    auto search = [&](const std::string& text) { ui.Key(vkF3).Text(text).Key(vkF3); };
    std::vector<int> found;
    auto note = [&] { found.push_back(list.CurrentRecord); };
    search("MĚSTO"_cp);
    ui.Do(note).Key(vkDown);
    search("mesto");  // from record 4 the search wraps round to 3
    ui.Do(note).Do([&] { list.GoToRecord(4, 0); list.NoSearchWrap = true; });
    search("mesto");
    ui.Do(note).Do([&] { list.NoSearchWrap = false; });
    // Text and row both shrink to 12345 once blanks and points are gone. CompactSearch shows that
    // the second pass made the match.
    search("12 345");  // only the second pass, without blanks and points, finds 12.345
    ui.Do(note).Do([&] { EXPECT_TRUE(list.CompactSearch); });
    ui.Key(vkF3).Text("Brno").Key(vkEnter).Do(note);  // Enter searches as F3 does
    ui.Key(vkF3).Text("Plzeň"_cp).Key(vkEscape).Do(note);  // Esc does not
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "sgRol"); }).Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(found, (std::vector<int>{3, 3, 4, 5, 2, 2}));
    list.CloseList();

    TfComputedList single;
    single.Texts = {"Město"_cp};
    single.Open(1);
    // The search starts behind the current record and stops before coming back to it, so a list of
    // one row has nothing to look at.
    EXPECT_EQ(single.RunSearch("MESTO"), -1) << "the current record itself is never examined";
    single.CloseList();
}

}  // namespace

namespace {

// Writes a sort-index file of (record, second) entries and opens it as index k of the list.
void GiveSortIndex(TfRol& list, int k, const std::vector<std::pair<int32_t, int32_t>>& entries) {
    // An entry is two 32-bit numbers, low byte first: eight bytes, with the record number in
    // front.
    std::string name = "list.dt" + std::to_string(k);
    std::string bytes;
    for (auto [record, second] : entries) {
        uint8_t entry[8];
        PutLe<int32_t>(entry, record);
        PutLe<int32_t>(entry + 4, second);
        bytes.append(reinterpret_cast<const char*>(entry), 8);
    }
    ASSERT_EQ(WriteFileAtomically(name, bytes), 0);
    auto& file = list.SortIndexFiles[static_cast<std::size_t>(k)];
    ASSERT_EQ(file.Open(name), 0);
    // From 1 up, SortIndexState holds how many entries index k covers. Element 0 is different: it
    // says which index is in use, with 0 for file order.
    list.SortIndexState[static_cast<std::size_t>(k)] = file.EntryCount();
}

// Position p holds record count + 1 - p, so with ten records position 1 shows record 10 and
// position 8 shows record 3.
std::vector<std::pair<int32_t, int32_t>> Reversed(int count) {
    std::vector<std::pair<int32_t, int32_t>> entries;
    for (int p = 1; p <= count; ++p) entries.push_back({count + 1 - p, count + 1 - p});
    return entries;
}

// Switching to another order keeps the record and changes its position. Picking works the other
// way round and turns the position into a record number: position 2 of the reversed index gives
// record 9.
TEST(ListWindow, SortIndexesShowAnotherOrderAndEnterPicksTheRecordNumber) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(10);
    GiveSortIndex(list, 1, {{2, 2}, {1, 1}, {3, 3}});  // covers the first three positions only
    GiveSortIndex(list, 2, Reversed(10));
    ui.Key(vkDown).Key(vkDown).Key(vkF2, ssAlt).Do([&] {
        EXPECT_EQ(list.CurrentRecord, 8) << "record 3 stands at position 8 of the reversed index";
        EXPECT_EQ(list.ListColour, 0xFDFDF0u);
        EXPECT_TRUE(ui.ScreenContains("Řádek 10"_cp)) << "position 1 shows record 10";
    });
    ui.Key(vkF1, ssAlt).Do([&] {
        EXPECT_EQ(list.SortIndexState[0], 1);
        EXPECT_EQ(list.ListColour, 0xE0FFE0u);
    });
    // Alt+F10 returns to file order, after which the script goes back to index 2 for the pick.
    ui.Key(vkF10, ssAlt).Do([&] {
        EXPECT_EQ(list.SortIndexState[0], 0);
        EXPECT_EQ(list.ListColour, clWhite) << "file order in the list's own colour";
    });
    ui.Key(vkF2, ssAlt).Key(vkHome).Key(vkDown).Key(vkEnter);
    list.ShowModal();
    EXPECT_EQ(list.LastKey, 13);
    EXPECT_EQ(list.CurrentRecord, 9) << "the record shown on position 2, not the position";
    // Picking leaves the list in file order again.
    EXPECT_EQ(list.SortIndexState[0], 0);
    list.CloseList();
}

// Range keys are pressed on positions, but marks are kept by record number, so they can be read in
// file order after the list has been left.
TEST(ListWindow, MarksThroughASortIndexFollowTheRecordsShown) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(10);
    GiveSortIndex(list, 2, Reversed(10));
    ui.Key(vkF2, ssAlt).Key(vkHome).Key('Y', ssCtrl).Key(vkDown).Key(vkDown).Key('K', ssCtrl)
        .Key(vkDown).Key(vkInsert).Key(vkEscape);
    list.ShowModal();
    // Positions 1..3 show records 10, 9, 8; Insert on position 4 marks record 7.
    std::vector<int> marked;
    // Read in ascending record order, whatever order they were marked in.
    for (int n = 1; n <= 10; ++n)
        if (list.IsMarked(n)) marked.push_back(n);
    EXPECT_EQ(marked, (std::vector<int>{7, 8, 9, 10}));
    EXPECT_EQ(list.MarkedCount, 4);
    list.CloseList();
}

TEST(ListWindow, BadSortIndexEntriesFallBackToThePositionAndNewRecordsExtendTheIndex) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(5);
    // Entries 2 and 3 name records that do not exist, one far too high and one negative. Positions
    // 2 and 3 then show the records of the same number.
    GiveSortIndex(list, 3, {{5, 5}, {999, 999}, {-4, 0}, {2, 2}, {1, 1}});
    ui.Key(vkF3, ssAlt).Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Řádek 5"_cp));
        EXPECT_TRUE(ui.ScreenContains("Řádek 2"_cp)) << "entry 999 shows position 2 itself";
        EXPECT_TRUE(ui.ScreenContains("Řádek 3"_cp)) << ui.Dump();
        // The index still has five entries for six records. The F4 that follows brings it up to
        // date by adding an entry that points record 6 to itself.
        list.RecordCount = 6;  // a record was appended
    });
    ui.Key(vkF4).Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(list.SortIndexState[3], 6);
    EXPECT_EQ(list.SortIndexFiles[3].Entry(6).Record, 6);
    EXPECT_EQ(list.SortIndexFiles[3].Entry(6).Second, 6);
    list.CloseList();
}

}  // namespace

namespace {

// On a real file each row shown is a record read.
TEST(ListWindow, EachMoveReadsTheRowsShownOnce) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    // Far more records than rows, so a move that read beyond the rows on screen would show in the
    // count.
    list.Open(1000);
    int before = 0;
    std::vector<int> read;
    auto mark = [&] { before = list.RowsRead; };
    auto note = [&] { read.push_back(list.RowsRead - before); };
    auto shorten = [&] {  // a list drawn short grows again on the keys that move it
        list.RowsShown = 5;
        list.ResizeGrid();
    };
    ui.Do(mark).Key(vkEnd).Do(note).Do(mark).Key(vkHome).Do(note)
        .Do(shorten).Do(mark).Key(vkUp).Do(note)
        .Do(shorten).Do(mark).Key(vkPageDown).Do(note).Do(mark).Key(vkEnd).Do(note)
        .Key(vkEscape);
    list.ShowModal();
    // A full page is 18 reads for End, Home and Page Down, even from the shortened list. Up on a
    // list of five rows reads six.
    EXPECT_EQ(read, (std::vector<int>{18, 18, 6, 18, 18}));
    // Called directly, without a key, a jump to the middle also costs one page of reads.
    before = list.RowsRead;
    list.RowsShown = 5;
    list.GoToRecord(500, 3);
    EXPECT_EQ(list.RowsRead - before, 18);
    list.CloseList();
}

// The top cannot go beyond 80, as 100 records less 20 rows leave no more, so record 90 lands on
// row 10 for kinds 1 and 2. Kind 3 keeps to whole pages of 20: 45 lies on the page after 40, at
// row 5, while 40 is the last row of the page after 20.
TEST(ListWindow, GoToRecordPlacesThePositionByKind) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(100);
    list.RowsFit = 20;  // as a window with room for 20 rows
    // Applies the changed row count to the grid before positions are checked.
    list.LayoutList();
    struct tCase {
        int N, Kind, Top, Row;
    };
    std::vector<tCase> cases = {
        {90, 2, 80, 10}, {90, 1, 80, 10}, {45, 3, 40, 5}, {40, 3, 20, 20},
        {5, 1, 0, 5},    {3, 2, 0, 3},    {101, 1, 0, 3},  // refused: stays
    };
    // The cases run one after another on the same list, so the refused 101 must leave the top 0
    // and row 3 of the case before it.
    for (const tCase& c : cases) {
        list.GoToRecord(c.N, c.Kind);
        EXPECT_EQ(list.TopOffset, c.Top) << c.N << " kind " << c.Kind;
        EXPECT_EQ(list.GridRow(), c.Row) << c.N << " kind " << c.Kind;
    }
    list.CloseList();
}

// Widths are stored as groups of three digits starting with the mark column. Sixty columns would
// need more, but 41 groups are written, hence 123 characters. "010064" is 10 pixels for the marks
// and 64 for seven letters and a blank at 8 pixels each.
TEST(ListWindow, ColumnWidthsAndWindowPlaceAreKeptInTheWindowFile) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.PresetHeads = true;
    list.ColumnCount = 60;
    list.ColumnHeads.assign(60, "Sloupec");
    list.InitListWindow(1, 1, 60, 20, 10, 1, "", "", clWhite, clBlack);
    list.CloseList();
    std::string widths = GetReg(kWindowFile, "fComputed Gridy");
    EXPECT_EQ(widths.size(), 123u) << "columns 0..40 only";
    EXPECT_EQ(widths.substr(0, 6), "010064");

    // Read in threes this is 010, 120, 00x and 080; the bad third group gives the default and does
    // not disturb the fourth.
    SetReg(kWindowFile, "fComputed Gridy", "01012000x080");
    list.ColumnCount = 3;
    list.ColumnHeads.assign(3, "S");
    list.InitListWindow(1, 1, 60, 20, 10, 1, "", "", clWhite, clBlack);
    EXPECT_EQ(list.sgRol.ColWidth(0), 10);
    EXPECT_EQ(list.sgRol.ColWidth(1), 120);
    EXPECT_EQ(list.sgRol.ColWidth(2), 200) << "a group that reads as 0 gives 200";
    EXPECT_EQ(list.sgRol.ColWidth(3), 80);

    // The place is changed while the list is open, stored on closing and used by the next set-up.
    ui.Do([&] { list.SetBounds(16, 36, 560, 500); }).Key(vkEscape);
    list.ShowModal();
    list.CloseList();
    EXPECT_EQ(GetReg(kWindowFile, "fComputed Left"), "0016");
    EXPECT_EQ(GetReg(kWindowFile, "fComputed Height"), "0500");
    list.InitListWindow(1, 1, 60, 20, 10, 1, "", "", clWhite, clBlack);
    EXPECT_EQ(list.Left, 16);
    EXPECT_EQ(list.Width, 560);
    // The rows follow from the restored height: 500 / 19 is 26, less 7 leaves 19.
    EXPECT_EQ(list.RowsFit, 500 / 19 - 7);
    list.CloseList();
}

// F10 first calls the print hook. If the hook leaves LastKey alone, the menu opens and Enter takes
// its first visible item; if it sets another key, no menu follows.
TEST(ListWindow, F10OpensThePopupMenuUnlessThePrintHookTookTheKey) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(10);
    int chosen = 0;
    list.A1.Visible = true;
    list.A1.Caption = "Tisk";
    list.A1.OnClick = [&](tMenuItem&) { ++chosen; };
    ui.Key(vkF10).Key(vkEnter).Do([&] {
        EXPECT_EQ(chosen, 1);
        EXPECT_TRUE(list.Visible);
        // From here on the hook changes LastKey to 999, so the next F10 counts as dealt with.
        list.PrintListKey = 999;
    });
    ui.Key(vkF10).Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(list.CurrentRecord, -1) << "Esc reached the list: no menu was open";
    list.CloseList();
}

// CloseList may be called before the first Open and twice in a row. The position stored by the
// real closing remains in the window file.
TEST(ListWindow, ClosingAListThatWasNeverOpenedDoesNothing) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.CloseList();
    list.Open(3);
    list.CloseList();
    list.CloseList();
    EXPECT_EQ(GetReg(kWindowFile, "fComputed Index"), "000001");
}

}  // namespace

namespace {

// Seventeen rows are given so that the text stands well down the list and the counter has two
// different numbers to show. After two steps to the right the row starts with its third character.
TEST(ListWindow, RowsShowSemicolonsAsBlanksAndScrollByCharacters) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Texts.assign(17, "");
    list.Texts[16] = "Alfa;Beta;Gama";
    gCsvSemicolons = true;
    list.Open(1234);
    list.CharScroll = true;
    ui.Do([&] { list.GoToRecord(17, 0); });
    ui.Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Alfa Beta Gama")) << ui.Dump();
        EXPECT_TRUE(ui.ScreenContains("   1234/     17  Vybráno:      "_cp));
    });
    ui.Key(vkRight).Key(vkRight).Do([&] { EXPECT_TRUE(ui.ScreenContains(" fa Beta Gama ")) << ui.Dump(); });
    ui.Key(vkEscape);
    list.ShowModal();
    // A process-wide switch, set back for the tests that follow.
    gCsvSemicolons = false;
    list.CloseList();
}

// A list of one text column made of several fields moves its rows and heading by characters:
// column steps had only that one column to move out of sight.
TEST(ListWindow, RightAndLeftMoveAOneColumnListsRowsAndHeadingByCharacters) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Texts.assign(3, "Alfa Beta Gama");
    list.Open(3);
    // Several fields in a single column make Right and Left move by characters here, although
    // CharScroll is not set.
    list.FieldCount = 4;
    auto shows = [&](const std::string& heading, const std::string& row) {
        // Grid row 0 is the heading and row 1 the first record, and both must be shifted by the
        // same number of characters.
        EXPECT_EQ(list.sgRol.Cells(1, 0).substr(0, heading.size()), heading);
        EXPECT_EQ(list.sgRol.Cells(1, 1).substr(0, row.size()), row);
        EXPECT_TRUE(ui.ScreenContains(row)) << ui.Dump();
    };
    ui.Do([&] { shows("Text", "Alfa Beta Gama"); });
    ui.Key(vkRight).Key(vkRight).Do([&] { shows("xt ", "fa Beta Gama"); });
    ui.Key(vkLeft).Do([&] { shows("ext ", "lfa Beta Gama"); });
    ui.Key(vkEscape);
    list.ShowModal();
    list.CloseList();
}

}  // namespace

namespace {

// The shared text font is process-wide; a test that changes it puts it back.
struct tTextFontGuard {
    // The members copy the globals when the guard is created, so it has to be declared before the
    // test changes the font. The destructor also runs when an ASSERT ends the test early.
    std::string Name = gTextFontName, Style = gTextFontStyle, Size = gTextFontSize;
    tColor Color = gTextFontColor, Paper = gTextFontPaper;
    int Row = gRowHeight, Char = gCharWidth;
    bool Shared = gSharedTextFont;
    ~tTextFontGuard() {
        gTextFontName = Name;
        gTextFontStyle = Style;
        gTextFontSize = Size;
        gTextFontColor = Color;
        gTextFontPaper = Paper;
        gRowHeight = Row;
        gCharWidth = Char;
        gSharedTextFont = Shared;
    }
};

// Menu entry 7 copies the shared look file over the standard look and removes the looks of single
// windows. Entry 6 stretches the window to the work area, and entry 1 gives a message only.
TEST(ListWindow, TheStandardLookReplacesTheSharedLookFileAndTheWindowCanFillTheScreen) {
    tTempCurrentFolder folder;
    tTextFontGuard font;
    // The folder found by an earlier test must not be used for the look file written below.
    ResetFolderCaches();
    tHeadless ui;
    TfComputedList list;
    std::filesystem::create_directory("2");
    ASSERT_EQ(WriteFileAtomically("2\\Oknag.par", "FontName : Courier\r\nVyskaFontu : 20\r\n"), 0);
    SetReg(kStandardLookFile, "FontName", "Arial");  // an older standard look
    SetReg(kWindowFile, "fComputed FontName", "Times");
    list.Open(10);
    // Entry n is reached with n - 1 steps down, which holds only if the menu starts at its top.
    auto pick = [&](int entry) {
        ui.Do([] { DeleteFiles(kLastPicksFile); }).Key(vkF11);  // the menu starts on its first line
        for (int i = 1; i < entry; ++i) ui.Key(vkDown);
        ui.Key(vkEnter);
    };
    pick(7);
    ui.Do([&] {
        std::string look;
        ASSERT_EQ(ReadWholeFile(kStandardLookFile, look), 0);
        EXPECT_EQ(look, "FontName : Courier\r\nVyskaFontu : 20\r\n");
        // A negative length means that the file does not exist.
        EXPECT_LT(FileLength(kWindowFile), 0) << "the windows' own looks are gone";
        EXPECT_TRUE(gSharedTextFont);
    });
    pick(6);
    ui.Do([&] {
        int width = 0, height = 0;
        Application().WorkAreaSize(width, height);
        EXPECT_EQ(list.Width, width);
        EXPECT_EQ(list.Height, height);
    });
    pick(1);
    ui.Key(vkEnter).Key(vkEscape);
    list.ShowModal();
    list.CloseList();
    EXPECT_TRUE(std::any_of(ui.Log.begin(), ui.Log.end(), [](const std::string& entry) {
        return entry.find("Parametry systému nejsou k dispozici"_cp) != std::string::npos;
    })) << "the system parameters window is not built yet";
    list.Open(10);
    EXPECT_EQ(list.RowHeight, 20) << "the new standard look is read at the next set-up";
    EXPECT_EQ(list.sgRol.Font.Name, "Courier");
    list.CloseList();
}

// Goes through three menu entries in turn: the font of this window, the font of all windows, and
// the return to no stored look. Values out of range are not refused but moved to the nearest
// limit, so 40 becomes a row height of 30 and 3 a letter width of 5.
TEST(ListWindow, FontsAndLetterCellsAreStoredForTheWindowOrForAllWindowsWithinTheirLimits) {
    tTempCurrentFolder folder;
    tTextFontGuard font;
    tHeadless ui;
    TfComputedList list;
    // A shared look that has to be gone once the window gets its own.
    SetReg(kStandardLookFile, "FontName", "Arial");
    list.Open(10);
    // Removes up to four characters from the end first, so the new number does not join the old
    // one.
    auto retype = [&](const std::string& text) {
        ui.Key(vkEnd);
        for (int i = 0; i < 4; ++i) ui.Key(vkBack);
        ui.Text(text);
    };
    // Two steps down from the top choose the third entry.
    ui.Do([] { DeleteFiles(kLastPicksFile); }).Key(vkF11).Key(vkDown).Key(vkDown).Key(vkEnter);
    ui.Key(vkF2);  // the font dialog, accepted as it stands
    retype("40");  // row height above 30
    ui.Key(vkDown);
    retype("3");  // letter width below 5
    ui.Key(vkF2).Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(list.RowHeight, 30);
    EXPECT_EQ(list.CharWidth, 5);
    EXPECT_EQ(GetReg(kWindowFile, "fComputed VyskaFontu"), " 30");
    EXPECT_EQ(GetReg(kWindowFile, "fComputed SirkaFontu"), "  5");
    EXPECT_EQ(GetReg(kWindowFile, "fComputed FontName"), list.sgRol.Font.Name);
    EXPECT_FALSE(GetReg(kWindowFile, "fComputed FontSize").empty());
    EXPECT_LT(FileLength(kStandardLookFile), 0) << "the window's own look replaces the shared one";
    EXPECT_FALSE(gSharedTextFont);

    // The font of all windows: keys without the window's name, wider letters allowed.
    ui.Do([] { DeleteFiles(kLastPicksFile); }).Key(vkF11);
    for (int i = 1; i < 4; ++i) ui.Key(vkDown);
    ui.Key(vkEnter).Key(vkF2);
    retype("12");
    ui.Key(vkDown);
    retype("40");
    // Checked from inside the script, because the next menu entry deletes the file holding these
    // values. Each value is stored twice, under the plain key and under the same key with an A.
    ui.Key(vkF2).Do([&] {
        EXPECT_EQ(list.CharWidth, 30);
        for (const char* key : {"VyskaFontu", "VyskaFontuA"}) EXPECT_EQ(GetReg(kWindowFile, key), " 12") << key;
        for (const char* key : {"SirkaFontu", "SirkaFontuA"}) EXPECT_EQ(GetReg(kWindowFile, key), " 30") << key;
        for (const char* key : {"FontName", "FontNameA"}) EXPECT_EQ(GetReg(kWindowFile, key), list.sgRol.Font.Name);
        EXPECT_FALSE(GetReg(kWindowFile, "FontStyleA").empty());
    });
    // Back to each window on its own: every stored look is gone.
    ui.Do([] { DeleteFiles(kLastPicksFile); }).Key(vkF11);
    // Four steps down lead to the fifth entry.
    for (int i = 1; i < 5; ++i) ui.Key(vkDown);
    ui.Key(vkEnter).Do([] { EXPECT_LT(FileLength(kWindowFile), 0); }).Key(vkEscape);
    list.ShowModal();
    list.CloseList();
}

}  // namespace

namespace {

// A click on a heading sorts by that column, Ctrl with the right button calls CtrlClick, and the
// plain right click in between must leave no call behind. The double click then picks and closes
// like Enter.
TEST(ListWindow, TheMouseSortsByTheHeadingPicksByDoubleClickAndCtrlRightClicks) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.PresetHeads = true;
    list.ColumnCount = 3;
    list.ColumnHeads = {"Číslo    "_cp, "Název               "_cp, "Cena      "};
    list.InitListWindow(1, 1, 60, 20, 40, 1, "", "", clWhite, clBlack);
    ui.Do([&] {
        tRect grid = ui.CellsOf("sgRol");
        // The mark column takes one cell, "Číslo" ten, "Název" 21: cell 15 is in column 2.
        ui.ClickCell(grid.X + 15, grid.Y).ClickCell(grid.X + 3, grid.Y + 4, tMouseButton::Right, ssCtrl);
        ui.ClickCell(grid.X + 3, grid.Y + 4, tMouseButton::Right).DblClickCell(grid.X + 3, grid.Y + 5);
    });
    list.ShowModal();
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"SortByColumn 2", "CtrlClick"}));
    EXPECT_EQ(list.CurrentRecord, 5) << "the double click picked the fifth row";
    EXPECT_EQ(list.LastKey, 13);
    list.CloseList();
}

}  // namespace

namespace {

// Rows from declared fields, as a file-backed window draws them: the display record of each
// position is packed here instead of being read from a file.
class TfFieldsList : public TfRol {
public:
    // The list declares its columns as fields and gets its row texts by unpacking a record. Packer
    // is a separate copy with the same layout, so filling in values does not touch the descriptors
    // of the list.
    TfFieldsList() : TfRol("fFields") {
        FieldCount = 2;
        FieldDescriptors.Allocate(2);
        DefineField(FieldDescriptors.Field(1), "Název"_cp, 2, 1, "X", std::string(10, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(2), "Datum", 2, 2, "d", "01.01.26", 0, 0, "");
        Packer = FieldDescriptors;
        Record.resize(PackedRecordSize(FieldDescriptors));
        // Points into Record, which therefore must not be resized after this.
        DisplayBuffer = Record.data();
    }
    std::vector<uint8_t> Record;
    tFieldList Packer;

    // Fills the buffer that UnpackDisplayRecord then splits into ColumnText. The day runs from 1
    // to 28, so the date exists for whatever row is asked for.
    void ReadDisplayRecord(int n) override {
        LastPhysicalRecord = n;
        Packer.Field(1).Value = "Sklad " + std::to_string(n);
        Packer.Field(2).Value = std::to_string(n % 28 + 1) + ".02.26";
        PackRecord(Packer, Record);
    }
    // The leading colons call the free function; without them the name would mean this method.
    void UnpackDisplayRecord() override { ::UnpackDisplayRecord(FieldDescriptors, Record, ColumnText); }
};

// A column is as wide as its field plus one cell, 11 for ten characters, and a date gets one more:
// 8 + 1 + 1 is 10. At 8 pixels a cell this gives the 88 and 80 stored at the end.
TEST(ListWindow, DeclaredFieldsGiveTheColumnsTheirHeadingsWidthsAndTexts) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfFieldsList list;
    list.InitListWindow(1, 1, 60, 20, 30, 1, "", "", clWhite, clBlack);
    EXPECT_EQ(list.ColumnCount, 2);
    EXPECT_EQ(list.sgRol.ColWidth(1), 11 * 8);
    EXPECT_EQ(list.sgRol.ColWidth(2), 10 * 8) << "a date column is one cell wider";
    // Record 3 packs "4.02.26", which comes back with the leading zero. Each text is followed by a
    // blank.
    EXPECT_EQ(list.RowText(3), "Sklad 3    04.02.26 ");
    ui.Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Název"_cp)) << ui.Dump();
        EXPECT_TRUE(ui.ScreenContains("Sklad 2    03.02.26")) << ui.Dump();
    }).Key(vkEscape);
    list.ShowModal();
    list.CloseList();
    EXPECT_EQ(GetReg(kWindowFile, "fFields Gridy"), "010088080");
}

}  // namespace

namespace {

// A number is tried as typed and also less the offset. Moving with Home ends the number, so the
// next digits start a new one.
TEST(ListWindow, ATypedNumberLessTheNumberOffsetMustFallInsideTheList) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(50);
    list.NumberOffset = 1000;
    std::vector<int> seen;
    auto note = [&] { seen.push_back(list.CurrentRecord); };
    // Each digit jumps: 1012 ends on record 12; of 999 only 9 fits, of 2000 only 20 (2000 less
    // the offset is still beyond the list).
    ui.Text("1012").Do(note).Key(vkHome).Text("999").Do(note).Key(vkHome).Key(vkDown)
        .Text("2000").Do(note).Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(seen, (std::vector<int>{12, 9, 20}));
    list.CloseList();
}

}  // namespace
