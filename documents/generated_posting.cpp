#include "documents/generated_posting.h"

#include "documents/document_records.h"
#include "runtime/file_switch.h"
#include "documents/issue_line.h"
#include "documents/last_dates.h"
#include "documents/pipeline_keys.h"
#include "documents/stock_copy.h"
#include "documents/waiting_set_origin.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "runtime/whole_file.h"
#include "stock/stock_item.h"

#include <fcntl.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr const char* kGeneratedPostingStoreLock = "SKxxx.DTA";
constexpr const char* kGeneratedPostingPostingLock = "ZAPIS P-V";
constexpr const char* kGeneratedPostingItemFile = "sk03.dta";
constexpr const char* kSwitchName = "PV";
constexpr const char* kMarkAction = "MarkRequestsProduced";
constexpr const char* kRequestFile = "skpnv.dta";

tMarkRequestsProduced& MarkRequests() {
    static tMarkRequestsProduced mark;
    return mark;
}

// The tail of a switch names the marking of the requests; a recovery in a new process finds it
// registered as well.
void RegisterPostingActions() {
    static const bool registered = [] {
        RegisterSwitchAction(kMarkAction, [](const std::string& date) {
            if (MarkRequests()) MarkRequests()(date);
        });
        return true;
    }();
    (void)registered;
}

// The files the posting reads whole: the waiting documents go behind the posted ones, where a
// torn last record would shift every one of them, and the items are written back from what was
// read.
bool PostingInputsWhole() {
    return WholeDocumentFiles(kDocHeaderFile) && WholeDocumentFiles(kWaitingHeaderFile) &&
           WholeRecordFile(DataPath(kGeneratedPostingItemFile), sizeof(tStockItem));
}

void ShowNothingToPost() { ShowWarning("Žádný bezchybný příjem-výdej pro zapsání do skladů -> nelze provést"_cp); }

void ShowIoError(const tIoError& error) {
    Messages().ShowWarning(WriteErrorText(error));
}

template <class tRecord>
std::vector<tRecord> ReadRecords(const std::string& name) {
    std::vector<tRecord> records;
    std::size_t size = 0;
    if (FileLength(DataPath(name)) > 0)
        if (int error = ReadWholeRecords(DataPath(name), records, size)) throw tIoError(error, name);
    return records;
}

template <class tRecord>
void AppendRecord(tStagedFile& file, const tRecord& record) {
    file.Append(&record, sizeof record);
}

// The stock items in memory, indexed whole (the unsorted tail too), staged back at the end.
class tStagedItems {
public:
    tStagedItems() : Items(ReadRecords<tStockItem>(kGeneratedPostingItemFile)) {
        Index.Reserve(Items.size());
        for (std::size_t n = 0; n < Items.size(); ++n) Index.Add(Items[n], static_cast<int32_t>(n + 1));
        Index.Sort();
    }
    // The row's movement applied to its item; false after telling the user when it is absent.
    bool Post(const tDocRow& row, const std::string& date) {
        std::string warehouse = row.Warehouse.Get(), itemNo = row.ItemNo.Get();
        int32_t recNo = Index.Find(warehouse, itemNo);
        if (recNo == 0) {
            ShowWarning("Položka "_cp + itemNo + " ze skladu "_cp + warehouse + " nenalezena HAVARIE !!!"_cp);
            ShowWarning("Položku založte a opakujte"_cp);
            return false;
        }
        tStockItem& item = Items[static_cast<std::size_t>(recNo - 1)];
        char kind = KindClass(row.MovementKind.Get());
        double sign = kind == '1' ? 1.0 : kind == '2' ? -1.0 : 0.0;
        if (sign == 0.0) return true;
        Changed.push_back(recNo);
        CStr<6>& last = kind == '1' ? item.LastReceipt : item.LastIssue;
        // The latest, whatever the documents' order; a row that takes goods back is none.
        if (LastDateMovement(row.MovementKind.Get(), row.Quantity) != 0 && LaterDate6(date, last.Get())) last.Set(date);
        item.Quantity = double(item.Quantity) + sign * double(row.Quantity);
        item.Value = double(item.Value) + sign * double(row.Amount);
        return true;
    }
    // The items as read, copied inside the kernel (the run's locks keep other writers out of
    // the file), then the records the posting changed.
    void Stage(tFileSwitch& run) const {
        tStagedFile& file = run.Stage(kGeneratedPostingItemFile);
        if (Items.empty()) return;
        tHostFile source;
        if (int error = source.Open(DataPath(kGeneratedPostingItemFile), O_RDONLY)) throw tIoError(error, kGeneratedPostingItemFile);
        file.AppendRange(source, 0, static_cast<int64_t>(Items.size() * sizeof(tStockItem)));
        std::vector<int32_t> changed = Changed;
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        for (int32_t recNo : changed)
            file.WriteAt(&Items[static_cast<std::size_t>(recNo - 1)], sizeof(tStockItem),
                         static_cast<int64_t>(recNo - 1) * static_cast<int64_t>(sizeof(tStockItem)));
    }

private:
    std::vector<tStockItem> Items;
    tItemKeyIndex Index;
    std::vector<int32_t> Changed;  // record numbers of the items posted to
};

