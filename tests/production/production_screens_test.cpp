// The production windows on the two terminal sizes the program is used on, 80 x 24 and
// 132 x 43: every field with its caption apart from its value, every help line, the rows of
// the row lists whole or reached with Right, and the stock item's card beside the row editor,
// its first column of fields in view also where the screen has no room for both.
#include "production/composite_plan_register.h"
#include "production/material_sheet_register.h"
#include "production/norm_register.h"
#include "production/plan_register.h"
#include "tests/production/register_fixture.h"

namespace {

class ProductionScreensTest : public PlanningRegisterTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        PlanningRegisterTest::SetUp();
        ui = std::make_unique<tHeadless>(GetParam().first, GetParam().second);
        WritePlans();
    }
    bool Wide() const { return GetParam().first >= 132; }
    // The texts, each whole on the screen at this step of the script.
    void Shows(const std::vector<std::string>& texts) {
        ui->Do([this, texts] {
            for (const std::string& text : texts) EXPECT_TRUE(ui->ScreenContains(Utf8ToCp1250(text))) << text << "\n" << ui->Dump();
        });
    }
};

TEST_P(ProductionScreensTest, TheNormsShowEveryFieldAndTheirRowsWhole) {
    ui->Key(vkF4);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkTab);
    Shows({">Sklad 00001", ">Výrobek 000000100", "Název Chléb", "MJ ks", "Nomenklat ", "Dny výroby", "Typ výrobku",
           "Poč. položek   1", "[OK-F2]", ">Enter-Skladové položky Esc-nic"});
    ui->Key(vkF2).Key(vkDown).Key(vkSpace).Key(vkTab);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000002").Key(vkTab);
    // The item card beside the row editor; on a narrow screen its first column of fields beside
    // the editor moved to the right edge. The editor's own fields stay whole.
    Shows({"Skladová položka", "  Sklad      00001   Skl.pol.", "  Název-1    Sůl", "Skl. cena", "Prod.cena1", "Posl.příj.",
           "Min.mn.", ">Sklad        00001", ">Položka      000000002", "Cena jedn.           4.00", "[OK-F2]"});
    Type(*ui, "300").Key(vkF2);
    const std::string row = "   1.    00001  000000001       100.000   kg    Mouka                       12.5000         12.50";
    if (Wide()) {
        Shows({row, "Cena celk.    Cena jedn.", "Mezera-Výběr řádku      F8-Výmaz řádku      Esc-Zápis normy"});
    } else {
        // The text moves, the heading with it: the last column is reached, nothing goes blank.
        for (int k = 0; k < 30; ++k) ui->Key(vkRight);
        Shows({row.substr(30), "Cena celk.    Cena jedn."});
        for (int k = 0; k < 30; ++k) ui->Key(vkLeft);
        Shows({row.substr(0, 70)});
    }
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    fRMH().OpenNormRegister();
    ShowAndClose(fRMH());
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
}

TEST_P(ProductionScreensTest, PlansAndCompositePlansShowEveryFieldAndTheirNames) {
    ui->Key(vkSpace);
    Shows({"Plán P00001", "Název plánu Plán 1", "Počet výrobků", "[OK-F2]"});
    ui->Key(vkF2).Key(vkSpace);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkTab);
    Shows({">Sklad        00001", "Název výrobku Chléb", ">Enter-Normy spotřeby"});
    ui->Key(vkEscape).Key(vkEscape).Key(vkDown).Key(vkEnter).Key(vkEscape);
    fPLH().OpenPlanRegister();
    ShowAndClose(fPLH());

    WriteBytes("plsh.dta", Bytes(std::vector{PlanHeader("S00001", "Slozeny", 2, 0)}));
    tCompositePlanRow known{CStr<6>("P00001"), Real6(2.0)}, missing{CStr<6>("X00009"), Real6(1.0)};
    WriteBytes("plsr.dta", Bytes(std::vector{known, missing}));
    ui->Key(vkSpace);
    Shows({"Složený plán S00001", "Název plánu  Slozeny", "Počet plánů    2", "[OK-F2]"});
    ui->Key(vkF2);
    Shows({"   2. X00009       1   Není plán ??????"});
    // At 80 columns the help line goes on two rows, every key whole.
    Shows({"F6-hromadný výběr plánů", "F8-Výmaz řádku", "Esc-Zápis plánu"});
    ui->Key(vkSpace);
    Shows({">Plán        P00001", "Název plánu  Plán 1"});
    ui->Key(vkEscape).Key(vkEscape).Key(vkDown).Key(vkEnter).Key(vkEscape);
    fPLSH().OpenCompositePlanRegister();
    ShowAndClose(fPLSH());
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
}

TEST_P(ProductionScreensTest, MaterialSheetsShowEveryFieldAndTheCardGoesWithTheRowEditor) {
    WriteBytes("ml01h.dta", "");
    ui->Key(vkF4);
    Type(*ui, "L").Key(vkTab);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkTab);
    Shows({"Typ rec. L", ">Sklad 00001", ">Výrobek 000000100", "Název Chléb", "MJ kg", "Střed 00000", "Balicí linka",
           "Výkon", "Poč. položek", "[OK-F2]", ">Enter-Skladové položky Esc-nic"});
    ui->Key(vkF2).Key(vkF4);
    Type(*ui, "1").Key(vkTab);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000001").Key(vkTab);
    Shows({"Spotř./1000kg", "Ztráta %", "čerpadlo", ">Enter-Skl.položky"});
    Shows({"  Sklad      00001   Skl.pol.", "  Název-1    Mouka", "Skl. cena", "Prod.cena1", "Posl.příj.", "Min.mn.",
           ">Položka      000000001", "[OK-F2]"});
    ui->Key(vkEscape).Do([this] { EXPECT_EQ(ui->ActiveFormName(), "fMLR") << ui->Dump(); });
    ui->Key(vkEscape).Key(vkEscape);  // the rows, stored with the sheet; the register
    ASSERT_TRUE(fMLH().OpenSheetRegister());
    fMLH().EditMode = true;
    ShowAndClose(fMLH());
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
}

INSTANTIATE_TEST_SUITE_P(Screens, ProductionScreensTest, ::testing::Values(std::pair{80, 24}, std::pair{132, 43}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

}  // namespace
