#include "documents/entry_recovery.h"

#include "documents/posting_engine.h"
#include "framework/data_file.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cctype>
#include <cstring>

namespace {

struct tMarker {
    char State = ' ';
    std::string User;
    bool Set() const { return !User.empty(); }
};

// "A" or "N" and a user code; anything else ("01" of an older clearing) marks no posting.
tMarker ParseMarker(const std::string& value) {
    tMarker marker;
    if (value.size() >= 3 && (value[0] == 'A' || value[0] == 'N')) {
        marker.State = value[0];
        marker.User = value.substr(1, 2);
    }
    return marker;
}

void ShowOtherCrash(const std::string& holder) {
    Messages().ShowWarning("Zápis dokladu uživatelem "_cp + holder + " " + UserName(holder) + " skončil havárií"_cp);
    Messages().ShowWarning("Až dokončí zápis budete moci pokračovat"_cp);
}

void AnnounceCompletion(const tDocHeader& header, uint16_t seq, int rows) {
    Messages().ShowWarning("Dokončení zápisu dokladu po havárii"_cp);
    WriteProtocol("Zápis po havárii doklad: "_cp + header.DocNo.Get() + " Poř. "_cp + IntToStrW(seq, 5) +
                  " PŘ: "_cp + IntToStrW(rows, 2));
}

// How many rows at the end of sk01r.dta carry the sequence number: the rows of the document
// that an earlier run posted before it crashed.
uint16_t TrailingRowsOf(const tRecFile& rows, uint16_t seq) {
    uint16_t count = 0;
    for (int32_t n = static_cast<int32_t>(rows.File.Size() / static_cast<int64_t>(sizeof(tDocRow))); n >= 1; --n) {
        tDocRow row;
        std::size_t got = 0;
        if (rows.File.ReadAt(&row, sizeof row, static_cast<int64_t>(n - 1) * sizeof row, got) != 0 ||
            got != sizeof row || row.HeaderSeq != seq)
            break;
        ++count;
    }
    return count;
}

// The edit rows an earlier run posted: blanked ones, and the first one not yet blanked when it
// is the last row of sk01r.dta (that one is blanked now). Blanking clears the item number
// alone, and the editor frees a row whole, so a blanked row with a quantity or a counter left
// was posted.
std::vector<tEditRow> TakeOutPostedRows(const std::string& user, const tRecFile& posted, int32_t count,
                                        std::vector<tEditRow>& rows) {
    std::vector<tEditRow> taken;
    for (const tEditRow& row : rows)
        if (IsFreeRow(row) && (IsNonZero(row.Quantity) || row.Counter.Get() != " ")) taken.push_back(row);
    tDocRow last;
    std::size_t got = 0;
    if (posted.File.ReadAt(&last, sizeof last, static_cast<int64_t>(count - 1) * sizeof last, got) != 0 ||
        got != sizeof last)
        return taken;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (IsFreeRow(rows[i])) continue;
        if (rows[i].ItemNo.Get() == last.ItemNo.Get() && double(rows[i].Quantity) == double(last.Quantity)) {
            taken.push_back(rows[i]);
            rows[i].ItemNo.Set(kNoItem);
            BlankEditRow(user, static_cast<int>(i) + 1);
        }
        break;
    }
    return taken;
}

// A crash left the marker but no journal: a crash before the journal was written (nothing was
// written to stock then), or a posting of an earlier program of the suite. Its rows posted
// before the crash are the last rows of sk01r.dta with the document's sequence number, and
// the edit row posted just before the crash is the first one not yet blanked.
tEntryRecovery CompleteWithoutJournal(const std::string& user, tUnskippableLock& posting) {
    tDocHeader header;
    if (!ReadHeaderWork(user, header)) {
        SetPostingMarker("");
        return tEntryRecovery::Completed;
    }
    uint16_t seq = NextHeaderSequence(kDocHeaderFile);
    AnnounceCompletion(header, seq, header.RowCount);
    if (header.RowCount == 0) {
        tDiscardOutcome discarded = DiscardUnderLock(user, header, posting);
        if (discarded != tDiscardOutcome::Discarded) return tEntryRecovery::Stopped;
        DeleteWorkFiles(user);
        return tEntryRecovery::Completed;
    }
    tWarehouseState state;
    if (!ReadWarehouseState(state)) return tEntryRecovery::Stopped;
    std::vector<tEditRow> rows = ReadEditRows(user);
    tStockFiles files;
    uint16_t already = TrailingRowsOf(files.Rows, seq);
    int32_t count = static_cast<int32_t>(files.Rows.File.Size() / static_cast<int64_t>(sizeof(tDocRow)));
    std::vector<tEditRow> postedBefore;
    if (already > 0) postedBefore = TakeOutPostedRows(user, files.Rows, count, rows);
    tJournal journal;
    if (!BuildJournal(files, header, rows, state, count - already, already, journal, postedBefore))
        return tEntryRecovery::Stopped;
    WriteJournal(user, journal);
    PostingHook(tPostingPoint::JournalWritten, 0);
    CompleteJournal(user, files, journal, posting, false);
    return tEntryRecovery::Completed;
}

bool IsHeaderWorkFile(const tFolderEntry& entry) {
    const std::string& name = entry.Name;
    if (entry.IsFolder || entry.Size <= 0 || name.size() != 9) return false;
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.compare(0, 3, "skh") == 0 && std::isdigit(static_cast<unsigned char>(lower[3])) &&
           std::isdigit(static_cast<unsigned char>(lower[4])) && lower.compare(5, 4, ".dta") == 0;
}

