#pragma once
// What every print of the report viewer shares: the lines it takes, the settings it reads at
// each print (so a change in the system parameters counts at once), where a page print goes,
// and the two keys that set density and copies.
#include "platform/print/print_job.h"

#include <string>
#include <vector>

// The lines a print takes from the viewer, unscrambled: from the current line to the last, or,
// when lines are marked, the marked lines from line 1.
class tPrintLines {
public:
    virtual ~tPrintLines() = default;
    virtual bool Next(std::string& line) = 0;  // false after the last line
    // Back to the first line: a page print reads the lines once to find the widest.
    virtual void Rewind() = 0;
};

// Lines held in memory, for callers that print a few lines of their own.
class tLineList : public tPrintLines {
public:
    explicit tLineList(std::vector<std::string> lines) : Lines(std::move(lines)) {}
    bool Next(std::string& line) override;
    void Rewind() override { At = 0; }

private:
    std::vector<std::string> Lines;
    std::size_t At = 0;
};

inline constexpr const char* kPrintRegistry = "REGISTRY.DTA";
inline constexpr const char* kPrinterSettings = "sys.par";
inline constexpr const char* kDefaultPrinterKey = "TiskDefault";

int PrintDensity();      // "Hustota" 1, 2 or 3; anything else reads as 1
int DensityMode();       // the print mode of the density: 18 normal, 14 elite, 15 condensed
int ModeOfDensity(int density);  // the same for a given density
int PrintRepeatCount();  // "OpakovatTisk", extra copies of every page
int PrintTopLines();     // master.job TOPLIST, blank lines at the top of every page
bool PrintCsvSemicolons();  // ";" prints as a blank

// The printer that page prints use: sys.par TiskDefault, empty for the spooler's default, or
// the choice "PDF soubor".
std::string DefaultPrinter();
// The target of a print on printer: "PDF soubor" writes pdfProgramPath (a program path).
tPrintTarget PrintTargetFor(const std::string& printer, const std::string& title,
                            const std::string& pdfProgramPath);
// Ends the job; a failure is shown with the printer and the error, a PDF file with its path.
bool FinishPrintJob(tPrintJob& job, const tPrintTarget& target);

// The wait window "Probíhá tisk" while a print runs.
class tPrintingWindow {
public:
    tPrintingWindow();
    ~tPrintingWindow();
    tPrintingWindow(const tPrintingWindow&) = delete;
    tPrintingWindow& operator=(const tPrintingWindow&) = delete;
};

// F2: the pick list "Počet znaků na řádku" stores "Hustota".
void ChooseDensity();
// F5: "Zadejte počet opakování tisku" stores "OpakovatTisk".
void SetRepeatCount();
