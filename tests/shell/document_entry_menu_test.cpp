// A receipt from the main form as the program starts it: "* Vstup dat", " Příjem-Výdej-Přecenění",
// the register's F4, the editors, "Zápis dokladu a tisk", F10 in the viewer to a fake spooler;
// then the data folder byte for byte.
#include "tests/shell/receipt_entry_fixture.h"

#include "platform/ui/application.h"
#include "reports/print_services.h"
#include "runtime/locks.h"
#include "runtime/params.h"
#include "runtime/session.h"
#include "shell/main_form.h"
#include "shell/program.h"
#include "shell/routine_table.h"
#include "tests/golden_file.h"
#include "tests/reports/print_fixture.h"

#include <gtest/gtest.h>

RAVORO_FONTCONFIG_LIVES_ON

namespace {

class ReceiptFromMenuTest : public DocumentEntryTest, protected tFakeSpooler {
protected:
    void SetUp() override {
        DocumentEntryTest::SetUp();
        std::ofstream(folder / "JMENA.tab", std::ios::binary) << UserNamesTable();
        WriteBytes(OwnCompanyFile(), OwnCompanyOf01());
        SetJob("VYDEJKY", "SK");
        SetJobParamIn("", "UZIVATEL", "01");  // the program folder's
        StartSpooler(folder);
        SetReg("sys.par", "TiskDefault", "q1");
        InstallStartUpServices();
    }
    void TearDown() override {
        ShellRoutines() = {};
        SetReportPrinting(nullptr);
        SetPostingHook({});
        StopSpooler();
        DocumentEntryTest::TearDown();
    }

    // The program's start on this folder: its settings loaded, then the main form until the
    // script's last Esc ends it.
    void RunProgram(tHeadless& ui) {
        ResetGlobalSettings();
        LoadGlobalSettings();
        SetMessageSink(&log);
        TFORM1 form;
        ui.Key(vkEscape);
        Application().Run(form);
    }
    // " Příjem-Výdej-Přecenění", the first line of "* Vstup dat".
    static tHeadless& OpenDocumentEntry(tHeadless& ui) {
        ui.Clock.SetNow({2024, 1, 15, 10, 0, 0, 0});
        ui.Click("SKDATA").Key(vkEnter);
        return ui;
    }
    void ExpectPosted(const std::map<std::string, std::string>& expected) {
        for (const auto& [name, bytes] : expected) EXPECT_TRUE(SameBytes(ReadBytes(name), bytes)) << name;
        EXPECT_EQ(Job("PV-ZAPIS"), "");
        EXPECT_EQ(Job("VYDEJKY"), "");
        for (const char* work : {"skh01.dta", "skr01.dta", "skj01.dta"}) EXPECT_FALSE(Exists(work)) << work;
        EXPECT_EQ(LockingUsers(), "");
    }
};

TEST_F(ReceiptFromMenuTest, AReceiptFromTheDataEntryMenuIsPostedPrintedAndSpooled) {
    tHeadless ui(132, 43);
    std::vector<tMovementSlot> slots;
    tDocHeader whileOpen;
    std::string statusWhileOpen;
    EnterReceipt(OpenDocumentEntry(ui), 2, [&] {
        EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingReceipt, 4);
        EXPECT_DOUBLE_EQ(ReadItem("000000456").PendingReceipt, 2);
        slots = TakenSlots();
        whileOpen = RecordsOf<tDocHeader>(ReadBytes("skh01.dta")).at(0);
        statusWhileOpen = fPVHS().StatusLine2.Caption;
    });
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("PŘÍJEMKA PR0042"_cp)) << ui.Dump(); });
    ui.Key(vkF10).Key(vkEscape).Key(vkEscape).Key(vkEscape);
    RunProgram(ui);
    EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();

    ASSERT_EQ(slots.size(), 2u);
    for (const tMovementSlot& slot : slots) EXPECT_EQ(slot.User.Get(), "01");
    EXPECT_DOUBLE_EQ(whileOpen.Amount, 60);
    EXPECT_DOUBLE_EQ(whileOpen.PriceDeviation, 2);
    EXPECT_EQ(statusWhileOpen.substr(0, 16), " P1:       9.00 ");

    ExpectPosted(PostedReceiptFiles());
    ExpectGolden(Report("SK19"), "shell/sk19_receipt_signed.txt");
    EXPECT_TRUE(std::filesystem::exists(folder / "XLS" / "SK19.CSV"));
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(JobArgs(0), (std::vector<std::string>{"-d", "q1", "-t", "SK19.txt"}));
}

}  // namespace
