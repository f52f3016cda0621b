// An overview that stops half way: the pages of =sk01.wrk that the pass is done with are freed
// behind it, so a run that stops after freeing some takes the file away with it, as a finished
// run would; one that stops before keeps the selection whole.
#include "document_selection_fixture.h"

#include "framework/pick_list.h"
#include "framework/report_output.h"
#include "platform/io_error.h"
#include "reports/report_files.h"
#include "runtime/file_helpers.h"
#include "stockreports/document_line.h"
#include "stockreports/order_overview.h"
#include "tests/record_bytes.h"

#include <cstdio>

namespace {

// The report files, but a line holding the text given fails as a full disk would.
class tFailingReport : public tReportOutput {
public:
    explicit tFailingReport(std::string failAt) : FailAt(std::move(failAt)) {}
    void OpenReport(const std::string& name, int width) override { TheReportFiles().OpenReport(name, width); }
    void PrintLine(std::string_view line) override {
        if (line.find(FailAt) != std::string::npos) throw tIoError(101, "SK17.TXT");
        TheReportFiles().PrintLine(line);
    }
    void PrintCsvLine(const std::string& line) override { TheReportFiles().PrintCsvLine(line); }
    void CloseReport() override { TheReportFiles().CloseReport(); }

private:
    std::string FailAt;
};

std::string Number(const char* format, int n) {
    char text[16];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// More lines than one step of the freeing: job orders of 1,000 lines, a new item every line.
std::string SelectedLines() {
    const int count = static_cast<int>(tHeldContent::kFreeStep / sizeof(tDocumentLine)) + 10'000;
    std::vector<tDocumentLine> lines(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        tDocumentLine& line = lines[static_cast<std::size_t>(i)];
        line.Warehouse.Set("00001");
        line.ItemNo.Set(Number("%09d", i % 1000));
        line.DocNo.Set("VY0001");
        line.Job.Set(Number("ZAK%07d", i / 1000));
        line.MovementKind.Set("200");
        line.Quantity = 1.0;
        line.Amount = 2.5;
    }
    return Bytes(lines);
}

// The open period 007 of the document selection's tests; the report files back in place after.
class OverviewStopTest : public DocumentSelectionTest {
protected:
    void TearDown() override {
        InstallReportFiles();
        DocumentSelectionTest::TearDown();
    }
};

TEST_F(OverviewStopTest, AStopAfterFreedLinesTakesTheFileAStopBeforeKeepsIt) {
    struct Case {
        std::string FailAt;  // a line of the report
        bool FileKept;
    };
    const std::string lines = SelectedLines();
    for (const Case& c : std::vector<Case>{{"ZAK0000000", true}, {"Celkem výdej"_cp, false}}) {
        SCOPED_TRACE(c.FailAt);
        WriteBytes(Start / "sk01.wrk", lines);
        DeleteFiles(kLastPicksFile);  // the print choice would offer the mode picked last
        Ui().Key('A', ssCtrl).Text("1").Key(vkDown).Key('A', ssCtrl).Text("10").Key(vkEnter);
        Ui().Key(vkDown).Key(vkDown).Key(vkEnter);  // the totals of the job orders only
        tFailingReport failing(c.FailAt);
        SetReportOutput(&failing);
        try {
            PrintOverviewByOrder("V");
            ADD_FAILURE() << "no stop at " << c.FailAt;
        } catch (const tIoError& error) {
            EXPECT_EQ(error.Code, 101);  // the report's own error, as it was raised
        }
        InstallReportFiles();
        WaitForBackgroundReleases();
        if (c.FileKept) {
            EXPECT_EQ(ReadBytes(Start / "sk01.wrk"), lines);
        } else {
            EXPECT_FALSE(fs::exists(Start / "sk01.wrk"));
        }
    }
}

}  // namespace
