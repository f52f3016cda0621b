/*
 * Changes the open journal by writing it anew. Simple corrections give RewriteEntries a function
 * that alters one entry; it reads the file through ReadEachEntry, appends the entries to a
 * replacement file and clears the marks afterwards. The sort and the opening balances need more
 * than one entry at a time and build the file themselves inside RewriteWindowFile. The date check
 * reads and reports without writing. Entries are visited in file order, and the renumbering, the
 * opening balances and the month count rely on it, since they work on runs of neighbours.
 */
#include "accounting/journal_corrections.h"

#include "accounting/file_rewrite.h"
#include "accounting/journal_editor.h"
#include "codebooks/code_list.h"
#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/merge_sort.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr const char* kTextParams = "par\\dphint.par";
// A quarter of a megabyte a block, however large the journal: a block just read is still in
// the processor's cache while its entries are looked at and gathered for the new file.
constexpr int kEntriesPerBlock = 2048;
// A month's UPs run from 01 to 99 at 99 lines each; one entry more reaches the next month's.
constexpr int kEntriesPerMonth = 99 * 99;

std::string Date6(const tJournalEntry& e) { return FitText(e.Date.Get(), 6); }

// Decides which entries ForceAgenda leaves alone: an agenda listed in gKnownAgendas stays as it
// is.
bool KnownAgenda(const std::string& agenda) {
    return std::find(gKnownAgendas.begin(), gKnownAgendas.end(), agenda) != gKnownAgendas.end();
}

// Rounds a raw fixed-point amount to two decimals, still raw, so that it can be stored straight
// back in an entry.
int64_t RoundedTo2(int64_t raw) { return RoundCurr2(Currency::FromRaw(raw)).Raw; }

// ---- Agenda and text input ----

void ForceAgenda(TfUc& window) {
    // The default from the settings and the typed answer go through the same padding and
    // upper-casing, so what is stored in an entry is two places wide and in capitals.
    std::string agenda = UpperCz(PadStr(GetReg(kTextParams, "Agenda"), "L", " ", 2));
    if (!PromptFields(10, 10, NoDialogCallback, "Zvolte agendu", {"Agenda", agenda})) return;
    agenda = UpperCz(PadStr(gAnswers[0], "L", " ", 2));
    RewriteEntries(window, false, [&](int, tJournalEntry& e) {
        if (!KnownAgenda(e.Agenda.Get())) e.Agenda.Set(agenda);
    });
}

void ChooseTextMode(TfUc& window) {
    std::vector<std::string> lines = {"Psát text"_cp, "Vkládat texty T1"_cp, "Vkládat názvy z Obch.partnerů"_cp,
                                      "Vkládat předkontace z číselníku 11"_cp};
    for (std::size_t k = 0; k < lines.size(); ++k)
        lines[k] = (static_cast<int>(k) + 1 == window.TextMode ? "*" : " ") + lines[k];
    int mode = PickFromList(10, 10, NoDialogCallback, "Zvol způsob vstupu do textu"_cp, lines);
    if (mode < 1) return;  // left: the mode in use stays
    SetReg(kTextParams, "UP DoTextu", std::to_string(mode));
    window.TextMode = mode;
}

// ---- Dates ----

bool Matches(const tJournalEntry& e, const std::string& pattern) { return MatchWildcard(Date6(e), pattern); }

void DateHelp(int) { ShowHelpTopic("UZ\\UZ", "Změny datumu"_cp); }

class tDateReport {
public:
    void Line(const std::string& text) {
        // The heading is printed with the first line that needs it, so a check that finds no wrong
        // date leaves the report empty. The page is changed before the line is printed, which
        // keeps a heading from standing alone at the end.
        if (Page == 0 || LineCount > gPageLines) NewPage();
        PrintLine(text);
        ++LineCount;
    }

private:
    int Page = 0, LineCount = 0;
    void NewPage() {
        ++Page;
        // The form feed goes before the second and later pages, so that the report does not begin
        // with a blank sheet.
        PrintLine(Page > 1 ? "\f" : "");
        PrintLine("");
        PrintLine("Seznam účetních zápisů se špatným datumem "_cp + Spaces(6) + "Datum: " + WorkDate() + " List:" +
                  FormatPic("###", Page));
        PrintLine("");
        PrintLine("  poř. up     čř text                                   částka  DD.MM.RR"_cp);
        PrintLine(FillStr(72, '-'));
        // The six lines just printed as the heading count towards the page; a line added to the
        // heading has to be added here.
        LineCount = 6;
    }
};

