#include "closing/period_snapshot.h"

#include "closing/period_files.h"
#include "documents/document_records.h"
#include "documents/stock_copy.h"
#include "framework/dialog_results.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"

#include <fcntl.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

void Refuse(const std::string& message) {
    if (!message.empty()) ShowWarning(message);
    gClosingRun = false;
    gPeriodDataReady = false;
}

// The checks that only the month-end closing makes: accounting still to be handed over, and
// issues from invoicing not yet added to the stock. False when the closing is to stop.
bool ClosingRunChecksPass(const tWarehouseState& state) {
    std::string pending = state.AccountingPending.Get();
    if (!pending.empty() && pending[0] != ' ' && !gCashBookMode) {
        ShowWarning("Pohyby ve skladech nejsou ještě zapsány do účetnictví"_cp);
        Refuse("Proto zatím nelze dělat Uzávěrku skladů"_cp);
        return false;
    }
    std::string pendingIssues = DataPath(kPendingSalesIssuesFile);
    if (FileLength(pendingIssues) < 2) return true;
    int choice = PickFromList(20, 10, NoDialogCallback,
                              "Zjištěny dosud nepřidané výdeje ke skladům z fakturace, pokladny nebo zakázek"_cp,
                              {"Zastavit uzávěrku"_cp, "Pokračovat v uzávěrce a výdeje ponechat"_cp,
                               "Vymazat tyto nepřidané výdeje a pokračovat v uzávěrce      "_cp});
    if (choice == 1) {
        Refuse("");
        return false;
    }
    if (choice == 2) WriteProtocol("SK34 VER 24.7.06 uzaverka bez vydejek z fakturace");
    if (choice == 3) {
        WriteProtocol("SK34 VER 24.7.06 vydeje z fakt. vymazany");
        DeleteFiles(pendingIssues);
    }
    return true;
}

std::string Fit(const std::string& text, std::size_t width) {
    std::string fitted = text.substr(0, std::min(text.size(), width));
    fitted.resize(width, ' ');
    return fitted;
}

tClosingJournalLine JournalLine(const tDocHeader& header) {
    tClosingJournalLine line{};
    std::string kind = header.MovementKind.Get();
    bool receipt = !kind.empty() && kind[0] == '1';
    std::string job = Fit(header.Job.Get() + std::string(10, ' '), 20);
    line.Source.Set("PV");
    line.Zeros6.Set("000000");
    line.Zeros2.Set("00");
    line.Text.Set(Fit("DP " + kind + " " + header.Text.Get() + "   ", 30));
    line.Program1.Set("RAVORO");
    line.Centre1.Set(receipt ? header.Warehouse.Get() : header.CostCentre.Get());
    line.Job1.Set(job);
    line.Program2.Set("RAVORO");
    line.Centre2.Set(receipt ? header.CostCentre.Get() : header.Warehouse.Get());
    line.Job2.Set(job);
    line.Amount = Currency::FromDouble(header.Amount).Raw;
    line.Date.Set(header.DocDate.Get());
    std::string flags = header.Indicator.Get();
    if (receipt && flags.size() > 1 && flags[1] == 'D') {
        std::string outside = Fit(header.OutsideDocNo.Get(), 10);
        std::replace(outside.begin(), outside.end(), ' ', '0');
        line.DocNo.Set("00000" + outside);
    } else {
        line.DocNo.Set("000000000" + header.DocNo.Get());
    }
    line.Zeros4.Set("0000");
    line.One = 1;
    return line;
}

struct tJournalScan {
    int Included = 0;
    bool Excluded = false;
    bool Damaged = false;  // the headers are not whole records (named)
};

