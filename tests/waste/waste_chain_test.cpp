// The waste chain from the waste menu and the batch run: the movements, the summary, the annual
// report and the line files, compared with goldens, and the chain's refusals.
#include "waste_fixture.h"

#include "shell/batch_mode.h"
#include "tests/runtime/other_holder.h"
#include "shell/menus.h"
#include "waste/waste_summary.h"
#include "tests/wrong_length.h"

#include <gtest/gtest.h>

namespace {

class WasteChainTest : public tWasteTest {
protected:
    // The report run from the menu: the warehouse dialog accepted, CHYBDL and SKODP left, the
    // export declined.
    void RunReportFromTheMenu() {
        TakeLine(1);
        AcceptWarehouses().ExpectTop("fPozri").Key(vkEscape).ExpectTop("fPozri").Key(vkEscape);
        Ui().ExpectTop("fDotaz").Key('N').ExpectTop("fVyber").Key(vkEscape);
        EXPECT_EQ(Run(), kExitNormal);
    }
};

TEST_F(WasteChainTest, TheReportChainWritesItsFilesAsTheGoldensHoldThem) {
    RunReportFromTheMenu();
    ExpectGolden(Movements(), "waste/sk04.txt");
    ExpectGolden(Summary("SK06.wrk"), "waste/SK06.txt");
    ExpectGolden(Local("CHYBDL.TXT"), "waste/CHYBDL.TXT");
    ExpectGolden(Local("SKODP.TXT"), "waste/SKODP.TXT");
    ExpectGolden(ReadBytes(Data / "ODPADY.TXT"), "waste/ODPADY.TXT");
    EXPECT_FALSE(fs::exists(Start / "obcei.wrk"));
    EXPECT_EQ(ExportWindows, 0);
    EXPECT_EQ(GetReg(DataPath("sk.par"), "DLSKV1"), "00090");
    EXPECT_EQ(GetReg(DataPath("sk.par"), "DLSKV2"), "");
}

// What the goldens hold, case by case: each a line of the report or of ODPADY.TXT.
TEST_F(WasteChainTest, EachPartnerCaseReachesTheLineFiles) {
    RunReportFromTheMenu();
    std::string report = Local("SKODP.TXT"), lines = ReadBytes(Data / "ODPADY.TXT"), missing = Local("CHYBDL.TXT");
    std::vector<tWasteSummary> summary = WasteRecords<tWasteSummary>(Local("SK06.wrk"));
    ASSERT_FALSE(summary.empty());
    // paper: receipt 5, issue 3, stock 2 under AN3: opened with nothing
    const tWasteSummary& head = summary.front();
    EXPECT_EQ(head.Key.Get(), "150101 O 0    1");
    EXPECT_EQ(double(head.Quantities[0]), 0);
    EXPECT_EQ(double(head.Quantities[1]), 5);
    EXPECT_EQ(double(head.Quantities[2]), 3);
    EXPECT_EQ(double(head.Quantities[3]), 5);
    EXPECT_EQ(double(head.Quantities[4]), 3);
    // A movement line: code and category, tonnes, handling, 18 blanks, identification, ZUJ,
    // operation, name, kind, town, postcode, address.
    auto line = [](const std::string& head, const std::string& ident, const std::string& zuj, const std::string& operation,
                   const std::string& name, const std::string& kind, const std::string& town,
                   const std::string& postcode, const std::string& address) {
        return head + std::string(18, ' ') + Padded(ident, 8) + Padded(zuj, 6) + Padded(operation, 12) + Padded(name, 30) +
               kind + Padded(town, 30) + Padded(postcode, 5) + Padded(address, 30);
    };
    struct Case {
        const char* what;
        std::string text;  // a line of the report or of the line file
        const std::string& in;
    };
    for (const Case& c : std::vector<Case>{
             {"the subtotal of a method with receipts and issues shows the receipts",
              std::string(58, ' ') + "*     0.005  AN3  Převzetí od jiné osoby"_cp, report},
             {"a firm of the partner register with its plant",
              line("150101O         0.0050AN3 ", "25123456", "", "P77", "Sběrné suroviny a.s."_cp, "1", "Ostrava",
                   "60200", "Ostrava"),
              lines},
             {"a German buyer: its country code, ORP CIZI, zero ZUJ",
              line("170405O         2.0000BN3 ", "DE", "000000", "0", "DE Německo"_cp, "2", "", "11000", "Berlin"),
              lines},
             {"a person in a known town: the municipality's ZUJ, kind 3",
              line("170405O         0.3000AN3 ", "582786", "582786", "0", "", "3", "Brno", "11000", "Brno"), lines},
             {"a person in a town obce.dta does not know: a small purchase",
              line("170405O         0.0400AN3 ", "", "", "0", "drobný výkup"_cp, "1", "Nikde", "11000", "Nikde"),
              lines},
             {"the line of CHYBDL for that person", "001 0000003 PR0005 170124 100 Doklad PR0005        Nenalezena obec",
              missing},
             {"a delivery note's firm with its operation code, an item appended since the last sort",
              line("200301O         0.0060AN3 ", "27000111", "554782", "ZAVOD2", "Kovošrot s.r.o."_cp, "1", "Praha",
                   "11000", "Praha"),
              lines},
             {"a small purchase right after that delivery note: nothing of it",
              line("200301O         0.1000CN1 ", "", "", "0", "drobný výkup"_cp, "1", "", "", ""), lines},
             {"stock lines: the opening, and the closing states by category, a negative one with its sign",
              "170405O         0.3400AN5 " + std::string(44, ' ') + "\r\n170405O        -2.0000BN5 " +
                  std::string(44, ' ') + "\r\n170405O         1.6700CN5 " + std::string(44, ' ') + "\r\n",
              lines},
             {"the opening stock", "\n170405O         1.6700C00 " + std::string(44, ' ') + "\r\n", lines},
             {"a negative closing state is marked", std::string(58, ' ') + "?     2.000- BN5  stav k  31.12.2024", report},
             {"the year of the last document with a date, the last one having none", "za rok: 2024", report},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.in.find(c.text), std::string::npos) << c.text;
    }
    EXPECT_NE(report.find("160104"), std::string::npos) << "the car wreck is reported";
    EXPECT_EQ(lines.find("160104"), std::string::npos) << "but never written";
}

TEST_F(WasteChainTest, TheDetailedDataReverseNegativeMovementsAndKeepBlankDates) {
    TakeLine(7);
    AcceptWarehouses().ExpectTop("fDotazy").Key(vkF2);  // no date window: every document
    Ui().ExpectTop("fPozri").Key(vkEscape).ExpectTop("fPozri").Key(vkEscape);
    Ui().ExpectTop("fDotaz").Key('N').ExpectTop("fVyber").Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    std::string lines = ReadBytes(Data / "ODPADYX.TXT"), report = Local("SKODPx.TXT");
    ExpectGolden(lines, "waste/ODPADYX.TXT");
    ExpectGolden(report, "waste/SKODPx.TXT");
    EXPECT_NE(lines.find("150102O         2.0000BN3  22.01.2024       25123456"), std::string::npos);
    EXPECT_NE(lines.find("150102O         0.5000B00  23.01.2024       25123456"), std::string::npos);
    EXPECT_NE(lines.find("150102O         0.2500AN3 " + std::string(18, ' ') + "25123456"), std::string::npos)
        << "the blank date";
    EXPECT_EQ(lines.find("160104"), std::string::npos);
    // The change lines: the fields of the movement, the old method, the quantities; only the
    // receipt's has a blank before its old quantity.
    std::string name = "Sběrné suroviny a.s."_cp, name2(10, ' ');
    EXPECT_NE(report.find("***** 00000 150102 O  000000 00 00000 220124 100 " + name + " BN6  " + name2 + " " +
                          "   2000.00- -> BN3   2000.00"),
              std::string::npos);
    EXPECT_NE(report.find("***** 00000 150102 O  000000 00 00000 230124 200 " + name + " BN12 " + name2 +
                          "    500.00- -> B00    500.00"),
              std::string::npos);
}

// "Od" filled and "Do" left blank selects nothing; both blank select every document.
TEST_F(WasteChainTest, ADateWindowWithoutItsEndSelectsNoDocument) {
    ASSERT_TRUE(ShellRoutines().SortMunicipalities());
    ASSERT_TRUE(ShellRoutines().PrepareClosingSnapshot("sk03.dta"));
    Ui().ExpectTop("fDotazy").Key(vkF2).ExpectTop("fDotazy").Text("010124").Key(vkF2);
    ASSERT_TRUE(ShellRoutines().PrepareWasteMovements("", "7"));
    EXPECT_EQ(Local("sk04.wrk"), "");
    EXPECT_FALSE(gPeriodDataReady);
}

// The report's year is that of the latest document with a date, wherever a back-dated one
// stands; a blank or broken date says nothing of it, and without any the year stays.
TEST_F(WasteChainTest, TheYearComesFromTheLatestDocumentWithADate) {
    struct Case {
        std::vector<std::string> dates;
        const char* year;
    };
    for (const Case& c : std::vector<Case>{{{"311223", "      ", "000000"}, "2023"}, {{"      ", "320124"}, "2019"},
                                                   {{"150124", "311223"}, "2024"}}) {
        SetJobParam("ODP_ROK", "2019");
        std::vector<tWasteDocument> documents;
        for (const std::string& date : c.dates)
            documents.push_back({"100", "PR0001", date, " ", "AN3  00001", "FA1", {{"000000010", 5}}});
        WriteWasteDocuments(Data, documents);
        ASSERT_TRUE(ShellRoutines().SortMunicipalities());
        ASSERT_TRUE(ShellRoutines().PrepareClosingSnapshot("sk03.dta"));
        AcceptWarehouses();
        ASSERT_TRUE(ShellRoutines().PrepareWasteMovements("", ""));
        EXPECT_EQ(GetJobParam("ODP_ROK"), c.year);
    }
}

TEST_F(WasteChainTest, ASummaryThatCannotBeWrittenStopsTheChainBeforeTheReport) {
    WriteBytes(Data / "ODPADY.TXT", "old");
    FailTheSummarySort();
    TakeLine(1);
    AcceptWarehouses().ExpectTop("fPozri").Key(vkEscape);  // CHYBDL; then the menu, no question
    Ui().ExpectTop("fVyber").Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    SetSortTestHooks(0, {});
    EXPECT_TRUE(Said("Chyba pri sortu"));
    EXPECT_FALSE(LocalExists("SKODP.TXT"));
    EXPECT_EQ(ReadBytes(Data / "ODPADY.TXT"), "old");
    EXPECT_EQ(ExportWindows, 0);
}

TEST_F(WasteChainTest, TheBatchRunEndsWithSixAfterAFailedStep) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        bool documentsRead;  // CHYBDL shown
    };
    for (const Case& c : std::vector<Case>{
             {"a refused snapshot", [this] { fs::remove(Data / "sk01h.dta"); }, false},
             {"a summary that cannot be written", [this] { FailTheSummarySort(); }, true},
             {"a missing partner register", [this] { fs::remove(Data / "org.dta"); }, false},
         }) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        Form.reset();
        TFORM1& form = Form1();
        form.FirstParameter = "ODPADY";
        Ui().Wait(1500);  // the start-up timer
        if (fs::exists(Data / "sk01h.dta")) AcceptWarehouses();
        if (c.documentsRead) Ui().ExpectTop("fPozri").Key(vkEscape);
        Application().Run(form);
        SetSortTestHooks(0, {});
        EXPECT_EQ(form.ExitStatus, kExitStepFailed);
        EXPECT_FALSE(LocalExists("SKODP.TXT"));
        Headless.reset();
        TallScreen();
        WriteFolder();
    }
}

