/*
 * Prints the entries of one file as a report grouped by UP and agenda. PrintEntries asks for the
 * selection, reads the whole file, feeds the entries to tEntryReport::Entry and closes with
 * Finish. Entry holds back a group's totals until the first entry of the next group arrives, and
 * Finish prints those of the last one. Text below the headings goes through Line, which counts
 * lines and starts pages.
 */
#include "accounting/batch_print.h"

#include "accounting/journal_entry.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <optional>
#include <vector>

namespace {

constexpr int kWidth = 112;
constexpr const char* kAmountPicture = "## ### ### ###.##-";
// Six zeros stand for no limit, both as the window's default and in the tests of Passes and
// NewPage.
constexpr const char* kNoBound = "000000";

struct tPrintChoice {
    std::string From = kNoBound, To = kNoBound;
    std::string Agenda;  // "  " for every agenda
    std::string Year, Period;
    bool ListOnly = false;
    bool PagePerUp = false;
};

std::string Amount(int64_t raw) { return FormatPicC(kAmountPicture, Currency::FromRaw(raw)); }

// From and to as the report compares them: upper case, right-aligned with "0" to 6.
std::string Bound(const std::string& answer) {
    // UP numbers are compared as text, so the widths must agree: 12 becomes 000012 and sorts
    // before 000100, whereas plain 12 would sort after 100.
    std::string text = TrimRightBlanks(TrimLeftBlanks(UpperCz(answer)));
    return text.empty() ? kNoBound : PadStr(text, "P", "0", 6);
}

// The file's agenda: the first two characters of its name, in upper case.
std::string FileAgenda(const std::string& file) {
    std::string name = !file.empty() && file[0] == '=' ? file.substr(1) : file;
    std::size_t cut = name.find_last_of('\\');
    if (cut != std::string::npos) name = name.substr(cut + 1);
    return UpperCz(name.substr(0, 2));
}

std::string DefaultFilter(const std::string& agenda) {
    // Two blanks switch the agenda filter off; this is the default for XX, OP and numbered files
    // such as 12, where StrToInt0 gives at least 1.
    if (agenda == "XX" || agenda == "OP" || StrToInt0(agenda) >= 1) return "  ";
    return agenda == "UP" ? "UC" : agenda;
}

// The parameter window; nothing when the user left it.
std::optional<tPrintChoice> AskChoice(const std::string& agenda) {
    std::string folder = DataPath("");
    std::string year = GetJobParamIn(folder, "UCROK"), period = GetJobParamIn(folder, "UCDAT");
    if (!PromptFields(10, 10, NoDialogCallback, " Zadejte parametry pro tisk"_cp,
                 {"          Od čísla účetního předpisu"_cp, kNoBound, "          Do čísla účetního předpisu"_cp, kNoBound,
                  "          Agenda nebo mezera=všechno"_cp, DefaultFilter(agenda),
                  "Tisk pouze seznamu účetních předpisů"_cp, "N", "            Rok pro hlavičku sestavy"_cp,
                  year.empty() ? "??" : year, "         Období pro hlavičku sestavy"_cp, period.empty() ? "  " : period,
                  "       Stránkovat při změně čísla ÚP"_cp, "N"}))
        return std::nullopt;
    tPrintChoice choice;
    // The answers come in the order of the prompt pairs above, so a new field in the middle shifts
    // the indexes from there on.
    choice.From = Bound(gAnswers[0]);
    choice.To = Bound(gAnswers[1]);
    // Padded before the cut, so an empty answer becomes the two blanks that mean every agenda, and
    // S becomes S with one blank.
    choice.Agenda = (gAnswers[2] + "  ").substr(0, 2);
    choice.ListOnly = gAnswers[3] != "N";
    choice.Year = gAnswers[4];
    choice.Period = gAnswers[5];
    // In the list a UP's totals take one line, so the page break per UP is ignored whatever was
    // answered.
    choice.PagePerUp = !choice.ListOnly && gAnswers[6] != "N";
    return choice;
}

bool Passes(const tJournalEntry& entry, const tPrintChoice& choice) {
    if (choice.Agenda != "  " && entry.Agenda.Get() != choice.Agenda) return false;
    std::string up = entry.Up.Get();
    // Both limits are inclusive, and each can be open by itself.
    return (choice.From == kNoBound || up >= choice.From) && (choice.To == kNoBound || up <= choice.To);
}

struct tSums {
    int64_t Debit = 0, Credit = 0, Total = 0;
    int Count = 0;

