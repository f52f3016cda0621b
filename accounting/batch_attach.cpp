/*
 * Moves entries from a batch to the end of the main journal so that an interrupted run can be
 * finished or dropped later. AttachAll and AttachSelected lock both files through tBatchHold,
 * measure the journal under the locks and fill a tAttachPlan. RunAttachSwitch stages files, sets
 * the UC01 mark and commits a tail of named actions with text arguments. RecoverFileSwitch can run
 * that tail again in a later process, so AppendEntries and PlaceRest must bear repeating.
 */
#include "accounting/batch_attach.h"

#include "accounting/batch_list.h"
#include "accounting/entry_append.h"
#include "accounting/entry_creation.h"
#include "accounting/journal_entry.h"
#include "runtime/file_switch.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/read_only_mode.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// Staged by a selection: the entries to attach, and those that stay in the batch.
constexpr const char* kToAttachFile = "skucup1.wrk";
constexpr const char* kRestFile = "skucup2.wrk";
constexpr const char* kAppendAction = "UP-APPEND";
constexpr const char* kRestAction = "UP-REST";
constexpr const char* kBusyKey = "UC01";
constexpr const char* kOurAgenda = "SK";

void Reach(tAttachStep step) { ReachSwitchPoint(tSwitchPoint::RunStep, step); }

void Raise(int error, const std::string& path) {
    if (error != 0) throw tIoError(error, path);
}

void Sync(const tHostFile& file) {
    if (int error = file.Sync()) throw tIoError(error, file.HostPath());
}

std::string Prefix(const std::string& batch) { return batch.substr(0, 2); }

bool BatchHasEntries(const std::string& batch) {
    // FileLength can be negative, as PlaceRest also expects; without the cast the comparison with
    // sizeof would be unsigned and a negative length would pass as a huge one.
    if (FileLength(DataPath(batch)) >= static_cast<int64_t>(sizeof(tJournalEntry))) return true;
    ShowWarning("Soubor účetnictví z "_cp + Prefix(batch) + " je prázdný, není co připojovat"_cp);
    return false;
}

// The main journal's key UC01: empty while nobody left the journal unfinished.
bool JournalFree() {
    std::string busy = GetJobParamIn(DataPath(""), kBusyKey);
    if (busy.empty()) return true;
    if (busy == "PRENOS") {
        ShowWarning("Nedokončen přenos účetnictví na hlavní počítač"_cp);
        ShowWarning("Potvrďte přenos a teprve pak spusťte tuto akci"_cp);
    } else if (busy == "N.OBDOBI") {
        ShowWarning("Nedokončeno nastavení nového období"_cp);
        ShowWarning("Dokončete nastavení nového období a teprve pak spusťte tuto akci"_cp);
    } else {
        ShowWarning("Připojení ÚP z agendy "_cp + busy + " nedokončeno"_cp);
    }
    return false;
}

// UC01 := "SK", read back and synced; false after telling the user when it is not there.
bool MarkJournalBusy() {
    std::string folder = DataPath("");
    SetJobParamIn(folder, kBusyKey, kOurAgenda);
    if (GetJobParamIn(folder, kBusyKey) != kOurAgenda) {
        ShowWarning("Značku UC01 nelze zapsat do master.job"_cp);
        return false;
    }
    tHostFile job;
    // Opened just to be synced: the mark has to be on disk before the commit lets the tail touch
    // the journal.
    Raise(job.Open(folder + "master.job", O_RDONLY), folder + "master.job");
    Sync(job);
    return true;
}

void ClearOurMark() {
    std::string folder = DataPath("");
    // Any other value stays, since removing it would make JournalFree pass over somebody else's
    // unfinished work.
    if (GetJobParamIn(folder, kBusyKey) == kOurAgenda) SetJobParamIn(folder, kBusyKey, "");
}

// The tail's append into uc01.dta.
void AppendEntries(const std::string& argument) {
    AppendChecked(ParseAppendOrder(argument), kAttachAppended, kAttachSynced);
}

// The tail's rest: in the batch's place, or the batch removed when nothing stays.
void PlaceRest(const std::string& argument) {
    std::size_t cut = argument.find('|');
    std::string rest = argument.substr(0, cut), batch = argument.substr(cut + 1);
    int64_t length = FileLength(rest);
    if (length < 0) return;  // placed before
    // An empty rest means nothing stays. The batch goes first: after a crash between the two
    // deletions the empty rest is still there and a repeat ends the job, while the other order
    // would make the repeat return above with the attached entries still in the batch.
    if (length == 0) {
        DeleteFiles(batch);
        DeleteFiles(rest);
    } else {
        Raise(ReplaceFile(rest, batch), batch);
    }
    Reach(kAttachRestPlaced);
}