// One pass over the headers: the journal lines of the included documents into =sksa1.wrk.
tJournalScan WriteClosingJournal() {
    tJournalScan scan;
    tRecFile headers;
    OpenRecFile(headers, kDocHeaderFile, "i", sizeof(tDocHeader));
    if (headers.IsOpen() && !HasWholeRecords(headers)) {
        scan.Damaged = true;
        return scan;
    }
    tReplacementFile journal;
    bool writing = journal.Create(DataPath(kClosingJournalFile)) == 0;
    tDocHeader header;
    while (headers.IsOpen() && !RecEof(headers)) {
        ScanRec(headers, &header);
        char flag = header.Indicator.Get().empty() ? ' ' : header.Indicator.Get()[0];
        if (flag == 'V' || flag == 'X') scan.Excluded = true;
        if (flag != ' ' && flag != 'U') continue;
        ++scan.Included;
        if (writing && (double(header.Amount) != 0 || double(header.PriceDeviation) != 0)) {
            tClosingJournalLine line = JournalLine(header);
            writing = journal.Append(&line, sizeof line) == 0;
        }
    }
    if (headers.IsOpen()) CloseRecFile(headers);
    if (writing) journal.Commit();
    return scan;
}

// sk03.uzv as a plain copy of the item file, taken under its shared lock.
bool CopyItemFile(const std::string& itemFile) {
    std::string source = DataPath(itemFile);
    if (FileLength(source) < 1) {
        Refuse("Není soubor skladových položek"_cp);
        return false;
    }
    int error;
    {
        tFileLock lock(source, "");
        if (!WholeRecordFile(source, kStockItemSize)) {
            Refuse("");
            return false;
        }
        error = CopyFile(source, DataPath(kSnapshotFile));
    }
    if (error != 0) {
        Refuse("Chyba při kopírování Skladových položek"_cp);
        return false;
    }
    return true;
}

// The back-out's work copy of the items, not synced: it is changed after the copy anyway, and a
// snapshot the machine lost is made again by the next run. 0 or the error number.
int CopyForBackOut(const std::string& source, const std::string& work) {
    tHostFile from, to;
    if (int error = from.Open(source, O_RDONLY)) return error;
    if (int error = to.Open(work, O_WRONLY | O_CREAT | O_TRUNC)) return error;
    int64_t copied = 0;
    if (int error = to.CopyRangeFrom(from, 0, std::max<int64_t>(from.Size(), 0), 0, copied)) return error;
    return to.Close();
}

bool IsExcluded(const tDocHeader& header) {
    std::string flags = header.Indicator.Get();
    return !flags.empty() && (flags[0] == 'V' || flags[0] == 'X');
}

// A row of an excluded document as its item takes it back, signed already: the rows are
// gathered first and applied in one pass over the work copy.
struct tBackOutRow {
    int32_t RecNo;
    double Quantity;
    double Amount;
};

// The rows in record order, each item's rows in the order of their documents: every item sums
// its rows, rounded as its fields are, in the same order as one record read and written a row.
void ApplyBackOutRows(tStockCopy& items, std::vector<tBackOutRow>& rows) {
    constexpr int32_t kRunRecords = 4096;
    std::stable_sort(rows.begin(), rows.end(), [](const tBackOutRow& a, const tBackOutRow& b) { return a.RecNo < b.RecNo; });
    std::vector<tStockItem> run;
    for (std::size_t k = 0; k < rows.size();) {
        int32_t first = rows[k].RecNo;
        run.resize(static_cast<std::size_t>(std::min(kRunRecords, items.Count() - first + 1)));
        items.ReadRun(first, run);
        for (; k < rows.size() && rows[k].RecNo < first + static_cast<int32_t>(run.size()); ++k) {
            tStockItem& item = run[static_cast<std::size_t>(rows[k].RecNo - first)];
            item.Quantity = double(item.Quantity) + rows[k].Quantity;
            item.Value = double(item.Value) + rows[k].Amount;
        }
        items.WriteRun(first, run);
    }
}

// A row of an excluded document with its item's key, as the index orders keys.
struct tExcludedRow {
    tItemKeyIndex::tKey Key;
    std::string ItemNo;
    std::size_t Header;
    double Quantity, Amount;
    int32_t RecNo = 0;
};

