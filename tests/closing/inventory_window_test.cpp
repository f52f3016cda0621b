// The count window: the in-place entry, the full editor and its substitution pairs.
#include "stock_taking_fixture.h"

#include "closing/inventory_window.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "tests/shown_cells.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr int kCounted = 6;  // the counted quantity's column

// Rows A, B, a counted row 000000009, and D appended out of key order, so that no search over
// the rows' order finds it.
class InventoryWindowTest : public StockTakingTest {
protected:
    void SetUp() override {
        StockTakingTest::SetUp();
        SetJobParamIn(DataPath(""), "VYDEJKY", "SK");
        WriteRows({InventoryRow("00001", "000000001", "A", 10, 0), InventoryRow("00001", "000000002", "B", 0, 0),
                   InventoryRow("00001", "000000009", "E", 1, 1), InventoryRow("00001", "000000004", "D", 4, 0)});
        OpenMenu();
        Entry(2);
    }
    // The window opens on the last row; row n is reached from there.
    tHeadless& ToRow(int n) {
        for (int k = n; k < 4; ++k) Ui().Key(vkUp);
        return Ui();
    }
    tHeadless& Count(int n, const std::string& quantity) { return ToRow(n).Key(vkEnter).Text(quantity).Key(vkEnter); }
    // Space on row n, then to the substitution field (the editor opens on the counted quantity).
    tHeadless& Substitute(int n, const std::string& change) { return ToRow(n).Key(vkSpace).Key(vkDown).Text(change); }
    // Leaves the change field upwards, which asks the partner.
    tHeadless& Partner(const std::string& number) { return Answer(Ui().Key(vkUp), number); }
    // Types over the prompt's default "000000000" and accepts it (F2 or Enter).
    tHeadless& Answer(tHeadless& ui, const std::string& text, uint16_t accept = vkF2) {
        for (int k = 0; k < 9; ++k) ui.Key(vkBack);
        return ui.Text(text).Key(accept);
    }
    void Finish() {
        Ui().Key(vkEscape).Key(vkEscape);
        Run();
    }
    double Total(int n) { return Rows().at(static_cast<std::size_t>(n - 1)).SubstitutionTotal; }
    // Another workstation's count of row n, written straight into the file.
    void CountElsewhere(int n, double counted) {
        std::vector<tInventoryRow> rows = Rows();
        tInventoryRow& row = rows.at(static_cast<std::size_t>(n - 1));
        row.CountedQuantity = counted;
        row.Difference = counted - double(row.BookQuantity);
        std::fstream file(Data / "skinv.dta", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>((n - 1) * sizeof(tInventoryRow)));
        file.write(reinterpret_cast<const char*>(&row), sizeof row);
    }
};

TEST_F(InventoryWindowTest, CountsInPlaceAndSubstitutesBothRowsOnlyOnF2) {
    Ui().Do([&] { EXPECT_EQ(GetJobParamIn(DataPath(""), "VYDEJKY"), ""); });
    Count(2, "4");
    Ui().Do([&] {
        EXPECT_EQ(double(Rows()[1].CountedQuantity), 4.0);
        EXPECT_EQ(double(Rows()[1].Difference), 4.0);
    });
    Count(1, "5");  // from row 2 one more up
    // The same substitution left with Esc changes nothing.
    Ui().Key(vkSpace).Key(vkDown).Text("3");
    Partner("2").Key(vkEscape).Do([&] {
        EXPECT_EQ(Total(1), 0.0);
        EXPECT_EQ(Total(2), 0.0);
    });
    Answer(Ui().Key(vkSpace).Key(vkDown).Text("3").Key(vkF2), "2");
    Ui().Do([&] {
        EXPECT_EQ(Total(1), 3.0);
        EXPECT_EQ(Total(2), -3.0);
        EXPECT_EQ(double(Rows()[0].Difference), -5.0);
        EXPECT_EQ(double(Rows()[0].SubstitutionChange), 0.0);
    });
    // A counted quantity that leaves no difference under the total is refused in place.
    Ui().Key(vkEnter).Text("10").Key(vkEnter);
    Finish();
    EXPECT_TRUE(Warned("Chybné množství - rozdil nepokrývá záměnu"_cp));
    EXPECT_EQ(double(Rows()[0].CountedQuantity), 5.0);
    EXPECT_EQ(Total(1), 3.0);
}

