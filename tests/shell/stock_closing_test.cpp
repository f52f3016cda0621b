// The month-end closing from the data-entry menu: the archive of the period, the open period
// that follows, the keys, the messages and the main form afterwards.
#include "tests/shell/stock_closing_fixture.h"

#include "tests/golden_file.h"

namespace {

// The headers and rows of the documents named, rebased from row 0, with their flags changed as
// given (empty: as they are).
std::pair<std::string, std::string> Expected(const std::vector<std::string>& numbers,
                                             const std::map<std::string, std::string>& flags = {}) {
    std::vector<tDocHeader> headers;
    std::vector<tDocRow> rows;
    uint16_t seq = 0;
    for (const tClosingDoc& doc : ClosingDocs()) {
        ++seq;
        if (std::find(numbers.begin(), numbers.end(), doc.Number) == numbers.end()) continue;
        tClosingDoc copy = doc;
        if (flags.count(doc.Number)) copy.Flag = flags.at(doc.Number);
        headers.push_back(ClosingHeader(copy, static_cast<int32_t>(rows.size()), seq));
        for (int row = 0; row < doc.Rows; ++row) rows.push_back(ClosingRow(doc, seq, row));
    }
    return {Bytes(headers), Bytes(rows)};
}

class StockClosingRunTest : public StockClosingTest {
protected:
    // Runs the closing; the snapshot it archives is caught before it is deleted.
    void Close(bool takeBack) {
        SetFileSwitchHook([this](tSwitchPoint point, int step) {
            if (point == tSwitchPoint::RunStep && step == kClosingListingPrinted) Snapshot = ReadBytes(Start / "sk03.uzv");
        });
        CloseFromMenu(takeBack);
        Ui().Do([this] {
            MaskAfter = gDataEntryMask;
            LabelAfter = Form1().Label2.Caption;
        });
        Ui().Key(vkEscape);
        ASSERT_EQ(Run(), kExitNormal);
    }
    tWarehouseState State(const std::string& file) { return Records<tWarehouseState>(ReadBytes(Data / file)).at(0); }

    std::string Snapshot, MaskAfter, LabelAfter;
};

TEST_F(StockClosingRunTest, TheGoldenClosingArchivesThePeriodAndOpensTheNext) {
    std::string waiting = ReadBytes(Data / "skn1h.000");
    Close(false);

    auto [archivedHeaders, archivedRows] = Expected({"PR0041", "VY0012", "PC0005", "PR0043", "VY0014"});
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "skn1h.004"), archivedHeaders));
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "skn1r.004"), archivedRows));
    ASSERT_FALSE(Snapshot.empty());
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "skn3.004"), Snapshot));
    // The snapshot has the excluded documents backed out: PR0042's receipt of 5 and VY0013's
    // issue of 1.
    std::vector<tStockItem> frozen = Records<tStockItem>(Snapshot);
    ASSERT_EQ(frozen.size(), 6u);
    EXPECT_DOUBLE_EQ(double(frozen[1].Quantity), 0.0);
    EXPECT_DOUBLE_EQ(double(frozen[2].Quantity), 10.0);

    tWarehouseState archived = State("sk02.004");
    EXPECT_EQ(archived.ClosingNo.Get(), "004");
    EXPECT_EQ(archived.ClosingDate.Get(), "240131");
    EXPECT_EQ(archived.RowCount, 9);
    EXPECT_EQ(archived.DocCount, 5);

    auto [keptHeaders, keptRows] = Expected({"PR0042", "VY0013"});
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk01h.dta"), keptHeaders));
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk01r.dta"), keptRows));
    std::string flags;
    for (const tStockItem& item : Records<tStockItem>(ReadBytes(Data / "sk03.dta"))) flags += item.MovedFlag.Get();
    EXPECT_EQ(flags, " AA  A");  // kept documents' items 2 and 3, and Q (9) of the sales line

    tWarehouseState open = State("sk02.dta");
    EXPECT_EQ(open.ClosingNo.Get(), "005");
    EXPECT_EQ(open.RowCount, 2);
    EXPECT_EQ(open.DocCount, 2);
    EXPECT_EQ(open.LastReceiptNo.Get(), "PR0043");
    EXPECT_EQ(open.LastIssueNo.Get(), "VY0014");
    EXPECT_EQ(open.ClosingDate.Get(), "000000");
    EXPECT_EQ(open.AccountingPending.Get(), "  ");

    EXPECT_EQ(Job("SKCUZ"), "005");
    EXPECT_EQ(Job("SKUZ"), "");
    EXPECT_TRUE(Logged("warning: "s + "Uzávěrka skladu je OK, poř. číslo další skl. uzávěrky je: 005"_cp));
    EXPECT_TRUE(Logged("warning: "s + "Nezapomeňte vytisknout a založit sestavy: SK15, SK41 a SK42"_cp));
    EXPECT_NE(Protocol().find("Nové číslo skladové uzávěrky: 005"_cp), std::string::npos);
    EXPECT_EQ(LabelAfter, "Uzávěrka aktuálni:  005"_cp);
    EXPECT_EQ(gCurrentClosingNo, "005");
    EXPECT_EQ(MaskAfter.substr(3, 1), "-");
    EXPECT_EQ(ReadBytes(Data / "skn1h.000"), waiting);
    EXPECT_TRUE(fs::exists(Data / "skvy.dta"));
    EXPECT_FALSE(fs::exists(Start / "sk04.wrk"));
    EXPECT_FALSE(fs::exists(Start / "sk03.uzv"));
    for (const char* report : {"SK41.TXT", "SK42.TXT"}) EXPECT_TRUE(fs::exists(Start / report)) << report;
    // The archive listing of the closed period, printed and not shown: every document but the
    // two excluded ones, PR0043's five rows on three lines.
    std::string listing = ReadBytes(Start / "SK15.TXT");
    ExpectGolden(listing, "shell/closing_sk15.txt");
    for (const char* kept : {"PR0042", "VY0013"}) EXPECT_EQ(listing.find(kept), std::string::npos) << kept;
    EXPECT_FALSE(SwitchLeftovers(kClosingSwitch));
    EXPECT_FALSE(gClosingRun);
    EXPECT_TRUE(NoLockLeft());
}

