// The choice of the closing worked on (BVYBUZ) and the deletion of past closings (SKDATA 16):
// the list of closings, the copy of the open period, the main form's modes afterwards.
#include "tests/shell/stock_closing_fixture.h"

#include "closing/closing_list.h"
#include "closing/open_period_copy.h"

namespace {

// Archives 001, 002 and 004 complete, 003 without its rows, two names that are no closing
// number (skn3.5, skn3.05), and the open period 005 with the fixture's documents.
class PastClosingsTest : public StockClosingTest {
protected:
    // WriteArchive has to make skn1r.003 before it can be removed. Closing 003 is then left with
    // three of its four files, which is enough to keep it out of the list.
    void SetUp() override {
        StockClosingTest::SetUp();
        WriteClosing("005");
        WriteArchive("001", "240131", 12, " ");
        WriteArchive("002", "240229", 3, " ");
        WriteArchive("003", "240331", 4, " ");
        fs::remove(Data / "skn1r.003");
        WriteArchive("004", "240430", 0, "A");
        // Both names get the 216 bytes that a real skn3 file has here, so only the form of the
        // number, one or two digits instead of three, tells them apart.
        WriteBytes(Data / "skn3.5", std::string(216, 'x'));
        WriteBytes(Data / "skn3.05", std::string(216, 'x'));
    }
    // Writes the four files of one closing. Only sk02 holds a real record, and the list's dates,
    // count and valuation come from it; the other three are filler. closingDate is given year
    // first, the last receipt and issue dates day first: 240131 is listed as 31.01.24, 150124 as
    // 15.01.24.
    void WriteArchive(const std::string& no, const std::string& closingDate, int32_t docs, const std::string& valuation) {
        tWarehouseState state = NewWarehouseState();
        state.ClosingNo.Set(no);
        state.ClosingDate.Set(closingDate);
        state.LastReceiptDate.Set("150124");
        state.LastIssueDate.Set("160124");
        state.DocCount = docs;
        state.Valuation.Set(valuation);
        WriteBytes(Data / ("SKN3." + no), std::string(216, 'i'));  // names in any case
        WriteBytes(Data / ("skn1h." + no), std::string(118, 'h'));
        WriteBytes(Data / ("skn1r." + no), std::string(40, 'r'));
        WriteBytes(Data / ("sk02." + no), Bytes(std::vector<tWarehouseState>{state}));
    }
    // Reads the list's form, so the tests call it in a script step while the list is open. Rows
    // are numbered from 1, hence the loop up to and including RecordCount.
    std::vector<std::string> ListedRows() {
        std::vector<std::string> rows;
        TfSKmUZ& list = fSKmUZ();
        for (int n = 1; n <= list.RecordCount; ++n) rows.push_back(Cp1250ToUtf8(list.RowText(n)));
        return rows;
    }
    bool Exists(const std::string& name) { return fs::exists(Data / name); }

