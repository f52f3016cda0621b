// The received invoices of the suite: the series list with its order, notes and one-time
// conversion, the pick of an invoice for the pairing datum, and the supplier read back from it.
#include "tests/accounting/invoice_fixture.h"

#include "runtime/master_job.h"
#include "runtime/params.h"

namespace {

// Checks the list of received invoice series built from the DFD files of the data folder, and the
// ten-character pairing datum that leads to one invoice. The tests write series files, open the
// list and compare its entries, or run the pick, where a series and then an invoice are chosen by
// scripted keys. The datum that the pick returns is also what the supplier reader takes to find
// the invoice again.
class ReceivedInvoicesTest : public InvoiceFilesTest {
protected:
    void SetUp() override {
        InvoiceFilesTest::SetUp();
        // The tests write their files in the present layout, so the conversion must count as done
        // before a list is opened; the conversion test takes its marker away again.
        MarkConversionsDone();
        gJobCacheMode = 0;  // every read of SICH goes to the file
    }
    std::vector<std::string> Series() {
        std::vector<std::string> series;
        for (const tReceivedInvoiceSeries& entry : fDFRady().Entries) series.push_back(entry.Series.Get());
        return series;
    }
};

TEST_F(ReceivedInvoicesTest, SeriesListOrderFollowsSich) {
    WriteBytes(Data / "DFDA001.DTA", ReceivedFile(3, "151299", "301299"));
    WriteBytes(Data / "dfdb002.dta", ReceivedFile(2, "200115"));
    WriteBytes(Data / "DFDC003.DTA", ReceivedFile(1, "100115"));
    WriteBytes(Data / "DFD0004.DTA", ReceivedFile(1, "050316"));
    WriteBytes(Data / "DFDE005.DTA", ReceivedFile(1, "1x.1.15"));  // no date: year 0, then 100
    WriteBytes(Data / "DFD0001.DTA", "");
    WriteBytes(Data / "DFDLONG01.DTA", ReceivedFile(1, "010101"));  // no series of four characters
    struct Case {
        std::string sich;
        std::vector<std::string> order;
    };
    // Dates are day, month, year. With 0 or an empty SICH the series code decides, with 1 the
    // year, with 2 the whole date: B002 (20.1.2015) stands before C003 (10.1.2015) under 1 and
    // after it under 2. E005 with its year 100 falls between 1999 and 2015. Under 7 the file names
    // are compared as written, so the lowercase dfdb002.dta comes last.
    const std::vector<Case> cases = {
        {"0", {"0004", "A001", "B002", "C003", "E005"}},
        {"", {"0004", "A001", "B002", "C003", "E005"}},
        {"1", {"A001", "E005", "B002", "C003", "0004"}},
        {"2", {"A001", "E005", "C003", "B002", "0004"}},
        {"7", {"0004", "A001", "C003", "E005", "B002"}},  // name order
    };
    for (const Case& c : cases) {
        SetJobParamIn(DataPath(""), "SICH", c.sich);
        fDFRady().OpenReceivedInvoiceSeries();
        EXPECT_EQ(Series(), c.order) << "SICH " << c.sich;
        fDFRady().CloseList();
    }
    // Opening the list deletes an empty series file and notes it in the protocol, while a file
    // whose name does not fit is left out of the list but kept.
    EXPECT_FALSE(fs::exists(Data / "DFD0001.DTA"));
    EXPECT_NE(Protocol().find("Smazán prázdný soubor DFD0001.DTA"_cp), std::string::npos);
    EXPECT_TRUE(fs::exists(Data / "DFDLONG01.DTA"));

    // Back to the order by code, where A001 stands second, after 0004.
    SetJobParamIn(DataPath(""), "SICH", "0");
    fDFRady().OpenReceivedInvoiceSeries();
    tReceivedInvoiceSeries a001 = fDFRady().Entries[1];
    EXPECT_EQ(a001.FirstDate.Get(), "151299");
    EXPECT_EQ(a001.LastDate.Get(), "301299");
    EXPECT_EQ(static_cast<int>(a001.Count), 3);
    EXPECT_EQ(fDFRady().CurrentRecord, 5);  // the list opens on its last entry
}

TEST_F(ReceivedInvoicesTest, SeriesNotesComeFromDfpozn) {
    WriteBytes(Data / "DFDA001.DTA", ReceivedFile(1, "010115"));
    WriteBytes(Data / "DFDB002.DTA", ReceivedFile(1, "010115"));
    WriteBytes(Data / "DFDC003.DTA", ReceivedFile(1, "010115"));
    // The line is read by columns: series in 1 to 4, type in 6, note in 8 to 27, paragraph in 29
    // to 31.
    WriteBytes(Data / "DFPOZN.DTA", "A001 T " + Padded("Náklady provozu"_cp, 20) + " §19\r\n"_cp +
                                        "b002 Z malými písmeny\r\n"_cp + "B002 K Krátká\r\n"_cp);
    fDFRady().OpenReceivedInvoiceSeries();
    const std::vector<tReceivedInvoiceSeries>& entries = fDFRady().Entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Type.Get(), "T");
    EXPECT_EQ(entries[0].Note.Get(), Padded("Náklady provozu"_cp, 20));
    EXPECT_EQ(entries[0].Paragraph.Get(), "§19"_cp);
    // The line for lowercase b002 comes first in the file, yet the entry takes its values from the
    // B002 line.
    EXPECT_EQ(entries[1].Type.Get(), "K");
    EXPECT_EQ(entries[1].Note.Get(), "Krátká"_cp);  // a short line gives what it holds
    EXPECT_EQ(entries[1].Paragraph.Get(), "");
    // A series without a line gets blanks to the full width of each field, unlike the short line
    // above, whose missing paragraph is empty.
    EXPECT_EQ(entries[2].Type.Get(), " ");
    EXPECT_EQ(entries[2].Note.Get(), std::string(20, ' '));
    EXPECT_EQ(entries[2].Paragraph.Get(), "   ");
}