// Called by the run and by the recovery, because a recovery at start-up can come before any attach
// in this process; the static registers the actions once.
void RegisterAttachActions() {
    static const bool registered = [] {
        RegisterSwitchAction(kAppendAction, AppendEntries);
        RegisterSwitchAction(kRestAction, PlaceRest);
        return true;
    }();
    (void)registered;
}

// Under the main journal's lock and the batch's: an attach a crash left is finished, or its
// temporaries removed and its mark with them. False when its tail still cannot finish.
bool FinishAttachUnderLocks() {
    RegisterAttachActions();
    try {
        RecoverFileSwitch(kAttachSwitch);
    } catch (const tIoError& error) {
        ShowEntryFileError(error);
        return false;
    }
    // Comes after the recovery has succeeded: clearing the mark while the tail is unfinished would
    // open a half-done journal to other runs.
    ClearOurMark();
    return true;
}

// A selection splits the batch between ToAttach and Rest, each in file order. AttachAll leaves
// both empty, so Order.Source stays the batch and the empty rest makes PlaceRest delete it.
struct tAttachPlan {
    std::string Batch;
    tAppendOrder Order;
    std::vector<tJournalEntry> ToAttach;  // staged; none: the batch itself is the source
    std::vector<tJournalEntry> Rest;
};

void Stage(tFileSwitch& run, const char* file, const std::vector<tJournalEntry>& entries) {
    tStagedFile& staged = run.Stage(file);
    if (!entries.empty()) staged.Append(entries.data(), entries.size() * sizeof(tJournalEntry));
}

void RunAttachSwitch(tAttachPlan& plan) {
    RegisterAttachActions();
    tFileSwitch run(kAttachSwitch);
    bool staged = !plan.ToAttach.empty();
    if (staged) {
        Stage(run, kToAttachFile, plan.ToAttach);
        plan.Order.Source = DataPath(kToAttachFile);
    }
    // Staged even with no entries, since PlaceRest takes a missing file as already placed and
    // would leave the batch as it was.
    Stage(run, kRestFile, plan.Rest);
    Reach(kAttachStaged);
    run.SyncStagedNames();
    if (!MarkJournalBusy()) return;
    Reach(kAttachMarked);
    // The order matters: when everything is attached the append reads the batch itself, so it must
    // precede PlaceRest, which deletes it. UC01 is cleared last, so the journal stays refused
    // until the rest is in place.
    run.RunAfter(kAppendAction, AppendOrderText(plan.Order));
    run.RunAfter(kRestAction, DataPath(kRestFile) + "|" + DataPath(plan.Batch));
    if (staged) run.RemoveAfter(kToAttachFile);
    run.SetDataKeyAfter(kBusyKey, "");
    run.Commit();
}

// The switch, its mark taken back when it failed before its commit.
void Attach(tAttachPlan& plan) {
    try {
        RunAttachSwitch(plan);
    } catch (const tIoError&) {
        // Leftovers mean the switch still has to be recovered, and the mark must stand until
        // FinishAttachUnderLocks has done that.
        if (!SwitchLeftovers(kAttachSwitch)) ClearOurMark();
        throw;
    }
}

int64_t JournalLength() { return std::max<int64_t>(FileLength(DataPath(kMainJournalFile)), 0); }

// Everything: onto an empty main journal the batch becomes it.
void AttachAll(const std::string& batch) {
    tBatchHold hold(batch, {.WithJournal = true});
    if (!hold.Held()) return;
    Reach(kAttachLocked);
    if (!JournalFree() || !BatchHasEntries(batch)) return;
    int64_t journal = JournalLength();
    if (journal == 0) {
        Raise(ReplaceFile(DataPath(batch), DataPath(kMainJournalFile)), kMainJournalFile);
        return;
    }
    // Rounds down to whole entries: if an entry took 200 bytes, a batch of 650 would give 650 /
    // 200 * 200 = 600.
    int64_t whole = FileLength(DataPath(batch)) / sizeof(tJournalEntry) * sizeof(tJournalEntry);
    tAttachPlan plan{batch, {DataPath(kMainJournalFile), journal, whole, DataPath(batch)}, {}, {}};
    Attach(plan);
}