// A record file whose length is not a whole number of records is named and stops the batch run
// before any output is replaced; one end-of-file byte 0x1A after the records is no damage.
TEST_F(WasteChainTest, ARecordFileOfAWrongLengthStopsTheBatchRunBeforeItsOutput) {
    enum tReached { kNothing, kWarehouses, kMissingNotes, kEnd };
    struct Case {
        const char* File;
        std::function<std::string(std::string)> Spoil;
        tReached Reached;  // the dialogs the run shows before it stops
    };
    for (const Case& c : std::vector<Case>{
             {"sk03.dta", BytesInserted, kNothing},
             {"sk01h.dta", LastByteCut, kNothing},
             {"sk01r.dta", ByteAdded, kNothing},
             {"obce.dta", ByteAdded, kNothing},
             {"org.dta", LastByteCut, kWarehouses},
             {"dl001h.dta", ByteAdded, kWarehouses},
             {"koodp.dta", LastByteCut, kMissingNotes},
             {"sk01r.dta", EndMarkAdded, kEnd},
         }) {
        SCOPED_TRACE(c.File + std::string(c.Reached == kEnd ? " with its end mark" : ""));
        Log.Log.clear();
        WriteBytes(Data / "ODPADY.TXT", "old");
        WriteBytes(Data / c.File, c.Spoil(ReadBytes(Data / c.File)));
        Form.reset();
        TFORM1& form = Form1();
        form.FirstParameter = "ODPADY";
        Ui().Wait(1500);  // the start-up timer
        if (c.Reached >= kWarehouses) AcceptWarehouses();
        if (c.Reached >= kMissingNotes) Ui().ExpectTop("fPozri").Key(vkEscape);
        if (c.Reached >= kEnd) Ui().ExpectTop("fPozri").Key(vkEscape);
        Application().Run(form);
        if (c.Reached == kEnd) {
            EXPECT_EQ(form.ExitStatus, kExitNormal);
            EXPECT_NE(ReadBytes(Data / "ODPADY.TXT"), "old");
            EXPECT_FALSE(Said("Chybná délka souboru"_cp)) << ::testing::PrintToString(Log.Log);
        } else {
            EXPECT_EQ(form.ExitStatus, kExitStepFailed);
            EXPECT_TRUE(Said("Chybná délka souboru "_cp + c.File)) << ::testing::PrintToString(Log.Log);
            EXPECT_EQ(ReadBytes(Data / "ODPADY.TXT"), "old");
            EXPECT_FALSE(LocalExists("SKODP.TXT"));
        }
        Headless.reset();
        TallScreen();
        WriteFolder();
    }
}