struct tExcludedDocuments {
    std::vector<tDocHeader> Headers;
    std::vector<tExcludedRow> Rows;  // in the documents' order
    // A read that failed after the rows above: raised once they are found, since a strict
    // back-out that misses one of their items refuses before it would have read further.
    std::exception_ptr ReadFailure;
    bool Damaged = false;  // the rows are not whole records (named); nothing was read
};

// The document's rows into `into` in one read, those before a missing one too, then the error a
// scan of them raises. The excluded documents are few and scattered: blocks read ahead for them
// would read the whole rows file.
void ReadDocumentRows(const tRecFile& rows, const tDocHeader& header, std::vector<tDocRow>& into) {
    into.resize(header.RowCount);
    int32_t got = 0;
    try {
        ReadRecsAt(rows, header.FirstRow + 1, header.RowCount, into.data(), got);
    } catch (const tIoError&) {
        into.resize(static_cast<std::size_t>(got));
        throw;
    }
}

// The excluded document's rows after the ones before; those read before a failed read too.
void AddExcludedRows(tExcludedDocuments& excluded, tRecFile& rows, std::vector<tDocRow>& read) {
    const tDocHeader& header = excluded.Headers.back();
    std::exception_ptr failure;
    try {
        ReadDocumentRows(rows, header, read);
    } catch (const tIoError&) {
        failure = std::current_exception();
    }
    std::string warehouse = header.Warehouse.Get();
    for (const tDocRow& row : read) {
        std::string itemNo = row.ItemNo.Get();
        excluded.Rows.push_back({tItemKeyIndex::KeyOf(warehouse, itemNo), itemNo, excluded.Headers.size() - 1,
                                 double(row.Quantity), double(row.Amount)});
    }
    if (failure) std::rethrow_exception(failure);
}

tExcludedDocuments ReadExcludedDocuments() {
    tRecFile headers, rows;
    OpenRecFile(headers, kDocHeaderFile, "i", sizeof(tDocHeader));
    OpenRecFile(rows, kDocRowFile, "i", sizeof(tDocRow));
    tExcludedDocuments excluded;
    if (rows.IsOpen() && !HasWholeRecords(rows)) {
        excluded.Damaged = true;
        return excluded;
    }
    tDocHeader header;
    std::vector<tDocRow> read;
    try {
        while (headers.IsOpen() && rows.IsOpen() && !RecEof(headers)) {
            ScanRec(headers, &header);
            if (!IsExcluded(header)) continue;
            excluded.Headers.push_back(header);
            AddExcludedRows(excluded, rows, read);
        }
    } catch (const tIoError&) {
        excluded.ReadFailure = std::current_exception();
    }
    return excluded;
}

// Every row's item found, the look-ups in key order: rows in the documents' order would send
// each look-up to a random place of an index far larger than the processor's caches. Returns
// the rows' places in that order, each key's rows in the documents' order.
std::vector<std::size_t> FindRowItems(const tStockCopy& items, std::vector<tExcludedRow>& rows) {
    std::vector<std::pair<tItemKeyIndex::tKey, std::size_t>> byKey;
    byKey.reserve(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) byKey.emplace_back(rows[k].Key, k);
    std::sort(byKey.begin(), byKey.end());
    std::vector<std::size_t> order;
    order.reserve(rows.size());
    for (const auto& [key, k] : byKey) {
        rows[k].RecNo = items.Find(key);
        order.push_back(k);
    }
    return order;
}

