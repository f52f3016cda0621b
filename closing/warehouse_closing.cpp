#include "closing/warehouse_closing.h"

#include "closing/period_files.h"
#include "documents/document_records.h"
#include "runtime/file_switch.h"
#include "documents/issue_line.h"
#include "documents/last_dates.h"
#include "documents/stock_copy.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/users.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/stock_item.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr const char* kWarehouseClosingItemFile = "sk03.dta";
constexpr const char* kTailAction = "ClosingNumbers";  // argument: NNN + the next number
constexpr std::size_t kWarehouseClosingBlockBytes = 1 << 20;

// The closing whose tail ran last in this process, for the recovery's protocol line.
std::string& TailClosing() {
    static std::string closing;
    return closing;
}

std::string BlanksAsZeros(std::string number) {
    number.resize(3, ' ');
    for (char& c : number)
        if (c == ' ') c = '0';
    return number;
}

// The bar and label of the main form, moved at most every 100 ms of the Clock.
class tArchiveProgress {
public:
    tArchiveProgress(const std::string& label, int maximum) : Maximum(maximum) {
        MainFormControls().ShowProgress(label, maximum);
        Shown = TheClock().MonotonicMs();
    }
    void Move(int position) {
        int64_t now = TheClock().MonotonicMs();
        if (position < Maximum && now - Shown < 100) return;
        Shown = now;
        MainFormControls().SetProgress(position);
    }

private:
    int Maximum;
    int64_t Shown;
};

std::string ReadDataFile(const std::string& name) {
    std::string bytes;
    if (FileLength(DataPath(name)) > 0)
        if (int error = ReadWholeFile(DataPath(name), bytes)) throw tIoError(error, name);
    return bytes;
}

void OpenDataFile(tHostFile& file, const std::string& name) {
    if (int error = file.Open(DataPath(name), O_RDONLY)) throw tIoError(error, name);
}

// size bytes at offset, all of them: a file that ends before raises the read past the end.
void ReadFully(const tHostFile& file, const std::string& name, char* bytes, std::size_t size, int64_t offset) {
    std::size_t got = 0;
    if (int error = file.ReadAt(bytes, size, offset, got)) throw tIoError(error, name);
    if (got < size) throw tIoError(kErrReadPastEnd, name);
}

// A data file from its start in blocks of whole records (a torn last record comes alone at the
// end), through one buffer for the whole pass: the period's files are far larger than what is
// worth holding at once. take(bytes, size) may change the block.
template <class tTake>
void ReadInBlocks(const std::string& name, std::size_t recordSize, tTake take) {
    if (FileLength(DataPath(name)) <= 0) return;
    tHostFile file;
    OpenDataFile(file, name);
    std::string block((kWarehouseClosingBlockBytes / recordSize) * recordSize, '\0');
    for (int64_t at = 0;;) {
        std::size_t got = 0;
        if (int error = file.ReadAt(block.data(), block.size(), at, got)) throw tIoError(error, name);
        if (got == 0) return;
        take(block.data(), got);
        at += static_cast<int64_t>(got);
    }
}

template <class tRecord>
tRecord RecordAt(const std::string& bytes, std::size_t n) {
    tRecord record;
    std::memcpy(static_cast<void*>(&record), bytes.data() + n * sizeof record, sizeof record);
    return record;
}

// An item's warehouse and number as their counted strings hold them, 16 bytes compared as two
// numbers: the set of moved items is looked up once for every item of the file.
using tStockKey = tKey16;

tStockKey StockKey(CStr<5> warehouse, CStr<9> itemNo) {
    char bytes[16]{};
    bytes[0] = static_cast<char>(std::min<std::size_t>(warehouse.Len, 5));
    std::memcpy(&bytes[1], warehouse.Data, static_cast<std::size_t>(bytes[0]));
    bytes[6] = static_cast<char>(std::min<std::size_t>(itemNo.Len, 9));
    std::memcpy(&bytes[7], itemNo.Data, static_cast<std::size_t>(bytes[6]));
    return Key16At(bytes);
}

// The items that keep the moved flag "A" besides the moved ones: those of the pending sales
// issue lines (any line of an item, whatever its cost centre).
void AddPendingSalesItems(std::vector<tStockKey>& items) {
    std::string lines = ReadDataFile(kPendingSalesIssuesFile);
    for (std::size_t n = 0; n < lines.size() / sizeof(tIssueLine); ++n) {
        tIssueLine line = RecordAt<tIssueLine>(lines, n);
        items.push_back(StockKey(line.Warehouse, line.ItemNo));
    }
}

