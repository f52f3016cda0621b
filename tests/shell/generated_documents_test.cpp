// The generated-document chains from the main form, with the line sources faked.
#include "tests/shell/shell_fixture.h"

#include "codebooks/chart_of_accounts.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "codebooks/movement_keys.h"
#include "documents/document_generator.h"
#include "documents/document_records.h"
#include "documents/generated_report.h"
#include "documents/issue_line.h"
#include "documents/preliminary_lines.h"
#include "platform/host_path.h"
#include "production/plan_records.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/master_job.h"
#include "runtime/dates.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "shell/generated_document_routines.h"
#include "shell/menus.h"
#include "stock/stock_item.h"
#include "tests/codebooks/cost_centre_records.h"
#include "tests/record_bytes.h"

#include <cstring>

namespace {

tCostCentre StockCentre(const std::string& code, const std::string& account) {
    return Centre(code, "Středisko "_cp + code, " ", account);
}

// Builds an account whose flags and result lines are blank, so that two accounts differ just in
// number and name.
tAccount Account(const std::string& number) {
    tAccount account;
    account.Account.Set(number);
    account.Name.Set(Padded("Účet "_cp + number, 30));
    for (CStr<3>* line : {&account.BalanceDebit, &account.BalanceCredit, &account.Result21, &account.Result22,
                          &account.Result24, &account.Result25, &account.FurtherLine})
        line->Set("   ");
    account.TaxResult.Set(" ");
    account.Correction.Set(" ");
    account.OpenItem.Set(" ");
    account.ChangeDate.Set("250101");
    return account;
}

// Builds a movement key with accounts in its first row and blanks in the others. For an issue the
// generator debits Account and credits StockAccount, so a document of kind 250 comes out as 501000
// against 131000.
tMovementKey Key(const std::string& code) {
    tMovementKey key;
    key.Code.Set(code);
    key.Name.Set(Padded("Pohyb " + code, 30));
    for (tMovementAccounts& row : key.Rows) {
        row.StockAccount.Set("      ");
        row.Account.Set("      ");
        row.DeviationAccount.Set("      ");
        row.CentreFlag.Set(" ");
    }
    key.Rows[0].StockAccount.Set("131000");
    key.Rows[0].Account.Set("501000");
    key.ChangeDate.Set("250101");
    return key;
}

// Starts from a blank item and keeps Value equal to quantity times price, for example 500 x 2 =
// 1000.
tStockItem Item(const std::string& warehouse, const std::string& number, double quantity, double price) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(number);
    item.Name1.Set(Padded("Bílá hmota"_cp, 20));
    item.Unit.Set("kg  ");
    item.Quantity = quantity;
    item.Price = price;
    item.Value = quantity * price;
    return item;
}

// The common line from which the other line builders and tests start, changing just the fields
// they are about. Its item 000000001 exists in both warehouses of the fixture, so an unchanged
// line gives a document without errors.
tIssueLine Line(const std::string& warehouse) {
    tIssueLine line;
    line.Warehouse.Set(warehouse);
    line.ItemNo.Set("000000001");
    line.CostCentre.Set("00009");
    line.Job.Set("ZAK0000001");
    line.OutsideDocNo.Set("BH00000001");
    line.Text.Set(Padded("", 20));
    line.Date.Set("141226");
    line.Indicator.Set("B");
    line.Quantity = 1.0;
    line.ReferenceItem.Set("000000000");
    line.KindOverride.Set("000000000");
    line.Reference.Set("00000 ");
    return line;
}

// A golden file of tests/golden/<subsystem>/.
std::string Golden(const std::string& subsystemAndName) {
    // The path starts from RAVORO_TEST_SOURCE, which therefore has to be set in the environment of
    // the test run.
    return ReadBytes(fs::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden" / subsystemAndName);
}

// Prepares a small warehouse with code lists, installs the generator with its report and viewer,
// and fakes the line sources. A test replaces a source in ShellRoutines() when it needs other
// lines.
class GeneratedDocumentsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Code list state and page length are globals; a fixed start keeps one test from
        // influencing the next, and the page length keeps the printed report comparable with the
        // golden files.
        gCodeListState.fill(0);
        gPageLines = 20;
        tWarehouseState state = NewWarehouseState();
        // These values come back in the tests: the board shows 10 documents and 40 rows, and the
        // first issue number offered after VY0007 is VY0008.
        state.DocCount = 10;
        state.RowCount = 40;
        state.LastIssueNo.Set("VY0007");
        WriteBytes(Data / "sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
        WriteBytes(Data / "sk03.dta", Bytes(std::vector<tStockItem>{Item("00001", "000000001", 500, 2),
                                                                   Item("00002", "000000001", 5, 3)}));
        WriteBytes(Data / "CI30.DTA", Bytes(std::vector<tCostCentre>{StockCentre("00001", "131000"), StockCentre("00002", "131000"),
                                                                     StockCentre("00009", "      ")}));
        // Issue kinds 200 and 250 have a key here. A line with kind 301 finds none, which the
        // tests use to get a document with an error.
        WriteBytes(Data / "CI15.DTA", Bytes(std::vector<tMovementKey>{Key("200"), Key("250")}));
        WriteBytes(Data / "CI10.DTA", Bytes(std::vector<tAccount>{Account("131000"), Account("501000")}));
        InstallReportFiles();
        InstallReportViewer();
        InstallGeneratedDocumentRoutines();
        tShellRoutines& r = ShellRoutines();
        r.ImportIssueLinesFromText = [this] {
            // A hundred lines for one warehouse are one more than a document takes, and the last
            // line changes the warehouse, so the set covers both reasons for starting a new
            // document.
            std::vector<tIssueLine> lines(100, Line("00001"));
            lines.push_back(Line("00002"));
            WriteBytes(Start / "rm09.wrk", Bytes(lines));
            // The import leaves this mark for the generator, which has to clear it when it is
            // done.
            SetJobParam("SKBIHM", "A");
            return true;
        };
        // Succeeds without writing lines, so a chain that calls it goes on.
        r.CollectProductionReceiptLines = [](int) { return true; };
    }
    // The viewer and the output are registered globally, so they are taken out before the base
    // fixture removes what they work with.
    void TearDown() override {
        CloseCodeLists();
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        ShellTest::TearDown();
    }
    // Reads a key kept with the data folder. The tests read VYDEJKY, RM10 and PLANPR this way, but
    // SKBIHM, SKROZP, SKPRIRO and SKPRIDF with plain GetJobParam, so a new check has to use the
    // reader that matches its key.
    std::string DataJob(const std::string& key) { return GetJobParamIn(DataPath(""), key); }
    // Closes the board, then answers the prompt: the kind typed over "200", the number over
    // the default when given.
    void AnswerPrompt(const std::string& kind, const std::string& number = "") {
        // Escape leaves the board, Down passes the first field, and three backspaces remove the
        // offered "200" before the kind is typed.
        Ui().Key(vkEscape).Key(vkDown).Key(vkBack).Key(vkBack).Key(vkBack).Text(kind);
        // Without a number the offered one stays; otherwise its six characters are removed first.
        if (!number.empty()) {
            Ui().Key(vkDown);
            for (int k = 0; k < 6; ++k) Ui().Key(vkBack);
            Ui().Text(number);
        }
        Ui().Key(vkF2);
    }
};

