// The header and rows browsers on a file set: the rows shown from a header, SK19 of marked
// headers, the removal of a header, and the browsers as plain record accessors.
#include "documents/document_browsers.h"
#include "documents_fixture.h"
#include "framework/report_output.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/settings.h"
#include "stock/item_lookup.h"
#include "tests/runtime/other_holder.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Drives the header, row and item browsers with scripted keys against data files that each test
// writes afresh, then checks the report text, the position shown or the bytes on disk.
// WriteDocuments lays down the files, OpenAll binds the shared browser objects to them, and
// ShowModal plays the keys queued beforehand, so a script must be complete before that call. The
// browsers are closed before any file is compared. Page length and report hooks are global and are
// reset after each test.
class DocumentBrowsersTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
        // Saved before a test sets its own page length; the 64 of the page break test would
        // otherwise carry over into later tests.
        savedPageLines = gPageLines;
    }
    void TearDown() override {
        gPageLines = savedPageLines;
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        tDocumentsTest::TearDown();
    }
    static tDocHeader Header(const std::string& kind, const std::string& number, int32_t firstRow, uint16_t rows,
                             uint16_t seq) {
        tDocHeader header = TestHeader(kind, number, "150124");
        // FirstRow counts from 0 while browser records count from 1: FirstRow 2 means record 3 of
        // the row file.
        header.FirstRow = firstRow;
        header.RowCount = rows;
        header.Seq = seq;
        return header;
    }
    // Headers, and rows enough for them, of item 000000123.
    void WriteDocuments(const std::vector<tDocHeader>& headers, int rows) {
        WriteBytes(kDocHeaderFile, BytesOf(headers));
        std::vector<tDocRow> all;
        // The rows are identical, so a test has to tell them apart by record position. The count
        // must reach the highest FirstRow + RowCount, such as 60 + 50 = 110.
        for (int n = 0; n < rows; ++n) all.push_back(TestDocRow(1, "101", "000000123", 1, 2, 2));
        WriteBytes(kDocRowFile, BytesOf(all));
        WriteItems({TestItem("00001", "000000123", "Šroub"_cp, 10)});
    }
    void OpenAll() {
        fPVHlav().OpenDocumentHeaders(kDocHeaderFile);
        fPVRadk().OpenDocumentRows(kDocRowFile);
        fSK3().OpenItemFile("sk03.dta");
    }
    void CloseAll() {
        fSK3().CloseList();
        fPVRadk().CloseList();
        fPVHlav().CloseList();
    }
    std::string Report(const std::string& name) {
        return ::ReadBytes(folder / (name + ".TXT"));
    }
    int savedPageLines = 0;
};

TEST_F(DocumentBrowsersTest, MarkedDocumentsEachStartANewPageWhenTheyWouldOverflowIt) {
    WriteDocuments({Header("101", "PR0001", 0, 60, 1), Header("201", "VY0001", 60, 50, 2)}, 110);
    gPageLines = 64;
    tHeadless ui(132, 43);
    OpenAll();
    fPVHlav().GoToRecord(1, 2);
    // Two Inserts mark both documents, the first moving the cursor on to the second. All keys are
    // queued here and played by ShowModal.
    ui.Key(vkInsert).Key(vkInsert).Key(vkF10).Key(vkEscape).Key(vkEscape).Key(vkEscape);
    fPVHlav().ShowModal();
    CloseAll();
    std::string report = Report("SK19");
    std::size_t firstFeed = report.find("\f"), receipt = report.find("PŘÍJEMKA"_cp);
    std::size_t secondFeed = report.find("\f", firstFeed + 1), issue = report.find("VÝDEJKA"_cp);
    ASSERT_NE(firstFeed, std::string::npos);
    EXPECT_LT(firstFeed, receipt) << "0 + 11 + 60 > 64: the first document starts a page too";
    ASSERT_NE(secondFeed, std::string::npos);
    EXPECT_LT(receipt, secondFeed);
    EXPECT_LT(secondFeed, issue) << "73 + 11 + 50 > 64";
    // Two feeds in all, although the first document's 11 + 60 = 71 lines are more than one page of
    // 64: a document is not broken inside.
    EXPECT_EQ(report.find("\f", secondFeed + 1), std::string::npos);
    EXPECT_NE(report.find(" Vyd.množ. MJ        Cena  Vyd.částka |"_cp), std::string::npos)
        << "the issue heading is one blank longer than the register's";
    EXPECT_NE(report.find("Šroub"_cp), std::string::npos) << "item names through the item lookup";
    // Printing uses the marks up; the browser object is shared, so marks left standing would
    // outlast this window.
    EXPECT_EQ(fPVHlav().MarkedCount, 0);
}

