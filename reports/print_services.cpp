/*
 * Connects the viewer's print keys and the framework's common dialogs to the print functions of
 * the report layer. Most viewer prints wrap the report in a tViewerLines, which hands out the
 * chosen lines one by one, and pass it on, for page prints with a title and a PDF path. Only the
 * raw print unmarks what it printed, and only after success. InstallPrinting registers the two
 * objects that receive the calls.
 */
#include "reports/print_services.h"

#include "framework/list_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/dialogs.h"
#include "reports/form_printing.h"
#include "reports/graphic_pages.h"
#include "reports/page_printing.h"
#include "reports/print_settings.h"
#include "reports/raw_printing.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/params.h"

#include <algorithm>

namespace {

// The lines of the viewed report from first to last, or only the marked ones; the marked lines
// printed are remembered so that a print that unmarks them can.
class tViewerLines : public tPrintLines {
public:
    tViewerLines(tViewedReport& report, int first, int last, bool markedOnly)
        : Report(report), First(std::max(first, 1)), At(First), Last(std::min(last, report.LineCount())),
          MarkedOnly(markedOnly) {}

    // From the current line to the last; when lines are marked, the marked lines from line 1.
    static tViewerLines Chosen(tViewedReport& report) {
        bool marked = report.MarkedLineCount() > 0;
        return tViewerLines(report, marked ? 1 : report.CurrentLine(), report.LineCount(), marked);
    }

    bool Next(std::string& line) override {
        while (At <= Last) {
            int n = At++;
            if (MarkedOnly && !Report.IsLineMarked(n)) continue;
            if (MarkedOnly) Printed.push_back(n);
            line = Report.Line(n);
            return true;
        }
        return false;
    }

    // Printed is emptied as well, or a print that reads the lines twice would hold each marked
    // line two times.
    void Rewind() override {
        At = First;
        Printed.clear();
    }

    void UnmarkPrinted() {
        auto* list = dynamic_cast<TfRol*>(&Report.Window());
        if (!list) return;
        // A mark may have gone since the line was read. Testing it first lowers MarkedCount once
        // for each mark really removed.
        for (int n : Printed) {
            if (!list->IsMarked(n)) continue;
            list->UnmarkRecord(n);
            --list->MarkedCount;
        }
        list->Redraw();
    }

private:
    tViewedReport& Report;
    int First, At, Last;
    bool MarkedOnly;
    std::vector<int> Printed;
};

// A page print of a report goes into <report>.pdf beside it when the PDF file is chosen.
std::string PdfBesideReport(const std::string& reportPath) {
    // A dot starts an extension only after the last backslash: "a.b\list" becomes "a.b\list.pdf",
    // while "list.txt" becomes "list.pdf".
    std::size_t slash = reportPath.find_last_of('\\');
    std::size_t dot = reportPath.find_last_of('.');
    std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? reportPath.substr(0, dot)
                                                                                               : reportPath;
    return base + ".pdf";
}

std::string ReportTitle(const std::string& reportPath) {
    std::size_t slash = reportPath.find_last_of('\\');
    return slash == std::string::npos ? reportPath : reportPath.substr(slash + 1);
}

}  // namespace

// The leading :: picks the free function; the plain name would find this class's own method.
void tViewerPrinting::ChooseDensity(tViewedReport&) { ::ChooseDensity(); }

void tViewerPrinting::SetRepeatCount(tViewedReport&) { ::SetRepeatCount(); }

void tViewerPrinting::PrintRaw(tViewedReport& report) {
    tViewerLines lines = tViewerLines::Chosen(report);
    if (PrintReportLpt(lines)) lines.UnmarkPrinted();
}

void tViewerPrinting::PrintOnPrinter(tViewedReport& report) {
    tViewerLines lines = tViewerLines::Chosen(report);
    PrintReportWindows(lines, ReportTitle(report.ReportPath()), PdfBesideReport(report.ReportPath()));
}

void tViewerPrinting::SendPrinterInit(tViewedReport&) { ::SendPrinterInit(); }
void tViewerPrinting::SendLineFeed(tViewedReport&) { ::SendLineFeed(); }
void tViewerPrinting::SendFormFeed(tViewedReport&) { ::SendFormFeed(); }

void tViewerPrinting::PrintToFolder(tViewedReport& report) {
    auto* list = dynamic_cast<TfRol*>(&report.Window());
    // Both ends of the range must be set to print a block; otherwise the print runs from the
    // current line to the end. Single marks play no part here, as markedOnly is false.
    bool block = list && list->RangeStart > 0 && list->RangeEnd > 0;
    tViewerLines lines(report, block ? list->RangeStart : report.CurrentLine(),
                       block ? list->RangeEnd : report.LineCount(), false);
    PrintToSpoolFolder(lines);
}

void tViewerPrinting::PrintGraphicPages(tViewedReport& report) {
    tViewerLines lines = tViewerLines::Chosen(report);
    PrintReportGraphic(lines, ReportTitle(report.ReportPath()), PdfBesideReport(report.ReportPath()));
}

void tViewerPrinting::SaveWindowPicture(tViewedReport& report) {
    MakeDirPath(DataPath("DOKLADYx\\AAA.jpg"));
    SaveWindowImage(report.Window(), DataPath("DOKLADYx\\AAA.jpg"), 1);
    Messages().ShowMessage("Hotovo");
}

bool tPrintingDialogs::ChooseFileToOpen(std::string& fileName) {
    tOpenDialog dialog;
    if (!dialog.Execute()) return false;
    // The dialog's name is UTF-8 and the program's strings are CP1250. On cancel fileName keeps
    // its old value.
    fileName = Utf8ToCp1250(dialog.FileName);
    return true;
}

void tPrintingDialogs::PrintFormImage(tForm& form) { PrintWindowPicture(form); }

void tPrintingDialogs::PrintFormControls(tForm& form) { ::PrintFormControls(form, 0, 0, 1.0, 1.0); }

void tPrintingDialogs::ChoosePrinter() { ChooseDefaultPrinter(); }

bool tPrintingDialogs::ChoosePicturePrinter(double& scaleX, double& scaleY) {
    // The choice is kept in PicturePrinter for PrintPicture, so this call has to come first. On
    // cancel the scales stay as they were.
    if (!ChoosePrintTarget(PicturePrinter)) return false;
    InitPrinterScale();
    scaleX = gPrinterScaleX;
    scaleY = gPrinterScaleY;
    return true;
}

// The rectangle's edges are dots of the page: the picture fills it from its left top corner.
void tPrintingDialogs::PrintPicture(const tPicture& picture, const tPrintRect& rect) {
    // The last two values are width and height, not edges: Left 100 and Right 400 give a width of
    // 300.
    PrintPictureInto(picture, {rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top}, PicturePrinter,
                     "obrazek", "obrazek.pdf");
}

void ChooseDefaultPrinter() {
    std::string printer;
    if (ChoosePrintTarget(printer)) SetReg(kPrinterSettings, kDefaultPrinterKey, printer);
}

void InstallPrinting() {
    // Static, because the setters receive plain pointers that must stay valid after this function
    // returns.
    static tPrintingDialogs dialogs;
    static tViewerPrinting viewer;
    SetCommonDialogs(&dialogs);
    SetReportPrinting(&viewer);
}
