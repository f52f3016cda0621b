// The stock cards, the card of one item and the checks of closings from the main form's menus,
// through the viewer.
#include "tests/shell/report_menu_fixture.h"

#include "runtime/params.h"
#include "shell/stock_routines.h"
#include "stock/stock_item.h"
#include "tests/golden_file.h"

namespace {

// Starts from BlankStockItem and fills just the fields named here. The name is padded to 20
// characters; value is taken as given, not computed from quantity and price, so a caller must keep
// the two in step (8 at 10 is 80).
tStockItem Item(const std::string& number, const std::string& name, double quantity, double price, double value) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00001");
    item.ItemNo.Set(number);
    item.Name1.Set(Padded(name, 20));
    item.Unit.Set("ks  ");
    item.Quantity = quantity, item.Price = price, item.Value = value;
    return item;
}

// A document of one row of item 00001/000000123 at the price 10.
tDoc Movement(const std::string& kind, const std::string& number, const std::string& date, double quantity,
              double amount) {
    // The amount is a separate argument and is not derived from the quantity, so callers pass 5
    // with 50 and 3 with 30 to match the fixed price.
    return {"00001", kind, number, date, {{"000000123", quantity, 10.0, amount}}};
}

// The open period 005: item 123 at 8 / 80.00 after a receipt of 5 for 50.00 and an issue of 3
// for 30.00; item 456 empty and unmoved; item 789 in stock and unmoved.
class StockCardsMenuTest : public ReportMenuTest {
protected:
    void SetUp() override {
        ReportMenuTest::SetUp();
        WriteState("005", " ");
        // These are closing states. The opening state the reports show for item 123 follows from
        // undoing the documents below: 8 - 5 + 3 = 6 pieces, 80 - 50 + 30 = 60.00. Changing a
        // stock or a document here shifts the expected figures in several tests.
        WriteBytes(Data / "sk03.dta", Bytes(std::vector<tStockItem>{Item("000000123", "Šroub"_cp, 8, 10, 80),
                                                                    Item("000000456", "Kolík"_cp, 0, 0, 0),
                                                                    Item("000000789", "Matice", 4, 2.5, 10)}));
        WriteDocuments("dta", {Movement("100", "PR0001", "020124", 5, 50), Movement("200", "VY0001", "200124", 3, 30)});
    }
    // sk01h.dta and sk01r.dta, or the archive skn1h.NNN and skn1r.NNN.
    void WriteDocuments(const std::string& closing, const std::vector<tDoc>& documents) {
        // Both files are written whole, so a second call for the same closing replaces the first
        // one's documents. Headers and rows come from one call because each header holds the index
        // of its first row.
        auto [headers, rows] = DocumentFiles(documents);
        WriteBytes(Data / (closing == "dta" ? "sk01h.dta" : "skn1h." + closing), headers);
        WriteBytes(Data / (closing == "dta" ? "sk01r.dta" : "skn1r." + closing), rows);
    }
    // Queues the keys for both date boxes; they are played in Run. Ten backspaces clear a box
    // before the eight characters of a date are typed, and F2 confirms the pair.
    void EnterDates(const std::string& from, const std::string& to) {
        Retype(10, from);
        Ui().Key(vkDown);
        Retype(10, to);
        Ui().Key(vkF2);
    }
    // The item register of SKDATA 2 with the cursor on its line-th item.
    void OpenRegisterAt(int line) {
        Pick("SKDATA", 2);
        Ui().Key(vkHome);
        for (int k = 1; k < line; ++k) Ui().Key(vkDown);
    }
    // The register, then the menu it was opened from.
    void LeaveRegister() { Ui().Key(vkEscape).Key(vkEscape); }
};

TEST_F(StockCardsMenuTest, TheCardsOfTheOpenPeriod) {
    Pick("UZSEST", 2);
    ViewerShows("SKLADOVÉ KARTY"_cp);
    // ViewerShows has already sent the Esc that closes the viewer. This one leaves the menu, and
    // Run adds the last one for the main form.
    Ui().Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    std::string report = ReadBytes(Start / "SK42.TXT");
    EXPECT_NE(report.find(" =PR0001/01 020124 00090 100       5.00        50.00"), std::string::npos) << report;
    // The running state after the receipt: 6 + 5 = 11 pieces, 60 + 50 = 110.00.
    EXPECT_NE(report.find("11.00        110.00"), std::string::npos);
    // The summary begins with the opening state, 6 / 60.00, followed by the receipts, 5 / 50.00.
    EXPECT_NE(report.find("          6.00        60.00        5.00        50.00"), std::string::npos) << report;
}

