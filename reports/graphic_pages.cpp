/*
 * Collects report lines as labels on one shared form and draws that form as a page when it is
 * full, at a form feed and at the end of the report. PrintReportGraphic opens the job, and
 * PrintReportGraphicPages feeds it as the sink. The sink must be set before the first line,
 * because a page cleared without one is discarded undrawn. Y is the running position that text
 * lines and pictures both push down.
 */
#include "reports/graphic_pages.h"

#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/ui/picture.h"
#include "reports/form_printing.h"
#include "runtime/file_helpers.h"
#include "runtime/text_format.h"

#include <cstdio>

namespace {

constexpr int kLinesPerPage = 70;
// The cut starts at the mark and also takes the text right of it, up to this many characters.
constexpr std::size_t kMarkCut = 100;

}  // namespace

TfStranka::TfStranka() : tForm("fStranka") {
    Caption = "Stránka"_cp;
    SetBounds(0, 0, 773, 640);
    // Invisible controls are skipped in drawing, so this label only lends its font and the
    // pictures wait until their mark is found.
    Label1.Visible = false;
    Label1.Font.Name = "Courier New";
    Label1.Font.Size = 10;  // the height -13 of a 96-dpi screen
    iRazitko.Visible = false;
    iRazitko.AutoSize = true;
    IQRT.SetBounds(0, 0, 105, 105);
    IQRT.Visible = false;
}

TfStranka& fStranka() { return TheForm<TfStranka>(); }

void TfStranka::ResetPage() {
    // Labels left from an earlier print are freed without being printed.
    for (tLabel* label : Lines) Free(*label);
    Lines.clear();
    Condensed = PrintDensity() == 3;
    LineStep = 16;
    Y = 0;
}

// Makes room for the picture in the flow of lines: with Y 100, step 12 and height 50 its top is
// 112 and Y becomes 162, so a condensed-off line follows at 174. A mark at index 10 puts the left
// edge at 8 * 11 = 88. Without a usable file the line keeps its mark.
bool TfStranka::PlacePicture(std::string& line, const std::string& mark, const char* file, tImage& image) {
    std::size_t at = line.find(mark);
    if (at == std::string::npos || FileLength(file) <= 2) return false;
    try {
        image.LoadFromFile(MapHostPath(file));
    } catch (const std::exception&) {
        return false;  // a damaged picture leaves the mark printed as text
    }
    image.Width = image.Picture.Width;
    image.Height = image.Picture.Height;
    image.Visible = true;
    Y += LineStep;
    image.Top = Y;
    image.Left = 8 * static_cast<int>(at + 1);
    line.erase(at, kMarkCut);
    Y += image.Height;
    return true;
}

void TfStranka::BuildPageLine(std::string line) {
    if (!line.empty() && line[0] == 12) {
        ClearPage();
        return;
    }
    // The density switched here holds for the following lines too, across pages.
    if (!line.empty() && line[0] == 15) Condensed = true, line.erase(0, 1);
    if (!line.empty() && line[0] == 18) Condensed = false, line.erase(0, 1);
    PlacePicture(line, "..... razítko ....."_cp, "podpis.bmp", iRazitko);
    PlacePicture(line, "..... QRT .....", "QRT.bmp", IQRT);
    if (Lines.size() >= kLinesPerPage) ClearPage();
    char name[16];
    // Numbered from l0001 on each page; the names can repeat because ClearPage frees the old
    // labels.
    std::snprintf(name, sizeof name, "l%04d", static_cast<int>(Lines.size() + 1));
    tLabel& label = Create<tLabel>(name);
    label.Caption = line;
    label.Font.Name = Label1.Font.Name;
    label.Font.Style = Label1.Font.Style;
    label.Font.Size = Condensed ? 7 : 10;
    LineStep = Condensed ? 9 : 12;
    label.Left = 20;
    Y += LineStep;
    label.Top = Y;
    Lines.push_back(&label);
}

void TfStranka::ClearPage() {
    // Form feeds in a row therefore give no blank pages.
    if (Lines.empty()) return;
    if (Sink) {
        tPrintPage page;
        DrawFormControls(*this, page, 1, 1, 1.0, 1.0);
        Sink->PrintPage(page);
    }
    for (tLabel* label : Lines) Free(*label);
    Lines.clear();
    Y = 0;
    iRazitko.Visible = false;
}

void PrintReportGraphicPages(tPrintLines& lines, tPageSink& sink) {
    TfStranka& page = fStranka();
    page.Sink = &sink;
    page.ResetPage();
    std::string line;
    while (lines.Next(line)) page.BuildPageLine(TrimRightBlanks(line));
    // Prints the last, partly filled page, so the sink may be detached only afterwards.
    page.ClearPage();
    page.Sink = nullptr;
}

bool PrintReportGraphic(tPrintLines& lines, const std::string& title, const std::string& pdfProgramPath) {
    tPrintingWindow wait;
    tPrintTarget target = PrintTargetFor(DefaultPrinter(), title, pdfProgramPath);
    tPrintJob job(target);
    PrintReportGraphicPages(lines, job);
    return FinishPrintJob(job, target);
}
