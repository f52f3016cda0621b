#pragma once
// A report printed as graphic pages (Shift+F10, "Tisk s razítkem ['F10]"): each line becomes a
// label on the page form, up to 70 a page; the marks "..... razítko ....." and "..... QRT ....."
// place the signature stamp podpis.bmp and the code picture QRT.bmp of the current folder.
// All pages of one print are one job.
#include "platform/print/print_page.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "reports/print_settings.h"

#include <string>
#include <vector>

class TfStranka : public tForm {
public:
    TfStranka();

    tLabel Label1{this, "Label1"};      // the reference font of the lines
    tImage iRazitko{this, "iRazitko"};  // the stamp
    tImage IQRT{this, "IQRT"};          // the code picture

    // The pages go to sink while it is set.
    tPageSink* Sink = nullptr;

    void ResetPage();
    void BuildPageLine(std::string line);
    void ClearPage();  // prints the page when it holds lines

private:
    std::vector<tLabel*> Lines;
    int Y = 0, LineStep = 16;
    bool Condensed = false;
    bool PlacePicture(std::string& line, const std::string& mark, const char* file, tImage& image);
};

TfStranka& fStranka();

// The report's lines as graphic pages into sink.
void PrintReportGraphicPages(tPrintLines& lines, tPageSink& sink);
// ... on the default printer; false when nothing was printed.
bool PrintReportGraphic(tPrintLines& lines, const std::string& title, const std::string& pdfProgramPath);
