// The stornos: documents from a date and marked documents taken back out of the items.
#include "backup/toolbox/document_stornos.h"
#include "backup/toolbox/item_balances.h"
#include "backup/toolbox/toolbox_kit.h"
#include "framework/data_file.h"
#include "platform/ui/headless.h"
#include "reports/report_viewer.h"
#include "stock_rebuild_fixture.h"
#include "tests/wrong_length.h"

using namespace std::string_literals;

namespace {

class DocumentStornosTest : public RebuildTest {
protected:
    // Items as the period left them; documents of November and December 2009.
    void Period() {
        Items({RebuildItem("000000001", 16, 7, 112), RebuildItem("000000002", 6, 10.1, 60.6),
               RebuildItem("000000003", 0, 2, 0), RebuildItem("000000004", 4, 2, 8)});
        Documents({
            {"100", "PR0001", "301109", "   ", {{"000000001", 3, 6, 18}}},
            {"100", "PR0002", "011209", "   ", {{"000000001", 3, 7, 21}}},
            {"200", "VY0001", "021209", "   ", {{"000000002", 4, 10, 40}, {"000000099", 1, 1, 1}}},
            {"300", "PC0001", "031209", "   ", {{"000000003", 1, 3, 0}, {"000000004", 1, 3, 0}}, 5},
        });
    }
    std::string Line(const std::string& text) const {
        std::string report = Report();
        std::size_t at = report.find(text);
        return at == std::string::npos ? "" : report.substr(report.rfind('\n', at) + 1, 100);
    }
};

TEST_F(DocumentStornosTest, TypedDates) {
    struct Case {
        const char* Typed;
        bool Accepted;
        const char* Date;
    };
    for (const Case& c : std::vector<Case>{{"01.12.09", true, "011209"},
                                           {"1.12.09", true, "011209"},
                                           {"011209", true, "011209"},
                                           {"01.12.2009", true, "011209"},
                                           {"01122009", true, "011209"},
                                           {"3l.12.09", false, ""},  // a letter for a digit
                                           {"32.12.09", false, ""},
                                           {"1.12.20099", false, ""},  // a digit the year cannot hold
                                           {"01.12.1999", false, ""},  // six digits would make it 2099
                                           {"", false, ""}}) {
        std::string date;
        EXPECT_EQ(StornoDate(c.Typed, date), c.Accepted) << c.Typed;
        if (c.Accepted) {
            EXPECT_EQ(date, c.Date) << c.Typed;
        }
    }
}

TEST_F(DocumentStornosTest, FromADateTakesThatDayOnBackLastFirst) {
    Period();
    EXPECT_EQ(DocumentsFromDate("011209"), (std::vector<int32_t>{4, 3, 2}));
    EXPECT_TRUE(StornoFromDate(DocumentsFromDate("011209")));
    tStockItem first = ItemNow("000000001");
    EXPECT_EQ(double(first.Quantity), 13);  // the November receipt stays
    EXPECT_EQ(double(first.Price), 7);
    EXPECT_EQ(double(first.Value), 91);     // 112 - 21
    tStockItem second = ItemNow("000000002");
    EXPECT_EQ(double(second.Quantity), 10);
    EXPECT_EQ(double(second.Value), 100);   // at the price 10
    EXPECT_EQ(double(ItemNow("000000003").Price), 3);
    EXPECT_EQ(Line("Rozdil").substr(0, 16), "00100 000000002:");
    EXPECT_NE(Line("00100 000000099"), "");
    EXPECT_EQ(Line("---").substr(0, 81), std::string(80, '-') + " ");
}

TEST_F(DocumentStornosTest, MarkedDocumentsAreTakenBackAndEmptied) {
    Period();
    std::string rowsBefore = ReadBytes(Data / "sk01r.dta");
    EXPECT_TRUE(StornoMarked({4, 2}));
    // A receipt at the item's own price prints nothing; its value follows the new quantity.
    tStockItem first = ItemNow("000000001");
    EXPECT_EQ(double(first.Quantity), 13);
    EXPECT_EQ(double(first.Value), 91);
    EXPECT_EQ(Line("000000001"), "");
    // The emptied receipt stands no more: the item's last receipt and the state's are the other's.
    EXPECT_EQ(first.LastReceipt.Get(), "301109");
    EXPECT_EQ(Records<tWarehouseState>(ReadBytes(Data / "sk02.dta")).at(0).LastReceiptDate.Get(), "301109");
    // A revaluation: an item of quantity 0 keeps its price and has no value; the whole header
    // amount goes to each of the document's items.
    EXPECT_EQ(double(ItemNow("000000003").Price), 2);
    EXPECT_EQ(double(ItemNow("000000003").Value), 0);
    EXPECT_EQ(double(ItemNow("000000004").Price), 3.25);  // (2 * 4 + 5) / 4
    EXPECT_EQ(double(ItemNow("000000004").Value), 13);
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "sk01h.dta"));
    EXPECT_EQ(headers[1].RowCount, 0);
    EXPECT_EQ(headers[3].RowCount, 0);
    EXPECT_EQ(headers[0].RowCount, 1);
    EXPECT_EQ(ReadBytes(Data / "sk01r.dta"), rowsBefore);
    EXPECT_EQ(Report().substr(0, 23), "Doklad sklad polozka   ");
    // The same marks again change nothing more.
    std::string items = ReadBytes(Data / "sk03.dta");
    StornoMarked({4, 2});
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), items);
}