// Appends a file of the current folder whole: the snapshot may lie on another file system than
// the data folder, so it is copied, not moved.
void AppendFileBytes(tStagedFile& staged, const std::string& source) {
    auto file = std::make_shared<tHostFile>();
    if (int error = file->Open(source, O_RDONLY)) throw tIoError(error, source);
    int64_t size = std::max<int64_t>(file->Size(), 0);
    staged.AppendRange(std::move(file), 0, size);
}

// One run of the archiving. The four data files are held exclusively from before their first
// read to the commit.
class tArchiving {
public:
    explicit tArchiving(const std::string& closingNo)
        : No(closingNo), Next(NextClosingNumber(closingNo)), HeaderLock(DataPath(kDocHeaderFile)),
          RowLock(DataPath(kDocRowFile)), ItemLock(DataPath(kWarehouseClosingItemFile)), StateLock(DataPath(kWarehouseStateFile)) {}

    bool Run() {
        int32_t headerCount = RecordsIn(kDocHeaderFile, sizeof(tDocHeader));
        int32_t itemCount = RecordsIn(kWarehouseClosingItemFile, kStockItemSize);
        tArchiveProgress progress("Archivace uzávěrky "_cp + No, std::max(headerCount + itemCount, 1));
        std::string stateBytes = ReadDataFile(kWarehouseStateFile);
        if (stateBytes.size() < sizeof(tWarehouseState)) throw tIoError(kErrReadPastEnd, kWarehouseStateFile);
        tWarehouseState state = RecordAt<tWarehouseState>(stateBytes, 0);
        RowsInFile = RecordsIn(kDocRowFile, sizeof(tDocRow));
        if (RowsInFile > 0) OpenDataFile(*RowFile, kDocRowFile);
        RegisterClosingActions();
        tFileSwitch run(kClosingSwitch);
        // The archive's copies and blocks are written while the next ones are read and built.
        run.WriteBehind();
        // Renamed in this order, the state record last: a folder that shows the new sk02.dta
        // shows every other new file too.
        for (const std::string& target : {"skn1h." + No, "skn1r." + No, "skn3." + No, "sk02." + No,
                                          std::string(kDocHeaderFile), std::string(kDocRowFile),
                                          std::string(kWarehouseClosingItemFile), std::string(kWarehouseStateFile)})
            Staged.push_back(&run.Stage(target));
        bool staged = false;
        try {
            staged = StageFiles(state, headerCount, progress);
        } catch (const tIoError&) {
            run.CatchUp();  // a failure of the thread came first: it is the one to raise
            throw;
        }
        run.CatchUp();
        RowFile->Close();  // its copies are made; the commit's rename over it frees its pages behind
        if (!staged) return false;
        run.SetDataKeyAfter("SKCUZ", Next);
        run.SetDataKeyAfter("SKUZ", "");
        run.RunAfter(kTailAction, No + Next);
        MainFormControls().ShowProgress("Zápis uzávěrky "_cp + No, 1);
        run.Commit();
        MainFormControls().SetProgress(1);
        gSelectedClosingNo = Next;
        return true;
    }

private:
    // The eight files in the order of their renames; false when a header points outside the
    // rows file.
    bool StageFiles(const tWarehouseState& state, int32_t headerCount, tArchiveProgress& progress) {
        if (!TakeDocuments(progress)) return false;
        StagedFileDone(0);
        StagedFileDone(1);
        AppendFileBytes(*Staged[2], DataPath(kSnapshotFile));
        StagedFileDone(2);
        tWarehouseState archived = state;
        archived.RowCount = ArchivedRows;
        archived.DocCount = ArchivedDocs;
        archived.ClosingDate.Set(SwapDate6(UnformatDate(WorkDate())));
        Staged[3]->Append(&archived, sizeof archived);
        StagedFileDone(3);
        StagedFileDone(4);
        StagedFileDone(5);
        StageItems(headerCount, progress);
        StagedFileDone(6);
        StageOpenState(state);
        StagedFileDone(7);
        return true;
    }

    void StagedFileDone(int index) {
        Staged[static_cast<std::size_t>(index)]->StartWriteBack();
        ReachSwitchPoint(tSwitchPoint::RunStep, kClosingStagedFile + index);
    }

    // Every header in file order; false when one points outside the rows file.
    bool TakeDocuments(tArchiveProgress& progress) {
        bool whole = true;
        int32_t taken = 0;
        ReadInBlocks(kDocHeaderFile, sizeof(tDocHeader), [&](const char* bytes, std::size_t size) {
            std::size_t headers = size / sizeof(tDocHeader);
            for (std::size_t k = 0; k < headers && whole; ++k) {
                tDocHeader header;
                std::memcpy(static_cast<void*>(&header), bytes + k * sizeof header, sizeof header);
                whole = TakeDocument(header, ++taken);
                progress.Move(taken);
            }
        });
        if (!whole) return false;
        ArchiveRows(0, 0);
        return true;
    }

