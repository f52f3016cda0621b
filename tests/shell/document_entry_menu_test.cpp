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
#include "runtime/text_format.h"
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

    // The program's start on this folder: its settings loaded, then the main form until an Esc
    // of the script ends it.
    void RunProgram() {
        ResetGlobalSettings();
        LoadGlobalSettings();
        SetMessageSink(&log);
        TFORM1 form;
        Application().Run(form);
    }
    // Esc n times: four leave the viewer, the register, the menu and the main form; three start
    // at the register.
    static void LeaveAll(tHeadless& ui, int n = 4) {
        for (int i = 0; i < n; ++i) ui.Key(vkEscape);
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
    void EnterAndPrint(const std::vector<std::string>& head, const std::vector<tRowKeys>& rows,
                       const std::function<void()>& whileOpen = {}) {
        tHeadless ui(132, 43);
        EnterDocument(OpenDocumentEntry(ui), head, rows, 2, whileOpen);
        LeaveAll(ui);
        RunProgram();
        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
    }
    void ExpectPosted(const std::map<std::string, std::string>& expected) {
        for (const auto& [name, bytes] : expected) EXPECT_TRUE(SameBytes(ReadBytes(name), bytes)) << name;
        EXPECT_EQ(Job("PV-ZAPIS"), "");
        EXPECT_EQ(Job("VYDEJKY"), "");
        for (const char* work : {"skh01.dta", "skr01.dta", "skj01.dta"}) EXPECT_FALSE(Exists(work)) << work;
        for (const std::filesystem::path& place : {folder, folder / "DATA"})
            for (const auto& entry : std::filesystem::directory_iterator(place))
                EXPECT_NE(UpperCz(entry.path().extension().string()), ".WRK") << entry.path();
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
    LeaveAll(ui.Key(vkF10));
    RunProgram();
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
             EXPECT_NEAR(item.Price, 135.0 / 13, 0.005) << "the new average, not the row's 3.33";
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

int RunAs(const std::string& user, const std::function<void()>& body) {
    return ExitStatusOf(StartWorkstation(user, body), 60000);
}

// The receipt's posting killed at each point where a crash leaves it half done; the same user's
// next entry from the menu (in a fresh process) completes it, or resumes the document that the
// kill left untouched and posts it: the files are those of the run without the kill.
TEST_F(ReceiptFromMenuTest, APostingKilledAnywhereIsFinishedByTheNextEntry) {
    const std::vector<std::string> head = {"1", "1", "101"};
    const std::vector<tRowKeys> rows = {{"123", {"4", "13"}}, {"456", {"2", "5"}}};
    ResetData();
    ASSERT_EQ(RunAs("01", [&] { EnterAndPrint(head, rows); }), 0);
    // The data files, and of master.job the keys in use: the clearing at the next entry deletes
    // skmon.dta, and freed slots keep what they last held.
    const std::map<std::string, std::string> expected = PostedReceiptFiles();
    for (const auto& [file, bytes] : expected) ASSERT_TRUE(SameBytes(ReadBytes(file), bytes)) << file;
    const std::map<std::string, std::string> keys = LiveJobKeys(ReadBytes("master.job"));

    struct Point {
        tPostingPoint At;
        int Row;
    };
    std::vector<Point> points;
    for (tPostingPoint at : {tPostingPoint::Locked, tPostingPoint::MarkerSet, tPostingPoint::JournalWritten})
        points.push_back({at, 0});
    for (int row : {1, 2})
        for (tPostingPoint at : {tPostingPoint::BeforeItemWrite, tPostingPoint::ItemWritten,
                                 tPostingPoint::SlotReleased, tPostingPoint::RowAppended, tPostingPoint::RowBlanked})
            points.push_back({at, row});
    for (tPostingPoint at : {tPostingPoint::HeaderAppended, tPostingPoint::StateWritten, tPostingPoint::JournalDone,
                             tPostingPoint::MarkerCleared, tPostingPoint::Unlocked, tPostingPoint::WorkFilesDeleted})
        points.push_back({at, 0});
    for (const Point& p : points) {
        SCOPED_TRACE("point " + std::to_string(static_cast<int>(p.At)) + " (in tPostingPoint's order), row " +
                     std::to_string(p.Row));
        ResetData();
        ASSERT_EQ(RunAs("01",
                        [&] {
                            // Armed once the rows are in: the entry's start passes some of
                            // the points too.
                            EnterAndPrint(head, rows, [p] {
                                SetPostingHook([p](tPostingPoint at, int row) {
                                    if (at == p.At && (p.Row == 0 || row == p.Row)) ::_exit(kCrashedExit);
                                });
                            });
                        }),
                  kCrashedExit);
        EXPECT_EQ(RunAs("01",
                        [&] {
                            tHeadless ui(132, 43);
                            OpenDocumentEntry(ui).Do([&] {
                                // A document left untouched is resumed in its header editor: Esc,
                                // and "Zápis dokladu", one line above the line last taken.
                                if (ui.ActiveFormName() == "fPVHEditor") ui.Key(vkEscape).Key(vkUp).Key(vkF2);
                                LeaveAll(ui, 3);
                            });
                            RunProgram();
                            if (!ui.ScriptDone()) throw std::runtime_error(ui.Dump());
                        }),
                  0);
        for (const auto& [file, bytes] : expected) EXPECT_TRUE(SameBytes(ReadBytes(file), bytes)) << file;
        EXPECT_EQ(LiveJobKeys(ReadBytes("master.job")), keys);
        EXPECT_TRUE(TakenSlots().empty());
        for (const char* work : {"skh01.dta", "skr01.dta", "skj01.dta"}) EXPECT_FALSE(Exists(work)) << work;
    }
}

}  // namespace