TEST_F(ReceivedInvoicesTest, The2014ConversionRunsOnce) {
    // Without this marker the conversion is due at the next opening of the list.
    fs::remove(Data / "2011Konv.dta");
    DescribeReceived();
    std::vector<tReceivedInvoice> invoices = {Received(1, "010114", "11111111"), Received(2, "020114", "22222222")};
    std::string old = OldFile(invoices, ReceivedLayout(), ReceivedLayout2014());
    WriteBytes(Data / "DFDA001.DTA", old);
    fDFRady().OpenReceivedInvoiceSeries();
    // Set only after the old file was built, so this changes just the expected records.
    for (tReceivedInvoice& invoice : invoices) invoice.Dic.Set(std::string(16, ' '));  // the field the conversion adds
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "DFDA001.DTA"), Bytes(invoices)));
    EXPECT_EQ(GetReg(DataPath("2011Konv.dta"), "Konverze2014"), "Ano");
    ASSERT_EQ(fDFRady().Entries.size(), 1u);
    EXPECT_EQ(fDFRady().Entries[0].LastDate.Get(), "020114");
    EXPECT_TRUE(Log.Log.empty());  // silently

    // The marker now exists, so a file in the old layout must stay byte for byte as it is.
    WriteBytes(Data / "DFDB002.DTA", old);
    fDFRady().OpenReceivedInvoiceSeries();
    EXPECT_EQ(ReadBytes(Data / "DFDB002.DTA"), old);
}

class ReceivedPickTest : public ReceivedInvoicesTest {
protected:
    void SetUp() override {
        ReceivedInvoicesTest::SetUp();
        WriteBytes(Data / "DFDA123.DTA", ReceivedFile(7, "010124"));
    }
};

TEST_F(ReceivedPickTest, EnterOnASeriesAndAnInvoiceGivesThePairingDatum) {
    std::string pairing = "0000PR0001";
    // These steps are only queued here; they run inside PickReceivedInvoice.
    Ui().Do([] { EXPECT_EQ(fDFRady().CurrentRecord, 1); })
        .Do([this] { EXPECT_TRUE(Ui().ScreenContains(" Seznam řad faktur přijatých "_cp)); })
        .Key(vkEnter)
        .Do([this] { EXPECT_TRUE(Ui().ScreenContains("Řada faktur přijatých A123"_cp)) << Ui().Dump(); })
        .Key(vkEnter);
    EXPECT_TRUE(PickReceivedInvoice(pairing));
    // The datum is 00, the series A123 and the invoice number in four digits. The invoice list
    // opens on its last entry, so Enter alone takes number 7.
    EXPECT_EQ(pairing, "00A1230007");
    EXPECT_FALSE(fDFD().DataFile.IsOpen());
    EXPECT_TRUE(fDFRady().Entries.empty());

    // Up to invoice 5 of the list.
    Ui().Key(vkEnter).Key(vkUp).Key(vkUp).Key(vkEnter);
    EXPECT_TRUE(PickReceivedInvoice(pairing));
    EXPECT_EQ(pairing, "00A1230005");
}

TEST_F(ReceivedPickTest, EscInEitherListLeavesTheDatum) {
    std::string pairing = "0000PR0001";
    Ui().Key(vkEscape);
    EXPECT_FALSE(PickReceivedInvoice(pairing));
    // One Esc in the invoice list ends the whole pick; it does not lead back to the series.
    Ui().Key(vkEnter).Key(vkEscape);
    EXPECT_FALSE(PickReceivedInvoice(pairing));
    EXPECT_EQ(pairing, "0000PR0001");
}

TEST_F(ReceivedPickTest, TheSupplierIsReadThroughThePairingDatum) {
    // Compared at the end to show that a lookup, even of a missing series, leaves no new file
    // behind.
    std::set<std::string> before = DataNames();
    {
        tSupplierReader reader;
        EXPECT_EQ(reader.Ico("00A1230007"), "00000007");
        EXPECT_EQ(reader.Ico("00A1230001"), "00000001");
        // The file holds invoices 1 to 7, so 8 and 0 lie just outside it and give no supplier.
        EXPECT_EQ(reader.Ico("00A1230008"), std::nullopt);
        EXPECT_EQ(reader.Ico("00A1230000"), std::nullopt);
        EXPECT_EQ(reader.Ico("00../.0007"), std::nullopt);
        EXPECT_EQ(reader.Ico("00B9990001"), std::nullopt);  // no such series file
        // A failed lookup does not spoil the reader: it finds A123 again after the missing series.
        EXPECT_EQ(reader.Ico("00A1230002"), "00000002");
    }
    // The reader has gone out of scope, and the series file is closed with it.
    EXPECT_FALSE(fDFD().DataFile.IsOpen());
    WriteBytes(Data / "DFDA123.DTA", ReceivedFile(6, "010124"));
    tSupplierReader reader;
    // With the file rewritten to six invoices, a new reader no longer finds number 7.
    EXPECT_EQ(reader.Ico("00A1230007"), std::nullopt);
    EXPECT_EQ(reader.Ico("00A1230006"), "00000006");
    EXPECT_EQ(DataNames(), before);
}

}  // namespace
