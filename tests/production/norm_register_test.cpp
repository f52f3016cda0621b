// The norm register and its rows: a new norm typed and saved, the checks of its fields, and
// the register as a read-only picker.
#include "production/norm_register.h"
#include "production/norm_rows.h"
#include "tests/production/register_fixture.h"
#include <iostream>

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
    TypeRow("P", "000000200", "10");
    ui->Key(vkDown);
    TypeRow(" ", "000000002", "0");
    std::string label;
    ui->Do([&] { label = fRMR().Label1.Caption; });
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(label, " Poč. řádků:   2   Náklady na jeden výrobek:       25.2000  CZK"_cp);
    EXPECT_EQ(ReadBytes("rm01r.dta"),
              rowsBefore + Bytes(std::vector{NormRow(" ", "000000001", 200), NormRow("P", "000000200", 10)}));
    std::vector<tNormHeader> headers = Records<tNormHeader>(ReadBytes("rm01h.dta"));
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1].Product.Get(), "000000100");
    EXPECT_EQ(headers[1].RowCount, 2);
    EXPECT_EQ(headers[1].FirstRow, 2);
    EXPECT_EQ(Job("RM20"), "A");
    EXPECT_TRUE(gProtocolOn);
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

}  // namespace
