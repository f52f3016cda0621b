/*
 * Turns the open journal into other outputs: prints, files of raw entries, a report, an exported
 * table. Reading goes through ReadEachEntry after ReopenDataFile, so record numbers count from 1
 * in the file as it now stands. Files of entries are built in a tReplacementFile and committed
 * after reading and writing have both succeeded. The conversions feed entries in file order to a
 * tGrouping, which collects a group, rewrites it when it closes and gathers the result in Written.
 * InstallJournalCopies ties the functions to popup captions, under which the journal editor finds
 * them.
 */
#include "accounting/journal_copies.h"

#include "accounting/batch_print.h"
#include "accounting/journal_corrections.h"
#include "accounting/journal_editor.h"
#include "codebooks/code_list.h"
#include "framework/entry_dialogs.h"
#include "framework/file_chooser.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/record_exports.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <filesystem>
#include <vector>

namespace {

using tEntries = std::vector<tJournalEntry>;

void ShowWriteError(const std::string& file, int error) {
    Messages().ShowMessage(UserPrefix() + "pise soubor: " + file + " err " + std::to_string(error));
}

// The entries that pass, in file order, written whole to file (a program path).
bool WriteSelected(TfUc& window, const std::string& file, const std::function<bool(int n, const tJournalEntry&)>& take) {
    // Reopening comes first because ReadEachEntry goes by the window's RecordCount, and n must be
    // the same number the marks use.
    window.ReopenDataFile();
    tReplacementFile out;
    int error = out.Create(file);
    int readError = 0;
    if (error == 0)
        readError = ReadEachEntry(window, [&](int n, tJournalEntry& e) {
            // The first write error is kept and ends the appending, while reading runs on to the
            // end. Commit is reached only with no error from either side, so a failed pass does
            // not put a partial selection in place.
            if (error == 0 && take(n, e)) error = out.Append(&e, sizeof e);
        });
    if (error == 0) error = readError;
    if (error == 0) error = out.Commit();
    if (error) ShowWriteError(file, error);
    return error == 0;
}

// ---- Print ----

void PrintJournal(TfUc& window) {
    // Without marks the open file itself is printed and no work file is made. With marks the
    // chosen entries go through OPrava.wrk, and nothing is printed if that could not be written.
    if (window.MarkedCount < 1) return PrintEntries(window.DataFileName);
    if (WriteSelected(window, "OPrava.wrk", [&](int n, const tJournalEntry&) { return window.IsMarked(n); }))
        PrintEntries("=OPRava.wrk");
}

// ---- Conversions ----

bool StartsWithAny(const std::string& account, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes)
        if (account.rfind(prefix, 0) == 0) return true;
    return false;
}

// A group whose first entry stands on an invoice (or cash) account on one side carries the
// whole amount that the further entries split: the first is dropped and its account goes to
// the empty side of the others.
void CloseGroup(tEntries& group, const std::vector<std::string>& prefixes, tEntries& written) {
    // For example 311000/000000 1210, 000000/602000 1000 and 000000/343000 210 become
    // 311000/602000 1000 and 311000/343000 210. A group of one entry has nothing to split and
    // keeps its amount and accounts. Both sides of the first entry are tested, and an account
    // already filled in a later entry is not overwritten.
    if (group.size() > 1) {
        tJournalEntry& first = group.front();
        if (StartsWithAny(first.DebitAccount.Get(), prefixes)) {
            first.Amount = 0;
            for (std::size_t k = 1; k < group.size(); ++k)
                if (group[k].DebitAccount.Get() == kNoAccount) group[k].DebitAccount = first.DebitAccount;
        }
        if (StartsWithAny(first.CreditAccount.Get(), prefixes)) {
            first.Amount = 0;
            for (std::size_t k = 1; k < group.size(); ++k)
                if (group[k].CreditAccount.Get() == kNoAccount) group[k].CreditAccount = first.CreditAccount;
        }
    }
    // A zero amount is what drops the first entry here, so an entry that came in with amount 0 is
    // left out too, even from a group of one.
    for (const tJournalEntry& e : group)
        if (e.Amount != 0) written.push_back(e);
    group.clear();
}

// Groups are as long as their runs: a store that grows, where a fixed one would lose entries.
class tGrouping {
public:
    virtual ~tGrouping() = default;
    virtual void Add(const tJournalEntry& e) = 0;
    // Has to be called after the last Add: a group is otherwise closed by the arrival of an entry
    // that does not belong to it, and the last group has no such successor.
    void Finish() { Close(); }
    tEntries Written;

protected:
    explicit tGrouping(std::vector<std::string> prefixes) : Prefixes(std::move(prefixes)) {}
    tEntries Group;
    std::string Key;
    virtual void Close() { CloseGroup(Group, Prefixes, Written); }

private:
    std::vector<std::string> Prefixes;
};

