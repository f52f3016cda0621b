#include "closing/stock_card_entries.h"

#include "closing/period_files.h"
#include "documents/document_records.h"
#include "documents/stock_copy.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/ordered_work.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cstring>
#include <vector>

namespace {

// The sort record: the entry and its key, which orders the file and is not written.
#pragma pack(push, 1)
struct tStockCardSortRecord {
    tStockCardEntry Entry;
    CStr<29> Key;
};
#pragma pack(pop)
static_assert(sizeof(tStockCardSortRecord) == 97);

// Keys compare as counted strings: byte by byte, a proper prefix first.
constexpr tCountedKeyLess StockCardSortLess{offsetof(tStockCardSortRecord, Key), 29};

// Documents whose sort records a thread builds: their headers, in file order, and the rows each
// gives. Without an item selection a document gives all its rows, which the thread reads itself
// from the rows file; with one, the caller reads the rows the selection takes and their numbers.
// The thread touches nothing else.
struct tDocumentBatch {
    std::vector<tDocHeader> Headers;
    std::vector<std::size_t> RowEnds;  // of each header's rows among the batch's rows
    bool RowsRead = false;
    std::vector<tDocRow> Rows;         // the rows read, with
    std::vector<int32_t> RowNos;       // their numbers within their documents, from 1