    struct tFormState {
        std::string Label, Selected, RangeFrom, ListingFile, SelOrder, FirstEntry;
        std::vector<bool> Buttons;  // UCSKL, SKINV, SKCENT, SKCN, ROZP enabled
    };
    // Only queues a step: state is filled while Run plays the script, so it must outlive Run and
    // be read after it. The braces fill tFormState by position; its strings could be swapped
    // without a compile error, so keep both orders alike.
    void Capture(tFormState& state) {
        Ui().Do([this, &state] {
            TFORM1& form = Form1();
            state = {Cp1250ToUtf8(form.Label2.Caption), gSelectedClosingNo, gClosingRangeFrom, gListingItemFile,
                     gSelOrder, Cp1250ToUtf8(gFirstEntryCaption),
                     {form.UCSKL.Enabled, form.SKINV.Enabled, form.SKCENT.Enabled, form.SKCN.Enabled, form.ROZP.Enabled}};
        });
    }
};

TEST_F(PastClosingsTest, ChoosingAPastClosingTheOpenPeriodAndARange) {
    std::vector<std::string> rows;
    tFormState past, open, range, afterEsc;
    // The list holds 001, 002, 004 and 005 and opens on its first row, so one Down and Enter
    // choose 002. The rows are read before the cursor moves.
    Ui().Click("BVYBUZ").Do([&] { rows = ListedRows(); }).Key(vkDown).Key(vkEnter);
    Capture(past);
    Ui().Click("BVYBUZ").Key(vkDown).Key(vkDown).Key(vkDown).Key(vkEnter);
    Capture(open);
    // Ctrl+Z marks 001 as the start, two Downs pass 002 and reach 004, and Ctrl+K marks the end
    // there. Esc after both marks still leaves the range chosen.
    Ui().Click("BVYBUZ").Key('Z', ssCtrl).Key(vkDown).Key(vkDown).Key('K', ssCtrl).Key(vkEscape);
    Capture(range);
    Ui().Click("BVYBUZ").Key(vkEscape);
    Capture(afterEsc);
    ASSERT_EQ(Run(), kExitNormal);

    const std::string fixed = "Předem stanovené ceny + odchylky ";
    // 003 is left out because its rows file is gone. 004 has 0 documents, which shows as blanks,
    // and 005 has no closing date because it is still open.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "001 31.01.24 15.01.24 16.01.24     12 " + fixed,
                        "002 29.02.24 15.01.24 16.01.24      3 " + fixed,
                        "004 30.04.24 15.01.24 16.01.24        Průměrné ceny ",
                        "005          20.01.24 20.01.24      7 " + fixed,
                    }));
    // Opening the list copied the open period's four files under the number 005. The loop's own
    // open is a file name and hides the form state of the same name.
    for (const auto& [open, copy] : {std::pair{"sk03.dta", "skn3.005"}, std::pair{"sk01h.dta", "skn1h.005"},
                                     std::pair{"sk01r.dta", "skn1r.005"}, std::pair{"sk02.dta", "sk02.005"}})
        EXPECT_TRUE(SameBytes(ReadBytes(Data / copy), ReadBytes(Data / open))) << copy;
    EXPECT_FALSE(SwitchLeftovers(kOpenPeriodCopySwitch));
    for (const std::string& entry : Log.Log) EXPECT_EQ(entry.find("warning: Formulář"_cp), std::string::npos) << entry;

    EXPECT_EQ(past.Label, "Číslo uzávěrky 002");
    EXPECT_EQ(past.Selected, "002");
    EXPECT_EQ(past.ListingFile, "skn3.002");
    EXPECT_EQ(past.SelOrder, "1");
    EXPECT_EQ(past.FirstEntry, " Opravy hlaviček P-V, uzávěrka 002");
    EXPECT_EQ(past.Buttons, std::vector<bool>(5, false));

    // The open period is worked on in its live files: the listing takes sk03.dta although the copy
    // skn3.005 exists by now, and all five buttons are enabled.
    EXPECT_EQ(open.Label, "Uzávěrka aktuální 005");
    EXPECT_EQ(open.Selected, "005");
    EXPECT_EQ(open.ListingFile, "sk03.dta");
    EXPECT_EQ(open.FirstEntry, " Příjem-Výdej-Přecenění");
    EXPECT_EQ(open.Buttons, std::vector<bool>(5, true));

    // The end of the range becomes the selected closing and decides the mode. 004 is a past
    // closing, so the buttons are off just as for 002 alone.
    EXPECT_EQ(range.Label, "Uzávěrky: 001 až 004");
    EXPECT_EQ(range.RangeFrom, "001");
    EXPECT_EQ(range.Selected, "004");
    EXPECT_EQ(range.FirstEntry, " Opravy hlaviček P-V, uzávěrka 004");
    EXPECT_EQ(range.Buttons, std::vector<bool>(5, false));

    // Esc with nothing marked clears the start of the range, while the selected closing and the
    // label stay as the earlier choice left them.
    EXPECT_EQ(afterEsc.RangeFrom, "");
    EXPECT_EQ(afterEsc.Selected, "004");
    EXPECT_EQ(afterEsc.Label, "Uzávěrky: 001 až 004");
}

