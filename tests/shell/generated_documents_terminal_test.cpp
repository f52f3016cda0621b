// The generated-document chains as a user sees them: the program on the demo installation, in
// an 80 x 24 terminal (tmux): issues from the consumption file on drive H:, and issues from
// sales made and posted from the data-entry menu.
#include "tests/shell/demo_terminal_fixture.h"

#include "documents/issue_line.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"

namespace {

// Drives the program in a terminal by the texts on its screen, from a line source through the
// board, the parameters and the report. The first test feeds a tab-separated file on a mapped
// drive H: and ends with a waiting set; the second writes sales records and goes on to post the
// documents to stock. Each step waits for the text of the next window before sending keys, since
// keys sent early would reach the wrong window. The results are read from the data files once the
// program has printed its exit status.
class GeneratedDocumentsTerminalTest : public tDemoTerminalTest {
protected:
    // Drive H: of the demo holds the consumption file.
    void ConsumptionFile(const std::string& text) {
        fs::create_directories(Demo / "h" / "vydejka");
        WriteBytes(Demo / "h" / "vydejka" / "vydejka.txt", text);
        // The H: line is added to the existing content, so the drives already mapped in
        // drives.conf keep working.
        WriteBytes(Demo / "drives.conf", ReadBytes(Demo / "drives.conf") + "H=" + (Demo / "h").string() + "\n");
    }
};

TEST_F(GeneratedDocumentsTerminalTest, IssuesFromTheImportShowTheBoardThePromptAndRM19) {
    // Fields are warehouse, item, cost centre and quantity, with a decimal comma in the second
    // line. The blank line and the 0x1A end mark must not become issues.
    ConsumptionFile("00001\t1001\t00001\t2\r\n00001\t1002\t00001\t2,5\r\n\r\n\x1a");
    tTmux tmux("vydbh");
    Start(tmux, "-");
    ASSERT_TRUE(tmux.Click("Výdejky bílá hmota")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Zadejte datum pro výdejky")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte disk s výdejkami")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Dosud zapsáno:")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Oceňování zásob"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte parametry pro výdejky")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Spotřeba bílé hmoty"), std::string::npos) << tmux.Screen();
    tmux.Send({"F2"});
    // The demo's code lists give the documents errors: the message comes before the report.
    ASSERT_TRUE(tmux.WaitFor("viz. sestava RM19")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("VÝDEJKA")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Sklad: 00001"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("VÝDEJKA", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Uzávěrka aktuální")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    // The run stops at the report, so the headers are still in the waiting set.
    EXPECT_GT(fs::file_size(Demo / "data" / "skn1h.000"), 0u);
}

// A sale of the demo's first item, as the sales program records it.
tIssueLine Sale(const std::string& date, double quantity) {
    tIssueLine line;
    line.Warehouse.Set("00001");
    line.ItemNo.Set("000001001");
    line.CostCentre.Set("00000");
    // Blank texts are passed at the width of their field, ten characters here and twenty for Text.
    line.Job.Set(std::string(10, ' '));
    line.OutsideDocNo.Set("FA00000001");
    line.Text.Set(std::string(20, ' '));
    line.Date.Set(date);
    line.Indicator.Set("P");
    line.Quantity = quantity;
    line.ReferenceItem.Set("000000000");
    line.KindOverride.Set("000000000");
    line.Reference.Set("000000");
    return line;
}

TEST_F(GeneratedDocumentsTerminalTest, SalesOfAWindowAreIssuedShownAndPostedFromTheDataEntryMenu) {
    fs::path data = Demo / "data";
    // One sale lies inside the window 010124 to 310124 and one a day after it, so the result shows
    // both what is taken and what is left.
    WriteBytes(data / "skvy.dta", Bytes(std::vector<tIssueLine>{Sale("150124", 2), Sale("010224", 5)}));
    // Read before the program starts: the final check is relative, whatever quantity the demo
    // holds.
    double before = double(Records<tStockItem>(ReadBytes(data / "sk03.dta"))[0].Quantity);
    tTmux tmux("skdata");
    Start(tmux, "-");
    ASSERT_TRUE(tmux.Click("* Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Vytvoření výdejek z faktur")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Vytvoření výdejek z faktur")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("vybírat prodeje pro výdej podle data")) << tmux.Screen();
    tmux.Send({"a"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte hranice datumu pro výběr")) << tmux.Screen();
    for (const char* date : {"010124", "310124"}) {
        // Six backspaces empty a date box of the form DDMMYY.
        for (int k = 0; k < 6; ++k) tmux.Send({"BSpace"});
        // With -l tmux types the digits literally and doesn't look them up as key names.
        tmux.Send({"-l", date});
        tmux.Send({"Down"});
    }
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Dosud zapsáno:")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte parametry pro výdejky")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("PRODEJ"), std::string::npos) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("VÝDEJKA")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Datum: 150124"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Přidání vytvořených výdejek ke skladům")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Přidání vytvořených výdejek ke skladům")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte datum pro výdejky")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("P-V jsou přidány ke skladům")) << tmux.Screen();
    tmux.Send({"Enter"});
    // The message has to be gone first, otherwise the next Escape could go to it and leave the
    // menu open.
    ASSERT_TRUE(tmux.WaitFor("P-V jsou přidány ke skladům", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Uzávěrka aktuální")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    // The January sale of 2 is issued from stock; the February sale of 5 doesn't touch it.
    EXPECT_EQ(double(Records<tStockItem>(ReadBytes(data / "sk03.dta"))[0].Quantity), before - 2);
    // Posting removes the issued sale from the source file and keeps the other one byte for byte.
    EXPECT_EQ(ReadBytes(data / "skvy.dta"), Bytes(std::vector<tIssueLine>{Sale("010224", 5)}));
}

}  // namespace
