// The listing selection and the listing in the program as `make run` starts it, in a terminal
// (tmux) of 132 x 43, which the criteria window needs (it reaches column 113).
#include "tests/stock/demo_terminal.h"

#include "documents/document_records.h"
#include "platform/codepage.h"
#include "tests/record_bytes.h"
#include "tests/wrong_length.h"

namespace {

// Each test makes a demo folder, starts the program there in a terminal of its own and answers it
// screen by screen, judging the result by the text displayed. The program runs beside the test, so
// a screen's text is waited for before it is answered; WaitFor with false waits until a text has
// gone. Tests that need a document write it into the data folder before the start.
// OpenDocumentOverview and LeaveOverview hold the way in and out that the document overviews
// share, and EXIT=0 on the screen proves a normal end.
TEST(StockReportsTerminal, AnItemPatternSelectsTheItemsTheListingShows) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_reports");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("reports");
    ASSERT_TRUE(StartDemo(tmux, demo));
    ASSERT_TRUE(tmux.WaitFor("Přehledy ze skladových položek")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Přehledy ze skladových položek"));
    ASSERT_TRUE(tmux.WaitFor(" Výběr skladových položek pro opisy")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Výběrová kritéria pro výběr skladových položek")) << tmux.Screen();
    tmux.Send({"Space"});
    ASSERT_TRUE(tmux.WaitFor(" Výběrové kritérium ")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"C-a"});
    // With -l tmux types the characters as they are instead of looking them up as key names.
    tmux.Send({"-l", "00000100*"});
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("00000100*")) << tmux.Screen();
    // Escape ends the editing of criteria but does not cancel the selection: the question for the
    // bounds comes next.
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte hranice hodnot pro výběr")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Vybírat také položky s nulovým množstvím ?")) << tmux.Screen();
    // Items without stock are let in too, so an item absent from the listing was kept out by the
    // pattern and not by a zero quantity.
    tmux.Send({"-l", "A"});
    ASSERT_TRUE(tmux.WaitFor("Skladů a názvů")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Opis skladových položek ")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Skladových cen")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Stránkovat při změně skladu")) << tmux.Screen();
    tmux.Send({"-l", "N"});
    ASSERT_TRUE(tmux.WaitFor("O P I S   Z Á S O B")) << tmux.Screen();
    std::string screen = tmux.Screen();
    EXPECT_NE(screen.find("(podle NÁZVU)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("1001 Šroub M6"), std::string::npos) << screen;
    // The pattern fixes the first eight digits. 000001001 agrees with 00000100 and is listed;
    // 000001010 differs in the eighth digit and must not be.
    EXPECT_EQ(screen.find("1010 "), std::string::npos) << screen;
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Opis skladových položek ")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Výběr skladových položek pro opisy", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    RemoveProgramFolder(demo.parent_path());
}

// A document of one row, 10 of item 1001 at 2.50, written into the demo's open period as its
// only document.
void WriteDemoDocument(const fs::path& demo, const std::string& kind, const std::string& number,
                       const std::string& text, const std::string& job) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00010");
    header.MovementKind.Set(kind);
    header.DocNo.Set(number);
    header.DocDate.Set("050125");
    header.Text.Set(text);
    header.Job.Set(job);
    // 10 pieces at 2.50 make 25.00, and the header carries the same amount as its only row.
    header.Amount = 25.0;
    header.RowCount = 1;
    // The row names its header by this number, so HeaderSeq below has to be the same.
    header.Seq = 1;
    tDocRow row{};
    row.HeaderSeq = 1;
    row.Warehouse.Set("00001");
    row.MovementKind.Set(kind);
    row.ItemNo.Set("000001001");
    row.Quantity = 10.0;
    row.Price = 2.5;
    row.Amount = 25.0;
    // Both files are replaced whole, which is what makes this the only document of the period.
    WriteBytes(demo / "data" / "sk01h.dta", Bytes(std::vector<tDocHeader>{header}));
    WriteBytes(demo / "data" / "sk01r.dta", Bytes(std::vector<tDocRow>{row}));
}

::testing::AssertionResult Failed(tTmux& tmux, const std::string& what) {
    // The ASSERT macros cannot be used in a function that returns a value. The helpers below
    // return this result instead, with the screen as it was at the failure, and the caller asserts
    // on it.
    return ::testing::AssertionFailure() << what << "\n" << tmux.Screen();
}

// In the started demo: PREHLPV line `line` (whose text is lineText) taken, the document criteria
// left as they are and the bounds as offered.
::testing::AssertionResult OpenDocumentOverview(tTmux& tmux, const std::string& lineText, int line) {
    // The click is tried only once the text has appeared, since the second condition is not
    // evaluated when the wait fails.
    if (!tmux.WaitFor("Přehledy z příjemek-výdejek") || !ClickText(tmux, "Přehledy z příjemek-výdejek"))
        return Failed(tmux, "no PREHLPV");
    if (!tmux.WaitFor(lineText)) return Failed(tmux, "no line " + lineText);
    for (int k = 1; k < line; ++k) tmux.Send({"Down"});
    tmux.Send({"Enter"});
    if (!tmux.WaitFor("Výběrová kritéria pro výběr příjemek-výdejek")) return Failed(tmux, "no criteria");
    tmux.Send({"Escape"});
    if (!tmux.WaitFor("Zadejte hranice hodnot pro výběr")) return Failed(tmux, "no bounds");
    tmux.Send({"Enter"});
    return ::testing::AssertionSuccess();
}

