// "Export pro PAP" from the journal editor's popup: the marked entries as the PAP text, the
// partners traced through the invoice files, and what the export refuses.
#include "tests/accounting/journal_popup_fixture.h"

#include "accounting/issued_invoices.h"
#include "accounting/pap_export.h"
#include "accounting/received_invoices.h"
#include "codebooks/partners.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "tests/accounting/invoice_fixture.h"

namespace {

class PapExportTest : public JournalPopupTest {
protected:
    void SetUp() override {
        JournalPopupTest::SetUp();
        SetOrganisation("87654321");
        SetJob("UCDAT", "06");
        SetReg("par\\dphint.par", "PAP_Molvex", "D:\\pap");
        fs::create_directories(Root / "pap");
        WriteBytes(Data / "OFKonv.dta", "Konverze2015 : Ano\r\n");
        WriteBytes(Data / "OFKonv16.dta", "Konverze2016 : Ano\r\n");
        WriteBytes(Data / "2011Konv.dta", "Konverze2014 : Ano\r\n");
        // Supplier invoices of series A123: record 7 of IČO 12345678, record 3 of a short one.
        std::vector<tReceivedInvoice> received;
        for (int n = 1; n <= 8; ++n) received.push_back(Received(n, "010524", n == 7 ? "12345678" : n == 3 ? "12345" : "11111111"));
        WriteBytes(Data / "DFDA123.DTA", Bytes(received));
        // A customer invoice of partner 5, whose IČO has a blank in it.
        WriteBytes(Data / "OF2401.dta", InvoiceFile(2401000000, 130, {{123, 5}}));
        std::vector<tPartner> partners(5);
        for (std::size_t k = 0; k < partners.size(); ++k) {
            partners[k].Number = static_cast<uint16_t>(k + 1);
            partners[k].Ico.Set(k == 4 ? "1234 56" : "9");
        }
        WriteBytes(Data / "org.dta", Bytes(partners));
    }
    void SetOrganisation(const std::string& number) {
        WriteBytes(Settings, "PapOrgNumber=" + number + "\n");
        ResetGlobalSettings();
        gPageLines = 60;
    }
    // The export with its questions: no opening balances, the period as typed (or proposed),
    // the folder picker confirmed on the stored folder.
    void Export(const std::string& period = "") {
        Item("Export pro PAP");
        Ui().Key('N');
        if (!period.empty()) Type(period);
        Ui().Key(vkF2).ExpectTop("fDirDialog").Click("Button2");
    }
};

tJournalEntry PapEntry(const std::string& up, const std::string& debit, const std::string& credit, int64_t stored,
                       const std::string& pairing, const std::string& agenda = "SK") {
    tJournalEntry e = Dated(agenda, "150524", debit, credit, 0, pairing);
    e.Up.Set(up);
    e.Amount = stored;
    return e;
}

}  // namespace

