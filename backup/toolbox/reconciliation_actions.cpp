// The toolbox buttons of the reconciliations with the journal and of the listings. Only the
// copies of the journal into the data folder are guarded; the rest write reports and work files
// of the current folder.
#include "backup/toolbox/reconciliations.h"

#include "accounting/journal_editor.h"
#include "backup/toolbox/repair_files.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "platform/messages.h"
#include "runtime/text_format.h"

namespace {

constexpr const char* kCollectedJournal = "=UCallSK.DTA";
constexpr const char* kAccountJournal = "ucXXXX.dta";
constexpr const char* kJournalCopy = "uc01.aaa";

// Button7Click calls this again after its first window is closed, so the copy is made from the
// file as it stands then.
std::vector<tJournalEntry> Journal(const std::string& file) { return ReadJournalEntries(DataPath(file)); }

// "ucall." + 001 .. count, those present.
std::vector<std::vector<tJournalEntry>> CollectedJournals(int count) {
    // The result has one element for each number from 1 to count, in that order, so entries joined
    // from it stay in file order.
    std::vector<std::vector<tJournalEntry>> journals;
    for (int k = 1; k <= count; ++k) journals.push_back(Journal("ucall." + FormatPicD("@@@", k)));
    return journals;
}

// Works on the shared journal window. The list is closed only after ShowModal returns, because the
// window shows it until then.
void ShowJournal(const std::string& file) {
    TfUc& journal = fUc();
    journal.OpenJournal("", file);
    journal.ShowModal();
    journal.CloseList();
}

// Reads both listings before comparing; a read error of either is raised and no report is made. A
// refusal by UnmatchedListingLines ends in a warning, also without a report.
void CompareListings(TfSOS& window, tListingSide outerSide, const char* suffix) {
    std::vector<std::string> stock, accounting, lines;
    if (int error = ReadTextLines("sklad.txt", stock)) throw tIoError(error, "sklad.txt");
    if (int error = ReadTextLines("ucto.txt", accounting)) throw tIoError(error, "ucto.txt");
    // The lists and outerSide have to be swapped together, since UnmatchedListingLines cuts the
    // outer lines by the columns of outerSide and the inner ones by the columns of the other
    // listing.
    bool stockOuter = outerSide == tListingSide::Stock;
    std::string error;
    if (!UnmatchedListingLines(stockOuter ? stock : accounting, outerSide, stockOuter ? accounting : stock,
                               window.WarehouseText(), window.AccountText(), lines, error))
        return Messages().ShowWarning(error);
    // The suffix, "S" or "U", keeps the reports of the two directions for one account apart.
    PrintAndShowReport(window.AccountText() + suffix, 132, lines);
}

}  // namespace

// Takes gServiceStockAccount as it stands and does not read the account from the window;
// Button2Click and Button3Click set it.
void bFermiloClick(TfSOS&) {
    Messages().ShowMessage("ucall");
    std::vector<std::vector<tJournalEntry>> journals = CollectedJournals(10);
    Messages().ShowMessage("a ted PV");
    std::vector<tJournalEntry> collected =
        CollectPairingJournal(journals, ReadDocHeaders(kDocHeaderFile), gServiceStockAccount);
    // The file gets the entries in the order they were collected. PairingDifferenceLines sorts a
    // list of its own, so neither the file nor the window shown next is in pairing order.
    ReplaceRecordFile(kCollectedJournal, collected);
    ShowJournal(kCollectedJournal);
    Messages().ShowMessage("a ted sort");
    PrintAndShowReport("PV-UC", 100, PairingDifferenceLines(collected, gServiceStockAccount));
}

void Button2Click(TfSOS& window) {
    // The account stays set after the click and is what bFermiloClick and Button14Click then work
    // with.
    gServiceStockAccount = window.AccountText();
    PrintAndShowReport("UC_PV", 110, JournalAgainstDocuments(Journal(kMainJournalFile), ReadDocHeaders(kDocHeaderFile),
                                                            gServiceStockAccount));
}

// The headers are read before the journal's copy is written: a header file that cannot be read
// stops the action with nothing written.
void Button3Click(TfSOS& window) {
    gServiceStockAccount = window.AccountText();
    std::vector<tJournalEntry> entries = EntriesOfAccount(Journal(kMainJournalFile), gServiceStockAccount);
    std::vector<tDocHeader> headers = ReadDocHeaders(kDocHeaderFile);
    {
        // The block ends the guard's life before the report is shown, so it covers the write
        // alone. When Begin returns false, neither the file nor the report is made.
        tToolboxGuard guard;
        if (!guard.Begin(window.RunningCaption(), {kAccountJournal})) return;
        ReplaceRecordFile(kAccountJournal, entries);
    }
    PrintAndShowReport("PV_UC", 100, DocumentsAgainstJournal(headers, entries, gServiceStockAccount));
}

// Joins ucall.001 to ucall.004 in number order and checks them for the account already in
// gServiceStockAccount.
void Button14Click(TfSOS&) {
    std::vector<tJournalEntry> journal;
    for (const std::vector<tJournalEntry>& part : CollectedJournals(4)) journal.insert(journal.end(), part.begin(), part.end());
    std::vector<tDocHeader> headers = ReadDocHeaders(kDocHeaderFile);
    // Written before the header count is checked, so the work file is there even when
    // TwicePostedLines refuses and only a warning appears.
    ReplaceRecordFile("=uc.wrk", journal);
    std::vector<std::string> lines;
    std::string error;
    if (!TwicePostedLines(journal, headers, gServiceStockAccount, lines, error))
        return Messages().ShowWarning(error);
    PrintAndShowReport("UCSK", 100, lines);
}

// Shows the journal, writes the copy, then shows the copy for comparison. When the guard is
// refused, the copy is neither written nor shown.
void Button7Click(TfSOS& window) {
    ShowJournal(kMainJournalFile);
    {
        tToolboxGuard guard;
        if (!guard.Begin(window.RunningCaption(), {kJournalCopy})) return;
        ReplaceRecordFile(kJournalCopy, WithoutAdjacentDuplicates(Journal(kMainJournalFile)));
    }
    ShowJournal(kJournalCopy);
}

void Button20Click(TfSOS& window) { CompareListings(window, tListingSide::Stock, "S"); }

void Button21Click(TfSOS& window) { CompareListings(window, tListingSide::Accounting, "U"); }
