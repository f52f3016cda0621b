/*
 * Plays queued keystrokes against the code list windows and checks what ends up in the data file.
 * A test writes a list file, opens the list, queues keys and Do checks on `ui`, and only then
 * calls ShowModal or PickCostCentre, which plays the queue until the window closes. Results are
 * read back from disk rather than from the window, so record order, change dates and blank deleted
 * records all count. The tests cover editing alone, editing while another holder has the file,
 * read-only use, and the placing of the activities' editor lines.
 */
#include "code_list_fixture.h"

#include "platform/ui/application.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CodeListTest : public tCodeListTest {
protected:
    // The codes ascend, but the names give another order: 10, 20, 50, 30, 40. "Čtyřicet" comes
    // last because Č is a byte above all plain letters in code page 1250, so a name sort can be
    // told from key order.
    std::vector<tCostCentre> Five() {
        return {Centre("00010", "Deset"), Centre("00020", "Dvacet"), Centre("00030", "Třicet"_cp),
                Centre("00040", "Čtyřicet"_cp), Centre("00050", "Padesát"_cp)};
    }
    // Codes in the order they have on disk, whatever the open list holds in memory.
    std::vector<std::string> Codes() {
        std::vector<std::string> codes;
        for (const tCostCentre& c : Records<tCostCentre>(ReadBytes("CI30.DTA"))) codes.push_back(c.Code.Get());
        return codes;
    }
};

// One edit of the five centres, made in the list with the keys a user types; the file after it.
TEST_F(CodeListTest, EditsKeepTheFileInKeyOrder) {
    // The edited records carry 260315 while Centre gives 250101 by default, so the byte comparison
    // also shows that no other record was restamped. A typed "99" is stored filled with zeros to
    // "00099".
    tCostCentre stamped99 = Centre("00099", "Deset", " ", "      ", "260315");
    tCostCentre stamped01 = Centre("00001", "Padesát"_cp, " ", "      ", "260315");
    tCostCentre renamed = Centre("00030", "Sklad Sever", " ", "      ", "260315");
    tCostCentre added = Centre("00042", "Sklad Jih", " ", "      ", "260315");
    // A deleted record keeps its place in the count with a blank code, and blanks sort before
    // digits, so it moves to the front.
    tCostCentre deleted = tCostCentre(Centre("     ", "", " ", "      ", "260315"));
    std::vector<tCostCentre> five = Five();
    struct Case {
        const char* what;
        int row;                           // the list's current row
        std::function<void(tHeadless&)> keys;
        std::vector<tCostCentre> expected;
    };
    // Each expected list is the whole file after the edit. For "1" typed over record 5, 00050
    // becomes 00001 and the other four move down by one; for F4 with "42", 00042 falls between
    // 00040 and 00050.
    std::vector<Case> cases = {
        {"record 1's key to the largest goes last", 1,
         [](tHeadless& ui) { Type(ui.Key(vkSpace), "99").Key(vkF2); },
         {five[1], five[2], five[3], five[4], stamped99}},
        {"the last one's key to the smallest goes first", 5,
         [](tHeadless& ui) { Type(ui.Key(vkSpace), "1").Key(vkF2); },
         {stamped01, five[0], five[1], five[2], five[3]}},
        {"an unchanged key stays and gets the date", 3,
         [](tHeadless& ui) { Type(ui.Key(vkSpace).Key(vkEnter), "Sklad Sever").Key(vkF2); },
         {five[0], five[1], renamed, five[3], five[4]}},
        {"F4 lands between its neighbours", 2,
         [](tHeadless& ui) { Type(Type(ui.Key(vkF4), "42").Key(vkEnter), "Sklad Jih").Key(vkF2); },
         {five[0], five[1], five[2], five[3], added, five[4]}},
        {"F8 leaves a blank record first, the count unchanged", 3,
         [](tHeadless& ui) { ui.Key(vkF8); },
         {deleted, five[0], five[1], five[3], five[4]}},
    };
    for (const Case& c : cases) {
        // The file is written anew before the list opens, so no case sees the edit of the one
        // before.
        WriteList("CI30.DTA", five);
        OpenCostCentres();
        TfCis30& list = fCis30();
        list.GoToRecord(c.row, 1);
        c.keys(ui);
        // Queued last: it closes the list window and lets ShowModal return.
        ui.Key(vkEscape);
        list.ShowModal();
        // Compared before the lists are closed, because leaving with CloseList would drop the
        // blank record that the F8 case expects.
        EXPECT_BYTES(ReadBytes("CI30.DTA"), Bytes(c.expected)) << c.what;
        CloseCodeLists();
    }
}

TEST_F(CodeListTest, LeavingWithNobodyElseDropsDeletedRecordsAndRestoresKeyOrder) {
    std::vector<tCostCentre> five = Five();
    WriteList("CI30.DTA", five);
    OpenCostCentres();
    TfCis30& list = fCis30();
    list.GoToRecord(2, 1);
    ui.Key(vkF8).Key(vkEscape);
    list.ShowModal();
    // Closing the window alone removes nothing; the blank record still counts until CloseList.
    EXPECT_EQ(list.RecordCount, 5);
    list.CloseList();  // leaving the window, not the final close
    EXPECT_BYTES(ReadBytes("CI30.DTA"), Bytes<tCostCentre>({five[0], five[2], five[3], five[4]}));
    EXPECT_EQ(list.RecordCount, 4);
    EXPECT_EQ(gCodeListState[30], 1) << "the list stays open for the run";
    EXPECT_TRUE(std::filesystem::exists(Data("CI30.DTA")));

    // A click on the name column sorts by name; the next leave turns it back into key order.
    list.SortByColumn(2);
    // The sort by column rewrites the file at once, before any leave.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"00010", "00050", "00030", "00040"}));
    list.CloseList();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"00010", "00030", "00040", "00050"}));
}

}  // namespace