    void Add(const tJournalEntry& entry) {
        ++Count;
        // Total takes an amount once: one entry of 100 with both accounts gives debit 100, credit
        // 100, total 100, while a debit-only and a credit-only entry of 100 give 100, 100 and 200.
        Total += entry.Amount;
        if (entry.DebitAccount.Get() != kNoAccount) Debit += entry.Amount;
        if (entry.CreditAccount.Get() != kNoAccount) Credit += entry.Amount;
    }
    std::string Sides() const {
        return "MÁ DÁTI:"_cp + Amount(Debit) + " DAL:" + Amount(Credit) + " CELK.:" + Amount(Total) +
               (Debit != Credit ? " *****" : "");
    }
};

class tEntryReport {
public:
    explicit tEntryReport(const tPrintChoice& choice) : Choice(choice) {}

    void Entry(const tJournalEntry& entry);
    void Finish();
    void Line(const std::string& text);

private:
    void NewPage();
    void UpTotals();
    std::string EntryLine(const tJournalEntry& entry) const;

    // A reference, so the choice must outlive the report; in PrintEntries both live to the end of
    // the function.
    const tPrintChoice& Choice;
    int Page = 0, LineCount = 0;
    std::string Up, Agenda, LastLine;
    tSums OfUp, OfAll;
};

void tEntryReport::Line(const std::string& text) {
    // Page 0 makes the first line open the first page, so the headings need no separate start.
    if (Page == 0 || LineCount > gPageLines) NewPage();
    PrintLine(text);
    ++LineCount;
}

void tEntryReport::NewPage() {
    ++Page;
    std::vector<std::string> heading = {
        "\f", "",
        gFirmName + Spaces(5) + "ÚČETNÍ PŘEDPISY   "_cp + (Choice.ListOnly ? "    [SEZNAM]     "_cp : "    [VÝBĚR]      "_cp) +
            Spaces(6) + "OBDOBÍ: "_cp + Choice.Period + Choice.Year + "  DATUM: " + WorkDate() + "  L:" + IntToStrW(Page, 4),
        "",
        Choice.ListOnly ? "ČÍS.ÚP ČŘ  PŘ AG"_cp
                        : "ČÍS.ÚP ČŘ TEXT                             UČ-MD  ST-MD    UČ-DAL ST-DA           ČÁSTKA   DATUM  PÁR. ÚDAJ AG"_cp,
        FillStr(110, '=')};
    if (Choice.From != kNoBound || Choice.To != kNoBound || Choice.Agenda != "  ")
        heading.push_back("VÝBĚR:  OD ČÍS. ÚP: "_cp + (Choice.From == kNoBound ? "OD ZAČÁTKU"_cp : Choice.From) +
                          "      DO ČÍS. ÚP: "_cp + (Choice.To == kNoBound ? "DO KONCE"_cp : Choice.To) +
                          "      AGENDA: " + (Choice.Agenda == "  " ? "VŠECHNO"_cp : Choice.Agenda));
    heading.push_back("");
    // PrintLine and not Line: on a full page LineCount is still over the limit here, and Line
    // would call NewPage again without end.
    for (const std::string& line : heading) PrintLine(line);
    // The heading counts towards the page: 7 lines, or 8 with the selection line.
    LineCount = static_cast<int>(heading.size());
}

std::string tEntryReport::EntryLine(const tJournalEntry& entry) const {
    return ZerosToSpaces(entry.Up.Get()) + " " + entry.Line.Get() + " " + entry.Text.Get() + "   " +
           ZerosToSpaces(entry.DebitAccount.Get()) + " " + ZerosToSpaces(entry.DebitCentre.Get()) + "    " +
           ZerosToSpaces(entry.CreditAccount.Get()) + " " + ZerosToSpaces(entry.CreditCentre.Get()) +
           Amount(entry.Amount) + " " + ZerosToSpaces(entry.Date.Get()) + " " + ZerosToSpaces(entry.Pairing.Get()) + " " +
           entry.Agenda.Get();
}

// Works from the saved Up, Agenda and LastLine, because when Entry calls it the current entry
// already belongs to the next group. OfUp is emptied for that group, while OfAll runs on.
void tEntryReport::UpTotals() {
    if (Choice.ListOnly) {
        Line(ZerosToSpaces(Up) + " " + LastLine + " " + IntToStrW(OfUp.Count, 3) + " " + Agenda + "   " + OfUp.Sides());
    } else {
        Line(FillStr(110, '-'));
        Line(Spaces(15) + OfUp.Sides());
        Line("");
        Line("          Vyhotovil:                       Přezkoušel:                      Schválil:"_cp);
        Line("");
    }
    OfUp = {};
}

void tEntryReport::Entry(const tJournalEntry& entry) {
    // Filtered entries leave before the group test, so one with another agenda between two of the
    // same UP does not split their group.
    if (!Passes(entry, Choice)) return;
    std::string up = entry.Up.Get(), agenda = entry.Agenda.Get();
    // The count keeps totals from being printed before the first entry that passes. A change of
    // agenda within one UP closes the group too.
    if (OfAll.Count > 0 && (up != Up || agenda != Agenda)) {
        UpTotals();
        if (Choice.PagePerUp) NewPage();
    }
    Up = up;
    Agenda = agenda;
    LastLine = entry.Line.Get();
    if (!Choice.ListOnly) Line(EntryLine(entry));
    OfUp.Add(entry);
    OfAll.Add(entry);
}

void tEntryReport::Finish() {
    if (OfAll.Count == 0) {
        Line("*********** PRO ZADANÝ VÝBĚR NENALEZENY ZÁZNAMY ***************"_cp);
        return;
    }
    // No further entry comes to close the last group.
    UpTotals();
    Line(FillStr(110, '='));
    Line("");
    Line("CELKEM VÝBĚR:  MÁ DATI:"_cp + Amount(OfAll.Debit) + " DAL:" + Amount(OfAll.Credit) +
         "   Celk. počet řádků: "_cp + IntToStrW(OfAll.Count, 5) + "   " + FillStr(13, '+'));
    Line("");
    Line(FillStr(110, '='));
}

// The texts of the financial check, with their wording as the suite prints them.
const std::vector<std::string>& ApprovalLines() {
    static const std::vector<std::string> lines = {
        "",
        "U finanční operace proběhla finanční kontrola ve smyslu Zákona č. 320/2001 Sb. ve znění pozdějších"_cp,
        "předpisů a nebyly shledány důvody pro její pozastavení. (správce rozpočtu)"_cp,
        "", "", "",
        "Dne:                                          Podpis: ",
        "",
        "Vykazované dodávky - práce a služby byly řdně provedeny nebo převzaty. Věcná správnost"_cp,
        "účetního dokladu přezkoumána a uznána. (příkazce operace)"_cp,
        "S provedením úhrady souhlasí: "_cp,
        "",
        "Dne:                                          Podpis: ",
        "", "", "",
        "Formální a účetní správnost dokladu je v souladu se Zákonem č. 563/191 Sb. v platném znění."_cp,
        "Doklad byl řádně přezkoušen. (hlavní účetní)"_cp,
        "",
        "Dne:                                          Podpis: ",
        "", ""};
    return lines;
}

}  // namespace

