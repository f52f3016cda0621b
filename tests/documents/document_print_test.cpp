// The SK19 print of posted documents, without a window: items through a look-up of the test's.
#include "documents/document_print.h"
#include "documents_fixture.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Keys are the warehouse and the item number run together without a separator, such as
// "00001000000123", so both parts have to come in their full width. A key that is not in the map
// returns false and leaves the caller's item untouched; that is how row 000000999 becomes an
// absent item.
class tTestItems : public tItemLookup {
public:
    bool FindItem(const std::string& warehouse, const std::string& itemNo, tStockItem& item) override {
        auto found = Items.find(warehouse + itemNo);
        if (found == Items.end()) return false;
        item = found->second;
        return true;
    }
    std::map<std::string, tStockItem> Items;
};

class DocumentPrintTest : public tDocumentsTest {
protected:
    // The look-up holds one item, 000000123 of warehouse 00001. Its texts carry trailing blanks,
    // so the forms are printed from padded fields and not from trimmed text.
    void SetUp() override {
        tDocumentsTest::SetUp();
        InstallReportFiles();
        tStockItem screw = TestItem("00001", "000000123", "Šroub M8"_cp, 10);
        screw.Unit.Set("ks  ");
        screw.Nomenclature.Set("NOM-123  ");
        screw.Designation.Set("OZN-123        ");
        items.Items["00001000000123"] = screw;
    }
    // The report output is global, so it is taken away here and does not reach the next test.
    void TearDown() override {
        SetReportOutput(nullptr);
        tDocumentsTest::TearDown();
    }
    // Documents 1.. of the file set, each printed with its own setup, into one report.
    std::string Print(const std::string& headerFile, const std::vector<std::pair<tDocHeader, tDocumentPrintSetup>>& docs) {
        OpenReport("SK19", 120);
        int32_t record = 0;
        for (const auto& [header, setup] : docs) {
            // The setup goes in through the constructor, so a new print is made for each document,
            // while the report around the loop stays open and collects them all. The record number
            // passed on is 1-based.
            tDocumentPrint print(items, headerFile, setup);
            print.PrintDocument(header, ++record);
        }
        // The report has to be closed before its file is read back as a whole.
        CloseReport();
        return ::ReadBytes(folder / "SK19.TXT");
    }
    void ExpectGolden(const std::string& name, const std::string& actual) {
        // The path starts from RAVORO_TEST_SOURCE, which must be set in the environment.
        std::filesystem::path file =
            std::filesystem::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden/documents" / name;
        // With RAVORO_UPDATE_GOLDEN set, the actual report becomes the golden file and the
        // comparison below then reads it back and passes. The temporary stream closes at the end
        // of this statement, so the bytes are on disk before the file is opened for reading.
        if (std::getenv("RAVORO_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << actual;
        std::ifstream in(file, std::ios::binary);
        std::string expected = StreamBytes(in);
        EXPECT_TRUE(actual == expected) << "golden " << name << " differs:\n" << actual;
    }
    // firstRow is the number of rows in the file before the document's own, so 0 means that it
    // starts with the first row.
    static tDocHeader Header(const std::string& kind, const std::string& number, int32_t firstRow, uint16_t rows,
                             double amount) {
        tDocHeader header = TestHeader(kind, number, "150124", amount);
        header.FirstRow = firstRow;
        header.RowCount = rows;
        return header;
    }
    static tDocumentPrintSetup Setup(bool average, bool designation = false, bool formFeed = false) {
        tDocumentPrintSetup setup;
        setup.AveragePrices = average;
        setup.Designation = designation;
        setup.FormFeedFirst = formFeed;
        setup.IssuedBy = "Novák      "_cp;
        setup.ApprovedBy = "Svobodová  "_cp;
        return setup;
    }
    tTestItems items;
};

TEST_F(DocumentPrintTest, EveryKindOfDocumentPrintsItsForm) {
    // Rows lie in document order: the headers below skip 0, 2, 3 and 4 rows and take 2, 1, 1 and
    // 1, which uses up all five.
    WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{
                                TestDocRow(1, "101", "000000123", 3, 3.33, 10),   // average: 10 / 3
                                TestDocRow(1, "101", "000000999", 0, 0, 0),       // absent item, quantity 0
                                TestDocRow(2, "201", "000000123", 2, 12.5, 25),
                                TestDocRow(3, "301", "000000123", 10, 11, 15),
                                TestDocRow(4, "101", "000000123", 4, 13, 50)}));
    // A blank debit account together with a filled deviation account, on the fourth document only.
    tDocHeader noDebit = Header("101", "PR0044", 4, 1, 50);
    noDebit.DebitAccount.Set("      ");
    noDebit.DeviationAccount.Set("388000");
    std::string report = Print(kDocHeaderFile, {{Header("101", "PR0042", 0, 2, 10), Setup(true)},
                                                {Header("201", "VY0011", 2, 1, 25), Setup(true, true)},
                                                {Header("301", "PC0001", 3, 1, 15), Setup(false, false, true)},
                                                {noDebit, Setup(false)}});
    // Checked apart from the golden file, so it still holds when that file is being rewritten: 10
    // / 3 prints as 3.33 beside the amount 10.00.
    EXPECT_NE(report.find("      3.33       10.00 |"), std::string::npos);
    ExpectGolden("sk19_kinds.txt", report);
}

