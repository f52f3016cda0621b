// A receipt from the main form as the program starts it: "* Vstup dat", " Příjem-Výdej-Přecenění",
// the register's F4, the editors, "Zápis dokladu a tisk", F10 in the viewer to a fake spooler;
// then the data folder byte for byte.
#include "tests/shell/receipt_entry_fixture.h"

#include "platform/ui/application.h"
#include "reports/print_services.h"
#include "reports/text_scrambler.h"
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
    // The data folder as the fixture left it, for one more run.
    void ResetData() {
        fCis30().CloseForGood();
        fCis10().CloseForGood();
        fCis15().CloseForGood();
        std::filesystem::remove_all(folder / "DATA");
        std::filesystem::create_directories(folder / "DATA");
        for (const auto& [name, bytes] : OnePostedFiles()) WriteBytes(name, bytes);
        WriteBytes(OwnCompanyFile(), OwnCompanyOf01());
        SetJob("VYDEJKY", "SK");
        // The choice list starts on the line last taken.
        std::filesystem::remove(folder / "par" / "VYBER.IDX");
        std::filesystem::remove(folder / "SK19.TXT");
    }
    // A document of the walk's header fields, the first three given, and of the rows given, posted
    // and printed from the menu; the viewer, the register and the menu left with Esc.
    void EnterAndPrint(const std::vector<std::string>& head, const std::vector<tRowKeys>& rows) {
        tHeadless ui(132, 43);
        EnterDocument(OpenDocumentEntry(ui), head, rows, 2);
        ui.Key(vkEscape).Key(vkEscape).Key(vkEscape);
        RunProgram(ui);
        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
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

// Other documents from the menu, each on the fixture's folder: a receipt at average prices
// prints the price as amount / quantity; an issue counts its item's class in V1 and takes the
// issue series; with GDPR set the print is scrambled line by line and reads as the plain one.
TEST_F(ReceiptFromMenuTest, OtherDocumentsAndSettingsFromTheMenu) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> head;
        std::vector<tRowKeys> rows;
        std::function<void()> check;
    };
    std::vector<Case> cases = {
        {"average prices",
         [&] {
             tWarehouseState state = OnePostedState();
             state.Valuation.Set("A");
             tDocumentsTest::WriteState(state);
             SetJob("SKPRUM", "A");
         },
         {"1", "1", "101"}, {{"123", {"3", "10"}}},
         [&] {
             EXPECT_NE(Report("SK19").find("|  1.      123 Šroub M8                            3.00  ks        3.33"
                                           "       10.00 |"_cp),
                       std::string::npos)
                 << Cp1250ToUtf8(Report("SK19"));
             tStockItem item = ReadItem("000000123");
             EXPECT_DOUBLE_EQ(item.Quantity, 13);
             EXPECT_DOUBLE_EQ(item.Value, 135);
         }},
        {"an issue", [] {}, {"1", "3", "201"}, {{"123", {"4"}}},
         [&] {
             EXPECT_NE(Report("SK19").find("VÝDEJKA VY0011"_cp), std::string::npos) << Cp1250ToUtf8(Report("SK19"));
             tWarehouseState state = ReadState();
             EXPECT_DOUBLE_EQ(state.IssueCounter[0], 4);
             EXPECT_DOUBLE_EQ(state.ReceiptCounter[0], 5);
             EXPECT_EQ(state.LastIssueNo.Get() + state.LastIssueDate.Get(), "VY0011150124");
             EXPECT_EQ(state.LastReceiptNo.Get(), "PR0041");
             EXPECT_DOUBLE_EQ(ReadItem("000000123").Quantity, 6);
             EXPECT_DOUBLE_EQ(ReadItem("000000123").Value, 75);
         }},
        {"GDPR", [&] { SetJob("GDPR", "A"); }, {"1", "1", "101"}, {{"123", {"4", "13"}}, {"456", {"2", "5"}}},
         [&] {
             // Lines of 120 characters and CR LF; the scrambler keeps the length of each.
             std::string scrambled = Report("SK19"), plain;
             for (std::size_t at = 0; at + 122 <= scrambled.size(); at += 122)
                 plain += UnscrambleText(std::string_view(scrambled).substr(at, 120), gScrambleKey) + "\r\n";
             EXPECT_EQ(scrambled.find("PR0042"), std::string::npos);
             EXPECT_EQ(plain.size(), scrambled.size());
             ExpectGolden(plain, "shell/sk19_receipt_signed.txt");
             ExpectPosted(PostedReceiptFiles());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetData();
        c.setUp();
        EnterAndPrint(c.head, c.rows);
        c.check();
    }
}

}  // namespace
