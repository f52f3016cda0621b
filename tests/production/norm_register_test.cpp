// The norm register and its rows: a new norm typed and saved, an existing key brought into the
// editor, the register as a read-only picker, and the ways out that must leave it closed.
#include "production/norm_register.h"
#include "production/norm_rows.h"
#include "stock/item_register.h"
#include "tests/production/register_fixture.h"
#include "tests/shown_cells.h"

#include <functional>

namespace {

class NormRegisterTest : public PlanningRegisterTest {
protected:
    void Run() {
        fRMH().OpenNormRegister();
        ShowAndClose(fRMH());
    }
    // Space on the current row, then the type, warehouse, item and norm each left with Tab.
    void TypeRow(const std::string& type, const std::string& item, const std::string& norm) {
        ui->Key(vkSpace);
        Type(*ui, type).Key(vkTab);
        Type(*ui, "00001").Key(vkTab);
        Type(*ui, item).Key(vkTab);
        Type(*ui, norm).Key(vkTab);
    }
};

TEST_F(NormRegisterTest, ANewNormIsSavedWithItsUsedRowsAtTheRowFilesEnd) {
    std::string rowsBefore = ReadBytes("rm01r.dta");
    ui->Key(vkF4);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkF2);
    TypeRow(" ", "000000001", "200");
    // The dough is priced from its own rows: 4.00 × 50 / 100, the item not on stock adds 0.
    TypeRow("P", "000000200", "10");
    ui->Key(vkDown);
    TypeRow(" ", "000000002", "0");
    std::string label, screen;
    ui->Do([&] {
        label = fRMR().Label1.Caption;
        screen = ui->Dump();
    });
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(label, " Poč. řádků:   2   Náklady na jeden výrobek:       25.2000  CZK"_cp);
    EXPECT_NE(screen.find("   1.    00001  000000001       200.000   kg    Mouka                       25.0000"), std::string::npos)
        << screen;
    EXPECT_EQ(ReadBytes("rm01r.dta"),
              rowsBefore + Bytes(std::vector{NormRow(" ", "000000001", 200), NormRow("P", "000000200", 10)}));
    std::vector<tNormHeader> headers = Records<tNormHeader>(ReadBytes("rm01h.dta"));
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1].Product.Get(), "000000100");
    EXPECT_EQ(headers[1].Name.Get(), Padded("Chléb"_cp, 20));
    EXPECT_EQ(int{headers[1].RowCount}, 2);
    EXPECT_EQ(int{headers[1].FirstRow}, 2);
    EXPECT_EQ(Job("RM20"), "A");
    EXPECT_EQ(Job("RM01H"), "    1");
    EXPECT_TRUE(gProtocolOn);
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

// A norm the field refuses leaves the row's total price the one of the norm the row holds (none
// yet); the norm put right prices the row.
TEST_F(NormRegisterTest, ARefusedNormLeavesTheRowsTotalPrice) {
    constexpr std::size_t kTotal = 7;  // "Cena celk."
    auto total = [] { return BlanksDropped(fRMR().EditorControls.at(kTotal).Edit->Text()); };
    ui->Key(vkF4);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkF2);
    ui->Key(vkSpace);
    Type(*ui, " ").Key(vkTab);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000001").Key(vkTab);
    Type(*ui, "1234567890").Key(vkTab).Do([&] {
        EXPECT_EQ(log.Log.back(), "message: Údaj Norma/100 výr. je chybný"_cp);
        EXPECT_EQ(total(), "");
    });
    Type(*ui, "200").Do([&] { EXPECT_EQ(total(), "") << "typing alone prices nothing"; }).Key(vkTab);
    ui->Key(vkUp).Key(vkSpace).Do([&] { EXPECT_EQ(total(), "25.0000"); }).Key(vkEscape);
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

// A price of four places shows with two: the row's total and the norm's cost are worked out
// from the item's whole price, as the rows of a norm brought into the editor are.
TEST_F(NormRegisterTest, ARowIsPricedFromTheItemsWholePrice) {
    WriteItems({Item("000000001", "Mouka", 12.3456), Item("000000100", "Chléb"_cp, 30)});
    ui->Key(vkF4);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkF2);
    TypeRow(" ", "000000001", "200");
    std::string label;
    ui->Do([&] { label = fRMR().Label1.Caption; });
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(label, " Poč. řádků:   1   Náklady na jeden výrobek:       24.6912  CZK"_cp);
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

// The key of an existing norm typed into a new one edits that norm: saved in place, no second
// header, its rows replaced by a new block at the end.
TEST_F(NormRegisterTest, TypingAnExistingKeyEditsThatNorm) {
    ui->Key(vkF4);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000200").Key(vkF2);
    ui->Key(vkDown).Key(vkDown);
    TypeRow(" ", "000000001", "5");
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    std::vector<tNormHeader> headers = Records<tNormHeader>(ReadBytes("rm01h.dta"));
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(int{headers[0].RowCount}, 3);
    EXPECT_EQ(int{headers[0].FirstRow}, 2);
    EXPECT_EQ(headers[0].ProductType.Get(), "P");
    EXPECT_EQ(Records<tNormRow>(ReadBytes("rm01r.dta")).size(), 5u);
}

