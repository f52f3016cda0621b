// The material-sheet register: shares per 1000 kg recomputed when the rows are left, rows
// written back in place or moved to the end, the same key brought into the editor, and one
// register at a time.
#include "tests/production/sheet_fixture.h"
#include "tests/stream_bytes.h"

#include "framework/report_output.h"
#include "framework/warehouse_state.h"
#include "platform/ui/headless.h"
#include "production/material_sheet_register.h"
#include "production/material_sheet_rows.h"
#include "production/pair_editing.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "tests/golden_file.h"
#include "tests/runtime/other_holder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MaterialSheetRegisterTest : public tSheetTest {
protected:
    void SetUp() override {
        tSheetTest::SetUp();
        ui = std::make_unique<tHeadless>(132, 43);
        SetMessageSink(&log);
        tWarehouseState state{};
        state.ClosingNo.Set("001");
        state.Valuation.Set(" ");
        WriteBytes("sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    }
    void TearDown() override {
        ui.reset();
        tSheetTest::TearDown();
    }
    void Run() {
        ASSERT_TRUE(fMLH().OpenSheetRegister());
        fMLH().EditMode = true;
        ShowAndClose(fMLH());
    }
    tHeadless& Type(const std::string& text) { return ui->Key('A', ssCtrl).Text(text); }
    // F4 in the rows: type, warehouse 00001, item and consumption, then the row confirmed.
    void NewRow(const std::string& type, const std::string& item, const std::string& perProduct) {
        ui->Key(vkF4);
        Type(type).Key(vkTab);
        Type("00001").Key(vkTab);
        Type(item).Key(vkTab);
        Type(perProduct).Key(vkF2);
    }
    std::vector<tMaterialSheetRow> StoredRows() { return Records<tMaterialSheetRow>(ReadBytes("ml01r.dta")); }
    std::vector<tMaterialSheetHeader> Headers() { return Records<tMaterialSheetHeader>(ReadBytes("ml01h.dta")); }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> warnings;
        for (const std::string& line : log.Log)
            if (line.rfind("warning: ", 0) == 0) warnings.push_back(line.substr(9));
        return warnings;
    }
    static std::string Shares(const std::vector<tMaterialSheetRow>& rows) {
        std::string text;
        for (const tMaterialSheetRow& row : rows)
            text += row.Type.Get() + "/" + row.ItemNo.Get().substr(6) + "=" + std::to_string(static_cast<int>(static_cast<double>(row.Per1000Kg) + 0.5)) + " ";
        return text;
    }

    std::unique_ptr<tHeadless> ui;
};

// The summer sheet of 100 typed as a new key is the sheet already stored: a third row makes it
// grow, so its rows go to the end and the old block stays as it was.
TEST_F(MaterialSheetRegisterTest, AGrownSheetGetsItsSharesAndANewBlock) {
    WriteSheets({{"Z", "000000200", {{"1", "000000002", 1, 1000}}},
                 {"L", "000000100", {{"1", "000000001", 0.6, 0}, {"2", "000000005", 1, 7}}}});
    std::string rowsBefore = ReadBytes("ml01r.dta");
    ui->Key(vkF4);
    Type("l").Key(vkTab);
    Type("00001").Key(vkTab);
    Type("000000100").Key(vkF2);
    NewRow("1", "000000002", "0.4");
    std::string label;
    ui->Do([&] { label = fMLR().Label1.Caption; });
    ui->Key(vkEscape).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
    EXPECT_EQ(label.substr(0, 60), " Poč. řádků ML:   3   Celkem suroviny(typ 1):       1.000000"_cp);
    std::vector<tMaterialSheetHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 2u);
    // Sorted when the register closed: the summer sheet first.
    EXPECT_EQ(headers[0].RecipeType.Get(), "L");
    EXPECT_EQ(int{headers[0].RowCount}, 3);
    EXPECT_EQ(int32_t{headers[0].FirstRow}, 3);
    std::vector<tMaterialSheetRow> rows = StoredRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(ReadBytes("ml01r.dta").substr(0, rowsBefore.size()), rowsBefore);
    EXPECT_EQ(Shares({rows.begin() + 3, rows.end()}), "1/001=600 1/002=400 2/005=7 ");
    EXPECT_EQ(rows[4].Name.Get(), Padded("Cukr", 20));
    EXPECT_NEAR(static_cast<double>(rows[4].LossPercent), 5.0, 1e-9);
    EXPECT_TRUE(gProtocolOn);
}