    std::size_t RowCount() const { return RowEnds.empty() ? 0 : RowEnds.back(); }
    void Clear() {
        Headers.clear();
        RowEnds.clear();
        Rows.clear();
        RowNos.clear();
    }
};

// What a thread made of a batch's rows: their sort records, in the places the sort reserved.
struct tPlacedRecords {
    int32_t Count = 0;
    std::vector<std::string> RowNumbers;  // " 1", " 2" ... as far as the documents went
    std::vector<tDocRow> Span;            // rows the thread read: records SpanFirst .. of the rows file
    int64_t SpanFirst = 0;
};

// A row's number text, made once for the rows of a batch.
const std::string& RowNumber(std::vector<std::string>& numbers, int k) {
    while (static_cast<int>(numbers.size()) <= k) numbers.push_back(IntToStrW(static_cast<int>(numbers.size()), 2));
    return numbers[static_cast<std::size_t>(k)];
}

// A document's rows that give records: from its first row to end, numbered from 1 unless the
// numbers are given.
struct tDocumentRows {
    const tDocRow* Rows;
    const int32_t* Nos;
    std::size_t First, End;  // of the rows whose records are made
};

// The sort records of a document's rows from First to End, one after another from place on.
// The record is made over all the document's rows from its first on, as the rows before First
// leave bytes in it past the end of shorter texts; those bytes are written to the file.
void PlaceDocumentRecords(const tDocHeader& header, const tDocumentRows& rows, bool averagePrices, char* place,
                          tPlacedRecords& out) {
    tStockCardSortRecord record{};
    tStockCardEntry& e = record.Entry;
    e.Warehouse.Set(header.Warehouse.Get());
    e.DocNo.Set(header.DocNo.Get());
    e.CostCentre.Set(header.CostCentre.Get());
    e.DocDate.Set(header.DocDate.Get());
    std::string kind = header.MovementKind.Get();
    e.MovementKind.Set(kind);
    bool deviation = !averagePrices && !kind.empty() && kind[0] == '1';
    // At average prices the posting order is the order of the rows file: the header's first
    // row index, wide enough for any row file the sort can take.
    std::string order = averagePrices ? IntToStrW(header.FirstRow, 10)
                                      : SwapDate6(header.DocDate.Get()) + kind + header.DocNo.Get();
    // The key: the warehouse, then each row's item number, the order and, at average prices,
    // the row number.
    const std::string keyHead = header.Warehouse.Get();
    std::string key = keyHead;
    const Real6 noDeviation = 0.0;
    for (std::size_t k = 0; k < rows.End; ++k) {
        const tDocRow& r = rows.Rows[k];
        std::string itemNo = r.ItemNo.Get();
        e.ItemNo.Set(itemNo);
        const std::string& rowNo = RowNumber(out.RowNumbers, rows.Nos ? rows.Nos[k] : static_cast<int>(k) + 1);
        e.RowNo.Set(rowNo);
        if (k < rows.First) continue;
        e.Quantity = r.Quantity;
        e.Amount = r.Amount;
        e.Price = r.Price;
        e.PriceDeviation = noDeviation;
        if (deviation) {
            Currency product = RoundCurr2(Currency::FromDouble(double(r.Quantity) * double(r.Price)));
            e.PriceDeviation = Currency::FromRaw(product.Raw - Currency::FromDouble(r.Amount).Raw).ToDouble();
        }
        key.resize(keyHead.size());
        key.append(itemNo).append(order);
        if (averagePrices) key.append(rowNo, 0, decltype(e.RowNo)::Capacity);
        record.Key.Set(key);
        std::memcpy(place + static_cast<std::ptrdiff_t>(out.Count) * sizeof record, &record, sizeof record);
        ++out.Count;
    }
}

// Records first .. end - 1 of the rows file in the thread's span, read when they are not. A span
// runs on over the next documents of the job while their rows follow closely: one read takes
// the rows of many documents, the few rows of documents left out between them read along.
const tDocRow* SpanRows(const tDocumentBatch& batch, const tRecFile& rowFile, std::size_t d, std::size_t last,
                        tPlacedRecords& out) {
    constexpr int64_t kGapRows = 64;
    int64_t first = int64_t{batch.Headers[d].FirstRow} + 1, end = first + batch.Headers[d].RowCount;
    int64_t spanEnd = out.SpanFirst + static_cast<int64_t>(out.Span.size());
    if (first >= out.SpanFirst && end <= spanEnd) return out.Span.data() + (first - out.SpanFirst);
    std::size_t begin = batch.RowEnds[d];
    for (std::size_t next = d + 1; next < batch.Headers.size() && begin < last; begin = batch.RowEnds[next++]) {
        int64_t nextFirst = int64_t{batch.Headers[next].FirstRow} + 1;
        if (nextFirst < end || nextFirst - end > kGapRows) break;
        end = nextFirst + batch.Headers[next].RowCount;
    }
    out.SpanFirst = first;
    out.Span.resize(static_cast<std::size_t>(end - first));
    ReadRecsAt(rowFile, static_cast<int32_t>(first), static_cast<int32_t>(end - first), out.Span.data());
    return out.Span.data();
}

// The records of the batch's rows from first to last, from place on.
void PlaceBatchRecords(const tDocumentBatch& batch, const tRecFile& rowFile, std::size_t first, std::size_t last,
                       bool averagePrices, char* place, tPlacedRecords& out) {
    out.Count = 0;
    out.Span.clear();
    std::size_t begin = 0;
    for (std::size_t d = 0; d < batch.Headers.size() && begin < last; ++d) {
        std::size_t end = batch.RowEnds[d];
        if (end > first) {
            tDocumentRows rows{nullptr, nullptr, std::max(begin, first) - begin, std::min(end, last) - begin};
            if (batch.RowsRead) {
                rows.Rows = batch.Rows.data() + begin;
                rows.Nos = batch.RowNos.data() + begin;
            } else {
                rows.Rows = SpanRows(batch, rowFile, d, last, out);
            }
            PlaceDocumentRecords(batch.Headers[d], rows, averagePrices, place, out);
        }
        begin = end;
    }
}

// The records of the documents are made on a few threads, a batch of rows each, while the next
// rows are read, straight into the places the sort reserved for them in the documents' order,
// and are put there in that order, so the sort sees the records one thread would put.
class tDocumentFeed {
public:
    tDocumentFeed(tSrtRecord& sort, const tRecFile& rowFile, bool averagePrices)
        : Sort(sort), RowFile(rowFile), AveragePrices(averagePrices), Threads(FormattingThreads()), Batches(Rooms(Threads) + 1),
          Work(Threads, Rooms(Threads), [this](const tPlacedRecords& made) { Sort.SortPutPlaced(made.Count); }) {}

