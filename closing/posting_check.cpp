/*
 * Adds up the rows of each document in one or more closings and reports the documents whose header
 * amount disagrees with that sum. The constructor turns the closings text into a range or the open
 * period, Run calls CheckClosing for each closing, and its lines pass through Pages, which calls
 * back for the page heading. The document files are only read. A closing whose header file does
 * not open is left out without a word, so gaps in a range do no harm.
 */
#include "closing/posting_check.h"

#include "closing/report_pages.h"
#include "documents/document_records.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t kReportWidth = 102;
constexpr const char* kAmountPic = "########.##-";

// The check opens and closes every closing's files; their protocol lines would drown the log.
// Logging comes back however the run ends.
struct tProtocolPause {
    tProtocolPause() { gProtocolOn = false; }
    ~tProtocolPause() { gProtocolOn = true; }
    // A copy's destructor would switch logging back on while the check is still running.
    tProtocolPause(const tProtocolPause&) = delete;
    tProtocolPause& operator=(const tProtocolPause&) = delete;
};

// Whole units, halves to the even one, of an amount in ten-thousandths.
int64_t RoundToUnitsEven(int64_t raw) {
    int64_t units = raw / Currency::kScale, rest = raw % Currency::kScale;
    // Division truncates toward zero, so a negative rest is moved up and the unit down: -15000
    // gives -1 and -5000, then -2 and 5000, a half that stays at the even -2.
    if (rest < 0) rest += Currency::kScale, --units;
    if (rest * 2 > Currency::kScale || (rest * 2 == Currency::kScale && units % 2 != 0)) ++units;
    return units;
}

class tPostingCheck {
public:
    explicit tPostingCheck(const std::string& closings);
    void Run();

private:
    void Line(const std::string& line) { Pages.Line(line); }
    void PageHeading();
    void CheckClosing(const std::string& closing, const std::string& headerFile, const std::string& rowFile);
    std::string DocumentLine(const tDocHeader& h, Currency sum) const;

    std::string Closings, HeadingClosings;
    int First = 0, Last = -1;
    bool OpenPeriod = false;
    // The callback holds this object's address, so the check must stay where it was built.
    tReportPages Pages{kReportWidth, 7, [this] { PageHeading(); }};
};

tPostingCheck::tPostingCheck(const std::string& closings) : Closings(closings) {
    OpenPeriod = Closings.empty();
    if (OpenPeriod) {
        HeadingClosings = gSelectedClosingNo;
    } else if (Closings.size() >= 6) {
        // The later closing stands first: "012009" checks 9 to 12 and is headed "009-012".
        Last = std::atoi(Closings.substr(0, 3).c_str());
        First = std::atoi(Closings.substr(3, 3).c_str());
        HeadingClosings = Closings.substr(3, 3) + "-" + Closings.substr(0, 3);
    } else {
        First = Last = std::atoi(Closings.c_str());
        HeadingClosings = Closings;
    }
}

void tPostingCheck::PageHeading() {
    std::string title = gFirmName + "    KONTROLA regulérnosti zápisu Příjemek-Výdejek  "_cp;
    // Cut so that a long firm name cannot push the date and page number to the right.
    title = title.substr(0, std::min<std::size_t>(title.size(), 75));
    title += "     DATUM: " + WorkDate() + "  L:" + IntToStrW(Pages.Page, 3);
    PrintLine(Pages.Cut(title));
    PrintLine(std::string(75, ' ') + "   Číslo uzávěrky: "_cp + HeadingClosings);
    PrintLine(" Poř. Čí.P-V Sklad Střed DP   Text                  Zakázka        Doklad     Řádky P-V  Hlavička P-V"_cp);
    PrintLine(std::string(kReportWidth, '='));
    PrintLine("");
}

// The fields follow the column captions of PageHeading, row sum before header amount; change both
// together.
std::string tPostingCheck::DocumentLine(const tDocHeader& h, Currency sum) const {
    return IntToStrW(h.Seq, 5) + " " + h.DocNo.Get() + " " + h.Warehouse.Get() + " " + h.CostCentre.Get() + " " +
           h.MovementKind.Get() + "  " + h.Text.Get() + "  " + h.Job.Get() + " " + h.OutsideDocNo.Get() + "   " +
           FormatPic(kAmountPic, sum.ToDouble()) + "  " + FormatPic(kAmountPic, double(h.Amount));
}