// Lists the entries whose date does not fit the pattern. For "0524" the pattern is "**0524", so
// 150524 passes and 150624 is listed.
void CheckDates(TfUc& window) {
    if (!PromptFields(10, 10, DateHelp, "Zadej měsíc a rok nebo jen rok"_cp, {"MMRR nebo RR", Spaces(6)})) return;
    std::string pattern = DatePattern(gAnswers[0]);
    // Taken once before reading, because the loop unmarks as it goes and MarkedCount may reach 0
    // while entries are still to come. Tested afresh, it would then let unmarked entries into the
    // report.
    bool onlyMarked = window.MarkedCount > 0;
    window.ReopenDataFile();
    OpenReport("UcErrDat", 100);
    tDateReport report;
    int error = ReadEachEntry(window, [&](int n, tJournalEntry& e) {
        if (onlyMarked && !window.IsMarked(n)) return;
        if (onlyMarked) UnmarkEntry(window, n);
        if (Matches(e, pattern)) return;
        report.Line(FormatPic("###### ", n) + e.Up.Get() + " " + e.Line.Get() + " " + e.Text.Get() + " " +
                    FormatPicC("### ### ###.##- ", Currency::FromRaw(e.Amount)) + FormatDate6(Date6(e)));
    });
    CloseReport();
    if (error) Messages().ShowMessage(UserPrefix() + "cte soubor: " + window.DataFileName + " err " + std::to_string(error));
    window.Redraw();
    ShowReport("UcErrDat");
}

// These two read a six-place DDMMRR pattern: "****24" is a year alone, "**0524" has a month as
// well. Both index fixed places and so need the full six that DatePattern gives.
bool YearOnly(const std::string& pattern) { return pattern.rfind("****", 0) == 0 && pattern[4] != '*'; }
bool WithMonth(const std::string& pattern) { return pattern[2] != '*'; }

// The open file and the two patterns, in a folder of the data folder named by the time, before
// any date changes: the way back for a wrong exchange.
bool SafetyCopy(TfUc& window, const std::string& from, const std::string& to) {
    std::string folder = DataPath("") + TimeStamp() + "\\";
    MakeDirPath(folder + "UC01.dta");
    if (int error = CopyFile(window.DataFilePath, folder + "UC01.dta")) {
        Messages().ShowMessage(UserPrefix() + "pise soubor: " + folder + "UC01.dta err " + std::to_string(error));
        return false;
    }
    SetReg(folder + "ZMENY.par", "Puvodni", from);
    SetReg(folder + "ZMENY.par", "Zmenena", to);
    return true;
}

void ExchangeDates(TfUc& window) {
    std::string from = Spaces(6), to = Spaces(6);
    for (;;) {
        if (!PromptFields(10, 10, DateHelp, "Zadej MMRR nebo RR"_cp,
                          {"Starý měsíc a rok nebo jen rok"_cp, from, "Nový měsíc a rok nebo jen rok"_cp, to}))
            return;
        from = gAnswers[0];
        to = gAnswers[1];
        // Patterns of six places pass through DatePattern unchanged, so when the question is
        // answered with yes the prompt can offer them again as they are.
        from = DatePattern(from);
        to = DatePattern(to);
        std::string question;
        // A year may be exchanged for a year and a month for a month. A year into one month would
        // throw twelve months together, a month into a bare year would leave the month as it was,
        // and "******" names no period. In these cases the user either corrects the input or
        // leaves.
        if (YearOnly(from) && WithMonth(to)) question = "Staré období je širší než nové, opravit"_cp;
        else if (YearOnly(to) && WithMonth(from)) question = "Nové období je širší než staré, opravit"_cp;
        else if (from == "******" || to == "******") question = "Staré nebo nové období není určeno, opravit"_cp;
        if (question.empty()) break;
        if (!AskYesNo(10, 10, question)) return;
    }
    if (!SafetyCopy(window, from, to)) return;
    RewriteEntries(window, window.MarkedCount > 0, [&](int, tJournalEntry& e) {
        if (!Matches(e, from)) return;
        std::string date = Date6(e);
        // A star in the new pattern keeps the entry's own digit: with "**0524" to "**0624" the
        // date 150524 becomes 150624, and with "****23" to "****24" 150523 becomes 150524.
        for (std::size_t k = 0; k < 6; ++k)
            if (to[k] != '*') date[k] = to[k];
        e.Date.Set(date);
    });
}

void MendYear2000(TfUc& window) {
    RewriteEntries(window, false, [](int, tJournalEntry& e) { e.Date.Set(NormalizeDate6(e.Date.Get())); });
}

