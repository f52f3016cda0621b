/*
 * Lists the waste movements in a report and writes them to a text file in a single pass over the
 * movement file. Each record is normalised first, with its handling method and sign changed where
 * needed, then printed, then turned into an output line, and an empty line means nothing is
 * written for that record. The text goes into a replacement file that is committed only when every
 * write succeeded, so a failure leaves the old file in place while the report is still read
 * through to its end.
 */
#include "waste/detailed_waste.h"

#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "waste/waste_code_lists.h"
#include "waste/waste_lines.h"
#include "waste/waste_text.h"

#include <algorithm>
#include <array>

namespace {

// The opposite handling method of a negative movement, '' when it keeps its own.
std::string ReversedHandling(char movementClass, const std::string& handling) {
    // The results keep a trailing blank because the caller puts them in place of the first four
    // characters of Job.
    static const std::array<std::string, 3> receipts = {"B00", "BN6", "BN16"};
    static const std::array<std::string, 4> issues = {"BN3", "BN12", "BN7", "BN17"};
    std::string bare = RemoveSpaces(handling);
    if (movementClass == '1' && std::find(receipts.begin(), receipts.end(), bare) != receipts.end()) return "BN3 ";
    if (movementClass == '2' && std::find(issues.begin(), issues.end(), bare) != issues.end()) return "B00 ";
    return "";
}

std::string ChangeLine(const tWasteMovement& m, const std::string& oldHandling, char movementClass, double before,
                       const std::string& newHandling, double after) {
    std::string line = "***** ";
    for (const std::string& field : {m.Zero5.Get(), m.WasteCode.Get(), m.Zero6.Get(), m.Zero2.Get(), m.Zero5b.Get(),
                                     m.Date.Get(), m.Kind.Get(), m.Name1.Get(), oldHandling})
        line += field + " ";
    line += m.Name2.Get();
    if (movementClass == '1') line += " ";
    return line + FormatPic("#######.##-", before) + " -> " + newHandling + FormatPic("######.##", after);
}

// A missing date gives ten blanks, so the columns behind it stay in line.
std::string LongDate(const std::string& date) {
    return IsBlank(date) || date == "000000" ? std::string(10, ' ') : Fit(FormatDate6Long(date), 10);
}

// One movement: its report lines and its line of ODPADYX.TXT.
std::string WriteDetailedWasteLine(tWasteMovement m) {
    tReportedPartner partner = ReportedPartner(m);
    char movementClass = Fit(m.Kind.Get(), 1)[0];
    // Fit pads a short Job to ten characters, which keeps both substr calls on it within range.
    std::string job = Fit(m.Job.Get(), 10), handling = job.substr(0, 4);
    double quantity = m.Quantity;
    std::string reversed = ReversedHandling(movementClass, handling);
    // A class '1' movement of -250 under BN6 is listed as changed and goes on as 250 under BN3.
    // Job is rewritten too, since MovementLine receives the whole record.
    if (!reversed.empty() && quantity < 0) {
        PrintLine(ChangeLine(m, handling, movementClass, quantity, reversed, -quantity));
        m.Job.Set(reversed + job.substr(4));
        quantity = -quantity;
        handling = reversed;
    }
    // The sign turns only after the reversal has tested it: an ordinary class '2' quantity of 40
    // goes out as -40.
    if (movementClass == '2') quantity = -quantity;
    std::string date = m.Date.Get();
    PrintLine(std::string(49, ' ') + LongDate(date) + " " + FormatPic("#####.###-", quantity / 1000) + "      - " +
              PartnerColumns(m, partner));
    std::string wasteCode = m.WasteCode.Get();
    // An excluded code has already been printed above; it is left out of the text file only.
    if (IsExcludedWasteCode(Fit(wasteCode, 6))) return "";
    return MovementLine(wasteCode, quantity, handling, m, partner, &date);
}

}  // namespace

bool WriteDetailedWasteData(const std::string&) {
    tRecFile movements;
    OpenRecFile(movements, kWasteMovementFile, "I", sizeof(tWasteMovement));
    tWasteCodeLists lists;  // held while the data are read, as the report holds it
    if (!movements.IsOpen() || !lists.Open(false)) return false;
    OpenReport("SKODPx", 200);
    int count = movements.RecCount;
    MainFormControls().ShowProgress("Vstup  počet položek: "_cp + IntToStrW(count, 7), count);
    tReplacementFile lines;
    int error = lines.Create(DataPath("ODPADYX.TXT"));
    tWasteMovement m;
    for (int n = 1; !RecEof(movements); ++n) {
        MainFormControls().SetProgress(n);
        ScanRec(movements, &m);
        std::string line = WriteDetailedWasteLine(m);
        // After the first failure nothing more is appended and error keeps that first code, but
        // the loop goes on printing.
        if (error == 0 && !line.empty()) error = lines.Append(line);
    }
    MainFormControls().HideProgress();
    lists.Close();
    CloseRecFile(movements);
    if (error == 0) error = lines.Commit();
    CloseReport();
    if (error != 0) {
        lines.Discard();
        ShowWarning("Chyba "_cp + std::to_string(error) + " " + DataPath("ODPADYX.TXT"));
        return false;
    }
    ShowReport("SKODPx");
    return true;
}