void tPostingCheck::CheckClosing(const std::string& closing, const std::string& headerFile,
                                 const std::string& rowFile) {
    tRecFile headers, rows;
    OpenRecFile(headers, headerFile, "i", sizeof(tDocHeader));
    if (!headers.IsOpen()) return;
    bool noRows = FileLength(DataPath(rowFile)) <= 0;
    if (!noRows) OpenRecFile(rows, rowFile, "i", sizeof(tDocRow));
    int32_t rowCount = rows.IsOpen() ? rows.RecCount : 0;
    int32_t count = headers.RecCount;
    MainFormControls().ShowProgress("Uzávěrka: "_cp + closing + " - vstup    počet P-V: "_cp + IntToStrW(count, 7), count);
    int wrong = 0;
    // A file of a wrong length is damage in itself: its documents are not summed.
    bool damaged = !WholeDocumentFiles(headerFile), headed = false;
    tDocHeader h;
    tDocRow row;
    for (int32_t n = 1; !damaged && !RecEof(headers); ++n) {
        ScanRec(headers, &h);
        if (n % 4096 == 0) MainFormControls().SetProgress(n);
        if (h.RowCount == 0) continue;
        int64_t first = h.FirstRow;
        // A negative index is as broken as one past the end.
        if (first < 0 || first + 1 > rowCount || first + h.RowCount > rowCount) {
            damaged = true;
            break;
        }
        int64_t sum = 0;
        SeekRec(rows, static_cast<int32_t>(first + 1));
        for (int k = 0; k < h.RowCount; ++k) {
            ScanRec(rows, &row);
            // Each row becomes whole ten-thousandths before it is added, so binary fractions do
            // not pile up in the sum.
            sum += Currency::FromDouble(row.Amount).Raw;
        }
        int64_t amount = Currency::FromDouble(h.Amount).Raw;
        // A difference of up to one whole unit passes: 100.00 against 101.00 is accepted, 100.00
        // against 101.01 is listed.
        if (RoundToUnitsEven(sum) == RoundToUnitsEven(amount) || std::llabs(sum - amount) <= Currency::kScale) continue;
        if (!headed) Line("Uzávěrka: "_cp + closing);
        headed = true;
        Line(DocumentLine(h, Currency::FromRaw(sum)));
        ++wrong;
    }
    CloseRecFile(headers);
    if (rows.IsOpen()) CloseRecFile(rows);
    MainFormControls().HideProgress();
    // Without a row file only headers that have rows are damage; a closing of empty documents is
    // passed over.
    if (noRows && !damaged) return;
    if (damaged) {
        // Damage takes the place of the count, since the documents after it were not compared;
        // lines already printed stay.
        Line("Uzávěrka: "_cp + closing + "  poškozená data - NEZAPISOVAT DALŠÍ P-V  !!!!"_cp);
    } else {
        Line("Uzávěrka: "_cp + closing + "  počet chybných P-V:   "_cp + IntToStrW(wrong, 6));
    }
    Line(std::string(kReportWidth, '-'));
}

void tPostingCheck::Run() {
    tProtocolPause pause;
    OpenReport("SKKONT", static_cast<int>(kReportWidth));
    if (OpenPeriod) {
        // The number is only a label here; the rows and headers come from the open period's own
        // files.
        CheckClosing(gSelectedClosingNo, kDocHeaderFile, kDocRowFile);
    } else {
        for (int n = First; n <= Last; ++n) {
            std::string closing = IntToStrW(n, 3);
            // Archive names end in three digits, so 7 becomes "007" and opens skn1h.007 and
            // skn1r.007.
            std::replace(closing.begin(), closing.end(), ' ', '0');
            CheckClosing(closing, "skn1h." + closing, "skn1r." + closing);
        }
    }
    CloseReport();
    ShowReport("SKKONT");
}

}  // namespace

void CheckDocumentIntegrity(const std::string& closings) { tPostingCheck(closings).Run(); }