namespace {

TEST_F(CodeListTest, AnotherWorkstationHoldingTheListRefusesEveryChange) {
    WriteList("CI30.DTA", Five());
    std::string before = ReadBytes("CI30.DTA");
    // Lives to the end of the test, so the edits, the column sort and CloseList all run while the
    // file is held elsewhere.
    tOtherHolder other("CI30.DTA");
    ASSERT_TRUE(other.Held);
    OpenCostCentres();
    TfCis30& list = fCis30();
    list.GoToRecord(2, 1);
    // The check runs while the message is on the screen; the Enter after it dismisses the message
    // so that the next key reaches the list.
    ui.Key(vkSpace).Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Pozor, opravy se neprovedly, někdo právě pracuje s číselníkem"_cp)) << ui.Dump();
    }).Key(vkEnter);
    ui.Key(vkF4).Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Pozor, záznam se nepřidal, někdo právě pracuje s číselníkem"_cp)) << ui.Dump();
    }).Key(vkEnter);
    ui.Key(vkF8).Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Pozor, záznam se nezrušil, někdo právě pracuje s číselníkem"_cp)) << ui.Dump();
    }).Key(vkEnter).Key(vkEscape);
    list.ShowModal();
    EXPECT_FALSE(Shown("fCis30Editor"));
    EXPECT_BYTES(ReadBytes("CI30.DTA"), before);

    // The column sort rewrites the file whoever holds it; leaving then keeps the name order.
    list.SortByColumn(2);
    list.CloseList();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"00010", "00020", "00050", "00030", "00040"}));
    // In name order 00030 is record 4. A halving search that relied on code order would meet 00050
    // at record 3 and turn away from it.
    EXPECT_EQ(FindCostCentre("00030"), 4) << "a key lookup in name order finds the code all the same";
}

TEST_F(CodeListTest, ReadOnlyUsersLookAndPickButChangeNothing) {
    WriteList("CI30.DTA", Five());
    std::string before = ReadBytes("CI30.DTA");
    SetJobParam("CTENI", "A");
    // The pick starts on the code passed in, so one Down from 00030 reaches 00040.
    std::string code = "00030";
    int warnings = 0;
    auto refused = [&] { warnings += ui.ScreenContains("Nemáte práva na opravy dat"_cp); };
    ui.Key(vkSpace).Do(refused).Key(vkEnter).Key(vkF4).Do(refused).Key(vkEnter).Key(vkF8).Do(refused).Key(vkEnter);
    ui.Key(vkDown).Key(vkEnter);
    // The result is false although `code` is replaced by the picked one.
    EXPECT_FALSE(PickCostCentre(code));
    EXPECT_EQ(code, "00040");
    EXPECT_EQ(warnings, 3);
    EXPECT_BYTES(ReadBytes("CI30.DTA"), before);
    EXPECT_FALSE(Shown("fCis30Editor"));
}

// The activities' editor stands code, name 1, name 2 and change date one under the other in one
// column on both screens, in the order Tab takes them, the cursor always on the field.
TEST_F(CodeListTest, TheActivitiesEditorKeepsItsLinesInOneColumn) {
    WriteList("CI36.DTA", std::vector<tActivity>{Activity("Z1", "Zakázka 1"_cp)});
    OpenActivities();
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        std::string screen = std::to_string(columns) + " x " + std::to_string(rows);
        // Positions of the fields already visited at this screen size, shared by the four queued
        // checks.
        auto lines = std::make_shared<std::vector<tRect>>();
        ui.Resize(columns, rows).Key(vkSpace);
        for (int field = 1; field <= 4; ++field) {
            // `field` is captured by value because the check runs later, in ShowModal, when the
            // inner loop has ended.
            ui.Do([&, field, lines, screen, rows] {
                std::string name = "Edit" + std::to_string(field);
                ASSERT_EQ(ui.FocusedControlName(), name) << screen;
                tRect edit = ui.CellsOf(name), box = ui.CellsOf("fCis36Editor");
                // The last column of the box is its border: in a box at column 10 of width 40 a
                // field may reach column 48, not 49.
                EXPECT_LE(edit.X + edit.W, box.X + box.W - 1) << name << ", " << screen << "\n" << ui.Dump();
                EXPECT_LE(box.Y + box.H, rows) << screen;
                EXPECT_EQ(Application().PaintScreen().CursorY, edit.Y) << name << ", " << screen;
                if (!lines->empty()) {
                    EXPECT_EQ(edit.X, lines->back().X) << name << " in one column, " << screen << "\n" << ui.Dump();
                    // Editor lines lie a little more than a cell apart.
                    int below = edit.Y - lines->back().Y;
                    EXPECT_TRUE(below == 1 || below == 2) << name << " on the next line, " << screen << "\n" << ui.Dump();
                }
                lines->push_back(edit);
            });
            if (field < 4) ui.Key(vkTab);
        }
        // The first Escape leaves the editor, the second the list.
        ui.Key(vkEscape).Key(vkEscape);
        fCis36().ShowModal();
        // Without this, steps left unplayed would pass unnoticed along with their checks.
        EXPECT_TRUE(ui.ScriptDone()) << screen;
    }
}

}  // namespace