// Follows one import from the button to the report: 101 lines become three documents, after one
// refused kind. The flags are set inside the script and checked after Run, so a step that was
// never reached fails too.
TEST_F(GeneratedDocumentsTest, IssuesFromTheIssueImportBecomeAWaitingSetAndReportRM19) {
    bool boardShown = false, kindAskedAgain = false, reportShown = false;
    Ui().Click("VYDBH").Do([&] {
        boardShown = Ui().ScreenContains("   Dosud zapsáno:    10 dokladů,    celkem     40 řádků"_cp);
    });
    // Kind 199 lies just below the allowed range 200 to 299, so the prompt must stay open and ask
    // again.
    AnswerPrompt("199");
    Ui().Do([&] { kindAskedAgain = Ui().ScreenContains("Druh pohybu pro výdejky [200 až 299]"_cp); });
    Ui().Key(vkDown).Key(vkBack).Key(vkBack).Key(vkBack).Text("250").Key(vkDown);
    for (int k = 0; k < 6; ++k) Ui().Key(vkBack);
    // The number is typed short: 12 is filled up to 000012, and the next documents count on from
    // it.
    Ui().Text("12").Key(vkF2).Do([&] {
        reportShown = Ui().ScreenContains("| Sklad: 00001  Střed: 00009"_cp);
        if (!reportShown) ADD_FAILURE() << Ui().Dump();
        // The print request is already cleared while the report is on the screen, not when the
        // viewer closes.
        EXPECT_EQ(DataJob("RM10"), "");
    }).Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(boardShown);
    EXPECT_TRUE(kindAskedAgain);
    EXPECT_TRUE(reportShown);

    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "skn1h.000"));
    std::vector<tDocRow> rows = Records<tDocRow>(ReadBytes(Data / "skn1r.000"));
    ASSERT_EQ(headers.size(), 3u);
    ASSERT_EQ(rows.size(), 101u);
    struct Expected {
        std::string number, warehouse;
        int32_t firstRow;
        uint16_t rowCount;
    };
    // A document takes at most 99 rows, so the hundred lines of warehouse 00001 split into 99 and
    // 1, and the line of 00002 starts a third. FirstRow is the running sum of the earlier row
    // counts: 0, 99, 100.
    std::vector<Expected> expected = {{"000012", "00001", 0, 99}, {"000013", "00001", 99, 1}, {"000014", "00002", 100, 1}};
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const tDocHeader& h = headers[i];
        EXPECT_EQ(h.DocNo.Get(), expected[i].number);
        EXPECT_EQ(h.Warehouse.Get(), expected[i].warehouse);
        int32_t firstRow = h.FirstRow;
        uint16_t rowCount = h.RowCount, seq = h.Seq;
        EXPECT_EQ(firstRow, expected[i].firstRow);
        EXPECT_EQ(rowCount, expected[i].rowCount);
        // In the waiting set Seq stays 0, as does HeaderSeq in the rows. A header finds its rows
        // through FirstRow and RowCount, so the order of the row file must not change.
        EXPECT_EQ(seq, 0);
        EXPECT_EQ(h.Indicator.Get(), " B ");
        EXPECT_EQ(h.MovementKind.Get(), "250");
        EXPECT_EQ(h.Text.Get(), "Spotřeba bílé hmoty "_cp);
        EXPECT_EQ(h.DebitAccount.Get(), "501000");
        EXPECT_EQ(h.CreditAccount.Get(), "131000");
    }
    // 99 rows of quantity 1 at the stock price 2 give 198.
    EXPECT_EQ(double(headers[0].Amount), 198.0);
    EXPECT_EQ(rows[100].Warehouse.Get(), "00002");
    uint16_t rowSeq = rows[0].HeaderSeq;
    EXPECT_EQ(rowSeq, 0);
    // A set without errors is marked with its source, here "SK". The character at index 5 of the
    // mask belongs to entry 6, which posts the set; a blank leaves that entry available.
    EXPECT_EQ(DataJob("VYDEJKY"), "SK");
    EXPECT_EQ(gDataEntryMask.substr(5, 1), " ");
    // The generator uses up its input: lines left behind, or the mark, would be taken for a new
    // import by a later run.
    EXPECT_FALSE(fs::exists(Start / "rm09.wrk"));
    EXPECT_EQ(GetJobParam("SKBIHM"), "");
    std::string report = ReadBytes(Start / "RM19.TXT");
    EXPECT_NE(report.find("VÝDEJKA 000012"_cp), std::string::npos);
    EXPECT_EQ(report.find("Seznam chyb"), std::string::npos);
}

// Generates one good and one faulty document, once in plain and once in scrambled output. The
// documents are still written and printed, but the set loses its mark and the posting entry is
// barred.
TEST_F(GeneratedDocumentsTest, AnErrorRunLeavesTheSetUnpostableAndListsTheErrorsAfterTheReport) {
    ShellRoutines().ImportIssueLinesFromText = [this] {
        tIssueLine missing = Line("00001");
        // This item isn't in sk03.dta, and the different outside number gives the line a document
        // of its own, so the error falls on the second header alone.
        missing.ItemNo.Set("000000002");
        missing.OutsideDocNo.Set("BH00000002");
        WriteBytes(Start / "rm09.wrk", Bytes(std::vector<tIssueLine>{Line("00001"), missing}));
        return true;
    };
    // The expected line in full: the document's number, the code of the error filled to 20
    // characters and the sheet it is on, padded to the report width of 112.
    std::string errorLine = Padded("Doklad: VY0009     CHYBY: " + Padded("POL ", 20) + " na listu:  1", 112);
    TallScreen();  // the viewer's whole last page
    for (bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled);
        gScrambleOutput = scrambled;
        // Set before the run, so that finding it empty afterwards proves that the run cleared it.
        SetJobParamIn(DataPath(""), "VYDEJKY", "SK");
        bool listShown = false;
        // The viewer's last page: the error list reads as the report does, scrambled or not.
        Ui().Click("VYDBH").Key(vkEscape).Key(vkF2).Key(vkEnd).Do([&] {
            listShown = Ui().ScreenContains("Seznam chyb") && Ui().ScreenContains(errorLine.substr(0, 50));
            if (!listShown) ADD_FAILURE() << Ui().Dump();
        }).Key(vkEscape);
        EXPECT_EQ(Run(), kExitNormal);
        EXPECT_TRUE(listShown);
        std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "skn1h.000"));
        ASSERT_EQ(headers.size(), 2u);
        EXPECT_EQ(headers[0].Job.Get(), "ZAK0000001");
        // The error is kept in the header itself: Text takes the code and Job the word announcing
        // it, in place of the line's own values. The good document keeps its job.
        EXPECT_EQ(headers[1].Text.Get(), Padded("POL ", 20));
        EXPECT_EQ(headers[1].Job.Get(), "    CHYBY:");
        EXPECT_EQ(DataJob("VYDEJKY"), "");
        // The dash bars entry 6, so a set with errors can't be posted from the menu.
        EXPECT_EQ(gDataEntryMask.substr(5, 1), "-");
        EXPECT_TRUE(Logged("warning: " + "Ve vytvořených výdejkách jsou chyby viz. sestava RM19"_cp));
        std::string report = ReadBytes(Start / "RM19.TXT");
        if (!scrambled) {
            EXPECT_TRUE(SameBytes(report, Golden("documents/rm19_errors.txt")));
        }
        std::string tail = errorLine + "\r\n";
        ASSERT_GE(report.size(), tail.size());
        // One comparison serves both passes: the file must end with the readable line when
        // scrambling is off and must not when it is on, though the viewer shows the same text in
        // both.
        EXPECT_EQ(report.substr(report.size() - tail.size()) == tail, !scrambled);
    }
    // The switch is a global, so it is turned off again for the tests that follow.
    gScrambleOutput = false;
}