// The full editor opens on the counted quantity: a count typed at once is the counted quantity,
// and the book quantity, editable in the field before it, stays as it was.
TEST_F(InventoryWindowTest, TheEditorOpensOnTheCountedQuantity) {
    ToRow(1).Key(vkSpace).Do([&] { EXPECT_EQ(Ui().FocusedControlName(), "Edit6"); }).Text("7").Key(vkF2);
    Finish();
    EXPECT_EQ(double(Rows()[0].CountedQuantity), 7.0);
    EXPECT_EQ(double(Rows()[0].BookQuantity), 10.0);
    EXPECT_EQ(double(Rows()[0].Difference), -3.0);
}

// As a clerk types: the counted quantity left with Tab, the change typed and left with Tab, the
// partner answered with Enter. The editor stays open on its rows: Esc writes neither row, F2
// writes both.
TEST_F(InventoryWindowTest, APartnerLeftWithTabWaitsForF2) {
    Count(2, "4");
    ToRow(1).Key(vkSpace).Key('A', ssCtrl).Text("5").Key(vkTab).Text("3").Key(vkTab);
    Answer(Ui(), "2", vkEnter).Do([&] {
        EXPECT_EQ(Ui().ActiveFormName(), "fSKINEditor");
        EXPECT_EQ(Ui().FocusedControlName(), "Edit5");
        EXPECT_EQ(double(Rows()[0].CountedQuantity), 0.0);
        EXPECT_EQ(Total(2), 0.0);
    });
    Ui().Key(vkEscape).Do([&] {
        EXPECT_EQ(Ui().ActiveFormName(), "fSKIN");
        EXPECT_EQ(double(Rows()[0].CountedQuantity), 0.0);
        EXPECT_EQ(Total(1), 0.0);
        EXPECT_EQ(Total(2), 0.0);
    });
    Ui().Key(vkSpace).Key('A', ssCtrl).Text("5").Key(vkTab).Text("3").Key(vkTab);
    Answer(Ui(), "2", vkEnter).Do([&] { EXPECT_EQ(Ui().ActiveFormName(), "fSKINEditor"); }).Key(vkF2);
    Finish();
    EXPECT_EQ(double(Rows()[0].CountedQuantity), 5.0);
    EXPECT_EQ(Total(1), 3.0);
    EXPECT_EQ(Total(2), -3.0);
}

TEST_F(InventoryWindowTest, RefusedPartnersStageNothing) {
    Count(1, "5");
    // D is found among the unsorted rows, but its difference -4 cannot give 3 away.
    Ui().Key(vkSpace).Key(vkDown).Text("3");
    Partner("4").Key(vkF2);
    // Its own number.
    Ui().Key(vkSpace).Key(vkDown).Text("3");
    Partner("1").Key(vkF2);
    // A number not counted, and a row without a difference.
    Ui().Key(vkSpace).Key(vkDown).Text("3");
    Partner("7").Key(vkF2);
    Ui().Key(vkSpace).Key(vkDown).Text("3");
    Partner("9").Key(vkF2);
    Finish();
    EXPECT_TRUE(Warned("Chybné množství - u položky 00001/000000004 rozdíl nepokrývá záměnu"_cp));
    EXPECT_TRUE(Warned("Chybné číslo položky 00001/000000001"_cp));
    EXPECT_TRUE(Warned("Položka 00001/000000007 nenalezena"_cp));
    EXPECT_TRUE(Warned(" U položky 00001/000000009 není rozdíl -> nelze provést záměnu"_cp));
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(Total(n), 0.0) << n;
    EXPECT_EQ(double(Rows()[0].CountedQuantity), 5.0);
}

TEST_F(InventoryWindowTest, APartnerChangedBeforeF2WritesNeitherRow) {
    Count(2, "4");
    Count(1, "5");
    Ui().Key(vkSpace).Key(vkDown).Text("3");
    Partner("2").Do([&] { CountElsewhere(2, 0); }).Key(vkF2);
    Finish();
    EXPECT_TRUE(Warned(" U položky 00001/000000002 není rozdíl -> nelze provést záměnu"_cp));
    EXPECT_EQ(Total(1), 0.0);
    EXPECT_EQ(Total(2), 0.0);
    EXPECT_EQ(double(Rows()[1].CountedQuantity), 0.0);
}

TEST_F(InventoryWindowTest, AnUpdateBanRefusesBothWaysOfEditing) {
    SetReg("par\\zakakt.par", "skinv.dta", "1");
    std::string before = ReadBytes(Data / "skinv.dta");
    Ui().Key(vkEnter).Key(vkSpace);
    Finish();
    int refusals = 0;
    for (const std::string& line : Log.Log)
        refusals += line == "warning: " + "Vaše opravy neplatí - pro tento soubor nemáte právo aktualizace"_cp;
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(ReadBytes(Data / "skinv.dta"), before);
}