// The posted rows, appended to the staged rows file as runs of consecutive records copied
// inside the kernel: the rows of a header nearly always follow those of the one before.
class tPostedRowCopy {
public:
    explicit tPostedRowCopy(tStagedFile& target) : Target(target) {
        int64_t size = FileLength(DataPath(kDocRowFile));
        if (size <= 0) return;
        if (int error = Source.Open(DataPath(kDocRowFile), O_RDONLY)) throw tIoError(error, kDocRowFile);
        Count = static_cast<int32_t>(size / static_cast<int64_t>(sizeof(tDocRow)));
    }
    int32_t RowsInFile() const { return Count; }
    void Add(int32_t first, int32_t last) {
        if (first > last) return;
        if (RunLast < RunFirst || first != RunLast + 1) {
            Flush();
            RunFirst = first;
        }
        RunLast = last;
    }
    void Flush() {
        if (RunLast >= RunFirst)
            Target.AppendRange(Source, static_cast<int64_t>(RunFirst - 1) * static_cast<int64_t>(sizeof(tDocRow)),
                               static_cast<int64_t>(RunLast - RunFirst + 1) * static_cast<int64_t>(sizeof(tDocRow)));
        RunFirst = 1;
        RunLast = 0;
    }

private:
    tStagedFile& Target;
    tHostFile Source;
    int32_t Count = 0;
    int32_t RunFirst = 1, RunLast = 0;
};

// What both postings refuse on: other users in the documents or items, no warehouse state.
bool OthersWorkWithDocuments() {
    if (LockHolder(DataPath(kDocHeaderFile)).empty() && LockHolder(DataPath(kGeneratedPostingItemFile)).empty()) return false;
    ShowWarning("Pracuje se s Příjemkami-výdejkami nebo skladovými položkami -> nelze provést"_cp);
    return true;
}

bool StateThere() {
    if (FileLength(DataPath(kWarehouseStateFile)) > 0) return true;
    ShowWarning("Práce v subsystému RAVORO se zahajuje Aktualizací skl. položek"_cp);
    return false;
}

void ShowItemsMissing() {
    ShowWarning("Není soubor skladových položek -> nelze provést"_cp);
    ShowWarning("Minulý zapis příjmů-výdejů skonČil havárií -> udělejte obnovu DAT"_cp);
}

// The posting date; false on Esc (nothing is written then).
bool AskPostingDate(std::string& date) {
    for (;;) {
        std::string text = WorkDate();
        if (!PromptDate(20, 10, " Zadejte datum pro výdejky [DD.MM.RR] "_cp, text, tDateCheck::Needed)) return false;
        date = TypedDate6(text);
        if (date != Spaces(6)) return true;
        ShowWarning("Chybný datum"_cp);
    }
}

// The headers a posting ended with: the last of all, and the last of each series. A plan
// evaluation posts its issues and then its receipts; the issue series must move on too, or the
// next evaluation would number its issues from the old last one again. The series' dates are
// their latest: the documents need not come in date order.
struct tPostedTail {
    tDocHeader Last = NewDocHeader();
    std::optional<tDocHeader> LastReceipt, LastIssue;
    std::string LatestReceipt = "000000", LatestIssue = "000000";
    void Add(const tDocHeader& header) {
        Last = header;
        bool receipt = KindClass(header.MovementKind.Get()) == '1';
        (receipt ? LastReceipt : LastIssue) = header;
        std::string& latest = receipt ? LatestReceipt : LatestIssue;
        if (LaterDate6(header.DocDate.Get(), latest)) latest = header.DocDate.Get();
    }
};