// Items appended after the file was last in key order take their moved flags as the others:
// the kept documents' items 2 and 3 and the sales line's 9, wherever they stand.
TEST_F(StockClosingRunTest, MovedFlagsFollowItemsOutOfKeyOrder) {
    WriteBytes(Data / "sk03.dta",
               Bytes(std::vector<tStockItem>{ClosingItem("000000004", 24), ClosingItem("000000009", 1),
                                             ClosingItem("000000001", 8), ClosingItem("000000003", 9),
                                             ClosingItem("000000005", 4), ClosingItem("000000002", 5)}));
    Close(false);
    std::string flags;
    for (const tStockItem& item : Records<tStockItem>(ReadBytes(Data / "sk03.dta"))) flags += item.MovedFlag.Get();
    EXPECT_EQ(flags, " A A A");
}

TEST_F(StockClosingRunTest, TakingTheExcludedDocumentsBackMarksAccountingPending) {
    Close(true);
    auto [keptHeaders, keptRows] = Expected({"PR0042", "VY0013"}, {{"PR0042", " "}, {"VY0013", "U"}});
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk01h.dta"), keptHeaders));
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk01r.dta"), keptRows));
    EXPECT_EQ(State("sk02.dta").AccountingPending.Get(), "U ");
    // Taken back in, they stand again: the receipt PR0042 and the issue VY0013 are their items'
    // last (the documents of the period bore none).
    std::vector<tStockItem> items = Records<tStockItem>(ReadBytes(Data / "sk03.dta"));
    EXPECT_EQ(items.at(1).LastReceipt.Get(), "200124");
    EXPECT_EQ(items.at(2).LastIssue.Get(), "200124");
    EXPECT_EQ(items.at(2).LastReceipt.Get(), "      ");
}

TEST_F(StockClosingRunTest, Closing999IsFollowedBy001) {
    WriteClosing("999");
    Close(false);
    EXPECT_TRUE(fs::exists(Data / "skn1h.999"));
    EXPECT_EQ(State("sk02.999").ClosingNo.Get(), "999");
    EXPECT_EQ(State("sk02.dta").ClosingNo.Get(), "001");
    EXPECT_EQ(Job("SKCUZ"), "001");
    EXPECT_EQ(LabelAfter, "Uzávěrka aktuálni:  001"_cp);
}

}  // namespace