void PrintEntries(const std::string& file) {
    bool approvals = GetReg("DF.par", "PREDKONTACEprisp") == "Ano";
    std::string agenda = FileAgenda(file);
    std::string path = DataPath(file);
    if (FileLength(path) <= 0) {
        ShowWarning("\"Zásobník účetních předpisů agendy "_cp + agenda + " je prázdný -> není co tisknout"_cp);
        return;
    }
    std::optional<tPrintChoice> asked = AskChoice(agenda);
    if (!asked) return;
    const tPrintChoice& choice = *asked;
    // A report over all agendas is named UC22, one for a chosen agenda for example SK22.
    std::string name = (choice.Agenda == "  " ? std::string("UC") : choice.Agenda) + "22";
    std::vector<tJournalEntry> entries;
    try {
        // Read before OpenReport, so a failed read leaves no report open.
        entries = ReadJournalEntries(path);
    } catch (const tIoError& error) {
        ShowEntryFileError(error);
        return;
    }
    OpenReport(name, kWidth);
    tEntryReport report(choice);
    for (const tJournalEntry& entry : entries) report.Entry(entry);
    report.Finish();
    // These texts go through report.Line, so they break pages like the entries, and they also
    // follow a report that found nothing.
    if (approvals)
        for (const std::string& line : ApprovalLines()) report.Line(line);
    CloseReport();
    ShowReport(name);
}