// ---- Sort ----

#pragma pack(push, 1)
struct tJournalSortRecord {
    CStr<50> Key;
    tJournalEntry Entry;
};
#pragma pack(pop)
// The output step skips sizeof Key bytes to reach the entry, so the two members must lie packed
// with no gap. A change in the entry's size shows up here.
static_assert(sizeof(tJournalSortRecord) == 189);

// The key's value of an entry; the file position behind it keeps entries of equal values in
// their order, in seven places so that ten million entries stay apart, and amounts have fifteen
// places before the point so that none is cut.
std::string SortValue(int choice, const tJournalEntry& e) {
    switch (choice) {
    case 1: return e.Agenda.Get();
    case 2: return e.Up.Get() + e.Line.Get();
    case 3: return CzechSortKey(e.Text.Get().substr(0, 25));
    case 4: return e.DebitAccount.Get();
    case 5: return e.DebitCentre.Get();
    case 6: return e.DebitJob.Get();
    case 7: return e.CreditAccount.Get();
    case 8: return e.CreditCentre.Get();
    case 9: return e.CreditJob.Get();
    // The sign is the last place of the picture, so the digits decide first: 100.00 and 100.00-
    // come to stand next to each other, not at opposite ends.
    case 10: return FormatPic("###############.##-", Currency::FromRaw(e.Amount).ToDouble());
    case 11: return SwapDate6(Date6(e));
    default: return e.Pairing.Get();
    }
}

// Runs the entries through the sort with a key in front and writes them back without it. The
// journal must not be in use, and fewer than two entries need no sorting.
void SortEntries(TfUc& window) {
    if (!LockHolder(window.DataFilePath).empty()) {
        Messages().ShowMessage("Se souborem se pracuje"_cp);
        return;
    }
    window.ReopenDataFile();
    if (window.RecordCount < 2) return;
    int choice = PickFromList(10, 10, NoDialogCallback, "Setřídit dle"_cp,
                              {"Agenda", "Účetní předpis"_cp, "Text", "Účet MD"_cp, "Středisko MD"_cp, "Zakázka MD"_cp,
                               "Účet Dal"_cp, "Středislo Dal"_cp, "Zakázka DAL"_cp, "Částka"_cp, "Datum", "Pár.údaj"_cp});
    if (choice < 1) return;
    std::string current;
    if (window.CurrentRecord >= 1 && window.CurrentRecord <= window.RecordCount) {
        window.ReadRecord(window.CurrentRecord);
        // The current entry is remembered by its number, as its place in the file will change.
        current = window.Entry.Up.Get() + window.Entry.Line.Get();
    }
    bool sorted = RewriteWindowFile(window, [&](tReplacementFile& out) {
        tSrtRecord sort;
        tJournalSortRecord record{};
        int error = 0;
        sort.SortInput = [&] {
            // The error is shared by both phases: after a failed read the output loop does not
            // start, and the error is returned at the end, so a partly read journal is not taken
            // as the sorted one.
            error = ReadEachEntry(window, [&](int n, tJournalEntry& e) {
                record.Key.Set((SortValue(choice, e) + FormatPic("#######", n)).substr(0, 50));
                record.Entry = e;
                sort.SortPut(&record);
            });
        };
        sort.SortLess = SortKeyLess;
        sort.SortOutput = [&] {
            while (!sort.SortDone() && error == 0)
                error = out.Append(static_cast<const char*>(sort.SortTake()) + sizeof record.Key, sizeof(tJournalEntry));
        };
        if (int status = sort.RunSort(static_cast<int32_t>(sizeof record))) return status;
        return error;
    });
    if (!sorted) return;
    int found = 0;
    ReadEachEntry(window, [&](int n, tJournalEntry& e) {
        // Stops at the first entry with the remembered number; where several carry the same
        // number, the cursor goes to the earliest of them.
        if (found == 0 && e.Up.Get() + e.Line.Get() == current) found = n;
    });
    if (found > 0) window.GoToRecord(found, 0);
    window.Redraw();
}

// ---- Numbers and amounts ----

// The length of the longest run of entries of one month, and that month.
std::pair<int, std::string> LongestMonth(TfUc& window) {
    std::pair<int, std::string> longest{0, ""};
    std::string month;
    int count = 0;
    ReadEachEntry(window, [&](int, tJournalEntry& e) {
        std::string m = Date6(e).substr(2, 2);
        // A run is made of neighbours with the same month digits; the year is not looked at. The
        // first entry differs from the empty month and starts the count at 1.
        count = m == month ? count + 1 : 1;
        month = m;
        if (count > longest.first) longest = {count, m};
    });
    return longest;
}