namespace {

// Every refusal before anything is written: its message and protocol line, no lock left, SKUZ
// and the data folder unchanged.
TEST_F(StockClosingTest, RefusalsChangeNothing) {
    struct Case {
        std::string Name;
        std::function<void()> Arrange;
        bool Asked;  // the question is reached ("Ne" is answered)
        std::vector<std::string> Warnings;
        std::string Protocol;
    };
    auto marker = [](const std::string& value) {
        return [value] { SetJobParamIn(DataPath(""), "PV-ZAPIS", value); };
    };
    auto parked = [this](const std::string& name) {
        return [this, name] { WriteBytes(Data / name, "x"); };
    };
    std::vector<Case> cases = {
        {"a dead posting of 02", marker("A02"), false,
         {"Zápis dokladu uživatelem 02 "_cp + UserName("02") + " skončil havárií"_cp,
          "Až dokončí zápis budete moci opakovat"_cp},
         "Zápis dokladu uživatelem 02 skončil havárií"_cp},
        {"a posting of 02 in another state", marker("N02"), true, {}, "Zastaveno uživatelem"_cp},
        {"this user's own posting", marker("A01"), false,
         {"Minulý zápis P-V skončil havárií -> spuťte Příjem-výdej a dokončete zápis"_cp},
         "Minulý zápis P-V skončil havárií"_cp},
        {"a document parked by 03", parked("SKH03.DTA"), false,
         {"Uživatel 03 "_cp + UserName("03") + " má dočasně uložený doklad -> nelze provést"_cp},
         "Uživatel 03 má dočasně uložený doklad"_cp},
        {"a document parked by this user", parked("skh01.dta"), false,
         {"Uživatel 01 "_cp + UserName("01") + " má dočasně uložený doklad -> nelze provést"_cp},
         "Uživatel 01 má dočasně uložený doklad"_cp},
        {"No to the question", [] {}, true, {}, "Zastaveno uživatelem"_cp},
        {"closing number 000",
         [this] {
             WriteClosing("000");
             SetJobParamIn(DataPath(""), "SKCUZ", "");
         },
         true, {"Chybné číslo uzávěrky 000 -> uzávěrku nelze provést"_cp},
         "Chybné číslo uzávěrky 000 -> uzávěrku nelze provést"_cp},
        {"a full master.job",
         [] {
             for (int k = 0; FreeJobSlotsIn(DataPath("")) > 0; ++k) SetJobParamIn(DataPath(""), "K" + std::to_string(k), "1");
         },
         true, {"Soubor master.job je plný -> uzávěrku nelze provést"_cp},
         "Soubor master.job je plný -> uzávěrku nelze provést"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        c.Arrange();
        std::map<std::string, std::string> before = DataFiles();
        Ui().Click("SKDATA");
        for (int k = 1; k < 4; ++k) Ui().Key(vkDown);
        Ui().Key(vkEnter);
        // Closing number 000 and the full master.job are refused after "Ano", under the locks.
        bool underLocks = c.Name == "closing number 000" || c.Name == "a full master.job";
        if (c.Asked) Ui().Key(underLocks ? 'A' : 'N');
        Ui().Key(vkEscape);
        ASSERT_EQ(Run(), kExitNormal);
        for (const std::string& warning : c.Warnings) EXPECT_TRUE(Logged("warning: " + warning)) << warning;
        EXPECT_NE(Protocol().find(c.Protocol), std::string::npos) << c.Protocol;
        std::map<std::string, std::string> after = DataFiles();
        before.erase("SKCUZ");
        after.erase("SKCUZ");
        EXPECT_EQ(after, before);
        EXPECT_EQ(Job("SKUZ"), "");
        EXPECT_TRUE(NoLockLeft());
        EXPECT_FALSE(gClosingRun);
    }
}

// While the archive listing stands in, the closing says so and touches nothing.
TEST_F(StockClosingTest, AStandInStepLocksAndWritesNothing) {
    ShellRoutines().PrintDocumentArchiveListing = nullptr;
    std::map<std::string, std::string> before = DataFiles();
    Ui().Click("SKDATA");
    for (int k = 1; k < 4; ++k) Ui().Key(vkDown);
    Ui().Key(vkEnter).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(Logged("message: "s + "Archivní opis příjemek-výdejek není k dispozici"_cp));
    EXPECT_EQ(DataFiles(), before);
    EXPECT_FALSE(fs::exists(Start / "sk03.uzv"));
}

}  // namespace

namespace {

// The main form's bar as the closing drives it: (label, maximum, positions) per phase.
class tProgressLog : public tMainFormControls {
public:
    struct tPhase {
        std::string Label;
        int Maximum;
        std::vector<int> Positions;
    };
    void SetClosingLabel(const std::string&) override {}
    void SetNormsLabel(const std::string&) override {}
    void ShowProgress(const std::string& text, int maximum) override {
        Phases.push_back({text, maximum, {}});
        Shown = true;
    }
    void SetProgress(int position) override { Phases.back().Positions.push_back(position); }
    void HideProgress() override { Shown = false; }
    void EnableButton(const std::string&, bool) override {}

    std::vector<tPhase> Phases;
    bool Shown = false;
};

TEST_F(StockClosingTest, TheBarMovesForwardInEveryPhaseAndIsHiddenAtTheEnd) {
    tProgressLog progress;
    SetMainFormControls(&progress);
    gCurrentClosingNo = gSelectedClosingNo = "004";
    Ui().Key('A').Key(vkDown).Key(vkEnter).Key('N');
    ShellRoutines().RunStockClosing();
    SetMainFormControls(nullptr);
    ASSERT_EQ(Job("SKCUZ"), "005");
    std::vector<std::string> own;
    bool listing = false;  // the archive listing moves the bar too: its pass is as long as the archiving's
    for (const tProgressLog::tPhase& phase : progress.Phases) {
        SCOPED_TRACE(Cp1250ToUtf8(phase.Label));
        listing = listing || phase.Label.rfind("Vstup   počet dokladů:"_cp, 0) == 0;
        EXPECT_TRUE(std::is_sorted(phase.Positions.begin(), phase.Positions.end()));
        for (int position : phase.Positions) EXPECT_LE(position, phase.Maximum);
        if (phase.Label.rfind("Archivace"_cp, 0) == 0 || phase.Label.rfind("Zápis"_cp, 0) == 0) {
            own.push_back(phase.Label);
            ASSERT_FALSE(phase.Positions.empty());
            EXPECT_EQ(phase.Positions.back(), phase.Maximum);
        }
    }
    EXPECT_TRUE(listing);
    EXPECT_EQ(own, (std::vector<std::string>{"Archivace uzávěrky 004"_cp, "Zápis uzávěrky 004"_cp}));
    EXPECT_FALSE(progress.Shown);
}

}  // namespace
