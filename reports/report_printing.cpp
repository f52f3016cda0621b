/*
 * Holds the one pointer through which the viewer's print calls go. It starts at a default object
 * whose calls just show a message, so ReportPrinting has something to return before
 * SetReportPrinting installs a real implementation.
 */
#include "reports/report_printing.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {

class tMissingReportPrinting : public tReportPrinting {
public:
    void ChooseDensity(tViewedReport&) override { Say(); }
    void SetRepeatCount(tViewedReport&) override { Say(); }
    void PrintRaw(tViewedReport&) override { Say(); }
    void PrintOnPrinter(tViewedReport&) override { Say(); }
    void SendPrinterInit(tViewedReport&) override { Say(); }
    void SendLineFeed(tViewedReport&) override { Say(); }
    void SendFormFeed(tViewedReport&) override { Say(); }
    void PrintToFolder(tViewedReport&) override { Say(); }
    void PrintGraphicPages(tViewedReport&) override { Say(); }
    void SaveWindowPicture(tViewedReport&) override { Say(); }

private:
    static void Say() { Messages().ShowMessage("Tisk není k dispozici"_cp); }
};

tMissingReportPrinting gMissingPrinting;
tReportPrinting* gPrinting = &gMissingPrinting;

}  // namespace

void SetReportPrinting(tReportPrinting* printing) {
    // nullptr falls back to the default object, so gPrinting is never null and ReportPrinting can
    // dereference it unchecked.
    gPrinting = printing ? printing : &gMissingPrinting;
}

tReportPrinting& ReportPrinting() { return *gPrinting; }
