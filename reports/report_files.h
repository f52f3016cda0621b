#pragma once
// The report pair of the program: <name>.TXT, lines of one fixed width ended by CR LF (the viewer
// reads it as records of width + 2 bytes), and its CSV side file XLS\<last part of name>.CSV for
// spreadsheets. There is one pair at a time. Callers use the calls of framework/report_output.h;
// this class is their implementation, installed by InstallReportFiles.
#include "framework/report_output.h"

#include <memory>
#include <string>

class tReportTextFile;

class tReportFiles : public tReportOutput {
public:
    tReportFiles();
    ~tReportFiles() override;

    void OpenReport(const std::string& name, int width) override;
    void PrintLine(std::string_view line) override;
    void PrintBlockLines(tReportBlock& block, std::size_t from, std::size_t to) override;
    void PrintCsvLine(const std::string& line) override;
    void CloseReport() override;

    int Pages() const { return ReportPages; }  // lines written that began with a form feed

private:
    std::string ReportName;     // without the leading "*"
    std::string ReportCsvPath;  // computed also when there is no side file
    bool ReportCsvOn = false;
    int ReportWidth = 0;
    int ReportPages = 0;
    std::string FittedLine;  // room of a line that had to be fitted to the width
    std::unique_ptr<tReportTextFile> Txt;
    std::unique_ptr<tReportTextFile> Csv;
};

tReportFiles& TheReportFiles();

// Makes the report calls of the framework write through TheReportFiles() and lets the list
// windows unscramble protected pictures. Called once at start.
void InstallReportFiles();