// A row past its columns (a quantity of eight places, an amount of eleven) prints whole; its line
// keeps the report's width, the gaps before the amount narrowing.
TEST_F(DocumentPrintTest, ARowPastItsColumnsPrintsItsNumbersWhole) {
    // The numbers agree with each other: 12345678.5 × 1000 = 12345678500.
    WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000123", 12345678.5, 1000, 12345678500)}));
    std::string report = Print(kDocHeaderFile, {{Header("101", "PR0042", 0, 1, 12345678500), Setup(false)}});
    std::size_t at = report.find("Šroub M8"_cp);
    ASSERT_NE(at, std::string::npos) << report;
    // Cuts out the line holding the item's name, from after the previous line feed up to the
    // carriage return, so the 120 below counts no line-end characters.
    std::string line = report.substr(report.rfind('\n', at) + 1, report.find('\r', at) - report.rfind('\n', at) - 1);
    EXPECT_EQ(line.size(), 120u);
    EXPECT_NE(line.find(" 12345678.50 "), std::string::npos) << line;
    EXPECT_NE(line.find(" 12345678500.00"), std::string::npos) << line;
}

TEST_F(DocumentPrintTest, MarkedDocumentsThatWouldOverflowThePageStartANewOne) {
    gPageLines = 50;
    std::vector<tDocRow> rows;
    // Thirty equal rows, ten for each of the three documents; ten at 12.50 make the 125 in their
    // headers.
    for (int i = 0; i < 30; ++i) rows.push_back(TestDocRow(1, "201", "000000123", 1, 12.5, 12.5));
    WriteBytes("skn1r.001", BytesOf(rows));
    OpenReport("SK19", 120);
    {
        // One print serves the whole batch, and its block ends before the report is closed. With
        // 50 lines to a page, 23 + 21 = 44 still fits, while 46 + 21 = 67 does not.
        tDocumentPrint print(items, "skn1h.001", Setup(false));
        print.PrintInBatch(Header("201", "VY0001", 0, 10, 125), 1);   // 0 + 21 fits in 50
        print.PrintInBatch(Header("201", "VY0002", 10, 10, 125), 2);  // 23 + 21 fits
        print.PrintInBatch(Header("201", "VY0003", 20, 10, 125), 3);  // 46 + 21 does not
    }
    CloseReport();
    std::ifstream in(folder / "SK19.TXT", std::ios::binary);
    std::string report = StreamBytes(in);
    std::vector<std::size_t> feeds;
    for (std::size_t at = report.find('\f'); at != std::string::npos; at = report.find('\f', at + 1)) feeds.push_back(at);
    // Exactly one form feed also means that none stands before the first document or after the
    // last.
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_LT(report.find("VY0001"), feeds[0]);
    EXPECT_LT(report.find("VY0002"), feeds[0]);
    EXPECT_GT(report.find("VY0003"), feeds[0]);
}

}  // namespace