void Renumber(TfUc& window) {
    window.ReopenDataFile();
    // Checked before anything is written, because the numbers within a month end at 99 times 99. A
    // longer run would leave entries without a number of their own.
    if (auto [count, month] = LongestMonth(window); count > kEntriesPerMonth) {
        ShowWarning("Přečíslování nelze provést, v měsíci "_cp + month + " je více než 9801 zápisů"_cp);
        return;
    }
    std::string up = "SK0000", line = "01", month;
    RewriteEntries(window, false, [&](int, tJournalEntry& e) {
        std::string m = Date6(e).substr(2, 2);
        if (m != month) {
            month = m;
            up = up.substr(0, 2) + m + "01";
            line = "00";
        }
        // When there is no next number, up and line keep their last values.
        if (std::optional<std::string> next = NextEntryNumber(up + line)) {
            up = next->substr(0, 6);
            line = next->substr(6, 2);
        }
        e.Up.Set(up);
        e.Line.Set(line);
    });
}

void ToEuro(TfUc& window) {
    window.ReopenDataFile();
    // The rate is a divisor, so 0 means no conversion. At a rate of 25 an amount of 100.00 becomes
    // 4.00, rounded to two decimals entry by entry, which is why the total may differ slightly.
    if (window.RecordCount > 0 && gEuroRate != 0) {
        RewriteEntries(window, false, [](int, tJournalEntry& e) {
            e.Amount = RoundCurr2(Currency::FromDouble(Currency::FromRaw(e.Amount).ToDouble() / gEuroRate)).Raw;
        });
    }
    for (tMenuItem& item : window.PopupMenu1.Items())
        if (item.Caption == "Přepočet na EURa"_cp) item.Enabled = false;
    Messages().ShowMessage("Případný rozdíl oprav na účtu 431"_cp);
}

void RoundAmounts(TfUc& window) {
    RewriteEntries(window, false, [](int, tJournalEntry& e) { e.Amount = RoundedTo2(e.Amount); });
}

// Runs of entries on one account whose opening balances cancel out are zeroed: the account is
// the MD side, or the Dal side where the MD side is a closing account of class 7.
void SettleOpeningBalances(TfUc& window) {
    RewriteWindowFile(window, [&](tReplacementFile& out) {
        std::vector<tJournalEntry> run;
        std::string runKey;
        int64_t sum = 0;
        int error = 0;
        auto flush = [&] {
            // Less than a thousandth of a unit counts as cancelled out. Entries are zeroed, not
            // removed, so their number and order stay the same and the marks still fit them.
            if (std::llabs(sum) < Currency::kScale / 1000)
                for (tJournalEntry& e : run) e.Amount = 0;
            if (!run.empty() && error == 0) error = out.Append(run.data(), run.size() * sizeof(tJournalEntry));
            run.clear();
            sum = 0;
        };
        int readError = ReadEachEntry(window, [&](int, tJournalEntry& e) {
            std::string debit = e.DebitAccount.Get();
            // For example 321000/701000 500 counts as -500 for 321000, and 701000/321000 500 after
            // it as +500 for the same account. The run sums to 0 and both amounts are zeroed.
            bool byCredit = !debit.empty() && debit[0] == '7';
            std::string key = byCredit ? e.CreditAccount.Get() : debit;
            if (!run.empty() && key != runKey) flush();
            runKey = key;
            sum += byCredit ? e.Amount : -e.Amount;
            run.push_back(e);
        });
        // The last run has no successor to flush it. After a failed read it is flushed as well,
        // but the returned error reports the pass as failed.
        flush();
        return readError ? readError : error;
    });
    window.Redraw();
}

void RemapVorta811(TfUc& window) {
    RewriteEntries(window, false, [](int, tJournalEntry& e) {
        // Ten zeros are the editor's default for the pairing field, so entries without a pairing
        // datum keep account 811007. In the others the replacement depends on the side: 821000 for
        // debit, 831000 for credit.
        if (e.Pairing.Get() == "0000000000") return;
        if (e.DebitAccount.Get() == "811007") e.DebitAccount.Set("821000");
        if (e.CreditAccount.Get() == "811007") e.CreditAccount.Set("831000");
    });
}

// Only the marked entries; without marks there is nothing to do.
void Remap221200(TfUc& window) {
    if (window.MarkedCount < 1) return;
    RewriteEntries(window, true, [](int, tJournalEntry& e) {
        if (e.DebitAccount.Get() == "221200") e.DebitAccount.Set("221700");
        if (e.CreditAccount.Get() == "221200") e.CreditAccount.Set("221700");
    });
}

