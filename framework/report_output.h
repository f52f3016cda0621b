#pragma once
// Report files and the report viewer belong to the report layer, which stands above the
// framework. Framework windows (protocol viewer, help, the calculator tape) and every report
// routine reach them through these calls; the report layer installs its implementation at
// start-up (InstallReportFiles in reports/report_files.h), the viewer installs itself when it
// exists. Until then a call shows that it is not available.
#include <string>
#include <string_view>

class tReportOutput {
public:
    virtual ~tReportOutput() = default;
    // Starts <name>.TXT with lines of width characters and, unless the name begins with "*",
    // its CSV side file XLS\<last part of name>.CSV.
    virtual void OpenReport(const std::string& name, int width) = 0;
    // One line padded with blanks and cut to the width; scrambled when gScrambleOutput is on.
    // The line is copied before the call returns: a report may build every line in one room.
    virtual void PrintLine(std::string_view line) = 0;
    // One line of the CSV side file, as given; nothing when there is no side file.
    virtual void PrintCsvLine(const std::string& line) = 0;
    // Closes both files; empty ones are removed.
    virtual void CloseReport() = 0;
};

class TfRol;

// The report viewer TfPozri, a list window whose records are the lines of a report text file.
// Instance 1 is fPozri, 2 the second viewer fPozri_2 used while the first one is open.
class tReportViewer {
public:
    virtual ~tReportViewer() = default;
    virtual TfRol& ViewerWindow(int instance) = 0;
    // Loads the text file (a name without "\" is taken in the current folder) into the
    // instance as its lines and sets its list up; the list goes to line 1, except for
    // "help.txt", which opens at the line remembered under "fPozri Index".
    virtual void LoadReport(int instance, const std::string& fileName) = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetReportOutput(tReportOutput* output);
void SetReportViewer(tReportViewer* viewer);

void OpenReport(const std::string& name, int width);
void PrintLine(std::string_view line);
void PrintCsvLine(const std::string& line);
void CloseReport();

// Shows <name>.txt in the viewer until it is left with Esc or Enter: a viewer action that ends
// the modal run with another key (printing) shows it again. A file under 3 bytes gives
// "Prázdná tisková sestava" and no viewer.
void ShowReport(const std::string& name);
void ShowReportInSecondViewer(const std::string& name);