// Runs the receipt and issue generator three times on the same three lines: from the button, then
// called directly to append, then with a price that makes it give up. VYDEJKY ends empty in the
// first and last case.
TEST_F(GeneratedDocumentsTest, ReceiptAndIssueRunsAppendToTheSetUntilAnAmountStopsThem) {
    ShellRoutines().CollectPreliminaryLines = [this] {
        tIssueLine receipt = Line("00001");
        receipt.KindOverride.Set("DP101    ");
        tIssueLine issue = Line("00001");
        issue.KindOverride.Set("DP200    ");
        tIssueLine other = Line("00001");
        other.KindOverride.Set("DP301    ");
        WriteBytes(Start / "rm09.wrk", Bytes(std::vector<tIssueLine>{receipt, issue, other}));
        return true;
    };
    // The collector is faked and doesn't read this file, so one byte is enough.
    WriteBytes(Data / "skpv.dta", "x");
    // A leftover set from before. A run from the button starts a new set, so these bytes must not
    // be among the six headers read further down.
    WriteBytes(Data / "skn1h.000", std::string(118, 'h'));
    Ui().Click("PVPREDB").Key(vkF2).Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(DataJob("VYDEJKY"), "");  // the "??????" document has no movement key: an error

    // As the plan evaluation runs it: appended to the set just made.
    ShellRoutines().CollectPreliminaryLines();
    SetJobParamIn(DataPath(""), "RM10", "");
    // Queued before the call, because the generator asks for its parameters itself and takes the
    // key from the script.
    Ui().Key(vkF2);
    GenerateReceiptIssueDocuments();
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "skn1h.000"));
    ASSERT_EQ(headers.size(), 6u);
    std::vector<std::string> numbers;
    std::vector<int32_t> firstRows;
    for (const tDocHeader& h : headers) {
        numbers.push_back(h.DocNo.Get());
        int32_t firstRow = h.FirstRow;
        firstRows.push_back(firstRow);
    }
    // Both runs give 000001 and VY0008: the first set was not posted, so the series did not move
    // on.
    EXPECT_EQ(numbers, (std::vector<std::string>{"000001", "VY0008", "??????", "000001", "VY0008", "??????"}));
    // The second run appends its rows after the first three, so its headers must point at 3, 4 and
    // 5. Starting again at 0 would attach them to the rows of the first run.
    EXPECT_EQ(firstRows, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    SetJobParamIn(DataPath(""), "VYDEJKY", "PPV");
    // One unit at this price makes an amount the generator refuses. The mark set just above must
    // then be gone, so that nothing can be posted.
    std::vector<tStockItem> dear = {Item("00001", "000000001", 500, 1500000000)};
    WriteBytes(Data / "sk03.dta", Bytes(dear));
    ShellRoutines().CollectPreliminaryLines();
    Ui().Key(vkF2);
    GenerateReceiptIssueDocuments();
    EXPECT_TRUE(Logged("warning: " + "proto nelze vytvořit P-V"_cp));
    EXPECT_EQ(DataJob("VYDEJKY"), "");
}

// Writes a document as the generator would leave it, which lets the report be tested without a
// generating run. The accounts follow the kind: a receipt 101 also gets a deviation account, an
// issue leaves it blank. The caller has to pass the index of the document's single row.
tDocHeader WaitingHeader(const std::string& kind, const std::string& number, int32_t firstRow, double amount) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00009");
    header.MovementKind.Set(kind);
    header.DocNo.Set(number);
    header.DocDate.Set("141226");
    header.Text.Set(Padded("TEXT", 20));
    header.Job.Set("ZAK0000001");
    header.OutsideDocNo.Set("DL00000001");
    header.Amount = amount;
    header.DebitAccount.Set(kind == "101" ? "131000" : "501000");
    header.CreditAccount.Set(kind == "101" ? "321000" : "131000");
    header.DeviationAccount.Set(kind == "101" ? "384000" : "      ");
    header.Indicator.Set(" B ");
    header.FirstRow = firstRow;
    header.RowCount = 1;
    return header;
}

// Amount is passed separately and not computed, so a receipt can differ from its stock value: 3 x
// 2 = 6 against an amount of 5 gives a deviation of 1.
tDocRow WaitingRow(const std::string& kind, double quantity, double price, double amount) {
    tDocRow row;
    row.HeaderSeq = 0;
    row.Warehouse.Set("00001");
    row.MovementKind.Set(kind);
    row.ItemNo.Set("000000001");
    row.Quantity = quantity;
    row.Price = price;
    row.Amount = amount;
    return row;
}

// Splits at CR LF and keeps empty lines. Text after the last CR LF still counts as a line, while a
// final CR LF adds none: "a\r\nb" and "a\r\nb\r\n" both give two lines.
std::vector<std::string> ReportLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Compares whole lines padded to 112 characters. A row with something printed behind it is
// therefore a different line, which lets the absent lists below work.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), Padded(line, 112)) != lines.end();
}

// Prints one hand-made set under both price settings. With average prices the report follows the
// stock down through the issues and marks a shortage; with fixed prices it shows the receipt's
// deviation instead.
TEST_F(GeneratedDocumentsTest, RM19FollowsTheStockOfIssuesAndShowsReceiptDeviations) {
    // The item was appended after the last sort: it sits behind a later number.
    WriteBytes(Data / "sk03.dta", Bytes(std::vector<tStockItem>{Item("00001", "000000005", 1, 1),
                                                               Item("00001", "000000001", 5, 2)}));
    SetJobParamIn(DataPath(""), "SK03", "1");
    // The two issues come before the receipt, so the receipt can't cover them: stock 5 - 3 = 2,
    // then 2 - 3 = -1, printed as "1.00-" with a question mark.
    WriteBytes(Data / "skn1h.000", Bytes(std::vector<tDocHeader>{WaitingHeader("200", "VY0008", 0, 6),
                                                                  WaitingHeader("200", "VY0009", 1, 6),
                                                                  WaitingHeader("101", "PR0001", 2, 5)}));
    WriteBytes(Data / "skn1r.000", Bytes(std::vector<tDocRow>{WaitingRow("200", 3, 2, 6), WaitingRow("200", 3, 2, 6),
                                                             WaitingRow("101", 3, 2, 5)}));
    struct Case {
        bool averagePrices;
        std::vector<std::string> present, absent;
        std::string golden;
    };
    // Both issues print this same row. Under average prices the second one has the shortage added
    // behind it, so the plain and the extended form are both expected.
    std::string issueRow = "|  1.        1 Bílá hmota                          3.00 kg        2.00         6.00 |"_cp;
    std::vector<Case> cases = {
        {true,
         {issueRow, issueRow + "         1.00- kg   ?",
          "   Má dáti: 501000/00009  Dal: 131000/00001    Částka:          6.00"_cp},
         {},
         "documents/rm19_average.txt"},
        {false,
         {issueRow, "   Má dáti: 131000/00001  Dal: 321000/00009    Částka:          5.00"_cp,
          "   Má dáti: 384000/00001  Dal: 321000/00009    Částka:          1.00"_cp,
          "|  1.        1 Bílá hmota                          3.00 kg        2.00         5.00         1.00         6.00 |"_cp},
         {issueRow + "         1.00- kg   ?"},
         "documents/rm19_fixed.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.averagePrices);
        gAveragePrices = c.averagePrices;
        // This request makes the printing happen, and the printing clears it, so it is set again
        // for each case.
        SetJobParamIn(DataPath(""), "RM10", "A");
        // Closes the viewer; it has to be queued before the call, which doesn't return until the
        // report is left.
        Ui().Key(vkEscape);
        PrintGeneratedDocuments();
        EXPECT_EQ(DataJob("RM10"), "");
        std::string report = ReadBytes(Start / "RM19.TXT");
        EXPECT_TRUE(SameBytes(report, Golden(c.golden)));
        std::vector<std::string> lines = ReportLines(report);
        for (const std::string& line : c.present) EXPECT_TRUE(HasLine(lines, line)) << Cp1250ToUtf8(line);
        for (const std::string& line : c.absent) EXPECT_FALSE(HasLine(lines, line)) << Cp1250ToUtf8(line);
        // A page starts with a form feed on a line of its own, padded like the others, and then
        // the sheet number.
        EXPECT_EQ(lines.at(0), Padded("\f", 112));
        EXPECT_EQ(lines.at(1), Padded("L:   1", 112));
        EXPECT_TRUE(HasLine(lines, "                                                       POČET DOKLADŮ :     3"_cp));
        // The printing must not leave its working file in the start folder.
        EXPECT_FALSE(fs::exists(Start / "sk03.www"));
    }
    // Nothing waits to be printed: nothing is printed.
    fs::remove(Start / "RM19.TXT");
    // RM10 was cleared by the last case, though the documents are still there. The old report was
    // removed first, so a file found now could come just from this call.
    PrintGeneratedDocuments();
    EXPECT_FALSE(fs::exists(Start / "RM19.TXT"));
}

}  // namespace

