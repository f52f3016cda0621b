// The journal editor's fields as they are typed and picked: the checks, labels and proposals,
// the amount the picture cannot show whole, the pairing picks and the popup's locked items.
#include "tests/accounting/journal_editor_fixture.h"

#include "accounting/received_invoice_series.h"
#include "accounting/received_invoices.h"
#include "tests/accounting/invoice_fixture.h"

namespace {

constexpr int64_t kBillion = 12'345'678'901'200LL;  // 1,234,567,890.12

class JournalFieldsTest : public JournalEditorTest {
protected:
    std::vector<tJournalEntry> Journal() { return Records<tJournalEntry>(ReadBytes(Data / "uc01.dta")); }
    void Show() {
        Ui().Key(vkEscape);
        fUc().OpenJournal("SK000101", "uc01.dta");
        fUc().ShowModal();
        fUc().CloseList();
    }
    // Ctrl+A and the text, then Tab.
    tHeadless& TypeIn(const std::string& text) { return Ui().Key('A', ssCtrl).Text(text).Key(vkTab); }
    bool Wrong(int field) { return fUc().FieldRefused(field); }
};

}  // namespace

TEST_F(JournalFieldsTest, FieldsAreCheckedAsTheyAreLeft) {
    tJournalEntry large = Entry("SK0101", "01", "131000", "321000", 0);
    large.Amount = kBillion;
    struct Case {
        const char* Name;
        std::function<void()> Keys;   // in the editor opened on the only entry, or new with F4
        std::function<void()> Check;  // afterwards, on the file
    };
    std::vector<Case> cases = {
        {"a centre on a side without an account",
         [&] { ToField(6).Text("00001").Key(vkTab).Do([&] { EXPECT_EQ(Box(6), "00000"); }).Key(vkEscape); }, [] {}},
        {"an account not in the chart",
         [&] {
             ToField(5);
             TypeIn("999999").Key(vkEscape).Do([&] { EXPECT_TRUE(Wrong(5)); }).Key(vkEscape);
         },
         [] {}},
        {"the job from the centre",
         [&] {
             gCustRvz = true;
             ToField(5);
             TypeIn("501000");
             TypeIn("00001").Do([&] {
                 EXPECT_EQ(TrimRightBlanks(Box(7)), "00001");
                 EXPECT_NE(Ui().Dump().find("Zakázka dílny"), std::string::npos);
             });
             Ui().Key(vkEscape);
         },
         [] { gCustRvz = false; }},
        {"a date of another year is noted and kept",
         [&] {
             gLedgerYear = "24";
             ToField(12);
             TypeIn("150823").Do([&] { EXPECT_EQ(Box(12), "15.08.23"); }).Key(vkEscape);
         },
         [&] {
             gLedgerYear.clear();
             EXPECT_TRUE(Logged("message: "s + "Neodpovídá účetní rok :24:23:"_cp));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Data / "uc01.dta", Bytes(std::vector<tJournalEntry>{large}));
        Ui().Key(vkF4);
        c.Keys();
        Show();
        c.Check();
        EXPECT_EQ(Journal().size(), 1u);
    }
}

TEST_F(JournalFieldsTest, AnAmountPastTheBillionKeepsItsDigitsAndATypedOneIsRefused) {
    tJournalEntry large = Entry("SK0101", "01", "131000", "321000", 0);
    large.Amount = kBillion;
    WriteBytes(Data / "uc01.dta", Bytes(std::vector<tJournalEntry>{large}));
    // The text changed, the amount only shown: written back as stored.
    Ui().Key(vkSpace);
    ToField(4);
    TypeIn("Jiný text"_cp).Key(vkF2);
    // A typed amount the picture cannot show: refused with the field named, twice, not cut.
    Ui().Key(vkSpace);
    ToField(11);
    Ui().Key('A', ssCtrl).Text("12345678901").Key(vkF2).Do([&] { EXPECT_TRUE(Wrong(11)); });
    Ui().Key(vkF2).Do([&] { EXPECT_TRUE(Wrong(11)) << "the amount was not cut to one that fits"; }).Key(vkEscape);
    Show();
    EXPECT_TRUE(Logged("message: "s + "Údaj >       Částka je chybný"_cp));
    std::vector<tJournalEntry> saved = Journal();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(TrimRightBlanks(saved[0].Text.Get()), "Jiný text"_cp);
    EXPECT_EQ(static_cast<int64_t>(saved[0].Amount), kBillion);
    // A typed amount that fits is taken.
    Ui().Key(vkSpace);
    ToField(11);
    Ui().Key('A', ssCtrl).Text("250,5").Key(vkF2);
    Show();
    EXPECT_EQ(static_cast<int64_t>(Journal().at(0).Amount), 2505000);
}

TEST_F(JournalFieldsTest, ThePairingIsPickedFromDocumentsOrReceivedInvoices) {
    WriteBytes(Data / "sk01h.dta", Headers({{"101", "PR0001", "Nákup"_cp, 1000, 0}, {"201", "VY0001", "Výdej"_cp, 250, 0}}));
    WriteBytes(Data / "DFDA123.DTA", ReceivedFile(7, "010124"));
    WriteBytes(Data / "OFKonv.dta", "Konverze2015 : Ano\r\n");
    WriteBytes(Data / "OFKonv16.dta", "Konverze2016 : Ano\r\n");
    WriteBytes(Data / "2011Konv.dta", "Konverze2014 : Ano\r\n");
    WriteBytes(Data / "uc01.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0101", "01", "131000", "321000", 5)}));
    // Each pick on the last field, whose Enter then confirms the new entry: the last posted
    // document; the last invoice of the series; Esc in the documents.
    Ui().Key(vkF4);
    ToField(13).Key(vkEnter).Key(vkEnter).Key(vkEnter);
    Ui().Key(vkF4);
    ToField(13).Key(vkEnter).Key(vkDown).Key(vkEnter).Key(vkEnter).Key(vkEnter);
    Ui().Key(vkF4);
    ToField(13).Key(vkEnter).Key(vkUp).Key(vkEnter).Key(vkEscape);
    Show();
    std::vector<std::string> pairings;
    for (const tJournalEntry& e : Journal()) pairings.push_back(e.Pairing.Get());
    EXPECT_EQ(pairings, (std::vector<std::string>{"0000PR0001", "0000VY0001", "00A1230007", "0000000000"}));
}

