#include "closing/report_pages.h"

#include "framework/report_output.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "tests/framework/data_folder_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The lines as the text file shows them, without the blanks that pad them to the width.
class tRecordingOutput : public tReportOutput {
public:
    void OpenReport(const std::string&, int) override {}
    void PrintLine(std::string_view line) override {
        Lines.emplace_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    void PrintCsvLine(const std::string&) override {}
    void CloseReport() override {}
    std::vector<std::string> Lines;
};

// Lines "<first>".."<first + count - 1>", some longer than the pages' width.
std::vector<std::string> Numbered(int first, int count) {
    std::vector<std::string> lines;
    for (int n = first; n < first + count; ++n) lines.push_back(std::to_string(n) + (n % 3 == 0 ? "-too-long" : ""));
    return lines;
}

// What the pages print: the lines printed one by one, or each group after the first as a block.
std::pair<std::vector<std::string>, int> Print(const std::vector<std::vector<std::string>>& groups, bool blocks) {
    tRecordingOutput output;
    SetReportOutput(&output);
    tReportPages* self = nullptr;
    tReportPages pages(6, 3, [&self] {
        PrintLine("title " + std::to_string(self->Page));
        PrintLine("columns");
    });
    self = &pages;
    tReportBlock block(6);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!blocks || g == 0) {
            for (const std::string& line : groups[g]) pages.Line(line);
            continue;
        }
        block.Clear();
        for (const std::string& line : groups[g]) block.Add(line);
        pages.Lines(block);
    }
    SetReportOutput(nullptr);
    return {output.Lines, pages.Page};
}

// A block breaks its pages where its lines printed one by one would: after gPageLines lines,
// a block starting the report, on a page partly full, spanning pages, and on pages too short
// for their own heading, which then hold one line each.
TEST(ReportPages, ABlockIsPagedAsItsLinesOneByOne) {
    struct Case {
        int PageLines;
        std::vector<std::vector<std::string>> Groups;
    };
    std::vector<Case> cases = {
        {8, {{}, Numbered(0, 5)}},
        {8, {Numbered(0, 4), Numbered(4, 30), {}, Numbered(34, 1), Numbered(35, 6)}},
        {5, {Numbered(0, 2), Numbered(2, 3), Numbered(5, 3)}},
        {3, {Numbered(0, 1), Numbered(1, 7)}},
        {2, {Numbered(0, 2), Numbered(2, 5)}},
        {0, {{}, Numbered(0, 4)}},
    };
    int saved = gPageLines;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.PageLines);
        gPageLines = test.PageLines;
        auto expected = Print(test.Groups, false);
        auto actual = Print(test.Groups, true);
        EXPECT_EQ(actual.first, expected.first);
        EXPECT_EQ(actual.second, expected.second);
    }
    gPageLines = saved;
}

class ReportPagesFileTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        InstallReportFiles();
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        tDataFolderTest::TearDown();
    }
};

// A line laid out before the page it starts: the heading printed in between is cut at the
// width, as headings are, and the line that a number wider than its column made longer gives up
// blanks of its gaps instead, its last column kept; first on its page as further down it.
TEST_F(ReportPagesFileTest, TheLineAfterAHeadingIsFittedByItsOwnNumbers) {
    int saved = gPageLines;
    gPageLines = 3;
    tReportPages pages(30, 2, [] { PrintLine("Firma s.r.o.   STAV ZASOB   L:  1"); });
    OpenReport("PAGES", 30);
    for (double value : {1234567890.5, 2345678901.25, 3.5}) pages.Line("00001 Sklad     " + FormatPic("#######.##-", value) + "  7");
    CloseReport();
    gPageLines = saved;
    EXPECT_EQ(::ReadBytes(folder / "PAGES.TXT"), "\f                             \r\n"
                                                 "Firma s.r.o.   STAV ZASOB   L:\r\n"
                                                 "00001 Sklad  1234567890.50   7\r\n"
                                                 "00001 Sklad  2345678901.25   7\r\n"
                                                 "\f                             \r\n"
                                                 "Firma s.r.o.   STAV ZASOB   L:\r\n"
                                                 "00001 Sklad           3.50   7\r\n");
}

}  // namespace
