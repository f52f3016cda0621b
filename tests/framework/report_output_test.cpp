#include "framework/report_output.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class tRecordingOutput : public tReportOutput {
public:
    void OpenReport(const std::string& name, int width) override {
        Calls.push_back("open " + name + " " + std::to_string(width));
    }
    void PrintLine(std::string_view line) override { Calls.push_back("line " + std::string(line)); }
    void PrintCsvLine(const std::string& line) override { Calls.push_back("csv " + line); }
    void CloseReport() override { Calls.push_back("close"); }
    std::vector<std::string> Calls;
};

TEST(ReportOutput, CallsReachTheInstalledImplementationAndSayNotAvailableWithout) {
    tRecordingMessages messages;
    tScopedMessageSink scopedSink(messages);

    OpenReport("Paragon", 20);
    PrintLine("100");
    CloseReport();
    ShowReport("Paragon");
    EXPECT_EQ(messages.Log, (std::vector<std::string>{
                                "message: " + "Tiskové sestavy nejsou k dispozici"_cp,
                                "message: " + "Prohlížeč sestav není k dispozici"_cp}));

    tRecordingOutput output;
    SetReportOutput(&output);
    OpenReport("Paragon", 20);
    PrintLine("100");
    PrintCsvLine("100;");
    CloseReport();
    SetReportOutput(nullptr);
    EXPECT_EQ(output.Calls, (std::vector<std::string>{"open Paragon 20", "line 100", "csv 100;", "close"}));
    EXPECT_EQ(messages.Log.size(), 2u);
}

// A line that a number laid out whole made longer than the report's width gives up blanks of
// its gaps (the longest first, one staying) before anything is cut; any other line is cut at the
// width, as reports that cut their headings expect; and a block's line is fitted alike.
TEST(ReportOutput, ALineGrownByAWholeNumberNarrowsItsGapsAndOthersAreCut) {
    std::string room;
    std::string grown = "Plech     " + FormatPic("######.##-", 12345678.9) + "    kg  " + FormatPic("####.##", 12.5);
    EXPECT_EQ(grown.size(), 38u);
    EXPECT_EQ(FitReportLine(grown, 33, room), "Plech   12345678.90   kg    12.50");
    std::string heading = "Firma s.r.o.    PŘEHLED ZÁSOB    L:  1"_cp;
    EXPECT_EQ(FitReportLine(heading, 30, room), heading.substr(0, 30)) << "no number grew: cut";
    EXPECT_EQ(FitReportLine("Plech   " + FormatPic("###", 12345) + "  ", 8, room), "Plech 12") << "too long even so: cut";
    // A page heading printed once the line was laid out, before the line itself: each is judged
    // by its own text.
    std::string first = "Plech     " + FormatPic("######.##-", 23456789.1) + "    kg  " + FormatPic("####.##", 12.5);
    EXPECT_EQ(FitReportLine(heading, 30, room), heading.substr(0, 30));
    EXPECT_EQ(FitReportLine("", 30, room), "");
    EXPECT_EQ(FitReportLine(first, 33, room), "Plech   23456789.10   kg    12.50");

    tReportBlock block(36);
    block.Add("Deska     " + FormatPic("######.##-", -12345678.9) + "    kg  " + FormatPic("####.##", 1));
    EXPECT_EQ(block.Line(0), "Deska    12345678.90-    kg     1.00");
}

}  // namespace