// The box over the counted quantity shows each key as it is typed over the selected count, on
// both screens, and stores what it showed.
TEST_F(InventoryWindowTest, TheInPlaceBoxShowsEveryKeyTyped) {
    Ui().Key(vkEscape);  // to the menu: the window opens at each screen's size
    struct tCase {
        int Columns, Rows;
        std::string Before, Keys;  // the count the box opens on, the keys typed over it
    };
    for (const tCase& c : {tCase{80, 24, "1.00", "123"}, tCase{132, 43, "123.00", "456"}}) {
        std::string screen = std::to_string(c.Columns) + " x " + std::to_string(c.Rows);
        Ui().Resize(c.Columns, c.Rows);
        Entry(2);
        // The box over the row's counted quantity shows the text it holds whole.
        auto shows = [this](const std::string& text, const std::string& screen) {
            Ui().Do([this, text, screen] {
                tRect box = Ui().CellsOf("Edit1");
                tRect column = ShownColumnCells(Ui(), fSKIN().sgRol, kCounted);
                std::string shown = Ui().Row(box.Y).substr(static_cast<std::size_t>(box.X), static_cast<std::size_t>(box.W));
                EXPECT_EQ(BlanksDropped(shown), text) << screen << "\n" << Ui().Dump();
                EXPECT_EQ(box.X, column.X) << screen << "\n" << Ui().Dump();
                EXPECT_EQ(box.Y, column.Y + fSKIN().sgRol.Row) << "on the row being counted, " << screen;
            });
        };
        // The count's whole text is selected, shown from its first character: the first key
        // replaces it.
        ToRow(3).Key(vkEnter);
        shows(c.Before, screen);
        std::string typed;
        for (char key : c.Keys) {
            typed += key;
            Ui().Text(std::string(1, key));
            shows(typed, screen);
        }
        double stored = StrToReal(c.Keys);
        Ui().Key(vkEnter).Do([&, stored] { EXPECT_EQ(double(Rows()[2].CountedQuantity), stored); });
        Ui().Key(vkEscape);
    }
    Ui().Key(vkEscape);
    Run();
}

// At 80 x 24 the difference column lies partly under the scroll bar: a shortage shows with its
// minus or as "#", never as a surplus of the same size.
class InventoryAtTheScreenEdgeTest : public StockTakingTest {};

TEST_F(InventoryAtTheScreenEdgeTest, AShortageInTheCutDifferenceColumnKeepsItsSign) {
    Ui().Resize(80, 24);
    WriteRows({InventoryRow("00001", "000000001", "A", 74, 0), InventoryRow("00001", "000000002", "B", 111, 0)});
    OpenMenu();
    Entry(2).Do([&] {
        const tStringGrid& grid = fSKIN().sgRol;
        constexpr int kDifference = 7;
        ASSERT_GT(ShownColumnCells(Ui(), grid, kDifference).W, 0) << Ui().Dump();
        for (auto [row, whole] : {std::pair{1, "74.00-"}, std::pair{2, "111.00-"}}) {
            EXPECT_EQ(BlanksDropped(grid.CellText(kDifference, row)), whole);
            EXPECT_TRUE(WholeOrHashes(ShownCell(Ui(), grid, kDifference, row), whole)) << row << "\n" << Ui().Dump();
        }
    });
    Ui().Key(vkEscape).Key(vkEscape);
    Run();
}

}  // namespace

// A book quantity of three places shows with two: the difference to a count comes from the
// stored figure, in the editor and in the box over the cell, so that the issue made from it
// brings the stock to what was counted.
TEST_F(InventoryWindowTest, TheDifferenceToACountComesFromTheStoredBookQuantity) {
    Ui().Key(vkEscape);
    WriteRows({InventoryRow("00001", "000000001", "A", 10.125, 10.125)});
    Entry(2);
    // The box confirmed as it opened keeps the count it showed.
    Ui().Key(vkEnter).Key(vkEnter).Do([&] {
        EXPECT_EQ(double(Rows()[0].CountedQuantity), 10.125);
        EXPECT_EQ(double(Rows()[0].Difference), 0.0);
    });
    Ui().Key(vkSpace).Text("12").Key(vkF2).Do([&] {
        EXPECT_EQ(double(Rows()[0].CountedQuantity), 12.0);
        EXPECT_EQ(double(Rows()[0].BookQuantity), 10.125);
        EXPECT_EQ(double(Rows()[0].Difference), 1.875);
    });
    Ui().Key(vkEnter).Text("13").Key(vkEnter).Do([&] {
        EXPECT_EQ(double(Rows()[0].CountedQuantity), 13.0);
        EXPECT_EQ(double(Rows()[0].Difference), 2.875);
    });
    Finish();
}