// The state after the posting: each series' number from its last posted header, its date moved
// on to the latest posted when that is later.
void UpdateState(tWarehouseState& state, const tPostedTail& tail, int32_t docCount) {
    if (tail.LastReceipt) {
        state.LastReceiptNo = tail.LastReceipt->DocNo;
        if (LaterDate6(tail.LatestReceipt, state.LastReceiptDate.Get())) state.LastReceiptDate.Set(tail.LatestReceipt);
    }
    if (tail.LastIssue) {
        state.LastIssueNo = tail.LastIssue->DocNo;
        if (LaterDate6(tail.LatestIssue, state.LastIssueDate.Get())) state.LastIssueDate.Set(tail.LatestIssue);
    }
    state.RowCount = tail.Last.FirstRow + tail.Last.RowCount;
    state.DocCount = docCount;
}

// The waiting set's headers and rows, and how their dates and sequence numbers are set.
struct tPostingPass {
    std::string Mode;  // "MOPR", "ROZP", "PPV", or '' for the posting in place
    std::string Date;  // the entered date; '' in mode "MOPR"
    bool AccountingPending = false;
};

// Posts the waiting set behind headers / rows already staged (counts given); false when an
// item is absent. The headers posted last are left in tail.
bool PostWaitingSet(tPostingPass& pass, tStagedItems& items, tStagedFile& headers, tStagedFile& rows,
                    int32_t& headerCount, int32_t& rowCount, tPostedTail& tail) {
    std::vector<tDocHeader> waitingHeaders = ReadRecords<tDocHeader>(kWaitingHeaderFile);
    std::vector<tDocRow> waitingRows = ReadRecords<tDocRow>(kWaitingRowFile);
    int32_t record = 0;
    for (tDocHeader header : waitingHeaders) {
        uint16_t seq = static_cast<uint16_t>(headerCount + 1);
        int32_t firstRow = rowCount;
        tRowRange range =
            HeaderRows(header, static_cast<int32_t>(waitingRows.size()), {kWaitingHeaderFile, ++record});
        std::string itemDate = pass.Mode == "MOPR" ? header.DocDate.Get() : pass.Date;
        for (int32_t n = range.First; n <= range.Last; ++n) {
            tDocRow row = waitingRows[static_cast<std::size_t>(n - 1)];
            row.HeaderSeq = seq;
            if (!items.Post(row, itemDate)) return false;
            AppendRecord(rows, row);
            ++rowCount;
        }
        bool ownDate = pass.Mode == "MOPR" || pass.Mode.empty() || header.Indicator.Get().substr(1, 1) == "Y";
        if (!ownDate) header.DocDate.Set(pass.Date);
        if (header.DebitAccount.Get() != Spaces(6)) pass.AccountingPending = true;
        header.FirstRow = firstRow;
        header.RowCount = static_cast<uint16_t>(rowCount - firstRow);
        header.Seq = seq;
        AppendRecord(headers, header);
        ++headerCount;
        tail.Add(header);
    }
    return true;
}

// The receipts the plan evaluation used: their outside number names the plan and their
// indicator gets "R". Record numbers are the same in the compacted header file.
void MarkEvaluatedReceipts(std::vector<tDocHeader>& headers) {
    for (const tReceiptMark& mark : ReadRecords<tReceiptMark>(kReceiptMarksFile)) {
        int32_t recNo = mark.RecNo;
        if (recNo < 1 || recNo > static_cast<int32_t>(headers.size())) continue;
        tDocHeader& header = headers[static_cast<std::size_t>(recNo - 1)];
        header.OutsideDocNo.Set("    " + mark.Plan.Get());
        std::string indicator = header.Indicator.Get();
        indicator.resize(3, ' ');
        indicator[1] = 'R';
        header.Indicator.Set(indicator);
    }
}

// The set's source, when the set has one: its lines are consumed (under the source's exclusive
// lock, which the caller keeps until the switch is done), its other records stay.
void StageConsumedSource(tFileSwitch& run, std::optional<tFileLock>& sourceLock) {
    std::optional<tLineSource> origin = ReadWaitingSetOrigin();
    if (origin) {
        sourceLock.emplace(DataPath(origin->Source), "W");
        std::string bytes;
        if (FileLength(DataPath(origin->Source)) > 0)
            if (int error = ReadWholeFile(DataPath(origin->Source), bytes)) throw tIoError(error, origin->Source);
        run.ConsumeAfter(origin->Source, static_cast<int64_t>(bytes.size()), RemainingSourceBytes(*origin, bytes));
    }
    run.DeleteAfter(kWaitingOriginFile);
}