// F8 empties two of five rows: the three left are written over the start of the old block.
TEST_F(MaterialSheetRegisterTest, EmptiedRowsLeaveTheRestInPlace) {
    WriteSheets({{"L", "000000100",
                  {{"1", "000000001", 1}, {"1", "000000002", 1}, {"1", "000000077", 1}, {"2", "000000005", 1}, {"2", "000000006", 1}}},
                 {"Z", "000000200", {{"1", "000000002", 1}}}});
    std::string rowsBefore = ReadBytes("ml01r.dta");
    ui->Key(vkSpace).Key(vkF2);
    ui->Key(vkDown).Key(vkDown).Key(vkF8).Key(vkDown).Key(vkDown).Key(vkF8);
    ui->Key(vkEscape).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    std::vector<tMaterialSheetHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(int{headers[0].RowCount}, 3);
    EXPECT_EQ(int32_t{headers[0].FirstRow}, 0);
    std::string rowsAfter = ReadBytes("ml01r.dta");
    ASSERT_EQ(rowsAfter.size(), rowsBefore.size());
    EXPECT_EQ(rowsAfter.substr(3 * 64), rowsBefore.substr(3 * 64));
    std::vector<tMaterialSheetRow> rows = StoredRows();
    EXPECT_EQ(Shares({rows.begin(), rows.begin() + 3}), "1/001=500 1/002=500 2/005=0 ");
}

TEST_F(MaterialSheetRegisterTest, HeaderChecks) {
    WriteSheets({{"L", "000000100", {{"1", "000000001", 1}}}});
    ui->Key(vkF4);
    Type("x").Key(vkTab);
    Type("Z").Key(vkTab);
    Type("00000").Key(vkTab);
    Type("00001").Key(vkTab);
    Type("000000999").Key(vkTab);
    ui->Key(vkEscape).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Typ receptury může být pouze L nebo Z"_cp, "Sklad není vyplněn"_cp,
                                                    "Skladová položka 00001/000000999 není založena"_cp}));
    EXPECT_EQ(Headers().size(), 1u);
}

// F10 prints the marked sheets, item numbers as stored, and unmarks them.
TEST_F(MaterialSheetRegisterTest, TheListingOfTheMarkedSheets) {
    WriteSheets({{"L", "000000100", {{"1", "000000001", 0.25}, {"1", "000000002", 0.75}, {"2", "000000005", 2}}},
                 {"X", "000000200", {{"1", "000000077", 1}}},
                 {"Z", "000000100", {{"1", "000000002", 1}}}});
    gPageLines = 60;
    gFirmName = "Pekárna Zlín"_cp;
    InstallReportFiles();
    InstallReportViewer();
    int marked = -1;
    ui->Key(vkInsert).Key(vkDown).Key(vkInsert).Key(vkF10);  // Insert moves on: the first and the third
    ui->Do([&] { EXPECT_EQ(ui->ActiveFormName(), "fPozri") << ui->Dump(); }).Key(vkEscape);
    ui->Do([&] { marked = fMLH().MarkedCount; }).Key(vkEscape);
    Run();
    SetReportViewer(nullptr);
    SetReportOutput(nullptr);

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(marked, 0);
    std::ifstream report(folder / "ML08.TXT", std::ios::binary);  // in the current folder
    ExpectGolden(StreamBytes(report), "production/ML08-listing.TXT");
}

// A register of another workstation holds the sheets: this one is refused and opens nothing.
TEST_F(MaterialSheetRegisterTest, ASecondRegisterIsRefused) {
    WriteSheets({{"L", "000000100", {{"1", "000000001", 1}}}});
    tOtherHolder other("ml01h.dta", "W");
    ASSERT_TRUE(other.Held);
    EXPECT_FALSE(fMLH().OpenSheetRegister());
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Se souborem se pracuje"_cp});
    EXPECT_FALSE(fMLH().DataFile.IsOpen());
}

}  // namespace
