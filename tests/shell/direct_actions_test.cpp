#include "tests/shell/shell_fixture.h"

#include "runtime/locks.h"
#include "runtime/master_job.h"

namespace {

void WriteNames(const fs::path& start) {
    // 100 counted names of 24, record n for user n.
    std::string names;
    for (int n = 0; n < 100; ++n) {
        std::string name = n == 2 ? "Dvořák"_cp : n == 3 ? "Svoboda"_cp : "";
        names += static_cast<char>(name.size()) + name + std::string(24 - name.size(), ' ');
    }
    WriteBytes(start / "JMENA.tab", names);
}

}  // namespace

TEST_F(ShellTest, PostingGuardRefusesWhileACrashedPostingIsOpen) {
    WriteNames(Start);
    struct Case {
        const char* marker;
        bool passes;
        std::vector<std::string> shown;
    };
    std::vector<Case> cases = {
        {"", true, {}},
        {"N02", true, {}},
        {"A02", false, {"Zápis dokladu uživatelem 02 " + Cp1250ToUtf8(UserName("02")) + " skončil havárií",
                        "Až dokončí zápis budete moci opakovat"}},
        {"A01", false, {"Minulý zápis P-V skončil havárií -> spuťte Příjem-výdej a dokončete zápis"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        SetJobParamIn(DataPath(""), "PV-ZAPIS", c.marker);
        Log.Log.clear();
        EXPECT_EQ(PostingGuardPasses(), c.passes);
        std::vector<std::string> warnings;
        for (const std::string& e : Log.Log)
            if (e.rfind("warning: ", 0) == 0) warnings.push_back(Cp1250ToUtf8(e.substr(9)));
        EXPECT_EQ(warnings, c.shown);
    }
}

TEST_F(ShellTest, GeneratedDocumentButtonsRefuseAndAlwaysLeaveTheStoreUnlocked) {
    WriteNames(Start);
    tShellRoutines& r = ShellRoutines();
    int generated = 0;
    r.CollectPreliminaryLines = r.ImportIssueLinesFromText = r.ImportReceiptLinesFromText = [] {};
    r.CollectProductionReceiptLines = [](int) {};
    r.GenerateReceiptIssueDocuments = r.GenerateIssueDocuments = [&] { ++generated; };
    r.PrintGeneratedDocuments = [] {};
    WriteBytes(Data / "skpv.dta", "x");
    WriteState("001", "A");  // average prices: the issue buttons lock the store
    WriteBytes(Data / "SKH03.DTA", "h");
    TFORM1& form = Form1();
    Ui().Click("PVPREDB").Do([&] { fs::remove(Data / "SKH03.DTA"); form.PRIJDF.Enabled = true; })
        .Click("VYDBH").Click("PRIJDF").Click("PVPREDB");
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(Logged("warning: " + "Uživatel 03 "_cp + UserName("03") + " má dočasně uložený doklad -> nelze provést"_cp));
    EXPECT_TRUE(Logged("warning: " + "Nulová plasma -> nelze vytvořit výdejky"_cp));
    EXPECT_TRUE(Logged("warning: " + "Nulové DF -> nelze vytvořit příjemky"_cp));
    EXPECT_TRUE(Logged("warning: " + "Prázný předběžný PV -> nelze vytvořit PV"_cp));
    EXPECT_EQ(generated, 0);
    EXPECT_EQ(LockHolder(DataPath("SKxxx.DTA")), "");
    EXPECT_EQ(ReadBytes(Data / "FOT.tab").find("01"), std::string::npos);
}

TEST_F(ShellTest, ChoosingTheWorkingClosingIsProtocolled) {
    WriteState("001", " ");
    WriteBytes(Data / "sk03.dta", std::string(216, ' '));
    ShellRoutines().ChooseWorkingClosing = [] { gSelectedClosingNo = "003"; };
    Ui().Click("BVYBUZ");
    EXPECT_EQ(Run(), kExitNormal);
    std::string protocol = Cp1250ToUtf8(ReadBytes(Data / "PROTOKOL.PRT"));
    EXPECT_NE(protocol.find("START Výběr uzávěrky z  Uzávěrky: 001"), std::string::npos);
    EXPECT_NE(protocol.find("STOP  Výběr uzávěrky na Uzávěrku: 003"), std::string::npos);
}