// Consecutive entries of one pairing datum.
class tPairingGroups : public tGrouping {
public:
    tPairingGroups() : tGrouping({"311", "321"}) {}
    void Add(const tJournalEntry& e) override {
        // The comparison is with the entry just before, so a pairing datum that returns later in
        // the file starts a new group.
        if (!Group.empty() && e.Pairing.Get() != Key) Close();
        Key = e.Pairing.Get();
        Group.push_back(e);
    }
};

// A cash entry (a side on 211) starts a group of the entries whose same side is empty; other
// entries group by pairing datum.
class tCashGroups : public tGrouping {
public:
    tCashGroups() : tGrouping({"211"}) {}
    void Add(const tJournalEntry& e) override {
        bool cashDebit = e.DebitAccount.Get().rfind("211", 0) == 0;
        if (cashDebit || e.CreditAccount.Get().rfind("211", 0) == 0) {
            // Closing comes before Mode is set, because Close puts Mode back to kByPairing. After
            // 211000/000000 the mode is kByDebit and Key is "000000", so following entries with an
            // empty debit side join the group. An entry with 211 on both sides counts as a debit
            // one.
            Close();
            Mode = cashDebit ? kByDebit : kByCredit;
            Key = kNoAccount;
        } else {
            std::string key = Mode == kByPairing ? e.Pairing.Get() : Mode == kByDebit ? e.DebitAccount.Get() : e.CreditAccount.Get();
            if (!Group.empty() && key != Key) Close();
            Key = key;
        }
        Group.push_back(e);
    }

private:
    enum { kByPairing, kByDebit, kByCredit } Mode = kByPairing;
    void Close() override {
        tGrouping::Close();
        Mode = kByPairing;
    }
};

void Convert(TfUc& window, tGrouping& groups) {
    window.ReopenDataFile();
    // Finish also runs after a read error, but then the error keeps the file from being created. A
    // journal that yields no entries still replaces ucfonda.dta, with an empty file, since only
    // the Append is skipped.
    int error = ReadEachEntry(window, [&](int, tJournalEntry& e) { groups.Add(e); });
    groups.Finish();
    std::string file = DataPath("ucfonda.dta");
    tReplacementFile out;
    if (error == 0) error = out.Create(file);
    if (error == 0 && !groups.Written.empty())
        error = out.Append(groups.Written.data(), groups.Written.size() * sizeof(tJournalEntry));
    if (error == 0) error = out.Commit();
    if (error) ShowWriteError(file, error);
}

void ConvertByPairing(TfUc& window) {
    tPairingGroups groups;
    Convert(window, groups);
}

void ConvertCash(TfUc& window) {
    tCashGroups groups;
    Convert(window, groups);
}

// ---- Interval ----

std::string SameFileKey(const std::string& programPath) {
    // Two spellings of one path must give the same key: the canonical form removes "." and ".."
    // steps, and upper case evens out the letters. The weak form also takes a file that does not
    // exist yet, as a new target may not.
    std::error_code ignored;
    return UpperCz(std::filesystem::weakly_canonical(MapHostPath(programPath), ignored).string());
}

// The open file and the journals would be emptied before they are read, or lost.
bool Protected(TfUc& window, const std::string& file) {
    std::string key = SameFileKey(file);
    for (const std::string& kept : {window.DataFilePath, DataPath("UC01.DTA"), DataPath(kStockBatchFile)})
        if (SameFileKey(kept) == key) return true;
    return false;
}

void CopyInterval(TfUc& window) {
    std::string file = "ucall.001";
    if (!PromptText(10, 10, "Soubor", file)) return;
    file = RemoveSpaces(file);
    if (file.empty()) return;
    std::string from, to;
    if (!AskDateRange("uc.par", "Interval", from, to)) return;
    // Refused before the overwrite question, so that a yes there cannot reach the open file,
    // UC01.DTA or the stock batch file.
    if (Protected(window, file)) {
        ShowWarning("Soubor "_cp + file + " nelze přepsat"_cp);
        return;
    }
    if (FileLength(file) >= 0 && !AskYesNo(10, 10, "Soubor "_cp + file + " již existuje, přepsat ?"_cp)) return;
    WriteSelected(window, file, [&](int, const tJournalEntry& e) {
        // The date is turned year first so that plain text comparison follows the calendar: 150324
        // becomes 240315, which lies between 240301 and 240331. Both ends of the interval belong
        // to it, and from and to have to be in the same year-first form.
        std::string date = SwapDate6(FitText(e.Date.Get(), 6));
        return date >= from && date <= to;
    });
}

