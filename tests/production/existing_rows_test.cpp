// A row that a norm or a material sheet already has, opened in its row editor on both terminal
// sizes and taken through its fields as a planner goes: Tab to the quantity (the item card comes
// up on the way), Shift+Tab back to the item and on again. F2 writes the changed quantity and
// keeps every other byte of the row; Esc leaves the row as it was.
#include "framework/warehouse_state.h"
#include "production/material_sheet_register.h"
#include "production/material_sheet_rows.h"
#include "production/norm_register.h"
#include "production/norm_rows.h"
#include "tests/production/register_fixture.h"
#include "tests/production/sheet_fixture.h"

#include <functional>

namespace {

struct tRowWay {
    const char* What;
    std::function<void(tHeadless&)> ToQuantity;  // from the row's first field
    bool Written;                                // F2, not Esc, after the quantity
};

std::vector<tRowWay> RowWays() {
    auto tabs = [](tHeadless& ui) { ui.Key(vkTab).Key(vkTab).Key(vkTab); };
    return {{"Tab to the quantity, F2", tabs, true},
            {"back to the item with Shift+Tab and on, F2", [tabs](tHeadless& ui) { tabs(ui); ui.Key(vkTab, ssShift).Key(vkTab); }, true},
            {"Tab to the quantity, Esc", tabs, false}};
}

std::string SizeName(const ::testing::TestParamInfo<std::pair<int, int>>& info) {
    return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

class ExistingNormRowTest : public PlanningRegisterTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ExistingNormRowTest, TheQuantityIsWrittenAndTheRowKept) {
    for (const tRowWay& way : RowWays()) {
        SCOPED_TRACE(way.What);
        WritePlans();  // the bread's norm: one row, item 1 at 100, the third record of the rows
        std::string rowsBefore = ReadBytes("rm01r.dta");
        tNormHeader breadBefore = Records<tNormHeader>(ReadBytes("rm01h.dta"))[0];
        log.Log.clear();
        ui = std::make_unique<tHeadless>(GetParam().first, GetParam().second);
        std::string focused;
        ui->Key(vkSpace).Key(vkF2).Key(vkSpace);
        way.ToQuantity(*ui);
        ui->Do([&] { focused = ui->FocusedControlName(); });
        Type(*ui, "250").Key(way.Written ? vkF2 : vkEscape);
        ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);  // the rows, "  Zapsat normu", the register
        fRMH().OpenNormRegister();
        ShowAndClose(fRMH());

        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
        EXPECT_EQ(Warnings(), std::vector<std::string>{});
        EXPECT_EQ(focused, "Edit4") << "Norma/100 výr.";
        // Saved as a new block at the row file's end: the old row, its quantity changed or not.
        tNormRow row = NormRow(" ", "000000001", way.Written ? 250 : 100);
        EXPECT_EQ(ReadBytes("rm01r.dta"), rowsBefore + Bytes(std::vector{row}));
        tNormHeader bread = Records<tNormHeader>(ReadBytes("rm01h.dta"))[0];
        breadBefore.FirstRow = 3;
        EXPECT_EQ(Bytes(std::vector{bread}), Bytes(std::vector{breadBefore}));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ExistingNormRowTest, ::testing::Values(std::pair{80, 24}, std::pair{132, 43}), SizeName);

class ExistingSheetRowTest : public tSheetTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        tSheetTest::SetUp();
        SetMessageSink(&log);
        tWarehouseState state{};
        state.ClosingNo.Set("001");
        state.Valuation.Set(" ");
        WriteBytes("sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    }
    // The rows as the editor takes them from the items: the flour's name and its loss of 2 %.
    static tMaterialSheetRow Flour(double perProduct) {
        tMaterialSheetRow row = SheetRow({"1", "000000001", perProduct, 1000});
        row.Name.Set(Padded("Mouka", 20));
        row.LossPercent = 2.0;
        return row;
    }
    static tMaterialSheetRow Box() {
        tMaterialSheetRow row = SheetRow({"2", "000000005", 1, 7});
        row.Unit.Set("ks  ");
        row.Name.Set(Padded("Krabice", 20));
        return row;
    }
};

TEST_P(ExistingSheetRowTest, TheConsumptionIsWrittenAndTheRowKept) {
    for (const tRowWay& way : RowWays()) {
        SCOPED_TRACE(way.What);
        tMaterialSheetHeader sheet = SheetHeader({"L", "000000100", {{"1", "000000001", 0.6}, {"2", "000000005", 1}}}, 0);
        sheet.Name.Set(Padded("Sušenky"_cp, 20));  // as the header editor takes it from the item
        WriteBytes(kMaterialSheetHeaderFile, Bytes(std::vector{sheet}));
        WriteBytes(kMaterialSheetRowFile, Bytes(std::vector{Flour(0.6), Box()}));
        std::string headersBefore = ReadBytes(kMaterialSheetHeaderFile);
        log.Log.clear();
        tHeadless ui(GetParam().first, GetParam().second);
        std::string focused;
        ui.Key(vkSpace).Key(vkF2).Key(vkSpace);
        way.ToQuantity(ui);
        ui.Do([&] { focused = ui.FocusedControlName(); });
        Type(ui, "0.75").Key(way.Written ? vkF2 : vkEscape);
        ui.Key(vkEscape).Key(vkEscape);  // the rows, stored with the sheet; the register
        ASSERT_TRUE(fMLH().OpenSheetRegister());
        fMLH().EditMode = true;
        ShowAndClose(fMLH());

        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
        for (const std::string& line : log.Log) EXPECT_NE(line.rfind("warning: ", 0), 0u) << line;
        EXPECT_EQ(focused, "Edit4") << "Spotř./1 výr.";
        // Written back in place: the flour's consumption changed or not, the box as it was.
        EXPECT_EQ(ReadBytes(kMaterialSheetRowFile), Bytes(std::vector{Flour(way.Written ? 0.75 : 0.6), Box()}));
        EXPECT_EQ(ReadBytes(kMaterialSheetHeaderFile), headersBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ExistingSheetRowTest, ::testing::Values(std::pair{80, 24}, std::pair{132, 43}), SizeName);

}  // namespace