// Warehouse "00000" holds products that are no stock items; another product typed over an
// existing norm's saves a second norm and leaves the first.
TEST_F(NormRegisterTest, HeaderKeysOutsideTheStockAndChangedKeys) {
    ui->Key(vkF4);
    Type(*ui, "00000").Key(vkTab);
    Type(*ui, "000000123").Key(vkF2);
    ui->Key(vkEscape).Key(vkEnter);
    ui->Key(vkEnd).Key(vkSpace).Key(vkTab);  // the list keeps key order: the dough is last
    Type(*ui, "000000100").Key(vkF2);
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
    std::vector<std::string> keys;
    for (const tNormHeader& header : Records<tNormHeader>(ReadBytes("rm01h.dta")))
        keys.push_back(header.Warehouse.Get() + "/" + header.Product.Get() + "/" + std::to_string(int{header.RowCount}));
    EXPECT_EQ(keys, (std::vector<std::string>{"00001/000000200/2", "00000/000000123/0", "00001/000000100/2"}));
}

// A norm saved without a used row: no rows, count 0, and no sort asked for.
TEST_F(NormRegisterTest, ANormWithoutUsedRowsAsksForNoSort) {
    std::string rowsBefore = ReadBytes("rm01r.dta");
    ui->Key(vkF4);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkF2);
    TypeRow(" ", "000000001", "0");
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_EQ(ReadBytes("rm01r.dta"), rowsBefore);
    std::vector<tNormHeader> headers = Records<tNormHeader>(ReadBytes("rm01h.dta"));
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(int{headers[1].RowCount}, 0);
    EXPECT_EQ(Job("RM20"), "");
}

TEST_F(NormRegisterTest, ThePickerChangesNothing) {
    std::string before = ReadBytes("rm01h.dta");
    fRMH().OpenNormRegister();
    fRMH().UseAsPicker("  Enter-Výběr normy  [Normy spotřeby]  F3-Hledej  "_cp, false);
    ui->Key(vkF4).Key(vkF8).Key(vkSpace).Key(vkEnter);
    ShowAndClose(fRMH());

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(fRMH().CurrentRecord, 1);
    EXPECT_EQ(ReadBytes("rm01h.dta"), before);
    EXPECT_EQ(Job("RM20"), "");
}

// A product that is no stock item keeps F2 refused, however the user goes on after the message:
// F2 at once from the warehouse the check left the cursor in, or after leaving the warehouse;
// the rows never open and nothing is saved.
TEST_F(NormRegisterTest, F2IsRefusedUntilTheProductIsAStockItem) {
    struct Case {
        const char* what;
        std::function<void()> after;
    };
    std::vector<Case> cases = {{"F2 from the warehouse", [] {}},
                               {"the warehouse left first", [this] { ui->Key(vkTab); }},
                               {"the warehouse changed to one without the item", [this] { Type(*ui, "00002").Key(vkTab); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string headers = ReadBytes("rm01h.dta"), rows = ReadBytes("rm01r.dta");
        log.Log.clear();
        bool rowsShown = false;
        ui->Key(vkF4);
        Type(*ui, "00001").Key(vkTab);
        Type(*ui, "000009999").Key(vkF2);
        c.after();
        ui->Key(vkF2).Do([&] { rowsShown = ui->ActiveFormName() == "fRMR"; }).Key(vkF2);
        ui->Key(vkEscape).Key(vkEscape);
        Run();

        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
        EXPECT_FALSE(rowsShown);
        std::vector<std::string> warnings = Warnings();
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings[0], "Skladová položka 00001/000009999 není založena"_cp);
        EXPECT_TRUE(ReadBytes("rm01h.dta") == headers && ReadBytes("rm01r.dta") == rows);
    }
}

// A header whose rows lie outside the row file, or are more than the editor holds, is refused
// before anything is copied or written.
TEST_F(NormRegisterTest, AHeaderWithABadRowBlockIsRefused) {
    for (auto [count, first] : {std::pair<uint16_t, int32_t>{1, 9'999'999}, {300, 0}}) {
        WriteBytes("rm01h.dta", Bytes(std::vector{NormHeader("000000200", "Těsto"_cp, count, first, "P")}));
        std::string headers = ReadBytes("rm01h.dta"), rows = ReadBytes("rm01r.dta");
        log.Log.clear();
        ui->Key(vkSpace).Key(vkEscape);
        Run();

        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
        EXPECT_EQ(Warnings(), std::vector<std::string>{"Chybná adresa řádků 00001000000200"_cp}) << count;
        EXPECT_TRUE(ReadBytes("rm01h.dta") == headers && ReadBytes("rm01r.dta") == rows) << count;
        EXPECT_FALSE(std::filesystem::exists("rmr2.wrk")) << count;
        EXPECT_TRUE(gProtocolOn) << count;
    }
}

// An error in the middle of the editing (here the item picker finds no more input) leaves the
// register closed: its row file released and the protocol log on again.
TEST_F(NormRegisterTest, AnErrorInsideTheRegisterLeavesItClosed) {
    ui->Key(vkF4);
    Type(*ui, "00001").Key(vkEnter);
    EXPECT_THROW(Run(), tHeadlessError);

    EXPECT_TRUE(gProtocolOn);
    EXPECT_FALSE(fRMH().Rows().IsOpen());
    EXPECT_FALSE(fRMH().DataFile.IsOpen());
    EXPECT_FALSE(fSK().DataFile.IsOpen());
}

}  // namespace
