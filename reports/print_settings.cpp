/*
 * Reads the print settings at the moment of each call and turns them into values within range, so
 * callers need no checks of their own. It also builds the target of a page print, reports how a
 * job ended, and stores the density and the repeat count that the two dialogs ask for.
 */
#include "reports/print_settings.h"

#include "framework/dialog_results.h"
#include "framework/flash_window.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <filesystem>
#include <system_error>

bool tLineList::Next(std::string& line) {
    if (At >= Lines.size()) return false;
    // The line is copied out, so a caller may change it and still get the original after Rewind.
    line = Lines[At++];
    return true;
}

int PrintDensity() {
    int density = StrToInt0(GetReg(kPrintRegistry, "Hustota"));
    return density == 2 || density == 3 ? density : 1;
}

int DensityMode() { return ModeOfDensity(PrintDensity()); }
int ModeOfDensity(int density) { return density == 2 ? 14 : density == 3 ? 15 : 18; }

int PrintRepeatCount() { return std::max(0, StrToInt0(GetReg(kPrintRegistry, "OpakovatTisk"))); }
int PrintTopLines() { return std::max(0, StrToInt0(GetJobParam("TOPLIST"))); }
bool PrintCsvSemicolons() { return gCsvSemicolons; }

// Trimmed, so that a value of blanks alone counts as empty.
std::string DefaultPrinter() { return TrimRightBlanks(TrimLeftBlanks(GetReg(kPrinterSettings, kDefaultPrinterKey))); }

tPrintTarget PrintTargetFor(const std::string& printer, const std::string& title, const std::string& pdfProgramPath) {
    tPrintTarget target;
    target.Title = title;
    // The whole path: the message names the folder the PDF went to, and a later change of the
    // current folder (a file chooser) leaves the file where it was named.
    if (printer == PdfFileChoice()) {
        // With an error code, absolute does not throw; on failure the mapped path is used as it
        // stands.
        std::error_code error;
        std::filesystem::path file = std::filesystem::absolute(MapHostPath(pdfProgramPath), error);
        target.PdfFile = error ? MapHostPath(pdfProgramPath) : file.lexically_normal().string();
    }
    else target.Queue = printer;
    return target;
}

bool FinishPrintJob(tPrintJob& job, const tPrintTarget& target) {
    tPrintOutcome outcome = job.Finish();
    if (!outcome.Done()) {
        Messages().ShowMessage(outcome.Error);
        return false;
    }
    // A job without pages names no file.
    if (!target.PdfFile.empty() && job.Pages() > 0) Messages().ShowMessage("Tisk je v souboru "_cp + Utf8ToCp1250(target.PdfFile));
    return true;
}

tPrintingWindow::tPrintingWindow() { ShowWaitWindow("Probíhá tisk"_cp); }
tPrintingWindow::~tPrintingWindow() { CloseWaitWindow(); }

void ChooseDensity() {
    int choice = PickFromList(30, 8, NoDialogCallback, "Počet znaků na řádku"_cp, {"80", "100", "130"});
    // The list position is the density itself: "100" is choice 2. A result outside 1 to 3 stores
    // 1.
    if (choice < 1 || choice > 3) choice = 1;
    SetReg(kPrintRegistry, "Hustota", FormatPic("##", choice));
}

void SetRepeatCount() {
    std::string count = GetReg(kPrintRegistry, "OpakovatTisk");
    // Right-aligns the count in three characters, "5" becoming two blanks and 5. The size test
    // keeps the unsigned subtraction from wrapping on longer values.
    count = std::string(count.size() < 3 ? 3 - count.size() : 0, ' ') + count;
    if (PromptText(30, 8, "Zadejte počet opakování tisku"_cp, count))
        SetReg(kPrintRegistry, "OpakovatTisk", TrimLeftBlanks(TrimRightBlanks(count)));
}
