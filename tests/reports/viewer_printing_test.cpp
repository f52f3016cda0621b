/*
 * Runs the print services on a fake report, without a viewer window or keys. Each test sets the
 * lines, the marks and the current line, calls a service through ReportPrinting(), and reads back
 * what reached the port file, the PDF, the spooler or the print folder. Marks replace the current
 * line as the choice of what to print, except for the print folder.
 */
#include "print_fixture.h"
#include "reports/print_services.h"
#include "runtime/master_job.h"
#include "runtime/params.h"

#include <set>

namespace {

// A viewed report without its window: the lines, the marks and the current line.
class tFakeReport : public tViewedReport {
public:
    std::vector<std::string> Lines;
    std::set<int> Marks;
    int Current = 1;
    std::string Path;
    tForm Form{"fPozri"};

    int LineCount() const override { return static_cast<int>(Lines.size()); }
    int LineLength() const override { return 20; }
    // Lines are numbered from 1, so Line(1) is Lines[0]. There is no range check: n has to lie
    // within 1 to LineCount().
    std::string Line(int n) override { return Lines[static_cast<std::size_t>(n - 1)]; }
    bool IsLineMarked(int n) const override { return Marks.count(n) > 0; }
    int MarkedLineCount() const override { return static_cast<int>(Marks.size()); }
    int CurrentLine() const override { return Current; }
    std::string ReportPath() const override { return Path; }
    tForm& Window() override { return Form; }
};

class ViewerPrintingTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        InstallPrinting();
        Report.Lines = {"one", "two", "three", "four"};
        Report.Path = "SK41.TXT";
        SetInstallation("LPT1", (Root / "lpt1").string());
    }
    void TearDown() override {
        SetCommonDialogs(nullptr);
        SetReportPrinting(nullptr);
        PrintTest::TearDown();
    }
    tFakeReport Report;
};

}  // namespace

TEST_F(ViewerPrintingTest, PrintsFromTheCurrentLineOrOnlyTheMarkedLines) {
    Report.Current = 3;
    ReportPrinting().PrintRaw(Report);
    EXPECT_EQ(ReadBytes(Root / "lpt1"), "\x12three\r\nfour\r\n");
    Report.Marks = {1, 4};
    ReportPrinting().PrintRaw(Report);
    EXPECT_EQ(ReadBytes(Root / "lpt1"), "\x12one\r\nfour\r\n");

    SetReg("sys.par", "TiskDefault", "PDF soubor");
    ReportPrinting().PrintOnPrinter(Report);
    EXPECT_NE(PdfText(Start / "SK41.pdf").find("four"), std::string::npos);
    EXPECT_EQ(PdfText(Start / "SK41.pdf").find("two"), std::string::npos);
    SetReg("sys.par", "TiskDefault", "q1");
    ReportPrinting().PrintGraphicPages(Report);
    // Only the graphic pages are counted here, as the PDF before them went to a file and made no
    // job.
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(JobArgs(0), (std::vector<std::string>{"-d", "q1", "-t", "SK41.TXT"}));
    EXPECT_NE(PdfText(JobData(0)).find("one"), std::string::npos);
}

TEST_F(ViewerPrintingTest, PrintFolderTakesTheLinesFromTheCurrentOne) {
    fs::create_directories(Root / "C" / "printer");
    SetDriveRoot('C', (Root / "C").string());
    Report.Current = 2;
    Report.Marks = {1};  // marks do not choose the lines of the print folder
    ReportPrinting().PrintToFolder(Report);
    EXPECT_EQ(ReadBytes(Root / "C" / "printer" / "print001.txt"), "two\r\nthree\r\nfour\r\n");
}