// The common tail: the waiting set deleted, the pipeline's and the planning's keys cleared.
void AddCommonTail(tFileSwitch& run) {
    run.DeleteAfter(kWaitingHeaderFile);
    run.DeleteAfter(kWaitingRowFile);
    for (const char* key : {"VYDEJKY", "SKPREC", "PLSLOZ", "PLNORM"}) run.SetDataKeyAfter(key, "");
}

void FinishedPosting() {
    if (gDataEntryMask.size() < 6) gDataEntryMask.resize(6, ' ');
    gDataEntryMask[4] = gDataEntryMask[5] = '-';
    ShowWarning("P-V jsou přidány ke skladům"_cp);
}

// A switch of an earlier posting is finished before this one starts (under its locks).
void FinishEarlierSwitch() {
    if (SwitchLeftovers(kSwitchName)) RecoverFileSwitch(kSwitchName);
}

std::string ModeWaitingSet(const std::string& mode) {
    if (mode == "MOPR") return "SK";
    if (mode == "ROZP") return "RM";
    if (mode == "PPV") return "PPV";
    return "?";
}

bool RebuildWithWaitingSet(const std::string& mode, const std::string& date) {
    tFileLock itemLock(DataPath(kGeneratedPostingItemFile), "W");
    tFileLock headerLock(DataPath(kDocHeaderFile), "W");
    RegisterPostingActions();
    tFileSwitch run(kSwitchName);
    tStagedItems items;
    tStagedFile& headers = run.Stage(kDocHeaderFile);
    tStagedFile& rows = run.Stage(kDocRowFile);
    // The posted documents, compacted: each header's rows follow those of the one before.
    std::vector<tDocHeader> posted = ReadRecords<tDocHeader>(kDocHeaderFile);
    tPostedRowCopy postedRows(rows);
    if (mode == "ROZP") MarkEvaluatedReceipts(posted);
    int32_t headerCount = 0, rowCount = 0;
    int32_t record = 0;
    for (tDocHeader header : posted) {
        tRowRange range = HeaderRows(header, postedRows.RowsInFile(), {kDocHeaderFile, ++record});
        header.FirstRow = rowCount;
        postedRows.Add(range.First, range.Last);
        rowCount += std::max(range.Last - range.First + 1, 0);
        AppendRecord(headers, header);
        ++headerCount;
    }
    postedRows.Flush();
    tPostingPass pass{mode, date};
    tPostedTail tail;
    if (!PostWaitingSet(pass, items, headers, rows, headerCount, rowCount, tail)) return false;
    items.Stage(run);
    tWarehouseState state = NewWarehouseState();
    if (!ReadWarehouseState(state)) return false;
    if (pass.AccountingPending) state.AccountingPending.Set("U ");
    UpdateState(state, tail, headerCount);
    AppendRecord(run.Stage(kWarehouseStateFile), state);
    std::optional<tFileLock> sourceLock;
    StageConsumedSource(run, sourceLock);
    if (FileLength(DataPath(kRequestFile)) > 0) run.RunAfter(kMarkAction, SwapDate6(date.empty() ? tail.Last.DocDate.Get() : date));
    if (mode == "ROZP") run.DeleteAfter(kReceiptMarksFile);
    AddCommonTail(run);
    run.Commit();
    return true;
}

// The backup of the files the posting in place changes, in a folder named after the data
// folder and the time.
void BackUpDocumentFiles() {
    std::string folder = DataPath("");
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    folder += TimeStamp() + "\\";
    MakeDirPath(folder + kGeneratedPostingItemFile);
    for (const char* name : {kGeneratedPostingItemFile, kDocHeaderFile, kDocRowFile})
        if (int error = CopyFile(DataPath(name), folder + name)) throw tIoError(error, name);
}