TEST_F(PapExportTest, MarkedEntriesGiveALinePerSideWithTheirPartners) {
    WriteJournal({
        PapEntry("SK0101", "501100", "321000", 12'345'000, "00A1230007"),  // the supplier's IČO on the Dal line
        PapEntry("SK0102", "311000", "604000", 1'210'000, "2401000123"),   // the customer's through org.dta
        PapEntry("SK0103", "343100", "343200", 210'000, "0000PR0001"),
        PapEntry("SK0104", "701000", "131000", 50'000, "0000PR0001"),      // only the Dal line
        PapEntry("SK0105", "131000", "321000", 70'000, "0000PR0001", "SA"),  // no line
        PapEntry("000007", "501000", "131000", 5'000, "0000PR0001", "UC"),
        PapEntry("UC0002", "501000", "131000", -505'050, "0000PR0001", "UC"),
        PapEntry("SK0106", "131000", "321000", 10'000, "00A1230099"),       // beyond the series' count
        PapEntry("SK0107", "131000", "314000", 10'000, "00A1230003"),       // a short IČO
        PapEntry("SK0108", "131000", "321000", 99'990'000, "0000PR0001"),   // not marked
    });
    Mark({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Export();
    Ui().Do([] { EXPECT_EQ(fUc().MarkedCount, 0); });
    Show();
    EXPECT_TRUE(Logged("message: Hotovo"));
    std::string text = ReadBytes(Root / "pap" / "05.txt");
    ExpectGolden(text, "accounting/pap_05.txt");
    // Header lines of 64, body lines of 99 characters.
    for (std::size_t at = 0, line = 0; at < text.size(); ++line) {
        std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(end - at, line < 2 ? 64u : 99u) << line;
        at = end + 2;
    }
    EXPECT_EQ(GetReg("par\\dphint.par", "PAP_Molvex"), "D:\\pap\\");  // the folder the picker confirmed
}

TEST_F(PapExportTest, AWrongPeriodIsAskedAgainAndNoMarksGiveTheHeadersOnly) {
    WriteJournal({PapEntry("SK0101", "501100", "321000", 12'345'000, "00A1230007")});
    Item("Export pro PAP");
    Ui().Key('A');
    Type("5x").Key(vkF2);
    Type("07").Key(vkF2).ExpectTop("fDirDialog").Click("Button2");
    Show();
    EXPECT_TRUE(Logged("warning: "s + "Údaj Účetní období je chybný"_cp));
    EXPECT_TRUE(Logged("message: "s + "Nejsou žádné záznamy označeny"_cp));
    EXPECT_FALSE(fs::exists(Root / "pap" / "5x.txt"));
    EXPECT_EQ(ReadBytes(Root / "pap" / "PS.txt"), PadStr("5/@876543210007000DEMO", "L", " ", 64) + "\r\n" +
                                                      PadStr("6/@876543210701 2 2013", "L", " ", 64) + "\r\n");
}

// Esc at the period or in the folder picker ends the export with nothing written.
TEST_F(PapExportTest, EscAtThePeriodOrTheFolderWritesNothing) {
    WriteJournal({PapEntry("SK0101", "501100", "321000", 12'345'000, "00A1230007")});
    Mark({1});
    Item("Export pro PAP");
    Ui().Key('N').Key(vkEscape);
    Show();
    Item("Export pro PAP");
    Ui().Key('N').Key(vkF2).ExpectTop("fDirDialog").Key(vkEscape);
    Show();
    EXPECT_TRUE(fs::is_empty(Root / "pap"));
    EXPECT_FALSE(Logged("message: Hotovo"));
}

TEST_F(PapExportTest, WithoutTheOrganisationNumberNothingIsAskedOrWritten) {
    WriteJournal({PapEntry("SK0101", "501100", "321000", 12'345'000, "00A1230007")});
    for (const char* number : {"", "1234567", "1234567x"}) {
        SetOrganisation(number);
        Mark({1});
        Item("Export pro PAP");
        Show();
        EXPECT_TRUE(fs::is_empty(Root / "pap")) << number;
    }
    EXPECT_EQ(Count("warning: "s + "Není nastaveno IČO organizace pro PAP"_cp), 3u);
}

// The export only reads the partners: without org.dta it names the file and writes nothing,
// neither the text nor an empty register that the suite's other programs would take for theirs.
TEST_F(PapExportTest, WithoutThePartnerRegisterNothingIsWrittenOrMade) {
    WriteJournal({PapEntry("SK0102", "311000", "604000", 1'210'000, "2401000123")});
    fs::remove(Data / "org.dta");
    Mark({1});
    Export();
    Show();
    EXPECT_FALSE(fs::exists(Data / "org.dta"));
    EXPECT_TRUE(fs::is_empty(Root / "pap"));
    EXPECT_TRUE(std::any_of(Log.Log.begin(), Log.Log.end(), [](const std::string& line) {
        return line.rfind("warning: ", 0) == 0 && line.find("org.dta err 2") != std::string::npos;
    })) << ::testing::PrintToString(Log.Log);
}

TEST(PapUpTest, AgendasNumberedAsTheSuiteListsThem) {
    struct Case {
        const char* Up;
        const char* Pap;
    };
    for (const Case& c : std::vector<Case>{{"SK0101", "060101"}, {"UC0002", "010002"}, {"PD1234", "171234"},
                                           {"QQ0101", "000101"}, {"123456", "123456"}, {"SK01", "000000"}})
        EXPECT_EQ(PapUp(c.Up), c.Pap) << c.Up;
}
