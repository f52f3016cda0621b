#pragma once
// Printing of the report shown in the viewer: on the printer through the page model, raw to a
// character printer or into the print folder, and as graphic pages. The viewer's print keys and
// menu entries call these; the printing module installs its implementation at start-up. Until
// then every call says that printing is not available.
//
// The printer sees the report through tViewedReport, so it needs nothing of the viewer window
// beyond these calls.
#include <string>

class tForm;

// The report open in a viewer, as the printing reads it.
class tViewedReport {
public:
    virtual ~tViewedReport() = default;
    virtual int LineCount() const = 0;
    virtual int LineLength() const = 0;
    // Line n (1..LineCount) as the user sees it: unscrambled, control characters kept.
    virtual std::string Line(int n) = 0;
    virtual bool IsLineMarked(int n) const = 0;
    virtual int MarkedLineCount() const = 0;
    virtual int CurrentLine() const = 0;
    // The full path of the report file as the viewer opened it.
    virtual std::string ReportPath() const = 0;
    // The viewer window itself (the picture of the window, the page form's owner).
    virtual tForm& Window() = 0;
};

class tReportPrinting {
public:
    virtual ~tReportPrinting() = default;
    virtual void ChooseDensity(tViewedReport& report) = 0;      // F2
    virtual void SetRepeatCount(tViewedReport& report) = 0;     // F5
    virtual void PrintRaw(tViewedReport& report) = 0;           // F9, the parallel port
    virtual void PrintOnPrinter(tViewedReport& report) = 0;     // F10, "Tisk"
    virtual void SendPrinterInit(tViewedReport& report) = 0;    // F12
    virtual void SendLineFeed(tViewedReport& report) = 0;       // Alt+F5
    virtual void SendFormFeed(tViewedReport& report) = 0;       // Ctrl+F5
    virtual void PrintToFolder(tViewedReport& report) = 0;      // Alt+F10, the print folder
    // Shift+F10, "Tisk s razítkem ['F10]" and "Tavnier-Mendrak".
    virtual void PrintGraphicPages(tViewedReport& report) = 0;
    // "Foto": the window's picture into DOKLADYx\AAA.jpg of the data folder.
    virtual void SaveWindowPicture(tViewedReport& report) = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetReportPrinting(tReportPrinting* printing);
tReportPrinting& ReportPrinting();