// The runs that only read the partner register never make it: without org.dta the report, its
// detailed data and the checks stop with the error naming the file, and nothing is written
// where the other programs of the suite would find it.
TEST_F(WasteChainTest, AMissingPartnerRegisterStopsEveryRunAndIsNotMade) {
    struct Case {
        const char* what;
        int line;
    };
    for (const Case& c : std::vector<Case>{{"the report", 1}, {"its detailed data", 7}, {"the checks", 2}}) {
        SCOPED_TRACE(c.what);
        fs::remove(Data / "org.dta");
        Log.Log.clear();
        Form.reset();
        TakeLine(c.line);
        AcceptWarehouses();
        if (c.line == 7) Ui().ExpectTop("fDotazy").Key(vkF2);  // its date window comes first
        Ui().ExpectTop("fVyber").Key(vkEscape);
        EXPECT_EQ(Run(), kExitNormal);
        EXPECT_TRUE(Said("warning: Chyba 2 D:\\DATA\\org.dta")) << ::testing::PrintToString(Log.Log);
        EXPECT_FALSE(fs::exists(Data / "org.dta"));
        EXPECT_FALSE(LocalExists("sk04.wrk"));
        EXPECT_FALSE(LocalExists("SKODPK.TXT"));
        Headless.reset();
        TallScreen();
        WriteFolder();
    }
}

