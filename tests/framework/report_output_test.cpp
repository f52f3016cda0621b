#include "framework/report_output.h"

#include "platform/codepage.h"
#include "platform/messages.h"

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

}  // namespace