    tDocumentBatch& Filling() { return Batches[Next % Batches.size()]; }
    // The document just read into Filling() is complete; a full batch goes to the threads.
    void DocumentRead() {
        if (Filling().RowCount() >= kBatchRows) HandOver();
    }
    // Every record put into the sort.
    void Finish() {
        HandOver();
        Work.Finish();
    }

private:
    static constexpr std::size_t kBatchRows = 8192;

    static std::size_t Rooms(int threads) { return static_cast<std::size_t>(std::max(1, 2 * threads)); }

    // The ring of batches holds one more than the rooms: a batch handed over before the last
    // has rows, so once a batch is handed over, the jobs of the batch filled next were taken,
    // since no more than the rooms are alive. A batch that the run's end cuts goes in two jobs:
    // the records of the next run have their places once the run is complete, sorted and written.
    void HandOver() {
        const tDocumentBatch* batch = &Filling();
        ++Next;
        for (std::size_t first = 0, count = batch->RowCount(); first < count;) {
            if (Room == 0) {
                Work.Finish();
                Room = static_cast<std::size_t>(Sort.SortRoom());
            }
            std::size_t last = first + std::min(count - first, Room);
            char* place = Sort.SortReserve(static_cast<int32_t>(last - first));
            Room -= last - first;
            Work.Submit([this, batch, first, last, place](tPlacedRecords& made) {
                PlaceBatchRecords(*batch, RowFile, first, last, AveragePrices, place, made);
            });
            first = last;
        }
        Filling().Clear();
    }

    tSrtRecord& Sort;
    const tRecFile& RowFile;
    const bool AveragePrices;
    const int Threads;
    std::vector<tDocumentBatch> Batches;
    std::size_t Next = 0;
    std::size_t Room = 0;  // of the sort's run, for records not yet reserved
    tOrderedWork<tPlacedRecords> Work;  // last: its threads end before the batches go
};

class tStockCardBuild {
public:
    explicit tStockCardBuild(const std::string& source);
    bool Run();

private:
    void StockCardSortInput();
    void StockCardSortOutput();
    bool Selected(const std::string& warehouse, const std::string& itemNo) const {
        return !ItemSelection || Lookup.Find(warehouse, itemNo) != 0;
    }
    void ReadDocument(const tDocHeader& header, tDocumentBatch& batch);
    void FeedItems();

