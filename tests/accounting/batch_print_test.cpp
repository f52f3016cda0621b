// The print of the batch from UCSKL 3: the report SK22 entry by entry or one line per UP, its
// selection, pages and the approval texts.
#include "tests/accounting/accounting_fixture.h"

#include "framework/prompt_window.h"
#include "tests/golden_file.h"
#include "tests/wrong_length.h"

#include <functional>

namespace {

class BatchPrintTest : public AccountingTest {
protected:
    void SetUp() override {
        AccountingTest::SetUp();
        gFirmName = Padded("Demo firma s.r.o.", 24);
        SetJob("UCDAT", "07");
        SetJob("UCROK", "24");
    }
    // UCSKL 3, the window's fields 1 to 7 answered where given, the report written.
    std::string Print(const std::vector<std::string>& answers) {
        Line(3);
        for (std::size_t k = 0; k < answers.size(); ++k) {
            if (!answers[k].empty()) Type(answers[k]);
            Ui().Key(vkDown);
        }
        Ui().Key(vkF2).Key(vkEscape);
        EXPECT_EQ(Run(), kExitNormal);
        return fs::exists(Start / "SK22.TXT") ? ReadBytes(Start / "SK22.TXT") : "";
    }
};

}  // namespace

TEST_F(BatchPrintTest, EntriesWithTheirUpTotalsOnAPageEachAndTheApprovalTexts) {
    tJournalEntry text = Entry("SK0102", "03", "000000", "321000", 0.5);
    text.Text.Set("DP 201 Výdej do výroby   "_cp);
    text.Pairing.Set("FA012");
    WriteBytes(Data / "skuc.dta",
               Bytes(std::vector<tJournalEntry>{Entry("SK0101", "98", "131000", "321000", 1000),
                                                Entry("SK0101", "99", "111000", "321000", 12.5),
                                                Entry("SK0102", "01", "501000", "131000", -250),
                                                Entry("SK0102", "02", "131000", "000000", 1234567.89), text,
                                                Entry("000007", "01", "221000", "311000", 3, "UC")}));
    WriteBytes(Start / "DF.par", "PREDKONTACEprisp : Ano\r\n");
    ExpectGolden(Print({"", "", "", "", "", "", "A"}), "accounting/sk22_pages.txt");
    EXPECT_TRUE(Logged("message: "s + "Prohlížeč sestav není k dispozici"_cp));
}

TEST_F(BatchPrintTest, TheListOfUpsTwelveToFifteen) {
    std::vector<tJournalEntry> entries;
    for (int up = 10; up <= 17; ++up)
        for (const char* line : {"01", "02"}) entries.push_back(Entry("0000" + std::to_string(up), line, "131000", "321000", up));
    WriteBytes(Data / "skuc.dta", Bytes(entries));
    ExpectGolden(Print({"12", "15", "", "A"}), "accounting/sk22_list.txt");
}

// Amounts past the picture's eleven places (a batch of whole stock documents can hold them) and
// the totals they make are printed whole, the lines keeping the report's width.
TEST_F(BatchPrintTest, AmountsPastTheirColumnArePrintedWhole) {
    WriteBytes(Data / "skuc.dta",
               Bytes(std::vector<tJournalEntry>{Entry("SK0101", "01", "131000", "321000", 123456789012.34),
                                                Entry("SK0101", "02", "501000", "131000", -987654321098.76),
                                                Entry("SK0101", "03", "111000", "321000", 12.5)}));
    ExpectGolden(Print({"", "", "", "", "", "", "A"}), "accounting/sk22_wide.txt");
}

TEST_F(BatchPrintTest, AnEmptyBatchIsNotPrinted) {
    WriteBytes(Data / "skuc.dta", "");
    Line(3).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_FALSE(fs::exists(Start / "SK22.TXT"));
    EXPECT_TRUE(Logged("warning: "s + "\"Zásobník účetních předpisů agendy SK je prázdný -> není co tisknout"_cp));
}

// A batch of a wrong length is named and the last report stays as it was.
TEST_F(BatchPrintTest, ABatchOfAWrongLengthIsNamedAndNotPrinted) {
    WriteBytes(Data / "skuc.dta", BytesInserted(Bytes(std::vector<tJournalEntry>{Entry("SK0101", "98", "131000", "321000", 1000)})));
    WriteBytes(Start / "SK22.TXT", "the last print");
    Print({});
    EXPECT_EQ(ReadBytes(Start / "SK22.TXT"), "the last print");
    EXPECT_TRUE(Logged("warning: "s + "Chybná délka souboru SKuc.dta"_cp));
}

// Esc or the close of the parameter window prints nothing: the last report stays as it was.
TEST_F(BatchPrintTest, LeavingTheParametersPrintsNothing) {
    WriteBytes(Data / "skuc.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0101", "98", "131000", "321000", 1000)}));
    WriteBytes(Start / "SK22.TXT", "the last print");
    for (const std::function<void()>& leave : std::vector<std::function<void()>>{
             [&] { Ui().Key(vkEscape); }, [&] { Ui().Do([] { fDotazy().Close(); }); }}) {
        Line(3);
        leave();
        Ui().Key(vkEscape);
        ASSERT_EQ(Run(), kExitNormal);
        EXPECT_EQ(ReadBytes(Start / "SK22.TXT"), "the last print");
        EXPECT_FALSE(Logged("message: "s + "Prohlížeč sestav není k dispozici"_cp));
    }
}