// Another workstation holds the item file: the batch run waits in the red window until the user
// leaves it, with Esc or a right click and yes; the run ends there (status 6), nothing written.
TEST_F(WasteChainTest, TheBatchRunLeftInItsWaitForAHeldFileWritesNothing) {
    WriteBytes(Data / "ODPADY.TXT", "old");
    auto dataFiles = [this] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Data)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("FOT.", 0) != 0 && name != "master.job" && name != "PROTOKOL.PRT")
                files[name] = ReadBytes(entry.path());
        }
        return files;
    };
    const std::map<std::string, std::string> before = dataFiles();
    tOtherHolder other("sk03.dta", "W");
    ASSERT_TRUE(other.Held);
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    for (const Case& c : std::vector<Case>{
             {"Esc", [this] { Ui().Key(vkEscape); }},
             {"a right click and yes",
              [this] {
                  Log.Answers.push_back(true);  // the question the click asks
                  Ui().ClickCell(20, 8, tMouseButton::Right);
              }},
         }) {
        SCOPED_TRACE(c.how);
        Form.reset();
        TFORM1& form = Form1();
        form.FirstParameter = "ODPADY";
        Ui().Wait(1500).ExpectTop("fErr").Do([this] {
            EXPECT_TRUE(Ui().ScreenContains("Soubor SK03.DTA     W užívá 02"_cp)) << Ui().Dump();
        });
        c.leave();
        Application().Run(form);
        EXPECT_EQ(form.ExitStatus, kExitStepFailed);
        EXPECT_EQ(dataFiles(), before);
        EXPECT_FALSE(LocalExists("SKODP.TXT"));
        EXPECT_FALSE(LocalExists("obcei.wrk"));
        Headless.reset();
        TallScreen();
    }
}

