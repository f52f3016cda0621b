#pragma once
// Report files and the report viewer belong to the report layer, which stands above the
// framework. Framework windows (protocol viewer, help, the calculator tape) and every report
// routine reach them through these calls; the report layer installs its implementation at
// start-up (InstallReportFiles in reports/report_files.h), the viewer installs itself when it
// exists. Until then a call shows that it is not available.
#include <string>

class tReportOutput {
public:
    virtual ~tReportOutput() = default;
    // Starts <name>.TXT with lines of width characters and, unless the name begins with "*",
    // its CSV side file XLS\<last part of name>.CSV.
    virtual void OpenReport(const std::string& name, int width) = 0;
    // One line padded with blanks and cut to the width; scrambled when gScrambleOutput is on.
    virtual void PrintLine(const std::string& line) = 0;
    // One line of the CSV side file, as given; nothing when there is no side file.
    virtual void PrintCsvLine(const std::string& line) = 0;
    // Closes both files; empty ones are removed.
    virtual void CloseReport() = 0;
};

class tReportViewer {
public:
    virtual ~tReportViewer() = default;
    // Shows report <name>.txt modally; instance 1 is the viewer, 2 the second viewer that is
    // used while the first one is open.
    virtual void ShowReport(const std::string& name, int instance) = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetReportOutput(tReportOutput* output);
void SetReportViewer(tReportViewer* viewer);

void OpenReport(const std::string& name, int width);
void PrintLine(const std::string& line);
void PrintCsvLine(const std::string& line);
void CloseReport();

void ShowReport(const std::string& name);
void ShowReportInSecondViewer(const std::string& name);