namespace {

// Turns the common line into a sale: the indicator "P" goes with an invoice number, a date and a
// quantity of its own.
tIssueLine Sale(const std::string& invoice, const std::string& date, double quantity) {
    tIssueLine line = Line("00001");
    line.OutsideDocNo.Set(invoice);
    line.Date.Set(date);
    line.Indicator.Set("P");
    line.Quantity = quantity;
    return line;
}

// Sales of January and February; 1, 2 and -3 of one item on invoice FA1 cancel out.
std::vector<tIssueLine> Sales() {
    // A January window sums FA00000001 to 1 + 2 - 3 = 0, which leaves the 4 of FA00000002 as the
    // one line to issue. The positions matter: index 1 is the February sale expected to stay, and
    // index 3 is the one a test damages.
    return {Sale("FA00000001", "150124", 1), Sale("FA00000003", "010224", 5), Sale("FA00000001", "150124", 2),
            Sale("FA00000002", "150124", 4), Sale("FA00000001", "150124", -3)};
}

// Swaps the fakes for the installed routines, so lines are collected from real data files, and
// offers short steps for working through the data-entry menus.
class SalesIssuesTest : public GeneratedDocumentsTest {
protected:
    void SetUp() override {
        GeneratedDocumentsTest::SetUp();
        TallScreen();
        // Clears the whole table first; installing alone could leave a fake of the base fixture in
        // a slot that isn't filled again.
        ShellRoutines() = {};
        InstallGeneratedDocumentRoutines();
        // Blanks in all 21 places let the tests reach the entries without a preceding run having
        // opened them.
        gDataEntryMask = std::string(21, ' ');
    }
    // Queues the choice of a menu line. Nothing happens until the menu function is called, so
    // several choices can be lined up beforehand.
    tHeadless& Take(int line) { return Ui().Click("Entry" + std::to_string(line)).Key(vkEnter); }
    // The window of dates answered: the offered boxes emptied and typed over.
    tHeadless& Window(const std::string& from, const std::string& to) {
        // The "A" answers yes to the question whether to select by date, which opens the two boxes
        // emptied and filled below.
        Ui().Key('A', ssShift);
        for (int k = 0; k < 6; ++k) Ui().Key(vkBack);
        Ui().Text(from).Key(vkDown);
        for (int k = 0; k < 6; ++k) Ui().Key(vkBack);
        return Ui().Text(to).Key(vkF2);
    }
    // The generator's board and prompt passed, the report left.
    tHeadless& GenerateAndView() { return Ui().Key(vkEscape).Key(vkF2).Key(vkEscape); }
    // The receipts and issues have no board before their parameters.
    tHeadless& GenerateReceiptsAndView() { return Ui().Key(vkF2).Key(vkEscape); }
    // Reads the posted rows, not the waiting ones in skn1r.000.
    std::vector<tDocRow> PostedRows() { return Records<tDocRow>(ReadBytes(Data / "sk01r.dta")); }
};

// Takes the January sales through collecting, generating and posting, with a sale recorded in
// between. Posting may remove just the sales that were collected, so the source file has to be
// rewritten without losing the new record.
TEST_F(SalesIssuesTest, AWindowOfJanuaryIssuesItsSalesAndThePostingKeepsTheRest) {
    std::vector<tIssueLine> sales = Sales();
    WriteBytes(Data / "skvy.dta", Bytes(sales));
    Take(5);
    Window("010124", "310124");
    GenerateAndView().Do([&] {
        // Read while the set waits, since posting deletes it. The cancelled sales of FA00000001
        // leave no row.
        std::vector<tDocRow> rows = Records<tDocRow>(ReadBytes(Data / "skn1r.000"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(double(rows[0].Quantity), 4.0);
        EXPECT_EQ(DataJob("VYDEJKY"), "SK");
        // The sales program records a sale meanwhile.
        WriteBytes(Data / "skvy.dta", ReadBytes(Data / "skvy.dta") + Bytes(std::vector<tIssueLine>{Sale("FA00000004", "020224", 7)}));
    });
    Take(6).Key(vkEnter).Key(vkEscape);
    // Runs the menu and works off the keys queued above, entry 5 and then entry 6; the last Escape
    // leaves it.
    MenuSKDATA();
    EXPECT_TRUE(Logged("warning: " + "P-V jsou přidány ke skladům"_cp));
    // The February sale and the one added meanwhile stay in their order. The three that cancelled
    // out go too, though they gave no row.
    EXPECT_EQ(ReadBytes(Data / "skvy.dta"), Bytes(std::vector<tIssueLine>{sales[1], Sale("FA00000004", "020224", 7)}));
    ASSERT_EQ(PostedRows().size(), 1u);
    // 500 in stock less the 4 issued.
    EXPECT_EQ(double(Records<tStockItem>(ReadBytes(Data / "sk03.dta"))[0].Quantity), 496.0);
    EXPECT_FALSE(fs::exists(Data / "skn1h.000"));
}

TEST_F(SalesIssuesTest, TheOfferedWindowEndsIn2019AndFindsNoLaterSale) {
    WriteBytes(Data / "skvy.dta", Bytes(Sales()));
    // F2 accepts the offered dates as they stand. Their upper end is 31.12.19 and the sales are
    // from 2024, so none is found.
    Take(5).Key('A', ssShift).Key(vkF2).Key(vkEscape);
    MenuSKDATA();
    EXPECT_TRUE(Logged("warning: " + "V zadaném rozmezí datumů 00.00.00 - 31.12.19 nenaleny prodeje"_cp));
    EXPECT_TRUE(Logged("warning: " + "Nulový prodej -> nelze vytvořit výdejky"_cp));
    // A run that found nothing must leave the sales as they were.
    EXPECT_EQ(ReadBytes(Data / "skvy.dta"), Bytes(Sales()));
}

TEST_F(SalesIssuesTest, ADamagedSaleStopsTheCollectionBeforeAnythingIsWritten) {
    std::vector<tIssueLine> sales = Sales();
    // Six characters fill the date field, but they aren't a date of digits. Index 3 is the fourth
    // record, and the message counts from 1, hence "věta 4".
    sales[3].Date.Set("15.1.2");
    WriteBytes(Data / "skvy.dta", Bytes(sales));
    Take(5).Key(vkEnter).Key(vkEscape);  // no window
    MenuSKDATA();
    EXPECT_TRUE(Logged("warning: " + "Soubor skvy.dta, věta 4: chybné datum"_cp));
    EXPECT_FALSE(fs::exists(Start / "rm09.wrk"));
    EXPECT_FALSE(fs::exists(Data / "skn1h.000"));
}

// The retail menu has a line source of its own, ob09.wrk, and uses it up on posting. The ordinary
// sales in skvy.dta are there to show that they stay untouched.
TEST_F(SalesIssuesTest, TheRetailLinkIssuesAndPostsItsOwnLinesOnly) {
    WriteBytes(Data / "skvy.dta", Bytes(Sales()));
    WriteBytes(Data / "ob09.wrk", Bytes(std::vector<tIssueLine>{Sale("MO00000001", "150124", 3)}));
    Take(1);
    GenerateAndView();
    // In this menu entry 4 posts the set, unlike entry 6 of the data-entry menu.
    Take(4).Key(vkEscape);
    MenuSKMOPR();
    EXPECT_TRUE(Logged("warning: " + "P-V jsou přidány ke skladům"_cp));
    EXPECT_FALSE(fs::exists(Data / "ob09.wrk"));
    EXPECT_EQ(ReadBytes(Data / "skvy.dta"), Bytes(Sales()));
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "sk01h.dta"));
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].Text.Get(), "MALOOBCHODNÍ PRODEJ "_cp);
    // The document takes the date of the sale, not the day of the run.
    EXPECT_EQ(headers[0].DocDate.Get(), "150124");
}