// Takes the rows of the excluded documents out of the items of the work copy. False (told)
// when the rows are not whole records, or when a strict back-out misses an item (the first in
// the documents' order); the work copy is then left as it was.
bool BackOutRows(tStockCopy& items, bool strict) {
    tExcludedDocuments excluded = ReadExcludedDocuments();
    if (excluded.Damaged) return false;
    std::vector<std::size_t> byKey = FindRowItems(items, excluded.Rows);
    auto missing = std::find_if(excluded.Rows.begin(), excluded.Rows.end(), [](const tExcludedRow& row) { return row.RecNo == 0; });
    if (strict && missing != excluded.Rows.end()) {
        const tDocHeader& header = excluded.Headers[missing->Header];
        ShowWarning("Položka "_cp + missing->ItemNo + " ze skladu " + header.Warehouse.Get() +
                    " nenalezena, Doklad: " + header.DocNo.Get());
        gCurrentItemFile = "sk03.dta";
        return false;
    }
    std::vector<tBackOutRow> backOut;
    for (std::size_t k : byKey) {
        const tExcludedRow& row = excluded.Rows[k];
        char kindClass = KindClass(excluded.Headers[row.Header].MovementKind.Get());
        if (row.RecNo == 0 || (kindClass != '1' && kindClass != '2')) continue;
        double sign = kindClass == '1' ? -1 : 1;
        backOut.push_back({row.RecNo, sign * row.Quantity, sign * row.Amount});
    }
    if (excluded.ReadFailure) std::rethrow_exception(excluded.ReadFailure);
    ApplyBackOutRows(items, backOut);
    return true;
}

}  // namespace

bool BackOutExcludedDocuments(const std::string& mode) {
    bool strict = mode.empty();
    std::string sourceName = "sk03.dta";
    if (!strict && FileLength(DataPath(kItemSelectionFile)) >= 0) sourceName = kItemSelectionFile;
    std::string source = DataPath(sourceName);
    if (FileLength(source) < 1) {
        ShowWarning("Není soubor skladových položek -> nelze provést"_cp);
        Refuse("Minulý zápis P-V skončil havárií"_cp);
        return false;
    }
    tFileLock lock(source, "W");
    if (!WholeRecordFile(source, kStockItemSize)) {
        Refuse("");
        return false;
    }
    std::string work = DataPath(kBackOutFile);
    DeleteFiles(work);
    if (CopyForBackOut(source, work) != 0) {
        Refuse("Chyba při kopírování Skladových položek"_cp);
        return false;
    }
    tStockCopy items;
    bool done = items.Open(kBackOutFile, "u") && BackOutRows(items, strict);
    items.Close();
    if (!done || ReplaceFile(work, DataPath(kSnapshotFile)) != 0) {
        DeleteFiles(work);
        Refuse("");
        return false;
    }
    return true;
}

bool PrepareClosingSnapshot(const std::string& itemFile) {
    gPeriodDataReady = false;
    std::string dataFolder = DataPath("");
    if (!GetJobParamIn(dataFolder, "SKUZ").empty()) {
        ShowWarning("Opakovaní skladové uzávěrky po přerušení"_cp);
        return false;
    }
    if (FileLength(DataPath(kDocHeaderFile)) < 1) {
        Refuse("Žádný pohyb ve skladech"_cp);
        return false;
    }
    tWarehouseState state{};
    if (!ReadWarehouseState(state)) {
        Refuse("");
        return false;
    }
    if (gClosingRun && !ClosingRunChecksPass(state)) return false;
    tJournalScan scan = WriteClosingJournal();
    if (scan.Damaged) {
        Refuse("");
        return false;
    }
    if (scan.Included == 0) {
        Refuse("Žádné doklady pro zpracování - vše vyřazeno z uzávěrky"_cp);
        return false;
    }
    gPeriodDataReady = true;
    bool ready = scan.Excluded ? BackOutExcludedDocuments(gClosingRun ? "" : "V") : CopyItemFile(itemFile);
    if (!scan.Excluded && !ready) return false;
    // The archiving of a closing takes its number from SKCUZ: one it could not set would leave
    // the number of an earlier closing there.
    std::string closingNo = state.ClosingNo.Get();
    if ((SetJobParamIn(dataFolder, "SKCUZ", closingNo) != 0 || GetJobParamIn(dataFolder, "SKCUZ") != closingNo) &&
        gClosingRun) {
        Refuse("Značku SKCUZ nelze zapsat do master.job"_cp);
        return false;
    }
    return ready;
}
