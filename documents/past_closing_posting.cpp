/*
 * Posts the document being entered, its work header and edit rows, into the work copies of a past
 * closing. PostIntoPastClosing holds the posting lock around PostUnderLock, turns an I/O error
 * into the Failed outcome and discards the edit rows whatever the outcome. PostUnderLock checks
 * the kind and looks up the items before its first write, then writes items with their rows, the
 * header and the state, in that order. Last dates are set again at the end, and only for rows that
 * take goods back.
 */
#include "documents/past_closing_posting.h"

#include "documents/last_dates.h"
#include "documents/past_closing_files.h"
#include "documents/posting_engine.h"
#include "documents/stock_copy.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"

#include <fcntl.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

void OpenForWriting(tHostFile& file, const char* name) {
    std::string path = DataPath(name);
    if (int error = file.Open(path, O_RDWR | O_CREAT)) throw tIoError(error, path);
}

// Where the next header of the closing stands: after the last header's rows, with the next
// sequence. The rows file is not counted: a header's rows are known by its own index and count.
struct tNextHeader {
    int32_t RecNo = 1;
    int32_t FirstRow = 0;
    uint16_t Seq = 1;
};

// An empty file gives record 1, first row 0 and sequence 1. An incomplete record at the end is
// dropped by the division, so the next header is written over it.
tNextHeader NextHeaderOf(const tHostFile& headers) {
    tNextHeader next;
    int32_t count = static_cast<int32_t>(headers.Size() / static_cast<int64_t>(sizeof(tDocHeader)));
    if (count < 1) return next;
    tDocHeader last;
    ReadRecordAt(headers, count, last);
    next.RecNo = count + 1;
    next.FirstRow = last.FirstRow + last.RowCount;
    next.Seq = NextSequence(last.Seq);
    return next;
}

tPastPostOutcome PostUnderLock(tPastPostResult& result) {
    std::string headerBytes;
    if (ReadWholeFile(DataPath(kPastHeaderWork), headerBytes) != 0 || headerBytes.size() < sizeof(tDocHeader))
        throw tIoError(kErrFileMissing, kPastHeaderWork);
    tDocHeader header;
    std::memcpy(&header, headerBytes.data(), sizeof header);
    // Set before the checks so that a refused posting also returns its document; the header with
    // its sequence and rows replaces it later.
    result.Header = header;
    if (std::string refusal = PastClosingKindRefusal(header.MovementKind.Get()); !refusal.empty()) {
        Messages().ShowWarning(refusal);
        return tPastPostOutcome::Refused;
    }
    tWarehouseState state;
    if (!ReadPastState(state)) throw tIoError(kErrReadPastEnd, kPastStateFile);
    std::string rowsPath = DataPath(kPastRowsWork);
    std::vector<tEditRow> edits = ReadEditRowsAt(rowsPath);
    std::vector<int> taken = RowsToTake(header, edits);

    tStockCopy items;
    if (!items.Open(kPastItemsFile, "u")) return tPastPostOutcome::Failed;
    std::vector<int32_t> found;
    // taken holds row numbers counted from 1, hence the - 1, and found[k] is the item record of
    // taken[k]. A missing item ends the posting here, while the copies are still unchanged.
    for (int n : taken) {
        std::string itemNo = edits[static_cast<std::size_t>(n - 1)].ItemNo.Get();
        found.push_back(items.Find(header.Warehouse.Get(), itemNo));
        if (found.back() > 0) continue;
        Messages().ShowWarning("Položka "_cp + itemNo + " nenalezena"_cp);
        return tPastPostOutcome::MissingItem;
    }

    tHostFile headers, rows;
    OpenForWriting(headers, kPastHeadersFile);
    OpenForWriting(rows, kPastRowsFile);
    tNextHeader next = NextHeaderOf(headers);
    std::string date = header.DocDate.Get();
    bool averagePrices = state.Valuation.Get() == "A";
    std::array<double, 4> classes{};
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const tEditRow& edit = edits[static_cast<std::size_t>(taken[k] - 1)];
        tDocRow row = PostedRow(header, edit, next.Seq);
        // Read anew in each pass: when two rows name the same item, the second must start from
        // what the first wrote, or the first one's change would be lost.
        tStockItem item = items.Read(found[k]);
        PutStockImage(item, ApplyRow(row, StockImageOf(item), date, averagePrices));
        item.MovedFlag.Set("A");
        items.Write(found[k], item);
        PostingHook(tPostingPoint::ItemWritten, taken[k]);
        // If the last header has FirstRow 40 and RowCount 3, its rows are records 41 to 43;
        // next.FirstRow is 43 and the first new row becomes record 44.
        WriteRecordAt(rows, next.FirstRow + static_cast<int32_t>(k) + 1, row);
        PostingHook(tPostingPoint::RowAppended, taken[k]);
        BlankEditRowAt(rowsPath, taken[k]);
        AddToClass(classes, edit);
    }
    items.Close();
    header.Seq = next.Seq;
    header.FirstRow = next.FirstRow;
    header.RowCount = static_cast<uint16_t>(taken.size());
    result.Header = header;
    // The header follows its rows so that it never points at rows not yet written. Rows left
    // without a header by an error are overwritten by the next posting, which counts from the last
    // header. A document without rows appends no header.
    if (!taken.empty()) {
        WriteRecordAt(headers, next.RecNo, header);
        result.HeaderRecNo = next.RecNo;
        PostingHook(tPostingPoint::HeaderAppended, 0);
    }
    WritePastState(AddDocument(state, header, classes, true));
    PostingHook(tPostingPoint::StateWritten, 0);
    // Rows that take goods back (a storno's) leave the last dates of their items and of the
    // state to what stands in the closing, its stornoed source no more among it.
    std::set<std::string> takenBack;
    for (int n : taken) {
        const tEditRow& edit = edits[static_cast<std::size_t>(n - 1)];
        // A receipt row of -5 gives movement 0 and its item is collected; a row of 5, or of 0,
        // gives '1' and is passed over.
        if (KindClass(header.MovementKind.Get()) != '3' && LastDateMovement(header.MovementKind.Get(), edit.Quantity) == 0)
            takenBack.insert(header.Warehouse.Get() + edit.ItemNo.Get());
    }
    // Must come after the header and the state: the dates are worked out from the documents on
    // file, and WritePastState, writing the whole record as read earlier, would put the old dates
    // back. The variant for a held lock is needed because PostIntoPastClosing has it already.
    if (!takenBack.empty()) SetLastDatesUnderPostingLock(PastClosingFiles(), takenBack);
    return tPastPostOutcome::Posted;
}

}  // namespace

tPastPostResult PostIntoPastClosing() {
    tPastPostResult result;
    try {
        // The lock ends with the try block, on an exception too, so it is free again before the
        // error is shown.
        tUnskippableLock posting(PostingLockPath());
        PostingHook(tPostingPoint::Locked, 0);
        result.Outcome = PostUnderLock(result);
    } catch (const tIoError& error) {
        ShowPostingError(error);
        result.Outcome = tPastPostOutcome::Failed;
    }
    PostingHook(tPostingPoint::Unlocked, 0);
    DiscardPastClosingDocument();
    return result;
}

// Only the edit rows go; the header's work file is deleted by the document loop.
void DiscardPastClosingDocument() { DeleteFiles(DataPath(kPastRowsWork)); }