// The summary is written as =SK05.wrk and read back as =sk05.wrk: one file whatever the case.
TEST_F(WasteChainTest, TheResortReadsTheSummaryWhateverTheCaseOfItsName) {
    tWasteSummary tail{}, head{};
    tail.Key.Set("150101 O 2AN5 4");
    head.Key.Set("150101 O 0    1");
    head.Quantities[1] = 5.0;
    WriteBytes(Start / "sk05.wrk", WasteBytes(std::vector<tWasteSummary>{tail, head}));
    ASSERT_TRUE(ResortWasteSummary());
    std::vector<tWasteSummary> sorted = WasteRecords<tWasteSummary>(Local("SK06.wrk"));
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].Key.Get(), "150101 O 0    1");
    EXPECT_EQ(double(sorted[0].Quantities[1]), 5);
    EXPECT_EQ(sorted[1].Key.Get(), "150101 O 2AN5 4");
}

}  // namespace

namespace {

// Leaving the warehouses or the date window ends the movements before anything is written: no
// movement file, no missing-notes report, the warehouses stored before kept.
TEST_F(WasteChainTest, LeavingTheWarehousesOrTheDateWindowWritesNothing) {
    ASSERT_TRUE(ShellRoutines().SortMunicipalities());
    ASSERT_TRUE(ShellRoutines().PrepareClosingSnapshot("sk03.dta"));
    SetReg(DataPath("sk.par"), "DLSKV1", "00100");
    Ui().ExpectTop("fDotazy").Text("00090").Key(vkEscape);
    EXPECT_FALSE(ShellRoutines().PrepareWasteMovements("", "7"));
    EXPECT_EQ(GetReg(DataPath("sk.par"), "DLSKV1"), "00100");
    Ui().ExpectTop("fDotazy").Text("00090").Key(vkF2).ExpectTop("fDotazy").Key(vkEscape);
    EXPECT_FALSE(ShellRoutines().PrepareWasteMovements("", "7"));
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_FALSE(LocalExists("sk04.wrk"));
    EXPECT_FALSE(LocalExists("CHYBDL.TXT"));
}

}  // namespace