// Builds a preliminary movement of the fixture's item; the tests vary the kind and the quantity.
tPreliminaryMovement Movement(const std::string& kind, double quantity) {
    tPreliminaryMovement m;
    m.Warehouse.Set("00001");
    m.ItemNo.Set("000000001");
    m.CostCentre.Set("00009");
    m.MovementKind.Set(kind);
    m.Quantity = quantity;
    m.Job.Set("ZAK0000001");
    m.Text.Set(Padded("Předběžný"_cp, 20));
    m.Date.Set("100124");
    return m;
}

TEST_F(SalesIssuesTest, PreliminaryMovementsOfTwoKindsStayTwoLinesAndOnlyTheCollectedOnesArePosted) {
    // The base fixture has keys for issues alone, so the receipt kind 101 is added here.
    WriteBytes(Data / "CI15.DTA", Bytes(std::vector<tMovementKey>{Key("101"), Key("200"), Key("250")}));
    // Kind 101 adds up to 2 + 1 = 3 and kind 102 has 3 of its own. Summing by item alone would
    // give one row of 6.
    std::vector<tPreliminaryMovement> movements = {Movement("101", 2), Movement("102", 3), Movement("101", 1)};
    WriteBytes(Data / "skpv.dta", Bytes(movements));
    std::vector<tDocRow> rows;
    Ui().Click("PVPREDB").Key(vkF2).Do([&] {
        rows = Records<tDocRow>(ReadBytes(Data / "skn1r.000"));
        // Recorded meanwhile by the other program.
        WriteBytes(Data / "skpv.dta", ReadBytes(Data / "skpv.dta") + Bytes(std::vector<tPreliminaryMovement>{Movement("201", 9)}));
    }).Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    ASSERT_EQ(rows.size(), 2u);
    // The sum is compared, so the check doesn't depend on which kind comes first.
    EXPECT_EQ(double(rows[0].Quantity) + double(rows[1].Quantity), 6.0);
    // The source mark decides which file posting cleans: "PPV" stands for the preliminary
    // movements, where sales leave "SK".
    EXPECT_EQ(DataJob("VYDEJKY"), "PPV");
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "skn1h.000"));
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers[0].Indicator.Get(), " Y ");

    Take(6).Key(vkEnter).Key(vkEscape);
    MenuSKDATA();
    EXPECT_TRUE(Logged("warning: " + "P-V jsou přidány ke skladům"_cp));
    // Movement 201 was recorded after the collection, so posting must keep it while it removes the
    // three collected ones.
    EXPECT_EQ(ReadBytes(Data / "skpv.dta"), Bytes(std::vector<tPreliminaryMovement>{Movement("201", 9)}));
    EXPECT_EQ(Records<tDocRow>(ReadBytes(Data / "sk01r.dta")).size(), 2u);
}

}  // namespace

namespace {

// Puts one external receipt in the exchange folder and reaches the import through entry 20. The
// receipt is posted straight into the document and stock files, without a waiting set.
TEST_F(GeneratedDocumentsTest, TheExternalWarehouseImportIsReachedFromTheDataEntryMenu) {
    fs::create_directories(Root / "EXCH");
    // The files lie in Root / "EXCH", so D: has to map to the test's root folder.
    SetReg("SK.par", "ImpDlVarl", "D:\\EXCH\\");
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.MovementKind.Set("101");
    header.DocNo.Set("PR0500");
    header.DocDate.Set("020224");
    header.RowCount = 1;
    // Header and row are matched by this number here, whereas the generated sets keep it at 0.
    header.Seq = 1;
    tDocRow row{};
    row.HeaderSeq = 1;
    row.Warehouse.Set("00001");
    row.MovementKind.Set("101");
    row.ItemNo.Set("000000001");
    row.Quantity = 3.0;
    WriteBytes(Root / "EXCH" / "sk01h.dta", Bytes(std::vector<tDocHeader>{header}));
    WriteBytes(Root / "EXCH" / "sk01r.dta", Bytes(std::vector<tDocRow>{row}));
    TallScreen();
    Ui().Click("Entry20").Key(vkEnter).Click("bPrijmi").Key(vkEscape).Key(vkEscape);
    MenuSKDATA();
    EXPECT_TRUE(Logged("message: OK"));
    EXPECT_EQ(ReadBytes(Data / "sk01h.dta"), Bytes(std::vector<tDocHeader>{header}));
    // 500 in stock plus the 3 received.
    EXPECT_EQ(double(Records<tStockItem>(ReadBytes(Data / "sk03.dta"))[0].Quantity), 503.0);
    // The import also leaves the updated stock file in the exchange folder, so both sides hold the
    // same quantities.
    EXPECT_EQ(ReadBytes(Root / "EXCH" / "sk03.dta"), ReadBytes(Data / "sk03.dta"));
}

}  // namespace