// ---- Spreadsheet export ----

void ExportForVorta(TfUc& window) {
    std::string csv = ListTextExportName(window);
    // ExportText gives no result back, so success is read from the file: its stamp must differ
    // from the one taken before. Otherwise an export left from an earlier run would be copied as
    // if it were new.
    tFileStamp before = FileStamp(csv);
    window.ExportText();
    tFileStamp after = FileStamp(csv);
    if (after.Length < 0 || after == before) return;  // nothing written: an empty list, or the error shown
    TfInOut& chooser = fInOut();
    chooser.ChooseFile("Vorta", "x:\\wrk\\*.*");
    chooser.ShowModal();
    if (!chooser.FileAccepted) return;
    if (int error = CopyFile(csv, chooser.ChosenPath)) return ShowWriteError(chooser.ChosenPath, error);
    Messages().ShowMessage("Hotovo");
}

// ---- Unbalanced pairing data ----

void ReportUnbalanced(TfUc& window) {
    // Sums both sides over runs of consecutive entries with one pairing datum. A run of
    // 311000/000000 1210 and 000000/602000 1000 ends at 1210 against 1000 and is printed. An entry
    // with accounts on both sides adds the same to each and cannot unbalance a run.
    window.ReopenDataFile();
    OpenReport("MD-Dal", 100);
    std::string pairing, kept;
    int64_t debit = 0, credit = 0;
    bool any = false;
    auto endRun = [&] {
        if (any && debit != credit) PrintLine(pairing + " " + kept);
        debit = credit = 0;
    };
    int error = ReadEachEntry(window, [&](int, tJournalEntry& e) {
        // The run is ended before pairing takes the new value, because endRun prints the old one
        // together with kept.
        if (any && e.Pairing.Get() != pairing) endRun();
        any = true;
        pairing = e.Pairing.Get();
        if (e.DebitAccount.Get() != kNoAccount) debit += e.Amount;
        if (e.CreditAccount.Get() != kNoAccount) credit += e.Amount;
        // Built anew at each entry with the sums so far, so at the end of a run it shows the last
        // entry's number and text beside the final sums.
        kept = e.Up.Get() + " " + e.Line.Get() + " " + FormatPicC("### ### ###.##- ", Currency::FromRaw(debit)) + " " +
               FormatPicC("### ### ###.##- ", Currency::FromRaw(credit)) + " " + e.Text.Get();
    });
    // Prints the last run, which no following entry closes. For an empty journal any is still
    // false and nothing is printed.
    endRun();
    CloseReport();
    if (error) Messages().ShowMessage(UserPrefix() + "cte soubor: " + window.DataFileName + " err " + std::to_string(error));
    ShowReport("MD-Dal");
    window.Redraw();
}

// ---- Column widths ----

void FitColumns(TfUc& window) {
    int total = 0;
    for (int i = 1; i <= window.ColumnCount && i + window.UnlistedFields <= window.FieldDescriptors.Count(); ++i) {
        // Grid columns skip the unlisted fields at the front: with one unlisted field, column 1
        // shows field 2. A field 6 wide gets 7 characters, or 8 if it is a date, so at a CharWidth
        // of 8 and a scale of 1 the column is 56 or 64 pixels.
        const tFieldDescriptor& field = window.FieldDescriptors.Field(i + window.UnlistedFields);
        int chars = field.Width + 1 + (field.TypeCode == ftDate ? 1 : 0);
        int width = static_cast<int>(gDpiScale * chars * window.CharWidth);
        window.sgRol.SetColWidth(i, width);
        total += width;
    }
    window.sgRol.Width = total + 50;
}

}  // namespace

void InstallJournalCopies() {
    // The captions are keys and must equal those of the editor's popup byte for byte. Captions
    // with accents go through _cp because the popup holds them in code page 1250; plain ASCII
    // reads the same either way.
    InstallJournalAction("Opis", PrintJournal);
    InstallJournalAction("RavelFonda-Tuplan", ConvertByPairing);
    InstallJournalAction("Ravelfonda-211", ConvertCash);
    InstallJournalAction("vyberdatum", CopyInterval);
    InstallJournalAction("Kontrola MD-Dal", ReportUnbalanced);
    InstallJournalAction("Uprav šířky"_cp, FitColumns);
    InstallJournalAction("Export UC Vorta", ExportForVorta);
}
