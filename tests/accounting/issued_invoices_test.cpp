// The issued invoices of the suite as this program reads them: the start-up options, the
// record windows over the module's layouts, the series table and the lookup of an invoice's
// customer, and the one-time layout conversions.
#include "tests/accounting/invoice_fixture.h"

#include "accounting/invoice_options.h"
#include "codebooks/partners.h"
#include "framework/field_declarations.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "tests/golden_file.h"

namespace {

// Unpacks the record last loaded into the field descriptors before reading, so the caller must
// have called LoadRecord first. Fields are counted from 1.
std::string FieldValue(TfSoub& window, int field) {
    window.UnpackRecord();
    return window.FieldDescriptors.Field(field).Value;
}

// The buyer caption appears only for the value ANO in capitals, while the key may be written in
// either case. Any other value, another key or no OF.PAR leaves the reserve caption.
TEST_F(InvoiceFilesTest, StartUpOptionsGiveTheBuyerCaptionAndTheDataFoldersRates) {
    struct Case {
        const char* ofPar;  // nullptr: no OF.PAR
        std::string caption;
    };
    const std::vector<Case> cases = {
        {"Nakupci : ANO\r\n", "Nákupce   "_cp},
        {"nakupci : ANO\r\n", "Nákupce   "_cp},
        {"Nakupci : ano\r\n", "Rezerva    "},
        {"Jine : ANO\r\n", "Rezerva    "},
        {nullptr, "Rezerva    "},
    };
    fs::remove(Start / "master.job");
    SetJobParamIn(DataPath(""), "DAN1", "21");
    SetJobParamIn(DataPath(""), "DAN2", "15");
    SetJobParamIn(DataPath(""), "DAN3", "10");
    for (const Case& c : cases) {
        // Removed on each pass, so that the case without OF.PAR does not find the file of the case
        // before it.
        fs::remove(Start / "OF.PAR");
        if (c.ofPar) WriteBytes(Start / "OF.PAR", c.ofPar);
        // Zeroed before loading, so rates left from the previous case cannot make the check pass.
        gVatRate1 = gVatRate2 = gVatRate3 = 0;
        LoadInvoiceOptions();
        fOF().BrowseInvoices("OF1501.dta");
        // Field 34 is Rezerva in the layout list, the field whose caption the option changes.
        EXPECT_EQ(fOF().FieldDescriptors.Field(34).Caption, c.caption) << (c.ofPar ? c.ofPar : "no OF.PAR");
        EXPECT_EQ(std::vector<double>({gVatRate1, gVatRate2, gVatRate3}), std::vector<double>({21, 15, 10}));
        CloseInvoiceFiles();
    }
    EXPECT_EQ(gVatRateText2, "15");
}

// Both cash book modes are run over the same files: captions of the account fields change with the
// mode, but record sizes and field positions must not. The folder's names are compared at the end
// to show that opening windows creates nothing.
TEST_F(InvoiceFilesTest, WindowsReadTheModulesRecordsAndCreateNoFile) {
    WriteBytes(Data / "OF1501.dta", Bytes(std::vector<tIssuedInvoice>{Invoice("1501000001", 5, "CZ11223344")}));
    tVatSupplement supplement = Supplement("1501000001", "CZ55667788");
    supplement.SupplyCode.Set("A1");
    WriteBytes(Data / "OFA1501.dta", Bytes(std::vector<tVatSupplement>{supplement}));
    std::vector<tReceivedInvoice> received = {Received(1, "010215", "12345678")};
    received[0].Partner = 9;
    received[0].Note2.Set("konec");
    WriteBytes(Data / "DFDA123.DTA", Bytes(received));
    std::set<std::string> before = DataNames();

    for (bool cashBook : {false, true}) {
        gCashBookMode = cashBook;
        TfOF& invoices = fOF();
        invoices.BrowseInvoices("OF1501.dta");
        // The packed size of the window's declared fields must equal the record type's size, or
        // every record after the first would be read from the wrong offset.
        EXPECT_EQ(PackedRecordSize(invoices.FieldDescriptors), sizeof(tIssuedInvoice));
        EXPECT_EQ(invoices.FieldDescriptors.Field(32).Caption, cashBook ? "Č.dokladu  "_cp : "Účet       "_cp);
        ASSERT_EQ(invoices.RecordCount, 1);
        invoices.LoadRecord(1);
        // Spaces are removed because the window pads the number to its field width; only the
        // digits matter here.
        EXPECT_EQ(RemoveSpaces(FieldValue(invoices, 8)), "5");
        EXPECT_EQ(FieldValue(invoices, 36), "CZ11223344");
        EXPECT_EQ(invoices.FieldState[1], 0);
        EXPECT_EQ(invoices.FieldState[38], -1);

        // No file is named for this window: browsing OF1501.dta has already opened OFA1501.dta
        // with it.
        TfOFA& supplements = fOFA();
        EXPECT_EQ(PackedRecordSize(supplements.FieldDescriptors), 266u);
        EXPECT_EQ(supplements.FieldDescriptors.Field(4).Caption, " 1. ");
        // The numbered captions run from 1 at field 4 to 10 at field 40, nine steps over 36
        // fields, or four fields to a number.
        EXPECT_EQ(supplements.FieldDescriptors.Field(40).Caption, "10. ");
        supplements.LoadRecord(1);
        EXPECT_EQ(FieldValue(supplements, 45), "CZ55667788");
        EXPECT_EQ(FieldValue(supplements, 46), "A1");
        CloseInvoiceFiles();

        TfDFD& dfd = fDFD();
        dfd.OpenReceivedInvoices("DFDA123.DTA");
        EXPECT_EQ(PackedRecordSize(dfd.FieldDescriptors), sizeof(tReceivedInvoice));
        EXPECT_EQ(dfd.FieldDescriptors.Field(24).Caption, cashBook ? "Doklad     " : "Účet 321   "_cp);
        EXPECT_EQ(dfd.Caption.rfind("Řada faktur přijatých A123 "_cp, 0), 0u);
        dfd.LoadRecord(1);
        EXPECT_EQ(RemoveSpaces(FieldValue(dfd, 3)), "00009");
        EXPECT_EQ(FieldValue(dfd, 26), "12345678");
        EXPECT_EQ(RemoveSpaces(FieldValue(dfd, 38)), "konec");
        dfd.CloseList();
    }

    // Neither an invoice file nor a supplement file is made where the module has none.
    fOF().BrowseInvoices("OF1502.dta");
    // A missing file opens as an empty list instead of failing, and the final comparison shows
    // that it was not created on the way.
    EXPECT_EQ(fOF().RecordCount, 0);
    CloseInvoiceFiles();
    fDFD().OpenReceivedInvoices("DFDB999.DTA");
    EXPECT_EQ(fDFD().RecordCount, 0);
    fDFD().CloseList();
    EXPECT_EQ(DataNames(), before);
}

// Nine invoice and supplement files are written but six entries are expected. The names mix digits
// with letters standing in for them, a non-numeric series and a file too short for one record. The
// markers and the notes file also begin with OF and must not be listed.
TEST_F(InvoiceFilesTest, SeriesTableListsTheDomesticFilesSortedWithTheirNotes) {
    MarkConversionsDone();
    WriteBytes(Data / "OF9501.dta", InvoiceFile(9501000000, 20));
    WriteBytes(Data / "OFO101.dta", InvoiceFile(101000000, 3));
    WriteBytes(Data / "OF0101.dta", InvoiceFile(101000100, 2));
    WriteBytes(Data / "OFL501.dta", InvoiceFile(1501000000, 4));
    WriteBytes(Data / "OF15NP.dta", InvoiceFile(1599000000, 2));
    WriteBytes(Data / "OFK1501.dta", InvoiceFile(1501000500, 2));
    WriteBytes(Data / "OFA1501.dta", Bytes(std::vector<tVatSupplement>{Supplement("1501000001", "")}));
    WriteBytes(Data / "OF1601.dta", "x");
    WriteBytes(Data / "OFU1501.dta", InvoiceFile(1501000000, 1));
    // The first four characters of a line name the series. The two lines cover a key in lower
    // case, a note with and without a space before it, and a text longer than the 25 characters a
    // note holds.
    WriteBytes(Data / "ofcrp.dta", Utf8ToCp1250("15np Neplátci DPH            a víc\r\n0101Druhá řada\r\n"));

    TfRadyOF& table = fRadyOF();
    table.EditInvoiceSeries();
    ExpectGolden(Bytes(table.Entries), "accounting/invoice_series.bin");
    EXPECT_EQ(table.RecordCount, 6);
    EXPECT_EQ(table.Caption.rfind("Řady domácích OF "_cp, 0), 0u);

    // The second call must rebuild the entries: without the notes file each note is 25 blanks, and
    // none is kept from the first call.
    fs::remove(Data / "ofcrp.dta");
    table.EditInvoiceSeries();
    ASSERT_EQ(table.Entries.size(), 6u);
    for (const tInvoiceSeries& entry : table.Entries) EXPECT_EQ(entry.Note.Get(), std::string(25, ' '));
}

// Letters in a year code count as the digits they resemble: l5 sorts as 15 and O1 as 01, with 95
// before both as the earlier century. Equal keys are not exchanged, so 01 stays ahead of O1.
TEST_F(InvoiceFilesTest, SortInvoiceSeriesIsOnePassThatKeepsEqualKeysInArrivalOrder) {
    TfRadyOF& table = fRadyOF();
    auto entry = [](const std::string& year, const std::string& series) {
        tInvoiceSeries e{};
        e.YearCode.Set(year);
        e.Series.Set(series);
        return e;
    };
    // Traced from the end: 01 and O1 are equal and stay, 95 and 01 are in order, then l5 and 95
    // change places. l5 stays ahead of 01, since the pass is not repeated.
    table.Entries = {entry("l5", "01"), entry("95", "01"), entry("01", "01"), entry("O1", "01")};
    table.SortInvoiceSeries();  // a single pass from the end: 95 passes l5 only
    std::vector<std::string> order;
    for (const tInvoiceSeries& e : table.Entries) order.push_back(e.YearCode.Get());
    EXPECT_EQ(order, (std::vector<std::string>{"95", "l5", "01", "O1"}));
    // An entry added at the end travels the whole way in one pass: 96 passes O1, 01 and l5 and
    // stops behind 95. One pass per added entry is therefore enough to keep a sorted table sorted.
    table.Entries.push_back(entry("96", "02"));
    table.SortInvoiceSeries();
    order.clear();
    for (const tInvoiceSeries& e : table.Entries) order.push_back(e.YearCode.Get());
    EXPECT_EQ(order, (std::vector<std::string>{"95", "96", "l5", "01", "O1"}));
}

// A full table: each further file takes the place of the last entry and is sorted in from there,
// so the files listed after the table filled up push out the last ones in key order.
TEST_F(InvoiceFilesTest, AFullSeriesTableSortsEachFurtherFileInPlaceOfItsLastEntry) {
    MarkConversionsDone();
    std::vector<std::string> expected;
    for (int k = 0; k < 398; ++k) {
        // Ten series to a year: k = 0 gives 0001, k = 151 gives 1502 and k = 397 gives 3908, so
        // the names are made in key order already.
        std::string yearAndSeries = FormatPic("@@", k / 10) + FormatPic("@@", k % 10 + 1);
        WriteBytes(Data / ("OF" + yearAndSeries + ".dta"), InvoiceFile(1000000000, 1));
        expected.push_back(yearAndSeries);
    }
    // Listed after the digits: 95 sorts first, l5 and O1 as 15 and 01 after their equals.
    for (const char* yearAndSeries : {"9501", "L501", "O101"}) {
        WriteBytes(Data / ("OF" + std::string(yearAndSeries) + ".dta"), InvoiceFile(1000000000, 1));
    }
    // The table holds 399 entries. The 398 files and 9501 fill it; then L501 takes the place of
    // 3908 and O101 that of 3907, which leaves the first 396 of the numbered files.
    expected.resize(396);
    expected.insert(expected.begin(), "9501");
    // Inserted before 1502 and 0102, that is right behind the equal keys 1501 and 0101, which
    // arrived earlier. The file name has a capital L, the entry a small one.
    expected.insert(std::find(expected.begin(), expected.end(), "1502"), "l501");
    expected.insert(std::find(expected.begin(), expected.end(), "0102"), "O101");

    TfRadyOF& table = fRadyOF();
    table.EditInvoiceSeries();
    std::vector<std::string> order;
    for (const tInvoiceSeries& e : table.Entries) order.push_back(e.YearCode.Get() + e.Series.Get());
    EXPECT_EQ(order, expected);
}

// The lookup goes from the number to its series file and record, from there to the partner number,
// and then to the partner's IČO. Each step that finds nothing must give no value rather than a
// wrong customer's.
TEST_F(InvoiceFilesTest, AnInvoiceNumberLeadsToItsCustomersIco) {
    MarkConversionsDone();
    WriteBytes(Data / "OF2401.dta", InvoiceFile(2401000000, 150, {{123, 5}, {124, 6}, {125, 0}}));
    WriteBytes(Data / "OF2302.dta", InvoiceFile(2302000000, 10, {{3, 5}}));
    TfOrg partners;
    partners.OpenPartners("org.dta");
    for (int n = 1; n <= 5; ++n) {
        tPartner partner{};
        partner.Number = static_cast<uint16_t>(n);
        // Only partner 5 has the IČO under test, so reading a neighbouring partner would show up.
        // Its space is dropped and the six digits are filled with zeros to 13 characters.
        partner.Ico.Set(n == 5 ? "1234 56" : "9");
        partners.WritePartner(n, partner);
    }
    // Taken after org.dta and the invoice files exist, so only files made by the lookups would
    // differ.
    std::set<std::string> before = DataNames();

    // Fills the series table first, as FindInvoice belongs to that table's window.
    fRadyOF().EditInvoiceSeries();
    struct Case {
        std::string number;
        std::optional<std::string> field;
    };
    const std::vector<Case> cases = {
        {"2401000123", "0000000123456"},
        {"2302000003", "0000000123456"},   // another file: the invoice window moves to it
        {"2401000124", std::nullopt},      // partner 6 is past the end of org.dta
        {"2401000125", std::nullopt},      // no partner
        {"2401000151", std::nullopt},      // past the file's end
        {"2501000001", std::nullopt},      // no such series
    };
    for (const Case& c : cases) EXPECT_EQ(CustomerPartnerField(c.number, partners), c.field) << c.number;
    // The place is the file and the record in it: 2401 selects OF2401.dta and the tail 000123 is
    // record 123.
    EXPECT_EQ(fRadyOF().FindInvoice("2401000123"), (tInvoicePlace{"OF2401.dta", 123}));
    CloseInvoiceFiles();
    partners.CloseList();
    EXPECT_EQ(DataNames(), before);
}

// Sets up one file for each way through the conversions: OF1501 lacks the fields of both, ZF1602
// only those of the second, and OF1601 is already current and needs only its DIČ filled. OFK1501
// is in the oldest layout but must be left alone.
class InvoiceConversionTest : public InvoiceFilesTest {
protected:
    void SetUp() override {
        InvoiceFilesTest::SetUp();
        DescribeIssued();
        Old1501 = {Invoice("1501000001", 1), Invoice("1501000002", 2)};
        WriteBytes(Data / "OF1501.dta", OldFile(Old1501, IssuedLayout(), IssuedLayout2014()));
        // The third invoice already has a DIČ, which must win over the different one in its
        // supplement.
        Current1601 = {Invoice("1601000001"), Invoice("1601000002"), Invoice("1601000003", 0, "CZ00000003")};
        WriteBytes(Data / "OF1601.dta", Bytes(Current1601));
        // Three supplements for invoice 1601000001 test the choice: the empty one is passed over,
        // CZ12345678 is taken and the later CZ87654321 is ignored. The last one belongs to no
        // invoice and must have no effect.
        Supplements = {Supplement("1601000001", ""), Supplement("1601000001", "CZ12345678"),
                       Supplement("1601000001", "CZ87654321"), Supplement("1601000003", "CZ99999999"),
                       Supplement("1601000009", "CZ11111111")};
        WriteBytes(Data / "OFA1601.dta", Bytes(Supplements));
        Zf = {Invoice("1602000001"), Invoice("1602000002")};
        WriteBytes(Data / "ZF1602.dta", OldFile(Zf, IssuedLayout(), IssuedLayout2016()));
        WriteBytes(Data / "ZFA1602.dta", Bytes(std::vector<tVatSupplement>{Supplement("1602000002", "SK2020")}));
        OfkBytes = OldFile(Old1501, IssuedLayout(), IssuedLayout2014());
        WriteBytes(Data / "OFK1501.dta", OfkBytes);
    }
    // What the two conversions make of the files.
    std::map<std::string, std::string> Converted() const {
        // The second invoice has no supplement and stays as it was. OF1601 does not get blank new
        // fields, because it was in the current layout before.
        std::vector<tIssuedInvoice> filled = Current1601;
        filled[0].Dic.Set("CZ12345678");
        std::vector<tIssuedInvoice> zf = WithNewFields(Zf), of1501 = WithNewFields(Old1501);
        // Set after WithNewFields, which would otherwise overwrite the DIČ with blanks.
        zf[1].Dic.Set("SK2020");
        return {{"OF1501.dta", Bytes(of1501)}, {"OF1601.dta", Bytes(filled)}, {"ZF1602.dta", Bytes(zf)},
                {"OFA1601.dta", Bytes(Supplements)}, {"OFK1501.dta", OfkBytes}};
    }
    // Fields a conversion adds are blanks of their full width.
    static std::vector<tIssuedInvoice> WithNewFields(std::vector<tIssuedInvoice> invoices) {
        for (tIssuedInvoice& invoice : invoices) {
            invoice.Dic.Set(std::string(16, ' '));
            invoice.TaxDocumentNo.Set(std::string(60, ' '));
        }
        return invoices;
    }
    // Kept as records in the current layout, from which both the old files and the expected
    // results are made, so the two can differ only by the conversion.
    std::vector<tIssuedInvoice> Old1501, Current1601, Zf;
    std::vector<tVatSupplement> Supplements;
    std::string OfkBytes;
};

// OF1501 has to pass the conversion that adds the reduced rate before the one that adds DIČ and
// CDD; the order is read from the log.
TEST_F(InvoiceConversionTest, BothConversionsRunOnceInOrderAndFillTheMissingDic) {
    fRadyOF().EditInvoiceSeries();
    for (const auto& [name, bytes] : Converted()) EXPECT_TRUE(SameBytes(ReadBytes(Data / name), bytes)) << name;
    EXPECT_EQ(GetReg(DataPath("OFKonv.dta"), "Konverze2015"), "Ano");
    EXPECT_EQ(GetReg(DataPath("OFKonv16.dta"), "Konverze2016"), "Ano");
    // Stops the test unless both messages are there, since the iterator found next is dereferenced
    // without a check.
    ASSERT_EQ(Shown("provedeno OK"), 2);
    auto first = std::find_if(Log.Log.begin(), Log.Log.end(), [](const std::string& line) { return line.find("provedeno OK") != std::string::npos; });
    EXPECT_NE(first->find("Přidání druhé snížené daně provedeno OK"_cp), std::string::npos);
    EXPECT_EQ(Shown("Rozšíření o DIC a CDD provedeno OK"_cp), 1);
    EXPECT_EQ(fRadyOF().Entries.size(), 3u);  // OF1501, OF1601 and OFK1501, the last not converted

    // The markers stand: files in an old layout are left as they are.
    WriteBytes(Data / "OF1501.dta", OldFile(Old1501, IssuedLayout(), IssuedLayout2014()));
    // Cleared so that the messages of the first run are not counted for the second.
    Log.Log.clear();
    fRadyOF().EditInvoiceSeries();
    EXPECT_EQ(ReadBytes(Data / "OF1501.dta"), OldFile(Old1501, IssuedLayout(), IssuedLayout2014()));
    EXPECT_EQ(Shown("provedeno OK"), 0);
}

// The first conversion does not need the missing description: it takes OF1501 from the 2014 layout
// straight to the current one, with both new fields blank. Only the second conversion is held up.
TEST_F(InvoiceConversionTest, AMissingDescriptionIsNamedAndStillWritesTheMarker) {
    fs::remove(Start / "dlib" / "of2016.pol");
    fRadyOF().EditInvoiceSeries();
    EXPECT_EQ(ReadBytes(Data / "OF1501.dta"), Bytes(WithNewFields(Old1501)));
    // Without the old description nothing tells whether the file has the new layout: no DIČ is
    // filled in, since the bytes at its place could belong to other fields.
    EXPECT_EQ(ReadBytes(Data / "OF1601.dta"), Bytes(Current1601));
    EXPECT_GE(Shown("Chybí popis vstupní položky "_cp), 1);
    // The marker is written although nothing was converted, so later runs will not try this
    // conversion again.
    EXPECT_EQ(GetReg(DataPath("OFKonv16.dta"), "Konverze2016"), "Ano");
}

}  // namespace