TEST_F(DocumentStornosTest, MarkedLinesOfDifferencesAndMissingItems) {
    Period();
    StornoMarked({3});
    EXPECT_EQ(Line("Rozdil"), ("VY0001 00100 000000002" + PriceDifferenceTail(10.1, 10, (10 - 10.1) * 4) + std::string(100, ' '))
                                  .substr(0, 100));
    EXPECT_EQ(Line("neexistuje").substr(0, 27), "00100 000000099 neexistuje ");
}

TEST_F(DocumentStornosTest, RecreatedItemsComeFromTheOldItemFileOrAreNew) {
    Period();
    tStockItem archived = RebuildItem("000000099", 50, 1.5, 75);
    archived.Name1.Set("Archived");
    Items({archived}, "sk03.072");
    Documents({{"100", "PR0009", "011209", "   ", {{"000000099", 2, 1.5, 3}, {"000000098", 1, 4, 4}}}});
    EXPECT_TRUE(StornoMarkedRecreating({1}));
    std::vector<tStockItem> items = ItemsNow();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[4].ItemNo.Get(), "000000099");
    EXPECT_EQ(items[4].Name1.Get(), "Archived");
    EXPECT_EQ(double(items[4].Quantity), -2);
    EXPECT_EQ(double(items[4].Value), -3);
    EXPECT_EQ(double(items[4].SalesPrice1), 99.5);
    EXPECT_EQ(items[5].Name1.Get(), "Nová                "_cp);
    EXPECT_EQ(items[5].Warehouse.Get(), "00100");
    EXPECT_EQ(double(items[5].Quantity), -1);
    EXPECT_EQ(ReadAppendCounter(AppendCounterKey("sk03.dta")), 2);
    EXPECT_EQ(Records<tDocHeader>(ReadBytes(Data / "sk01h.dta"))[0].RowCount, 2);  // the documents keep their rows
}

TEST_F(DocumentStornosTest, WithoutHeadersNoReport) {
    Items({RebuildItem("000000001", 1, 1, 1)});
    Documents({});
    EXPECT_FALSE(StornoFromDate(DocumentsFromDate("011209")));
    EXPECT_FALSE(StornoMarked({}));
    EXPECT_FALSE(fs::exists(Start / "sk03.TXT"));
}

}  // namespace