void PadTexts(TfUc& window) {
    RewriteEntries(window, false, [](int, tJournalEntry& e) {
        constexpr std::size_t width = decltype(e.Text)::Capacity;
        // The bytes behind the text's end may hold leftovers; they are blanked before the length
        // is raised to the full width and makes them part of the text. The min keeps the start
        // inside the field if the stored length exceeds it.
        std::fill(e.Text.Data + std::min<std::size_t>(e.Text.Len, width), e.Text.Data + width, ' ');
        e.Text.Len = width;
    });
}

}  // namespace

int ReadEachEntry(TfUc& window, const std::function<void(int n, tJournalEntry& entry)>& visit) {
    std::vector<tJournalEntry> block(kEntriesPerBlock);
    // For 5000 entries the blocks hold 2048, 2048 and 904. Offsets go by RecordLength and sizes by
    // sizeof(tJournalEntry), so the two must be equal, as OpenJournal sets them. Changes made by
    // visit stay in the block and reach no file by themselves. An error in a later block comes
    // after visit has seen the earlier ones.
    for (int n = 1; n <= window.RecordCount;) {
        int count = std::min(kEntriesPerBlock, window.RecordCount - n + 1);
        std::size_t size = static_cast<std::size_t>(count) * sizeof(tJournalEntry), got = 0;
        if (int error = window.DataFile.ReadAt(block.data(), size, static_cast<int64_t>(n - 1) * window.RecordLength, got))
            return error;
        if (got != size) return kErrReadPastEnd;
        for (int k = 0; k < count; ++k) visit(n + k, block[static_cast<std::size_t>(k)]);
        n += count;
    }
    return 0;
}

bool RewriteEntries(TfUc& window, bool onlyMarked, const std::function<void(int n, tJournalEntry& entry)>& change) {
    std::vector<int> marked;
    bool written = RewriteWindowFile(window, [&](tReplacementFile& out) {
        // Gathered entry by entry and written on the writer's thread, while this one reads and
        // changes the next.
        out.WriteBehind();
        // Holds the numbers changed in this pass. The marks are cleared after the new file is in
        // place, so a failed rewrite leaves them for another attempt.
        marked.clear();
        int error = 0;
        int readError = ReadEachEntry(window, [&](int n, tJournalEntry& e) {
            if (!onlyMarked || window.IsMarked(n)) {
                change(n, e);
                if (onlyMarked) marked.push_back(n);
            }
            // Entries not given to change are appended too: the new file replaces the whole old
            // one, and one left out would be lost.
            if (error == 0) error = out.Append(&e, sizeof e);
        });
        return readError ? readError : error;
    });
    if (written)
        for (int n : marked) UnmarkEntry(window, n);
    window.Redraw();
    return written;
}

void UnmarkEntry(TfUc& window, int n) {
    // The test keeps MarkedCount right when the entry carries no mark; it would otherwise be
    // counted down for nothing.
    if (!window.IsMarked(n)) return;
    window.UnmarkRecord(n);
    --window.MarkedCount;
}

std::string DatePattern(const std::string& typed) { return PadStr(RemoveSpaces(typed), "P", "*", 6); }

void InstallJournalCorrections() {
    // Registers the corrections by caption. A caption has to match the popup's exactly, down to
    // the blank at the end of "Úprava PS ", or the click finds no action.
    InstallJournalAction("Setřízení zápisů"_cp, SortEntries);
    InstallJournalAction("Vnucení příznaku agendy"_cp, ForceAgenda);
    InstallJournalAction("Nastavení způsobu vkládání textu"_cp, ChooseTextMode);
    InstallJournalAction("Kontrola datumu"_cp, CheckDates);
    InstallJournalAction("Záměna datumu"_cp, ExchangeDates);
    InstallJournalAction("Oprava datumu - rok 2000"_cp, MendYear2000);
    InstallJournalAction("Přepočet na EURa"_cp, ToEuro);
    InstallJournalAction("Přečíslování UP"_cp, Renumber);
    InstallJournalAction("Oprava rozdílu 0.00"_cp, RoundAmounts);
    InstallJournalAction("Úprava PS "_cp, SettleOpeningBalances);
    InstallJournalAction("Přeúčtování Vorta 811"_cp, RemapVorta811);
    InstallJournalAction("221200-221700"_cp, Remap221200);
    InstallJournalAction("Oprava délky textu"_cp, PadTexts);
}