    std::string HeaderFile, RowFile, ItemFile;
    bool ItemSelection = false;
    tRecFile Headers, Rows, Items;
    tStockCopy Lookup;
    tSrtRecord Sort;
    tReplacementFile Output;
    int OutputError = 0;
    std::string DamagedHeader;  // the message of a header whose rows lie outside the row file
};

tStockCardBuild::tStockCardBuild(const std::string& source) {
    ItemSelection = !source.empty() && source[0] == 'V';
    std::string closing = source.size() > 1 ? source.substr(1, 3) : "";
    bool past = closing.size() == 3 && closing != "   ";
    HeaderFile = past ? "skn1h." + closing : kDocHeaderFile;
    RowFile = past ? "skn1r." + closing : kDocRowFile;
    ItemFile = past && !ItemSelection ? "skn3." + closing : kSnapshotFile;
}

// The header into the batch, and with an item selection those of its rows that it takes.
void tStockCardBuild::ReadDocument(const tDocHeader& header, tDocumentBatch& batch) {
    batch.Headers.push_back(header);
    batch.RowsRead = ItemSelection;
    if (!ItemSelection) {
        batch.RowEnds.push_back(batch.RowCount() + static_cast<std::size_t>(header.RowCount));
        return;
    }
    const std::string warehouse = header.Warehouse.Get();
    SeekRec(Rows, header.FirstRow + 1);
    tDocRow row;
    for (int k = 1; k <= header.RowCount; ++k) {
        ScanRec(Rows, &row);
        if (!Selected(warehouse, row.ItemNo.Get())) continue;
        batch.Rows.push_back(row);
        batch.RowNos.push_back(k);
    }
    batch.RowEnds.push_back(batch.Rows.size());
}

void tStockCardBuild::FeedItems() {
    tStockCardSortRecord record{};
    tStockCardEntry& e = record.Entry;
    e.DocNo.Set("000000");
    e.RowNo.Set("00");
    e.CostCentre.Set("00000");
    e.DocDate.Set("000000");
    e.MovementKind.Set("000");
    std::string order = gAveragePrices ? std::string(10, ' ') + "00" : "000000000000000";
    tStockItem item;
    while (!RecEof(Items)) {
        ScanRec(Items, &item);
        if (double(item.Quantity) == 0 && double(item.Value) == 0) continue;
        std::string warehouse = item.Warehouse.Get(), itemNo = item.ItemNo.Get();
        if (!Selected(warehouse, itemNo)) continue;
        e.Warehouse.Set(warehouse);
        e.ItemNo.Set(itemNo);
        record.Key.Set(warehouse + itemNo + order);
        Sort.SortPut(&record);
    }
}

void tStockCardBuild::StockCardSortInput() {
    int count = Headers.RecCount, position = 0;
    MainFormControls().ShowProgress("Vstup do třízení   počet položek: "_cp + IntToStrW(count, 7), count);
    tDocumentFeed feed(Sort, Rows, gAveragePrices);
    tDocHeader header;
    for (int n = 1; !RecEof(Headers); ++n) {
        ScanRec(Headers, &header);
        MainFormControls().SetProgress(++position);
        char flag = header.Indicator.Get().empty() ? ' ' : header.Indicator.Get()[0];
        if (flag != ' ' && flag != 'U') continue;
        if (HeaderRowRange(header, Rows.RecCount).Clipped) {
            feed.Finish();
            DamagedHeader = RowsOutsideText({HeaderFile, n});
            return;
        }
        ReadDocument(header, feed.Filling());
        feed.DocumentRead();
    }
    feed.Finish();
    FeedItems();
}

void tStockCardBuild::StockCardSortOutput() {
    int count = Sort.Count();
    MainFormControls().ShowProgress("Výstup ze třízení   počet položek: "_cp + IntToStrW(count, 7), count);
    for (int n = 1; !Sort.SortDone(); ++n) {
        const auto& record = *static_cast<const tStockCardSortRecord*>(Sort.SortTake());
        if (OutputError == 0 && DamagedHeader.empty()) OutputError = Output.Append(&record.Entry, sizeof record.Entry);
        if (n % 4096 == 0) MainFormControls().SetProgress(n);
    }
    MainFormControls().HideProgress();
}

bool tStockCardBuild::Run() {
    OpenRecFile(Headers, HeaderFile, "i", sizeof(tDocHeader));
    OpenRecFile(Rows, RowFile, "i", sizeof(tDocRow));
    OpenRecFile(Items, ItemFile, "i", sizeof(tStockItem));
    bool opened = HasWholeRecords(Headers) && HasWholeRecords(Rows) && HasWholeRecords(Items) &&
                  (!ItemSelection || Lookup.Open(kSnapshotFile, "i"));
    std::string target = DataPath(kStockCardFile);
    int status = opened ? Output.Create(target) : 0;
    Output.WriteBehind();
    if (opened && status == 0) {
        Sort.SortInput = [this] { StockCardSortInput(); };
        Sort.SortLess = StockCardSortLess;
        Sort.SortOutput = [this] { StockCardSortOutput(); };
        status = Sort.RunSort(sizeof(tStockCardSortRecord));
        if (status == 0) status = OutputError;
        if (status == 0) status = Output.Flush();  // the last block written behind
    }
    MainFormControls().HideProgress();
    if (status != 0) ShowWarning("Havárie - chyba "_cp + IntToStrW(status, 3) + " při třízení"_cp);
    if (!DamagedHeader.empty()) ShowWarning(DamagedHeader);
    bool complete = opened && status == 0 && DamagedHeader.empty() && Output.CommitWorkFile() == 0;
    if (!complete) {
        Output.Discard();
        DeleteFiles(target);
    }
    bool written = complete && Sort.Count() > 0;
    if (!written) gPeriodDataReady = false;
    return written;
}

}  // namespace

bool BuildStockCardEntries(const std::string& source) {
    return tStockCardBuild(source).Run();
}