    // The archived documents' rows go across inside the kernel, the rows of consecutive
    // documents in one copy; size 0 ends the stretch gathered so far.
    void ArchiveRows(int64_t from, int64_t size) {
        if (size > 0 && RowStretchSize > 0 && RowStretchFrom + RowStretchSize == from) {
            RowStretchSize += size;
            return;
        }
        if (RowStretchSize > 0) Staged[1]->AppendRange(RowFile, RowStretchFrom, RowStretchSize);
        RowStretchFrom = from;
        RowStretchSize = size;
    }

    // A document of the period goes to the archive; one excluded from the closing stays, and its
    // items move in the open period.
    bool TakeDocument(tDocHeader header, int32_t record) {
        tRowRange range = HeaderRows(header, RowsInFile, {kDocHeaderFile, record});
        if (range.Clipped) return false;
        int64_t from = static_cast<int64_t>(range.First - 1) * sizeof(tDocRow);
        int64_t size = std::max<int64_t>(range.Last - range.First + 1, 0) * sizeof(tDocRow);
        std::string flags = header.Indicator.Get();
        flags.resize(3, ' ');
        if (flags[0] != 'V' && flags[0] != 'X') {
            header.FirstRow = ArchivedRows;
            ArchiveRows(from, size);
            Staged[0]->Append(&header, sizeof header);
            ArchivedRows += header.RowCount;
            ++ArchivedDocs;
            return true;
        }
        std::string rows(static_cast<std::size_t>(size), '\0');
        if (size > 0) ReadFully(*RowFile, kDocRowFile, rows.data(), rows.size(), from);
        if (!Asked) {
            Asked = true;
            TakeBack = AskYesNo(30, 10, "Zařadit do další uzávěrky vyřazené doklady ?"_cp);
        }
        header.FirstRow = KeptRows;
        Staged[5]->Append(rows);
        for (std::size_t k = 0; k < rows.size() / sizeof(tDocRow); ++k)
            MovedItems.push_back(StockKey(header.Warehouse, RecordAt<tDocRow>(rows, k).ItemNo));
        if (TakeBack) {
            if (flags[0] == 'X') ExcludedTakenBack = true;
            flags[0] = flags[0] == 'X' ? 'U' : ' ';
            header.Indicator.Set(flags);
            TakeBackDates(header, rows);
        }
        Staged[4]->Append(&header, sizeof header);
        KeptRows += header.RowCount;
        ++KeptDocs;
        return true;
    }

    // A document taken back into the next closing stands again: its receipts and issues move
    // the last dates of their items and of the state on.
    void TakeBackDates(const tDocHeader& header, const std::string& rows) {
        if (!DocumentStands(header)) return;
        std::string kind = header.MovementKind.Get(), date = header.DocDate.Get();
        char documentMovement = 0;
        for (std::size_t k = 0; k < rows.size() / sizeof(tDocRow); ++k) {
            tDocRow row = RecordAt<tDocRow>(rows, k);
            char movement = LastDateMovement(kind, row.Quantity);
            if (movement == 0) continue;
            documentMovement = movement;
            TakenBackDates[header.Warehouse.Get() + row.ItemNo.Get()].Take(movement, date);
        }
        TakenBackState.Take(documentMovement, date);
    }

    void MoveLastDatesOn(tStockItem& item) const {
        if (TakenBackDates.empty()) return;
        auto found = TakenBackDates.find(item.Warehouse.Get() + item.ItemNo.Get());
        if (found == TakenBackDates.end()) return;
        tLastDates dates{item.LastReceipt.Get(), item.LastIssue.Get()};
        dates.Take('1', found->second.Receipt);
        dates.Take('2', found->second.Issue);
        item.LastReceipt.Set(dates.Receipt);
        item.LastIssue.Set(dates.Issue);
    }