bool AnyHeaderWorkFile() {
    for (const tFolderEntry& entry : FolderEntries(DataPath(""), "skh??.dta"))
        if (IsHeaderWorkFile(entry)) return true;
    return false;
}

bool HasPending(const tStockItem& item) {
    static const char zero[6] = {};
    return std::memcmp(&item.PendingReceipt, zero, 6) != 0 || std::memcmp(&item.PendingIssue, zero, 6) != 0;
}

// Items are read in blocks; the items with a pending quantity are then read again and written
// one by one under the item file's write lock, taken once, so an edit another workstation began
// meanwhile is refused rather than overwritten.
void ZeroPendingQuantities() {
    tRecFile items;
    OpenRecFile(items, kItemFile, "i", kStockItemSize);
    if (!items.IsOpen()) return;
    std::vector<int32_t> pending;
    for (int32_t n = 1; !RecEof(items); ++n) {
        tStockItem item;
        ScanRec(items, &item);
        if (HasPending(item)) pending.push_back(n);
    }
    if (!pending.empty()) {
        tRecordWriteLock lock(items.Path);
        for (int32_t n : pending) {
            int64_t offset = static_cast<int64_t>(n - 1) * kStockItemSize;
            tStockItem item;
            std::size_t got = 0;
            if (int error = items.File.ReadAt(&item, sizeof item, offset, got)) throw tIoError(error, items.Path);
            if (got != sizeof item || !HasPending(item)) continue;
            item.PendingReceipt = 0.0;
            item.PendingIssue = 0.0;
            if (int error = items.File.WriteAt(&item, sizeof item, offset)) throw tIoError(error, items.Path);
        }
        if (int error = items.File.Sync()) throw tIoError(error, items.Path);
    }
    CloseRecFile(items);
}

}  // namespace

tPostingMarker PostingMarkerState(std::string* holder) {
    tFileLock posting(PostingLockPath(), "W");
    tMarker marker = ParseMarker(PostingMarker());
    if (holder) *holder = marker.User;
    tJournal journal;
    if ((marker.Set() && marker.User == gUserCode) || ReadJournal(gUserCode, journal)) return tPostingMarker::OwnCrash;
    if (marker.State == 'A') return tPostingMarker::OtherCrash;
    return tPostingMarker::None;
}

tEntryRecovery RecoverAtEntry() {
    const std::string user = gUserCode;
    try {
        tUnskippableLock posting(PostingLockPath());
        PostingHook(tPostingPoint::Locked, 0);
        // A journal's temporary that a kill left before its rename: no posting of this user
        // runs while the lock is held.
        RemoveReplacementLeftovers(DataPath(JournalFile(user)));
        tMarker marker = ParseMarker(PostingMarker());
        bool own = marker.Set() && marker.User == user;
        tJournal journal;
        if (ReadJournal(user, journal)) {
            if (own && marker.State == 'A')
                AnnounceCompletion(journal.Head.Header, journal.Head.Header.Seq, journal.Head.Header.RowCount);
            tStockFiles files;
            CompleteJournal(user, files, journal, posting, true);
            if (!own && marker.State == 'A') {
                ShowOtherCrash(marker.User);
                return tEntryRecovery::OtherCrash;
            }
            return tEntryRecovery::Completed;
        }
        if (marker.State == 'A' && !own) {
            ShowOtherCrash(marker.User);
            return tEntryRecovery::OtherCrash;
        }
        if (own && marker.State == 'A') return CompleteWithoutJournal(user, posting);
        if (own) {
            // An interrupted discard is not repeated: its pending quantities go with the next
            // clearing.
            DeleteWorkFiles(user);
            SetPostingMarker("");
            return tEntryRecovery::Completed;
        }
        return tEntryRecovery::Nothing;
    } catch (const tIoError& error) {
        ShowPostingError(error);
    } catch (const tPostingStopped&) {
        // The message named the item.
    }
    return tEntryRecovery::Stopped;
}

void ClearOrphanedPending() {
    {
        tUnskippableLock posting(PostingLockPath());
        tUnskippableLock monitor(DataPath(kMonitorFile));
        bool entering = AnyHeaderWorkFile();
        PostingHook(tPostingPoint::ClearingScanned, 0);
        // A clearing that cannot set its marker does not run: the pending quantities wait for one
        // that can.
        std::string folder = DataPath("");
        if (!entering && SetJobParamIn(folder, "PV-NULUJ", gUserCode) == 0 &&
            GetJobParamIn(folder, "PV-NULUJ") == gUserCode) {
            // The slots go for good before their quantities: a slot that a power cut brought
            // back over zeroed items would be taken off its item once more by the user's next
            // registration of its row.
            DeleteFiles(DataPath(kMonitorFile));
            if (int error = SyncHostFolder(MapHostPath(folder))) throw tIoError(error, folder);
            ZeroPendingQuantities();
            SetJobParamIn(folder, "PV-NULUJ", "");
        }
    }
    if (gDataEntryMask.size() < 6) gDataEntryMask.resize(6, ' ');
    gDataEntryMask[5] = '-';
    SetJobParamIn(DataPath(""), "VYDEJKY", "");
}