// The UPs marked in the list, when their debit and credit sides agree.
void AttachSelected(const std::string& batch) {
    std::set<std::string> marked;
    TfSeznamUp& list = fSeznamUp();
    list.OpenBatchList(batch);
    list.ShowModal();
    marked = list.MarkedUps();
    list.CloseList();
    if (marked.empty()) return;
    // Locked after the list closes, so no file is held while the user chooses. The batch may have
    // changed meanwhile, which is why it is read again below and matched by UP number, not by row.
    tBatchHold hold(batch, {.WithJournal = true});
    if (!hold.Held()) return;
    Reach(kAttachLocked);
    if (!JournalFree()) return;
    tAttachPlan plan{batch, {DataPath(kMainJournalFile), JournalLength(), 0, ""}, {}, {}};
    int64_t debit = 0, credit = 0;
    for (const tJournalEntry& entry : ReadJournalEntries(DataPath(batch))) {
        if (!marked.count(entry.Up.Get())) {
            plan.Rest.push_back(entry);
            continue;
        }
        plan.ToAttach.push_back(entry);
        // SA entries are attached but left out of the balance. Of the others, one with a single
        // account counts on one side: 500 on debit alone and 500 on credit alone balance when both
        // are marked, but marking just the first leaves a difference of 500 and is refused.
        if (entry.Agenda.Get() == "SA") continue;
        if (entry.DebitAccount.Get() != kNoAccount) debit += entry.Amount;
        if (entry.CreditAccount.Get() != kNoAccount) credit += entry.Amount;
    }
    if (plan.ToAttach.empty()) return;
    if (debit != credit) {
        ShowWarning("Připojením by byl způsoben nesoulad stran MD-DAL o "_cp +
                    FormatPicC("#########.####-", Currency::FromRaw(debit - credit)) + " korun");
        ShowWarning("Připojení nelze provést pokud neuvedete strany do souladu"_cp);
        ShowWarning("Tato chyba pravděpodobně vznikla přepsáním čísla ÚP při opravách"_cp);
        return;
    }
    plan.Order.Bytes = static_cast<int64_t>(plan.ToAttach.size() * sizeof(tJournalEntry));
    Attach(plan);
}

}  // namespace

tBatchHold::tBatchHold(const std::string& batch, tOptions options) {
    IsHeld = Take(batch, options);
    if (IsHeld) return;
    Batch.reset();
    Journal.reset();
}

bool tBatchHold::Take(const std::string& batch, tOptions options) {
    for (int round = 0; round < 2; ++round) {
        if (!options.StoreHeld && SwitchLeftovers(kCreationSwitch)) RecoverInterruptedCreation();
        // The journal is taken before the batch here for every caller, so that two runs do not
        // block each other by holding one file each.
        if (options.WithJournal || SwitchLeftovers(kAttachSwitch)) {
            Journal.emplace(kMainJournalFile);
            if (!Journal->Held()) return false;
        }
        Batch.emplace(batch);
        if (!Batch->Held()) return false;
        // A run that holds the batch finishes under it: what is left now, a crash left.
        bool attachLeft = SwitchLeftovers(kAttachSwitch);
        // An attach that broke off after the check above shows up here without the journal lock.
        // Both locks are then dropped and the second round starts with the journal, because taking
        // it now would reverse the order. After two rounds the batch is reported busy.
        if (!SwitchLeftovers(kCreationSwitch) && (Journal || !attachLeft)) {
            if (attachLeft && !FinishAttachUnderLocks()) return false;
            if (!options.WithJournal) Journal.reset();
            return true;
        }
        Batch.reset();
        Journal.reset();
    }
    ShowEntryFileBusy(batch);
    return false;
}

void AttachEntries(const std::string& batch) {
    if (ReadOnlyUser()) {
        ShowWarning("Nemáte práva na připojování účetních zápisů"_cp);
        return;
    }
    try {
        SetJobParamIn(DataPath(""), "UCALLPOC", "");
        DeleteFiles("UCALLP.wrk");
        // The constructor does the recovery and the hold ends with this statement. If the recovery
        // failed, a mark still standing makes JournalFree refuse below; that check is repeated
        // under the locks, as its answer can change while the user chooses.
        if (SwitchLeftovers(kAttachSwitch)) tBatchHold finished(batch, {});
        if (!JournalFree() || !BatchHasEntries(batch)) return;
        // The entries go behind the journal's last one: a torn record in either would shift them.
        if (!WholeRecordFile(DataPath(batch), sizeof(tJournalEntry)) ||
            !WholeRecordFile(DataPath(kMainJournalFile), sizeof(tJournalEntry)))
            return;
        int pick = PickFromList(20, 10, NoDialogCallback, "Připojit ÚP z "_cp + Prefix(batch),
                                {"Nepřipojovat"_cp, "Podle výběru"_cp, "Všechny"_cp});
        if (pick == 2) AttachSelected(batch);
        if (pick == 3) AttachAll(batch);
    } catch (const tIoError& error) {
        ShowEntryFileError(error);
    }
}

void RecoverInterruptedAttach() {
    if (!SwitchLeftovers(kAttachSwitch)) return;
    tBatchHold finished(kStockBatchFile, {});
}