namespace {

// The text imports, on drive H: as the outside production system leaves their files.
class TextImportsTest : public SalesIssuesTest {
protected:
    // Maps H: to a folder of the test, with the two subfolders the imports read.
    void SetUp() override {
        SalesIssuesTest::SetUp();
        fs::create_directories(Root / "H" / "vydejka");
        fs::create_directories(Root / "H" / "prijem");
        SetDriveRoot('H', (Root / "H").string());
    }
    // The button as the installation shows it; the form's start hides it.
    tHeadless& Click(const std::string& button) {
        // Enabled inside the script, because the form's start would undo an earlier setting.
        return Ui().Do([this] { Form1().PRIJDF.Enabled = true; }).Click(button);
    }
    void Consumption(const std::string& text) { WriteBytes(Root / "H" / "vydejka" / "vydejka.txt", text); }
    void Receipts(int n, const std::string& text) {
        // The number is written with two digits, so file 1 is prijem01.txt.
        WriteBytes(Root / "H" / "prijem" / ("prijem" + FormatPicD("@@", n) + ".txt"), text);
    }
    // The date typed over today's, then the drive (consumption only) as offered.
    tHeadless& Import(const std::string& button, const std::string& date = "") {
        Click(button);
        if (!date.empty()) {
            // The date box shows dots, as in 15.01.24, so it takes eight backspaces and not six.
            for (int k = 0; k < 8; ++k) Ui().Key(vkBack);
            Ui().Text(date);
        }
        Ui().Key(vkF2);
        // The consumption import asks for the drive after the date and needs a second F2; the
        // receipt import has no such question.
        return button == "VYDBH" ? Ui().Key(vkF2) : Ui();
    }
    // Has to be called from a Do step before the generator finishes, since it deletes rm09.wrk.
    std::vector<tIssueLine> Lines() { return Records<tIssueLine>(ReadBytes(Start / "rm09.wrk")); }
};

// Mixes the forms a consumption line can take and follows them to the documents. Lines come out by
// warehouse, without the zero quantity, and a line without a cost centre gets a made-up one.
TEST_F(TextImportsTest, TheConsumptionFileBecomesIssuesEachLineWithoutCentreADocumentOfItsOwn) {
    // In file order: a line without centre, a zero quantity, a blank line, a complete line with
    // blanks and an extra field after its quantity, another line without centre, and the end mark.
    Consumption("00001\t1\t\t2,5\r\n00001\t1\t\t0\r\n\r\n00002\t000000001\t00009\t-1,25   \tx\n00001\t1\t\t1\r\n\x1a");
    std::vector<tIssueLine> lines;
    Import("VYDBH").Do([&] { lines = Lines(); });  // at the generator's board
    GenerateAndView();
    EXPECT_EQ(Run(), kExitNormal);
    ASSERT_EQ(lines.size(), 3u);
    struct Expected {
        std::string warehouse, centre;
        double quantity;
    };
    // The made-up centres "..001" and "..002" differ, which keeps the two lines of warehouse 00001
    // in separate documents. The last line of the file moves ahead of warehouse 00002.
    std::vector<Expected> expected = {{"00001", "..001", 2.5}, {"00001", "..002", 1}, {"00002", "00009", -1.25}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].Warehouse.Get(), expected[i].warehouse);
        EXPECT_EQ(lines[i].ItemNo.Get(), "000000001");
        EXPECT_EQ(lines[i].CostCentre.Get(), expected[i].centre);
        EXPECT_EQ(double(lines[i].Quantity), expected[i].quantity);
        EXPECT_EQ(lines[i].Indicator.Get(), "B");
        EXPECT_EQ(lines[i].Date.Get(), UnformatDate(WorkDate()));
        EXPECT_EQ(lines[i].KindOverride.Get(), Spaces(9));  // the item asks for no kind of its own
        EXPECT_EQ(lines[i].Reference.Get(), "00000");
    }
    // The accepted drive is stored and can be offered the next time.
    EXPECT_EQ(GetReg("par\\Sklad.par", "DiskBilaHmota"), "H");
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "skn1h.000"));
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[2].Text.Get(), "Spotřeba bílé hmoty "_cp);
    for (const char* key : {"SKBIHM", "SKROZP"}) EXPECT_EQ(GetJobParam(key), "") << key;
    // The import reads the file and leaves it where it was.
    EXPECT_TRUE(fs::exists(Root / "H" / "vydejka" / "vydejka.txt"));
}

// Writes files 1, 7 and 8, the last one empty: gaps in the numbering and empty files must not stop
// the import. The typed date goes into the lines without its dots.
TEST_F(TextImportsTest, OnlyTheReceiptFilesThatExistAreReadAndTheDateIsKeptAsTyped) {
    Receipts(1, "00001\tDL00000001\tDodávka\t1\t3\t\r\n00001\tDL00000001\tDodávka\t1\t4\r\n"_cp);
    Receipts(7, "00002\tDL7\tDodávka 7\t1\t2,5\tnavíc\n"_cp);
    Receipts(8, "");
    std::vector<tIssueLine> lines;
    Import("PRIJDF", "15.01.24").Do([&] { lines = Lines(); });
    GenerateReceiptsAndView();
    EXPECT_EQ(Run(), kExitNormal);
    ASSERT_EQ(lines.size(), 2u);  // the line without a tab after its quantity is skipped
    EXPECT_EQ(lines[0].OutsideDocNo.Get(), "DL00000001");
    // Shorter numbers are filled with blanks to the ten characters of the field.
    EXPECT_EQ(lines[1].OutsideDocNo.Get(), "DL7       ");
    EXPECT_EQ(lines[1].Text.Get(), Padded("Dodávka 7"_cp, 20));
    // Receipts have no cost centre column, so the warehouse number is used.
    EXPECT_EQ(lines[1].CostCentre.Get(), "00002");
    EXPECT_EQ(double(lines[1].Quantity), 2.5);
    for (const tIssueLine& line : lines) {
        EXPECT_EQ(line.Date.Get(), "150124");
        EXPECT_EQ(line.Indicator.Get(), "F");
        EXPECT_EQ(line.Reference.Get(), "100   ");
    }
    EXPECT_EQ(GetJobParam("SKPRIDF"), "");
    EXPECT_EQ(Records<tDocHeader>(ReadBytes(Data / "skn1h.000")).size(), 2u);
}

// One bad line refuses its whole file: nothing is written, no key set, the waiting set stays.
TEST_F(TextImportsTest, AMalformedLineRefusesTheWholeImport) {
    struct Case {
        bool receipt;
        std::string text, message;
    };
    std::vector<Case> cases = {
        {false, "0001\t1\t\t2\r\n", "Soubor vydejka.txt, řádek 1: chybný sklad"},
        {false, "00001\t1\t\t2\r\n\r\n00001\t1\t2\r\n", "Soubor vydejka.txt, řádek 3: chybí pole"},
        {false, "00001\t1\t\t2\n00001\tA1\t\t2\n", "Soubor vydejka.txt, řádek 2: chybné číslo položky"},
        {false, "00001\t1234567890\t\t2\n", "Soubor vydejka.txt, řádek 1: chybné číslo položky"},
        {false, "00001\t1\t\t2,5,1\n", "Soubor vydejka.txt, řádek 1: chybné množství"},
        {false, "00001\t1\t\t2-\n", "Soubor vydejka.txt, řádek 1: chybné množství"},
        // A tab too many leaves the quantity's field empty; a quantity that rounds to nothing.
        {false, "00001\t1\t\t\t2\n", "Soubor vydejka.txt, řádek 1: chybné množství"},
        {true, "00001\tDL1\tText\t1\t\t2\t\n", "Soubor prijem02.txt, řádek 1: chybné množství"},
        {true, "00001\tDL1\tText\t1\t0,0004\t\n", "Soubor prijem02.txt, řádek 1: chybné množství"},
        {true, "00001\tDL1\tText\t1\n", "Soubor prijem02.txt, řádek 1: chybí pole"},
        {true, "00001\tDL1\tText\t\t1\t\n", "Soubor prijem02.txt, řádek 1: chybné číslo položky"},
        {true, "00001\tDL1\tText\t1\t1x\t\n", "Soubor prijem02.txt, řádek 1: chybné množství"},
        // A quantity the program cannot hold: 13 places before the point.
        {true, "00001\tDL1\tText\t1\t" + std::string(41, '9') + "\t\n", "Soubor prijem02.txt, řádek 1: chybné množství"},
    };
    // This file is good and comes before the bad prijem02.txt, so the receipt cases prove that
    // lines already read are dropped too.
    Receipts(1, "00001\tDL1\tText\t1\t3\t\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Recognisable contents, so that an overwritten or appended set would show.
        WriteBytes(Data / "skn1h.000", "waiting");
        WriteBytes(Start / "rm09.wrk", "old lines");
        if (c.receipt) Receipts(2, c.text);
        else Consumption(c.text);
        Import(c.receipt ? "PRIJDF" : "VYDBH");
        EXPECT_EQ(Run(), kExitNormal);
        EXPECT_TRUE(Logged("warning: " + Utf8ToCp1250(c.message)));
        EXPECT_FALSE(fs::exists(Start / "rm04.wrk"));
        // For receipts the old rm09.wrk must be gone as well. For consumption the expression
        // repeats the check of rm04.wrk.
        EXPECT_FALSE(fs::exists(Start / (c.receipt ? "rm09.wrk" : "rm04.wrk")));
        for (const char* key : {"SKBIHM", "SKPRIDF", "SKROZP"}) EXPECT_EQ(GetJobParam(key), "") << key;
        EXPECT_EQ(ReadBytes(Data / "skn1h.000"), "waiting");
        EXPECT_TRUE(Ui().ScriptDone()) << "the chain went on after the message";
        // Several cases expect the same message, so without this one could pass on the warning of
        // an earlier case.
        Log.Log.clear();
    }
}