// Out of the viewer showing title, the menu and the program.
::testing::AssertionResult LeaveOverview(tTmux& tmux, const std::string& title, const std::string& lineText) {
    tmux.Send({"Escape"});
    // The title must be a text that the menu underneath does not show, or it would never go from
    // the screen. The reports' capital headings differ from the menu lines in this. Each Escape
    // waits for the one before to take effect, so that no window gets a key meant for another.
    if (!tmux.WaitFor(title, false)) return Failed(tmux, "the viewer stays");
    tmux.Send({"Escape"});
    if (!tmux.WaitFor(lineText, false)) return Failed(tmux, "the menu stays");
    tmux.Send({"Escape"});
    if (!tmux.WaitFor("EXIT=0")) return Failed(tmux, "no normal end");
    return ::testing::AssertionSuccess();
}

// An issue on a job order posted into the demo's open period, then its overview by job order.
TEST(StockReportsTerminal, TheIssuesByJobOrderReachTheViewer) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_orders");
    ASSERT_FALSE(demo.empty());
    // The text is filled up to 20 characters and converted by _cp, because it goes into a data
    // file. The texts looked for on the screen stay in UTF-8, as the terminal shows them.
    WriteDemoDocument(demo, "200", "VY0001", "Výdej na zakázku    "_cp, "ZAK0100001");
    tTmux tmux("orders");
    ASSERT_TRUE(StartDemo(tmux, demo));
    ASSERT_TRUE(OpenDocumentOverview(tmux, " Přehled výdeje podle zakázek ", 3));
    ASSERT_TRUE(tmux.WaitFor("Přejete si tisk seznamu dokladů podle zakázek")) << tmux.Screen();
    tmux.Send({"-l", "N"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte rozsah zakázky pro součtování")) << tmux.Screen();
    // The offered length of 10 is that of ZAK0100001, so taking it sums by the whole job number,
    // and the total line checked below shows it uncut.
    ASSERT_TRUE(tmux.WaitFor("10")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Tisk ")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Přejete si provést přepočet na zvolenou měrnou jednotku")) << tmux.Screen();
    tmux.Send({"-l", "N"});
    ASSERT_TRUE(tmux.WaitFor("VÝDEJ PODLE ZAKÁZEK")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Celkem Zak. :   ZAK0100001"), std::string::npos) << tmux.Screen();
    EXPECT_TRUE(LeaveOverview(tmux, "VÝDEJ PODLE ZAKÁZEK", " Přehled výdeje podle zakázek "));
    RemoveProgramFolder(demo.parent_path());
}

// A receipt posted into the demo's open period, then its overview by cost centre.
TEST(StockReportsTerminal, TheReceiptsByCostCentreReachTheViewer) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_centres");
    ASSERT_FALSE(demo.empty());
    WriteDemoDocument(demo, "100", "PR0001", "Příjem na středisko "_cp, "");
    tTmux tmux("centres");
    ASSERT_TRUE(StartDemo(tmux, demo));
    ASSERT_TRUE(OpenDocumentOverview(tmux, " Přehled příjmu podle středisek", 6));
    ASSERT_TRUE(tmux.WaitFor(" Tisk ")) << tmux.Screen();
    tmux.Send({"Enter"});
    // This overview asks about a new page for each cost centre before it asks about the conversion
    // of units; the one by job order goes from the print choice straight to the conversion.
    ASSERT_TRUE(tmux.WaitFor("Stránkovat při změně střediska")) << tmux.Screen();
    tmux.Send({"-l", "N"});
    ASSERT_TRUE(tmux.WaitFor("Přejete si provést přepočet na zvolenou měrnou jednotku")) << tmux.Screen();
    tmux.Send({"-l", "N"});
    ASSERT_TRUE(tmux.WaitFor("PŘÍJEM PODLE STŘEDISEK")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("PR0001"), std::string::npos) << tmux.Screen();
    EXPECT_TRUE(LeaveOverview(tmux, "PŘÍJEM PODLE STŘEDISEK", " Přehled příjmu podle středisek"));
    RemoveProgramFolder(demo.parent_path());
}

// A rows file with a byte added behind its record: the overview names it and shows no report.
TEST(StockReportsTerminal, AnOverviewOverARowsFileOfAWrongLengthNamesItAndShowsNoReport) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_wrong_length");
    ASSERT_FALSE(demo.empty());
    WriteDemoDocument(demo, "100", "PR0001", "Příjem na středisko "_cp, "");
    // One byte more than a record is no whole number of records. The file is spoiled before the
    // start, so the program meets it in this state from the beginning.
    WriteBytes(demo / "data" / "sk01r.dta", ByteAdded(ReadBytes(demo / "data" / "sk01r.dta")));
    tTmux tmux("wrong_length");
    ASSERT_TRUE(StartDemo(tmux, demo));
    ASSERT_TRUE(OpenDocumentOverview(tmux, " Přehled příjmu podle středisek", 6));
    ASSERT_TRUE(tmux.WaitFor("Chybná délka souboru sk01r.dta")) << tmux.Screen();
    tmux.Send({"Enter"});
    // The message has to go before the menu line is looked for, which shows that Enter was taken
    // and the program went on.
    ASSERT_TRUE(tmux.WaitFor("Chybná délka souboru sk01r.dta", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Přehled příjmu podle středisek")) << tmux.Screen();
    // Looked for only after the menu is back, when a report would already have had its turn.
    EXPECT_EQ(tmux.Screen().find("PŘÍJEM PODLE STŘEDISEK"), std::string::npos) << tmux.Screen();
    // There is no viewer to leave here, so the way out is two Escapes, one for the menu and one
    // for the program, and LeaveOverview does not fit.
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Přehled příjmu podle středisek", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