TEST_F(JournalFieldsTest, LockedItemsWaitForACtrlClickAndRefuseAReader) {
    WriteBytes(Data / "uc01.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0101", "01", "131000", "321000", 5)}));
    // Nine steps down from "Opis" reach "Vlož záznam" once the locked items take part, and the
    // last item before: the export, whose file chooser Esc leaves.
    auto ninthDown = [this] {
        Ui().Key(vkF10);
        for (int k = 0; k < 9; ++k) Ui().Key(vkDown);
        Ui().Key(vkEnter);
    };
    ninthDown();
    Ui().Key(vkEscape).Do([&] { EXPECT_EQ(fUc().RecordCount, 1); });
    Ui().Click("sgRol", tMouseButton::Right, ssCtrl);
    ninthDown();
    Ui().Do([&] { EXPECT_EQ(fUc().RecordCount, 2); });
    Show();
    EXPECT_EQ(Journal().size(), 2u);
    EXPECT_TRUE(Logged("warning: Soubor XLS\\UC01.CSV pro EXCEL,WORD je vytvořen"_cp));

    SetJob("CTENI", "A");
    gJobCacheMode = -1;
    Ui().Click("sgRol", tMouseButton::Right, ssCtrl);
    ninthDown();
    Show();
    EXPECT_EQ(Journal().size(), 2u);
    EXPECT_TRUE(Logged("warning: "s + "Nemáte práva na opravy dat"_cp));
}