// Esc at the date or the drive writes nothing; the drive is one letter, kept upper-cased.
TEST_F(TextImportsTest, EscWritesNothingAndTheDriveIsOneLetter) {
    Consumption("00001\t1\t\t2\r\n");
    Click("VYDBH").Key(vkEscape);
    Click("PRIJDF").Key(vkEscape);
    // F2 accepts the date, so this Escape lands on the question for the drive.
    Click("VYDBH").Key(vkF2).Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_FALSE(fs::exists(Start / "rm04.wrk"));
    EXPECT_FALSE(fs::exists(Start / "rm09.wrk"));
    EXPECT_EQ(GetJobParam("SKBIHM"), "");

    bool refused = false;
    // One backspace removes the offered letter. The typed text is longer than a drive letter, so
    // it is refused and the question stays open.
    Click("VYDBH").Key(vkF2).Key(vkBack).Text("..\\x").Key(vkF2).Do([&] {
        refused = Logged("warning: " + "Chybný disk"_cp);
    });
    // Removes the four refused characters. The "h" typed next is stored as "H".
    for (int k = 0; k < 4; ++k) Ui().Key(vkBack);
    Ui().Text("h").Key(vkF2);
    GenerateAndView();
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(refused);
    EXPECT_EQ(GetReg("par\\Sklad.par", "DiskBilaHmota"), "H");
    EXPECT_EQ(Records<tDocHeader>(ReadBytes(Data / "skn1h.000")).size(), 1u);
}

}  // namespace

namespace {

// Builds a plan's product row; the warehouse, centre and job return in the receipt lines made from
// it.
tPlanRow PlanRow(const std::string& product, double quantity) {
    tPlanRow row;
    row.Warehouse.Set("00001");
    row.Product.Set(product);
    row.Quantity = quantity;
    row.CostCentre.Set("00009");
    row.Job.Set("ZAK0000001");
    return row;
}

// Serves plain and composite plan headers alike, since both have the fields set here. FirstRow is
// the index of the plan's first row in the matching row file.
template <class tHeader>
tHeader PlanHeader(const std::string& plan, int32_t firstRow, uint16_t rows) {
    tHeader header;
    header.PlanNo.Set(plan);
    header.Name.Set(Padded("Plán "_cp + plan, 20));
    header.RowCount = rows;
    header.FirstRow = firstRow;
    return header;
}

// The receipt line a plan's product row gives.
tIssueLine PlanReceipt(const std::string& plan, const std::string& product, double quantity) {
    tIssueLine line;
    line.Warehouse.Set("00001");
    line.ItemNo.Set(product);
    line.CostCentre.Set("00009");
    line.Job.Set("ZAK0000001");
    // Four blanks and the six characters of the plan number fill the ten places of the field.
    line.OutsideDocNo.Set("    " + plan);
    line.Text.Set(Padded("Produkce " + plan, 20));
    line.Date.Set(UnformatDate(WorkDate()));
    line.Indicator.Set("R");
    line.Quantity = quantity;
    line.ReferenceItem.Set(product);
    line.Reference.Set(plan);
    return line;
}

// A plan evaluation with the planning steps faked: its breakdown (one material whose item asks
// for kind 251) becomes issues, the composite plan S00001 = B00001 x 0.5 + A00001 x 2 receipts.
class PlanEvaluationTest : public SalesIssuesTest {
protected:
    // Lays out the plans in files and replaces the planning steps, so that the evaluation runs on
    // a known breakdown. The two products start with no stock, which makes the received quantities
    // easy to read.
    void SetUp() override {
        SalesIssuesTest::SetUp();
        tStockItem material = Item("00001", "000000001", 500, 2);
        // The program takes the item's own movement kind from this field, so its issues come out
        // as 251 and not as the 200 offered at the prompt.
        material.ExpiryDays.Set("251");
        WriteBytes(Data / "sk03.dta", Bytes(std::vector<tStockItem>{material, Item("00001", "000000011", 0, 10),
                                                                   Item("00001", "000000012", 0, 20)}));
        WriteBytes(Data / "CI15.DTA", Bytes(std::vector<tMovementKey>{Key("101"), Key("200"), Key("251")}));
        WriteBytes(Data / "pl01h.dta", Bytes(std::vector<tPlanHeader>{PlanHeader<tPlanHeader>("A00001", 0, 1),
                                                                      PlanHeader<tPlanHeader>("B00001", 1, 1)}));
        WriteBytes(Data / "pl01r.dta", Bytes(std::vector<tPlanRow>{PlanRow("000000011", 10), PlanRow("000000012", 4)}));
        WriteBytes(Data / "plsh.dta",
                   Bytes(std::vector<tCompositePlanHeader>{PlanHeader<tCompositePlanHeader>("S00001", 0, 2)}));
        // The factors multiply the plan rows: A00001 gives 10 x 2 = 20 of item 11, B00001 gives 4
        // x 0.5 = 2 of item 12.
        tCompositePlanRow a{CStr<6>("A00001"), Real6(2.0)}, b{CStr<6>("B00001"), Real6(0.5)};
        WriteBytes(Data / "plsr.dta", Bytes(std::vector<tCompositePlanRow>{b, a}));
        SetJobParamIn(DataPath(""), "PLAN", "S00001");
        SetJobParamIn(DataPath(""), "PLANPR", "S00001");
        tShellRoutines& r = ShellRoutines();
        // Its content isn't used, because the next step is faked too and writes the finished
        // breakdown.
        r.ExplodePlan = [this](const std::string&) { WriteBytes(Start / "rm03.wrk", "b"); };
        r.SortBreakdownByItem = [this] {
            tIssueLine consumed = Line("00001");
            consumed.Quantity = 3.0;
            WriteBytes(Start / "rm04.wrk", Bytes(std::vector<tIssueLine>{consumed}));
        };
        r.AddBreakdownToStockCopy = r.PrintPlanVsStockReport = r.LaunchDeliveryNotes = [] {};
    }
    // Entry 9 projected into stock, its issues made and viewed, receipts wanted.
    tHeadless& EvaluateWithReceipts() {
        // The first "A" confirms the projection into stock; the second, after the report, asks for
        // the receipts as well.
        Take(9).Key('A');
        return GenerateAndView().Key('A');
    }
};

// Runs an evaluation with issues and receipts and posts both together. The lines for the receipts
// are caught at their prompt, between the two generator runs.
TEST_F(PlanEvaluationTest, ACompositePlansEvaluationIssuesItsBreakdownAndReceivesItsProducts) {
    std::string receiptLines;
    bool keysClearedBetween = false;
    EvaluateWithReceipts().Do([&] {  // the receipts' parameters are asked
        receiptLines = ReadBytes(Start / "rm04.wrk");
        // The marks of the issue run must be cleared before the receipts start, or the second run
        // could be taken for the first.
        keysClearedBetween = GetJobParam("SKROZP").empty() && DataJob("PLANPR").empty();
    });
    Ui().Key(vkF2);
    GenerateReceiptsAndView();
    // Entry 10 of this menu posts the issues and receipts in one go.
    Take(10).Key(vkEnter).Key(vkEscape);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    // The lines come in the order of plans and items, though the composite plan lists B00001
    // first.
    EXPECT_EQ(receiptLines, Bytes(std::vector<tIssueLine>{PlanReceipt("A00001", "000000011", 20),
                                                          PlanReceipt("B00001", "000000012", 2)}));
    EXPECT_TRUE(keysClearedBetween);
    EXPECT_TRUE(Logged("warning: " + "P-V jsou přidány ke skladům"_cp));
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "sk01h.dta"));
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].MovementKind.Get(), "251");
    EXPECT_EQ(headers[0].Text.Get(), Padded("Rozpis S00001", 20));
    EXPECT_EQ(headers[1].MovementKind.Get(), "101");
    EXPECT_EQ(headers[1].Text.Get(), Padded("Produkce S00001", 20));
    std::vector<tStockItem> items = Records<tStockItem>(ReadBytes(Data / "sk03.dta"));
    // 500 - 3 of the material; the products below go from 0 to 20 and 2.
    EXPECT_EQ(double(items[0].Quantity), 497.0);
    EXPECT_EQ(double(items[1].Quantity), 20.0);
    EXPECT_EQ(double(items[2].Quantity), 2.0);
    for (const char* key : {"SKROZP", "SKPRIRO", "SKBIHM"}) EXPECT_EQ(GetJobParam(key), "") << key;
    EXPECT_EQ(DataJob("VYDEJKY"), "");
}

