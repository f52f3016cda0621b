#pragma once
// Report files and the report viewer belong to the report layer, which stands above the
// framework. Framework windows (protocol viewer, help, the calculator tape) and every report
// routine reach them through these calls; the report layer installs its implementation at
// start-up (InstallReportFiles in reports/report_files.h), the viewer installs itself when it
// exists. Until then a call shows that it is not available.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Lines of a report laid out away from the report's thread, in the text file's own form: each
// cut or padded with blanks to the width and ended by CR LF. Such lines are one record of the
// file each, so the report's thread can hand them to the file whole instead of line by line.
// Touches nothing global: a thread may fill one while the report prints another.
class tReportBlock {
public:
    explicit tReportBlock(std::size_t width) : Width(width) {}
    void Clear();
    void Add(std::string_view line);

    std::size_t LineWidth() const { return Width; }
    std::size_t Lines() const { return Count; }
    // Line i cut or padded to the width, without its line end; while the block holds its text.
    std::string_view Line(std::size_t i) const { return std::string_view(Text).substr(i * (Width + 2), Width); }
    // Of the lines from..to, those that began with a form feed.
    int FormFeeds(std::size_t from, std::size_t to) const;

    // The bytes of the lines, for an output that writes them whole. TakeText swaps them for
    // room, emptied; the count of lines stays, for the printing of the rest of them.
    bool HoldsText() const { return !Text.empty(); }
    void TakeText(std::string& room);

private:
    std::size_t Width;
    std::size_t Count = 0;
    std::string Text;
    std::string Fitted;  // room of the line being added when it had to be fitted
    std::vector<std::size_t> FormFeedLines;
};

// A report line at the width of its file. A line is cut at the width, unless it holds a number
// laid out on this thread wider than its column (HoldsWholeNumber) that made the line longer:
// its runs of blanks then narrow, the longest first, down to one blank, so that the grown number
// and the columns after it stay whole; only what still does not fit is cut. The line is judged
// by its own text: the page heading printed between its layout and its printing changes nothing.
// The result lies in line or in room.
std::string_view FitReportLine(std::string_view line, std::size_t width, std::string& room);

class tReportOutput {
public:
    virtual ~tReportOutput() = default;
    // Starts <name>.TXT with lines of width characters and, unless the name begins with "*",
    // its CSV side file XLS\<last part of name>.CSV.
    virtual void OpenReport(const std::string& name, int width) = 0;
    // One line padded with blanks and cut to the width; scrambled when gScrambleOutput is on.
    // The line is copied before the call returns: a report may build every line in one room.
    virtual void PrintLine(std::string_view line) = 0;
    // Lines from..to of the block, as PrintLine would print them one by one. An output may take
    // the block's text for writing (tReportBlock::TakeText) at the first call; later calls with
    // the same block, until it is filled again, print from what was taken.
    virtual void PrintBlockLines(tReportBlock& block, std::size_t from, std::size_t to);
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
void PrintBlockLines(tReportBlock& block, std::size_t from, std::size_t to);
void PrintCsvLine(const std::string& line);
void CloseReport();

// Shows <name>.txt in the viewer until it is left with Esc or Enter: a viewer action that ends
// the modal run with another key (printing) shows it again. A file under 3 bytes gives
// "Prázdná tisková sestava" and no viewer.
void ShowReport(const std::string& name);
void ShowReportInSecondViewer(const std::string& name);
