#include "framework/report_output.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {

// Stand-ins until the report layer and the viewer are installed: a report routine that runs
// anyway tells the user once, at its start, and its lines go nowhere.
class tMissingReportOutput : public tReportOutput {
public:
    void OpenReport(const std::string&, int) override {
        Messages().ShowMessage("Tiskové sestavy nejsou k dispozici"_cp);
    }
    void PrintLine(const std::string&) override {}
    void PrintCsvLine(const std::string&) override {}
    void CloseReport() override {}
};

class tMissingReportViewer : public tReportViewer {
public:
    void ShowReport(const std::string&, int) override {
        Messages().ShowMessage("Prohlížeč sestav není k dispozici"_cp);
    }
};

tMissingReportOutput gMissingOutput;
tMissingReportViewer gMissingViewer;
tReportOutput* gOutput = &gMissingOutput;
tReportViewer* gViewer = &gMissingViewer;

}  // namespace

void SetReportOutput(tReportOutput* output) { gOutput = output ? output : &gMissingOutput; }
void SetReportViewer(tReportViewer* viewer) { gViewer = viewer ? viewer : &gMissingViewer; }

void OpenReport(const std::string& name, int width) { gOutput->OpenReport(name, width); }
void PrintLine(const std::string& line) { gOutput->PrintLine(line); }
void PrintCsvLine(const std::string& line) { gOutput->PrintCsvLine(line); }
void CloseReport() { gOutput->CloseReport(); }

void ShowReport(const std::string& name) { gViewer->ShowReport(name, 1); }
void ShowReportInSecondViewer(const std::string& name) { gViewer->ShowReport(name, 2); }