    // Every item with its moved flag anew: "A" when it moves in a document kept in the open
    // period or has a pending sales issue line, else a blank. A torn last record is kept as it is.
    void StageItems(int32_t progressBase, tArchiveProgress& progress) {
        AddPendingSalesItems(MovedItems);
        // Indexed as an item file is: the items come in key order but for those appended since.
        tItemKeyIndex moved;
        moved.Reserve(MovedItems.size());
        for (const tStockKey& key : MovedItems) moved.Add(key, 1);
        moved.Sort();
        int32_t done = 0;
        ReadInBlocks(kWarehouseClosingItemFile, kStockItemSize, [&](char* bytes, std::size_t size) {
            std::size_t whole = size / kStockItemSize;
            for (std::size_t k = 0; k < whole; ++k) {
                tStockItem item;
                std::memcpy(static_cast<void*>(&item), bytes + k * kStockItemSize, sizeof item);
                item.MovedFlag.Set(moved.Find(StockKey(item.Warehouse, item.ItemNo)) != 0 ? "A" : " ");
                MoveLastDatesOn(item);
                std::memcpy(bytes + k * kStockItemSize, &item, sizeof item);
            }
            Staged[6]->Append(bytes, size);
            done += static_cast<int32_t>(whole);
            progress.Move(progressBase + done);
        });
    }

    void StageOpenState(tWarehouseState state) {
        state.ClosingNo.Set(Next);
        state.RowCount = KeptRows;
        state.DocCount = KeptDocs;
        if (ExcludedTakenBack) {
            std::string pending = state.AccountingPending.Get();
            pending.resize(2, ' ');
            pending[0] = 'U';
            state.AccountingPending.Set(pending);
        }
        state.ClosingDate.Set("000000");
        tLastDates dates{state.LastReceiptDate.Get(), state.LastIssueDate.Get()};
        dates.Take('1', TakenBackState.Receipt);
        dates.Take('2', TakenBackState.Issue);
        state.LastReceiptDate.Set(dates.Receipt);
        state.LastIssueDate.Set(dates.Issue);
        Staged[7]->Append(&state, sizeof state);
    }

    std::string No, Next;
    tUnskippableLock HeaderLock, RowLock, ItemLock, StateLock;
    std::shared_ptr<tHostFile> RowFile = std::make_shared<tHostFile>();  // open until its copies are made
    int32_t RowsInFile = 0;
    int64_t RowStretchFrom = 0, RowStretchSize = 0;
    std::vector<tStagedFile*> Staged;
    std::vector<tStockKey> MovedItems;  // of the kept documents' rows, then the pending issues too
    int32_t ArchivedDocs = 0, ArchivedRows = 0, KeptDocs = 0, KeptRows = 0;
    bool Asked = false, TakeBack = false, ExcludedTakenBack = false;
    std::map<std::string, tLastDates> TakenBackDates;  // by warehouse + item number
    tLastDates TakenBackState;
};

}  // namespace

// The tail names its protocol line; a recovery in a new process finds it registered as well.
void RegisterClosingActions() {
    static const bool registered = [] {
        RegisterSwitchAction(kTailAction, [](const std::string& numbers) {
            TailClosing() = numbers.substr(0, 3);
            WriteProtocol("Nové číslo skladové uzávěrky: "_cp + numbers.substr(3));
        });
        return true;
    }();
    (void)registered;
}

std::string NextClosingNumber(const std::string& closingNo) {
    int next = StrToInt0(closingNo) + 1;
    if (next > 999) next = 1;
    return BlanksAsZeros(IntToStrW(next, 3));
}

bool ClosingNumberValid(std::string& closingNo, const std::string* closingKey) {
    tWarehouseState state{};
    if (!ReadWarehouseState(state)) return false;
    closingNo = BlanksAsZeros(state.ClosingNo.Get());
    bool digits = closingNo.find_first_not_of("0123456789") == std::string::npos;
    bool valid = digits && closingNo != "000" && (!closingKey || BlanksAsZeros(*closingKey) == closingNo);
    if (valid) return true;
    std::string text = "Chybné číslo uzávěrky "_cp + closingNo + " -> uzávěrku nelze provést"_cp;
    ShowWarning(text);
    WriteProtocol(text);
    return false;
}

bool RunWarehouseClosing() {
    std::string closingNo, key = GetJobParamIn(DataPath(""), "SKCUZ");
    if (!ClosingNumberValid(closingNo, &key)) return false;
    try {
        return tArchiving(closingNo).Run();
    } catch (const tIoError& error) {
        Messages().ShowWarning(WriteErrorText(error));
        // A failure after the commit record is finished here; before it, the switch removed its
        // temporaries and nothing is left to do.
        return CompleteInterruptedClosing();
    }
}

bool CompleteInterruptedClosing() {
    RegisterClosingActions();
    TailClosing().clear();
    if (!RecoverFileSwitch(kClosingSwitch)) return false;
    WriteProtocol("Dokončení uzávěrky "_cp + TailClosing() + " po havárii"_cp);
    LoadCurrentClosing();
    return true;
}