TEST_F(DocumentBrowsersTest, EnterShowsTheRowsFromTheHeadersFirstRow) {
    WriteDocuments({Header("101", "PR0001", 0, 2, 1), Header("101", "PR0002", 2, 3, 2)}, 5);
    struct Case {
        int header;
        int row;
    };
    for (const Case& c : std::vector<Case>{{1, 1}, {2, 3}}) {
        tHeadless ui(132, 43);
        OpenAll();
        fPVHlav().GoToRecord(c.header, 2);
        int shown = 0;
        // CurrentRecord is read while the rows are still on screen; the first Escape then leaves
        // the rows and the second the headers.
        ui.Key(vkEnter).Do([&] { shown = fPVRadk().CurrentRecord; }).Key(vkEscape).Key(vkEscape);
        fPVHlav().ShowModal();
        CloseAll();
        EXPECT_EQ(shown, c.row) << "first row index " << (c.row - 1);
        EXPECT_TRUE(ui.ScriptDone());
    }
}

TEST_F(DocumentBrowsersTest, F8RemovesTheHeaderAndLeavesTheRows) {
    std::vector<tDocHeader> headers{Header("101", "PR0001", 0, 1, 1), Header("101", "PR0002", 1, 1, 2),
                                    Header("201", "VY0001", 2, 1, 3)};
    WriteDocuments(headers, 3);
    std::string rows = ReadBytes(kDocRowFile);
    struct Case {
        int header;
        std::vector<tDocHeader> left;
    };
    // The cases build on each other, as the file is not rewritten between them: the last of three
    // headers goes, then the first of the remaining two, leaving headers[1].
    for (const Case& c : std::vector<Case>{{3, {headers[0], headers[1]}}, {1, {headers[1]}}}) {
        tHeadless ui(132, 43);
        OpenAll();
        fPVHlav().GoToRecord(c.header, 2);
        ui.Key(vkF8).Key(vkEscape);
        fPVHlav().ShowModal();
        EXPECT_EQ(fPVHlav().RecordCount, static_cast<int>(c.left.size()));
        CloseAll();
        EXPECT_EQ(ReadBytes(kDocHeaderFile), BytesOf(c.left));
        // FirstRow is a position in this file, so the rows must not move: headers[1] keeps
        // FirstRow 1, which would miss its row if row 0 were taken out.
        EXPECT_EQ(ReadBytes(kDocRowFile), rows);
    }
    // Another workstation in the file: nothing is removed.
    tOtherHolder other(kDocHeaderFile);
    // The holder lives to the end of the test, so the file is held while the browser opens it,
    // refuses F8 and closes.
    ASSERT_TRUE(other.Held);
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    OpenAll();
    ui.Key(vkF8).Key(vkEscape);
    fPVHlav().ShowModal();
    CloseAll();
    EXPECT_EQ(ReadBytes(kDocHeaderFile), BytesOf(std::vector<tDocHeader>{headers[1]}));
    EXPECT_TRUE(Logged("Se souborem se pracuje"_cp));
}

TEST_F(DocumentBrowsersTest, TwoInstancesServeTwoFileSetsWithoutAWindow) {
    WriteDocuments({Header("101", "PR0001", 0, 2, 1)}, 2);
    std::filesystem::create_directories(folder / "OTHER");
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the browser opens the file.
    std::ofstream(folder / "OTHER" / "sk01h.dta", std::ios::binary)
        << BytesOf(Header("201", "VY0009", 0, 1, 7));
    tHeadless ui;
    TfPVHlav& own = fPVHlav();
    TfPVHlav& other = fPVHlav_2();
    own.OpenDocumentHeaders(kDocHeaderFile);
    other.OpenDocumentHeaders("=D:\\OTHER\\sk01h.dta");
    ASSERT_EQ(other.RecordCount, 1);
    other.ReadRecord(1);
    // Header is the record buffer of its instance: ReadRecord fills it, AppendRecord and
    // WriteRecord store it. The append comes before RowCount becomes 5, so that change reaches the
    // other file alone.
    own.Header = other.Header;
    own.AppendRecord();
    other.Header.RowCount = 5;
    other.WriteRecord(1);
    own.CloseList();
    other.CloseList();
    std::vector<tDocHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1].DocNo.Get(), "VY0009");
    std::ifstream in(folder / "OTHER" / "sk01h.dta", std::ios::binary);
    std::string bytes = StreamBytes(in);
    EXPECT_EQ(RecordsOf<tDocHeader>(bytes).at(0).RowCount, 5);
}

}  // namespace