// A range that ends at the open period works on the open period's files.
TEST_F(PastClosingsTest, ARangeEndingAtTheOpenPeriodKeepsItsMode) {
    tFormState range;
    // One Down puts the start on 002, two more pass 004 and put the end on 005, the open period.
    Ui().Click("BVYBUZ").Key(vkDown).Key('Z', ssCtrl).Key(vkDown).Key(vkDown).Key('K', ssCtrl).Key(vkEnter);
    Capture(range);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_EQ(range.Label, "Uzávěrky: 002 až 005");
    EXPECT_EQ(range.RangeFrom, "002");
    EXPECT_EQ(range.Selected, "005");
    EXPECT_EQ(range.FirstEntry, " Příjem-Výdej-Přecenění");
    EXPECT_EQ(range.Buttons, std::vector<bool>(5, true));
}

// The copy waits for an unfinished update of the items and for a period without documents.
TEST_F(PastClosingsTest, NoCopyWhileTheItemsAreUpdatedOrThePeriodIsEmpty) {
    // Set before the script runs, so the first opening meets the unfinished update. A later step
    // clears it, which leaves the emptied sk01h.dta as the only reason against a copy at the
    // second opening.
    SetJobParamIn(DataPath(""), "SK03", "1");
    std::vector<std::string> rows;
    Ui().Click("BVYBUZ").Do([&] { rows = ListedRows(); }).Key(vkEscape);
    Ui().Do([] { SetJobParamIn(DataPath(""), "SK03", ""); });
    Ui().Do([this] { WriteBytes(Data / "sk01h.dta", ""); }).Click("BVYBUZ").Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    // These are 001, 002 and 004 from the first opening. The checks for missing files come after
    // both openings, so a copy made at either one would fail them.
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_FALSE(Exists("skn3.005"));
    EXPECT_FALSE(Exists("sk02.005"));
}

TEST_F(PastClosingsTest, PurposeKListsTheLastRunOfConsecutiveClosings) {
    // 003 is incomplete and 005 and 006 have no archive, so the complete closings fall into the
    // runs 001-002, 004 and 007-009. Purpose K gives the last run, an empty purpose gives them
    // all.
    for (const char* no : {"007", "008", "009"}) WriteArchive(no, "240531", 1, " ");
    std::vector<std::string> numbers;
    for (const tClosingRow& row : ListClosings("K")) numbers.push_back(row.ClosingNo.Get());
    EXPECT_EQ(numbers, (std::vector<std::string>{"007", "008", "009"}));
    numbers.clear();
    for (const tClosingRow& row : ListClosings("")) numbers.push_back(row.ClosingNo.Get());
    EXPECT_EQ(numbers, (std::vector<std::string>{"001", "002", "004", "007", "008", "009"}));
}

TEST_F(PastClosingsTest, DeletingMarkedClosings) {
    std::vector<std::string> rows;
    auto openDeletion = [this] {
        Ui().Click("SKDATA");
        // Fifteen Downs lead from entry 1 to entry 16.
        for (int k = 1; k < 16; ++k) Ui().Key(vkDown);
        Ui().Key(vkEnter);
    };
    openDeletion();
    Ui().Key(vkF8);                                         // nothing marked: no question
    Ui().Key(vkEnter);                                      // Enter stays in the list
    // Insert marks a row and moves on to the next, so two of them mark 001 and 002. The letter A
    // answers the question F8 asks.
    Ui().Key(vkInsert).Key(vkInsert).Key(vkF8).Key('A');    // 001 and 002
    Ui().Do([&] { rows = ListedRows(); }).Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);

    for (const char* name : {"skn1h.001", "skn1r.001", "sk02.001", "SKN3.001", "skn1h.002", "skn1r.002", "sk02.002",
                             "SKN3.002"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("SKN3.004"));
    EXPECT_TRUE(Exists("skn3.005"));
    // Deleted closings keep their rows while the list is open, so there are still four. Number,
    // dates and count are blanked, and the blank valuation still reads as fixed prices.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "                                      Předem stanovené ceny + odchylky ");
    EXPECT_EQ(rows[1], rows[0]);
    EXPECT_EQ(rows[2].substr(0, 3), "004");
    std::string protocol = Cp1250ToUtf8(Protocol());
    EXPECT_NE(protocol.find("Uzávěrka 001 zrusena *****************"), std::string::npos);
    EXPECT_NE(protocol.find("Uzávěrka 002 zrusena *****************"), std::string::npos);
    EXPECT_TRUE(NoLockLeft());
}

}  // namespace