namespace {

// The stornos as the user runs them from the window.
class StornoClicksTest : public DocumentStornosTest {
protected:
    void SetUp() override {
        DocumentStornosTest::SetUp();
        InstallReportViewer();
        Ui = std::make_unique<tHeadless>(132, 43);
        Ui->Clock.SetNow({2026, 12, 14, 9, 5, 3, 0});
        Period();
    }
    void TearDown() override {
        Ui.reset();
        SetReportViewer(nullptr);
        DocumentStornosTest::TearDown();
    }
    void ExpectShown(const std::string& text) {
        Ui->Do([this, text] { EXPECT_TRUE(Ui->ScreenContains(text)) << text << "\n" << Ui->Dump(); });
    }
    std::unique_ptr<tHeadless> Ui;
};

TEST_F(StornoClicksTest, FromADateRefusesNoDateAndAsksBeforeASecondRun) {
    Ui->Click("bStorno").ExpectTop("fDotazy").Text("3l.12.09").Key(vkF2).ExpectTop("fMessage");
    ExpectShown("Chybné datum: 3l.12.09"_cp);
    Ui->Key(vkEnter).Click("bStorno").ExpectTop("fDotazy").Key(vkF2).ExpectTop("fMessage");
    ExpectShown("Opravdu provést: Storno dokladů od data 01.12.09, dokladů: 3 ?"_cp);
    Ui->Key('A').ExpectTop("fPozri").Key(vkEscape).ExpectTop("fSK3").Key(vkEscape);
    Ui->Click("bStorno").ExpectTop("fDotazy").Key(vkF2).ExpectTop("fMessage");
    ExpectShown("Akce již byla provedena, opakovat ?"_cp);
    Ui->Key('N').ExpectTop("fSOS").Key(vkEscape);
    fSOS().ShowModal();
    EXPECT_EQ(double(ItemNow("000000001").Quantity), 13);  // taken back once
    EXPECT_TRUE(fs::exists(Start / "2612140905" / "sk03.dta"));
}

// The stornos and the rebuild over an item or document file of a wrong length: the error box
// names the file, and the items stay as they were with no report written.
TEST_F(StornoClicksTest, AFileOfAWrongLengthIsNamedAndTheItemsStay) {
    struct Case {
        std::string button, file;
        std::string (*spoil)(std::string);
        std::vector<uint16_t> keys;  // to the error box
    };
    std::vector<Case> cases = {
        {"bStorno", "sk01r.dta", ByteAdded, {vkF2, 'A'}},
        {"bStorno", "sk03.dta", BytesInserted, {vkF2, 'A'}},
        {"Button1", "sk01r.dta", LastByteCut, {vkEnter, vkInsert, vkEscape, 'A'}},  // the browser warns first
        {"bPV", "sk01h.dta", LastByteCut, {'A'}},
        {"bPV", "sk01r.dta", BytesInserted, {'A'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + " " + c.file);
        Period();
        WriteBytes(Data / c.file, c.spoil(ReadBytes(Data / c.file)));
        std::string items = ReadBytes(Data / "sk03.dta");
        Ui->Log.clear();
        Ui->ErrorsExpected = true;
        Ui->Click(c.button);
        for (uint16_t key : c.keys) Ui->Key(key);
        Ui->Key(vkEnter).ExpectTop("fSOS").Key(vkEscape);
        fSOS().ShowModal();
        EXPECT_EQ(std::count(Ui->Log.begin(), Ui->Log.end(), "error: " + "Chybná délka souboru "_cp + c.file), 1)
            << ::testing::PrintToString(Ui->Log);
        EXPECT_EQ(ReadBytes(Data / "sk03.dta"), items);
        EXPECT_FALSE(fs::exists(Start / "sk03.TXT"));
    }
}

TEST_F(StornoClicksTest, MarkedDocumentsAreThoseMarkedWithInsert) {
    // The browser opens on the last header: the revaluation is marked and taken back.
    Ui->Click("Button1").ExpectTop("fPVHlav").Key(vkInsert).Key(vkEscape).ExpectTop("fMessage");
    ExpectShown("Opravdu provést: Storno označených dokladů ?"_cp);
    Ui->Key('A').ExpectTop("fPozri").Key(vkEscape).ExpectTop("fSK3").Key(vkEscape).ExpectTop("fSOS").Key(vkEscape);
    fSOS().ShowModal();
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "sk01h.dta"));
    EXPECT_EQ(headers[3].RowCount, 0);
    EXPECT_EQ(headers[2].RowCount, 2);
    EXPECT_EQ(double(ItemNow("000000004").Price), 3.25);
}

}  // namespace