TEST_F(StockCardsMenuTest, TheIntervalIsAskedUntilItIsValid) {
    Pick("UZSEST", 5);
    // 31 February does not exist, so F2 must leave the question open; the step after it checks
    // this before valid dates are typed.
    EnterDates("31.02.24", "15.01.24");
    Ui().Do([this] { EXPECT_TRUE(Ui().ScreenContains("Datum Příjmu-Výdeje"_cp)) << Ui().Dump(); });
    EnterDates("01.01.24", "15.01.24");
    ViewerShows("SKLADOVÉ KARTY"_cp);
    Ui().Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    // The accepted dates are kept as six digits without the dots.
    EXPECT_EQ(GetReg("par\\Sklad.par", "Karty od"), "010124");
    EXPECT_EQ(GetReg("par\\Sklad.par", "Karty do"), "150124");
    std::string report = ReadBytes(Start / "SK42.TXT");
    EXPECT_NE(report.find("Zápisy vybrány z období 01.01.24-15.01.24"_cp), std::string::npos);
    // The issue is dated 20 January, five days past the end of the interval; the receipt of 2
    // January lies inside it.
    EXPECT_EQ(report.find("VY0001"), std::string::npos) << "after the interval";
}

TEST_F(StockCardsMenuTest, TheIntervalCardsOfAPastClosingReadItsArchive) {
    WriteDocuments("004", {Movement("100", "PR0401", "100124", 2, 20), Movement("200", "VY0401", "200124", 1, 10)});
    WriteBytes(Data / "skn3.004", Bytes(std::vector<tStockItem>{Item("000000123", "Šroub"_cp, 6, 10, 60)}));
    tWarehouseState state{};
    // SetUp gives the open period a blank valuation, so the average-price heading expected below
    // can come only from this archived state.
    state.Valuation.Set("A");
    WriteBytes(Data / "sk02.004", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    // Set as a step of the script, so the selection changes once the form is running and before
    // the menu is picked.
    Ui().Do([] { gSelectedClosingNo = "004"; });
    Pick("UZSEST", 5);
    EnterDates("01.01.24", "15.01.24");
    ViewerShows("Č.UZ:004"_cp);
    Ui().Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    std::string report = ReadBytes(Start / "SK42.TXT");
    EXPECT_NE(report.find(" =PR0401/01 100124"), std::string::npos) << report;
    EXPECT_EQ(report.find("VY0401"), std::string::npos) << "after the interval";
    EXPECT_EQ(report.find("PR0001"), std::string::npos) << "the open period's documents";
    EXPECT_NE(report.find("Nomenklat  Prům.cena"_cp), std::string::npos) << "the valuation of sk02.004";
    EXPECT_NE(report.find("Zápisy vybrány z období 01.01.24-15.01.24"_cp), std::string::npos);
    EXPECT_FALSE(fs::exists(Start / "sk03.uzv")) << "no snapshot for a past closing";
    EXPECT_EQ(gCurrentItemFile, "skn3.004");
}

TEST_F(StockCardsMenuTest, TheCardOfOneItemFromTheRegister) {
    // The fixture's SetUp installs the report and closing routines but not these, which the item
    // register needs.
    InstallStockRoutines();
    OpenRegisterAt(1);
    Ui().Key(vkF5);
    ViewerShows("SKLADOVÉ KARTY"_cp);
    LeaveRegister();
    EXPECT_EQ(Run(), kExitNormal);
    // Opening 6 / 60.00, running 11 / 110.00 and 8 / 80.00.
    ExpectGolden(ReadBytes(Start / "SK42V.TXT"), "closing/SK42V.TXT");
    EXPECT_EQ(ReadBytes(Start / "sk03v.wrk").size(), sizeof(tStockItem)) << "the item alone is the selection";
}

TEST_F(StockCardsMenuTest, AnItemWithoutMovementsHasNoCardUnlessItHasStock) {
    InstallStockRoutines();
    OpenRegisterAt(2);
    Ui().Key(vkF5);
    // Checked in mid-script, because the next item's card creates SK42V.TXT and the absence could
    // no longer be seen after Run.
    Ui().Do([this] {
        EXPECT_TRUE(Logged("message: " + "Pro položku 00001/000000456 nenalezeny pohyby"_cp));
        EXPECT_FALSE(fs::exists(Start / "SK42V.TXT"));
        EXPECT_EQ(Ui().ActiveFormName(), "fSK");
    });
    Ui().Key(vkDown).Key(vkF5);
    ViewerShows("SKLADOVÉ KARTY"_cp);
    LeaveRegister();
    EXPECT_EQ(Run(), kExitNormal);
    // The header, then at once the summary: no receipt quantity, sums of 0, the opening state
    // equal to the closing state; then the rule.
    std::string report = ReadBytes(Start / "SK42V.TXT");
    // The card's header prints the item number without its leading zeros.
    std::size_t header = report.find("      789 Matice                               2.50  ks      *****");
    ASSERT_NE(header, std::string::npos) << report;
    // Skips the header's line end, so that the comparison starts at the first character of the
    // next line.
    std::size_t summary = report.find("\r\n", header) + 2;
    std::string expected = "          4.00        10.00                     0.00         0.00       0.00         0.00"
                           "         0.00         4.00         10.00";
    expected.resize(130, ' ');
    // 262 characters are the summary padded to 130, its CR LF and the rule of 130 dashes.
    // Comparing them as one block proves that no movement line stands between header and summary.
    EXPECT_EQ(report.substr(summary, 262), expected + "\r\n" + std::string(130, '-'));
}

TEST_F(StockCardsMenuTest, ThePostingCheckOfTheOpenPeriod) {
    Pick("PREHLPV", 12);
    ViewerShows("KONTROLA");
    Ui().Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_NE(ReadBytes(Start / "SKKONT.TXT").find("Uzávěrka: 005  počet chybných P-V:        0"_cp), std::string::npos);
}

// Closings 002 and 003 come from their archives, 004 is the open period: 002 follows on from 001,
// 003 does not (opening 5 / 60.00 against 12 / 120.00), and 004 only in value (60.00 against 70.00).
TEST_F(StockCardsMenuTest, TheContinuityOfARangeEndingInTheOpenPeriod) {
    // Replaces the 005 of SetUp; its stock and documents stay and now belong to open period 004,
    // with the opening 6 / 60.00.
    WriteState("004", " ");
    // Item 789 is the same in each archive and has no documents, so it never causes a difference.
    auto items = [](double quantity, double value) {
        return Bytes(std::vector<tStockItem>{Item("000000123", "Šroub"_cp, quantity, 10, value),
                                             Item("000000789", "Matice", 4, 2.5, 10)});
    };
    WriteBytes(Data / "skn3.001", items(10, 100));
    WriteDocuments("002", {Movement("100", "PR0201", "020124", 5, 50), Movement("200", "VY0201", "030124", 3, 30)});
    // Undoing the documents of 002 gives 12 - 5 + 3 = 10 and 120 - 50 + 30 = 100, the closing
    // state of 001.
    WriteBytes(Data / "skn3.002", items(12, 120));
    WriteDocuments("003", {Movement("100", "PR0301", "020224", 1, 10)});
    // Undoing the receipt gives the opening 6 - 1 = 5 and 70 - 10 = 60, which does not match the
    // 12 / 120.00 of 002.
    WriteBytes(Data / "skn3.003", items(6, 70));
    Ui().Do([] { gClosingRangeFrom = "002"; });
    Pick("PREHLPV", 13);
    // Each closing has its own report, shown in order; the Esc that leaves one brings up the next.
    ViewerShows("uzávěrky:002"_cp);
    ViewerShows("uzávěrky:003"_cp);
    ViewerShows("uzávěrky:004"_cp);
    Ui().Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    std::string second = ReadBytes(Start / "SK41002.TXT"), third = ReadBytes(Start / "SK41003.TXT"),
                open = ReadBytes(Start / "SK41004.TXT");
    // An item that follows on is not listed, so the report of 002 has just its zero total.
    EXPECT_EQ(second.find("Šroub"_cp), std::string::npos) << second;
    EXPECT_NE(second.find("Celkový rozdíl          0.00"_cp), std::string::npos) << second;
    EXPECT_NE(third.find("\r\nHD MN      5.00        60.00"), std::string::npos) << third;
    // Opening less previous closing, with the minus sign printed last: 5 - 12 = -7 and 60 - 120 =
    // -60.
    EXPECT_NE(third.find("\r\nRozd.      7.00-       60.00-"), std::string::npos) << third;
    EXPECT_NE(open.find("\r\nHD         6.00        60.00"), std::string::npos) << open;
    // The quantities agree at 6, while the value is 60 - 70 = -10.
    EXPECT_NE(open.find("\r\nRozd.      0.00        10.00-"), std::string::npos) << open;
    EXPECT_EQ(open.find("Matice"), std::string::npos) << "789 follows on in every closing";
    EXPECT_TRUE(fs::exists(Start / "sk03.uzv")) << "the open period through its snapshot";
}

}  // namespace