bool AppendWaitingSet(const std::string& date) {
    RegisterPostingActions();
    tFileSwitch run(kSwitchName);
    tStagedItems items;
    tStagedFile& headers = run.StageCopy(kDocHeaderFile);
    tStagedFile& rows = run.StageCopy(kDocRowFile);
    int32_t headerCount = static_cast<int32_t>(headers.Size() / static_cast<int64_t>(sizeof(tDocHeader)));
    int32_t rowCount = static_cast<int32_t>(rows.Size() / static_cast<int64_t>(sizeof(tDocRow)));
    tPostingPass pass{"", date};
    tPostedTail tail;
    if (!PostWaitingSet(pass, items, headers, rows, headerCount, rowCount, tail)) return false;
    items.Stage(run);
    tWarehouseState state = NewWarehouseState();
    if (!ReadWarehouseState(state)) return false;
    UpdateState(state, tail, headerCount);
    AppendRecord(run.Stage(kWarehouseStateFile), state);
    std::optional<tFileLock> sourceLock;
    StageConsumedSource(run, sourceLock);
    AddCommonTail(run);
    run.Commit();
    return true;
}

// The check every taker of SKxxx.DTA runs: a posting switch left behind is finished, under the
// store held exclusively and "ZAPIS P-V", before anyone reads the files it replaces. The
// creation of accounting entries would otherwise mark the documents in the sk01h.dta before it,
// and the posting's finish would then put back the headers without their marks.
void CompletePostingUnderStoreLock(const std::string& path, const std::string& mode) {
    if (!SwitchLeftovers(kSwitchName)) return;
    RegisterPostingActions();
    try {
        WithStoreExclusive(path, mode, [] {
            tUnskippableLock posting(DataPath(kGeneratedPostingPostingLock));
            RecoverFileSwitch(kSwitchName);
        });
    } catch (const tIoError& error) {
        ShowIoError(error);
    }
}

}  // namespace

void AddGeneratedIssuesToStock() {
    RecoverGeneratedPosting();
    gSelectedClosingNo = gCurrentClosingNo;
    tFileLock store(DataPath(kGeneratedPostingStoreLock), "W");
    if (PipelineKey(tPipelineKey::WaitingSet) == "PPV")
        PostGeneratedDocuments("PPV");
    else if (gRetailMode)
        PostGeneratedDocuments("MOPR");
    else
        PostWaitingDocuments();
}

void PostGeneratedDocuments(const std::string& mode) {
    tUnskippableLock posting(DataPath(kGeneratedPostingPostingLock));
    try {
        FinishEarlierSwitch();
        if (PipelineKey(tPipelineKey::WaitingSet) != ModeWaitingSet(mode) ||
            FileLength(DataPath(kWaitingHeaderFile)) < 1)
            return ShowNothingToPost();
        if (!PostingInputsWhole()) return;
        if (OthersWorkWithDocuments() || !StateThere()) return;
        std::string date;
        if (mode != "MOPR" && !AskPostingDate(date)) return;
        if (FileLength(DataPath(kGeneratedPostingItemFile)) < 0) return ShowItemsMissing();
        if (RebuildWithWaitingSet(mode, date)) FinishedPosting();
    } catch (const tIoError& error) {
        ShowIoError(error);
    }
}

void PostWaitingDocuments() {
    tUnskippableLock posting(DataPath(kGeneratedPostingPostingLock));
    try {
        FinishEarlierSwitch();
        if (!StateThere()) return;
        if (FileLength(DataPath(kGeneratedPostingItemFile)) <= 1) return ShowItemsMissing();
        // Only an error-free set of issues is posted here: a set with errors waits to be printed,
        // one of the production or the preliminary movements has its own posting.
        if (FileLength(DataPath(kWaitingHeaderFile)) <= 1 || PipelineKey(tPipelineKey::WaitingSet) != "SK")
            return ShowNothingToPost();
        if (!PostingInputsWhole()) return;
        if (OthersWorkWithDocuments()) return;
        BackUpDocumentFiles();
        std::string date;
        if (!AskPostingDate(date)) return;
        if (AppendWaitingSet(date)) FinishedPosting();
    } catch (const tIoError& error) {
        ShowIoError(error);
    }
}

void RecoverGeneratedPosting() {
    if (!SwitchLeftovers(kSwitchName)) return;
    InstallPostingRecovery();
    try {
        tFileLock store(DataPath(kGeneratedPostingStoreLock), "W");
    } catch (const tIoError& error) {
        ShowIoError(error);
    }
}

void InstallPostingRecovery() {
    // Its tail's actions at once: a lock of any file the switch names may finish it here.
    RegisterPostingActions();
    AddStoreLockCheck("generated posting", CompletePostingUnderStoreLock);
}

void SetMarkRequestsProduced(tMarkRequestsProduced mark) { MarkRequests() = std::move(mark); }