// A requirement summed from a hundred breakdown lines of 0.3 is 30 in the issue document, not a
// sum with binary noise in its last places; the stock moves by exactly that.
TEST_F(PlanEvaluationTest, TheIssueDocumentsHoldTheRequirementExactToItsDecimals) {
    ShellRoutines().SortBreakdownByItem = [this] {
        tIssueLine consumed = Line("00001");
        consumed.Quantity = 0.3;
        // A hundred equal lines are summed into one requirement: 100 x 0.3 = 30.
        WriteBytes(Start / "rm04.wrk", Bytes(std::vector<tIssueLine>(100, consumed)));
    };
    EvaluateWithReceipts();
    Ui().Key(vkF2);
    GenerateReceiptsAndView();
    Take(10).Key(vkEnter).Key(vkEscape);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    std::vector<tDocRow> rows = Records<tDocRow>(ReadBytes(Data / "sk01r.dta"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].ItemNo.Get(), "000000001");
    EXPECT_EQ(double(rows[0].Quantity), 30.0);
    // 500 - 30 = 470, compared exactly, so any rest left by the summing would fail the test.
    EXPECT_EQ(double(Records<tStockItem>(ReadBytes(Data / "sk03.dta"))[0].Quantity), 470.0);
}

// Esc at the issues' parameters generates nothing and stops the chain (the menu is left, the
// receipts not offered): no waiting set, no lines, no mark, nothing to post.
TEST_F(PlanEvaluationTest, EscAtTheIssueParametersGeneratesNothing) {
    Take(9).Key('A');
    Ui().Key(vkEscape).Key(vkEscape);  // the board, then the parameters
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_FALSE(fs::exists(Data / "skn1h.000"));
    EXPECT_FALSE(fs::exists(Start / "rm09.wrk"));
    // A mark left behind would make a later run treat itself as part of this evaluation.
    EXPECT_EQ(GetJobParam("SKROZP"), "");
    EXPECT_EQ(DataJob("VYDEJKY"), "");
    EXPECT_EQ(DataJob("RM10"), "");
}

// Three evaluations posted one after another: their issues go on in the issue series, as
// document entry numbers them, beside the receipts, and the board shows the last one written.
TEST_F(PlanEvaluationTest, EvaluationsNumberTheirIssuesOnAndTheBoardShowsTheLast) {
    // An evaluation clears PLANPR, so the faked step sets the plan keys again for the second and
    // third round.
    ShellRoutines().ExplodePlan = [this](const std::string&) {
        WriteBytes(Start / "rm03.wrk", "b");
        SetJobParamIn(DataPath(""), "PLAN", "S00001");
        SetJobParamIn(DataPath(""), "PLANPR", "S00001");
    };
    std::vector<std::string> boards;
    for (int k = 0; k < 3; ++k) {
        // The board is up after the projection is confirmed, before the issues of this round are
        // numbered, so it shows the last number of the round before.
        Take(9).Key('A').Do([&] {
            for (int y = 0; y < Ui().Rows(); ++y)
                if (Ui().Row(y).find("naposled zapsané  výdejky"_cp) != std::string::npos)
                    boards.push_back(TrimRightBlanks(Ui().Row(y).substr(Ui().Row(y).find("naposled"))));
        });
        GenerateAndView().Key('A').Key(vkF2);
        GenerateReceiptsAndView();
        Take(10).Key(vkEnter).Key(vkEscape);
        MenuROZP();
    }
    EXPECT_TRUE(Ui().ScriptDone());
    std::vector<std::string> issues, receipts;
    for (const tDocHeader& header : Records<tDocHeader>(ReadBytes(Data / "sk01h.dta")))
        (header.MovementKind.Get()[0] == '1' ? receipts : issues).push_back(header.DocNo.Get());
    // The series continues from VY0007 in the warehouse state, since each round is posted before
    // the next one starts.
    EXPECT_EQ(issues, (std::vector<std::string>{"VY0008", "VY0009", "VY0010"}));
    EXPECT_EQ(receipts, (std::vector<std::string>{"000001", "000002", "000003"}));
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_NE(boards[0].find("VY0007"), std::string::npos) << boards[0];
    EXPECT_NE(boards[1].find("VY0008"), std::string::npos) << boards[1];
    // The boards lag one round behind: the third shows VY0009 while VY0010 is about to be given.
    EXPECT_NE(boards[2].find("VY0009"), std::string::npos) << boards[2];
    tWarehouseState state = NewWarehouseState();
    ASSERT_TRUE(ReadWarehouseState(state));
    EXPECT_EQ(state.LastIssueNo.Get(), "VY0010");
    EXPECT_EQ(state.LastReceiptNo.Get(), "000003");
}

// Esc at the receipts' parameters stops the chain: no lines, no mark left for a later run; the
// issues made before wait to be posted.
TEST_F(PlanEvaluationTest, EscAtTheReceiptParametersStopsTheChainWithNothingLeft) {
    EvaluateWithReceipts().Key(vkEscape);  // the menu is left with the chain
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_FALSE(fs::exists(Start / "rm09.wrk"));
    EXPECT_EQ(GetJobParam("SKPRIRO"), "");
    // The issues were finished before the Escape, so their set keeps the mark "RM" and can still
    // be posted.
    EXPECT_EQ(DataJob("VYDEJKY"), "RM");
    EXPECT_EQ(Records<tDocHeader>(ReadBytes(Data / "skn1h.000")).size(), 1u);
}

}  // namespace
