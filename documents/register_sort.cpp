/*
 * Rebuilds the document register's index, at the opening by warehouse, date and movement kind, or
 * later by a clicked column. SortDocumentHeaders reads the register once, counts the excluded
 * headers and feeds sort records in the same pass; the sorted record numbers then go to
 * WriteStartUpIndex, which turns them into index entries. The locks are asked before the sort and
 * again before the writing, because others may open the register in between. SortRegisterByColumn
 * leaves the sorting to SortListByKey and supplies a text key for each row.
 */
#include "documents/register_sort.h"

#include "documents/document_register.h"
#include "framework/column_sort.h"
#include "framework/merge_sort.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <cstring>
#include <vector>

namespace {

#pragma pack(push, 1)
struct tHeaderSortRecord {   // pass 1 of the start-up sort, 30 bytes
    CStr<25> Key;            // warehouse + date as YYMMDD + movement kind
    int32_t RecNo;           // file order, from 1
};
#pragma pack(pop)
static_assert(sizeof(tHeaderSortRecord) == 30);

constexpr const char* kIndexFile = "sk01h.dt1";

// Equal keys keep file order: the record number decides, as the merge sort alone would put
// them in reverse.
bool HeaderSortLess(const void* first, const void* second) {
    if (SortKeyLess(first, second)) return true;
    if (SortKeyLess(second, first)) return false;
    int32_t a, b;
    // The numbers are copied out bytewise because a packed record puts them at offset 26, where an
    // int32_t has no proper alignment.
    std::memcpy(&a, static_cast<const char*>(first) + offsetof(tHeaderSortRecord, RecNo), sizeof a);
    std::memcpy(&b, static_cast<const char*>(second) + offsetof(tHeaderSortRecord, RecNo), sizeof b);
    return a < b;
}

std::string HeaderSortKey(const tDocHeader& header) {
    // With the year first, comparing the keys as text puts the dates in order of time within a
    // warehouse.
    return header.Warehouse.Get() + SwapDate6(header.DocDate.Get()) + header.MovementKind.Get();
}

bool ItemFileEmpty() { return FileLength(DataPath("sk03.dta")) <= 0; }

bool OthersHave(const std::string& registerFile) {
    return !LockHolder(DataPath(registerFile)).empty() || !LockHolder(DataPath(kIndexFile)).empty();
}

// No one reads an index that is not there: a register opened beside others still makes it
// (registers opened at once would otherwise each leave it to the others).
bool IndexMissing() { return FileLength(DataPath(kIndexFile)) < 0; }

void ShowSortFailure(int status) {
    Messages().ShowWarning("Havárie - chyba "_cp + IntToStrW(status, 3) + " při třízení"_cp);
}

// Entry j of the index: the record at key position j, then the key position of record j.
int WriteStartUpIndex(const std::string& registerFile, const std::vector<int32_t>& byKey) {
    // Each entry answers both ways: which record stands at a position, and where a record stands.
    // With byKey 3, 1, 2 the positions of records 1 to 3 are 2, 3, 1, so the entries are (3,2),
    // (1,3), (2,1).
    std::vector<int32_t> position(byKey.size() + 1, 0);
    // Numbers outside 1 to the record count are skipped, so they cannot write past the vector.
    for (std::size_t k = 0; k < byKey.size(); ++k)
        if (byKey[k] >= 1 && static_cast<std::size_t>(byKey[k]) <= byKey.size())
            position[static_cast<std::size_t>(byKey[k])] = static_cast<int32_t>(k + 1);
    std::string bytes(byKey.size() * 8, '\0');
    for (std::size_t j = 0; j < byKey.size(); ++j) {
        std::memcpy(&bytes[j * 8], &byKey[j], 4);
        std::memcpy(&bytes[j * 8 + 4], &position[j + 1], 4);
    }
    // Another workstation that opened the register since the check reads the index: leave it.
    tFileLock lock(DataPath(kIndexFile), "W");
    // Leaving the index alone returns 0, so the caller shows no failure.
    if (!LockHolder(DataPath(registerFile)).empty() && !IndexMissing()) return 0;
    return WriteFileAtomically(DataPath(kIndexFile), bytes);
}

std::string ColumnKey(const tDocHeader& h, int column) {
    switch (column) {
    case 1: return h.Warehouse.Get();
    case 2: return h.CostCentre.Get();
    case 3: return h.MovementKind.Get();
    case 4: return h.DocNo.Get();
    case 5: return SwapDate6(h.DocDate.Get());
    case 6: return CzechSortKey(h.Text.Get());
    case 7: return h.Job.Get();
    case 8: return h.OutsideDocNo.Get();
    case 9: return FormatPicD("#########.##-", h.Amount);
    case 10: return FormatPicD("#########.##-", h.PriceDeviation);
    case 11: return h.DebitAccount.Get();
    case 12: return h.CreditAccount.Get();
    case 13: return h.DeviationAccount.Get();
    case 14: return h.Indicator.Get();
    default: return {};
    }
}

}  // namespace

tHeaderSortResult SortDocumentHeaders(const std::string& registerFile, bool sort) {
    tHeaderSortResult result;
    if (sort && ItemFileEmpty()) {
        // The entry goes on under its lock; only the index is not made.
        Messages().ShowWarning("Práci v systému RAVORO je vhodné zahájit akcí Aktualizace skl. položek"_cp);
        sort = false;
    }
    // An empty register needs no index, and one that others have open keeps the index they read,
    // unless it is missing.
    if (sort && (FileLength(DataPath(registerFile)) <= 0 || (OthersHave(registerFile) && !IndexMissing()))) sort = false;
    tRecFile headers;
    OpenRecFile(headers, registerFile, "I", sizeof(tDocHeader));
    // A register that cannot be opened gives zero excluded headers and no message.
    if (!headers.IsOpen()) return result;
    tSrtRecord srt;
    std::vector<int32_t> byKey;
    srt.SortLess = HeaderSortLess;
    srt.SortInput = [&] {
        tDocHeader header;
        for (int32_t n = 1; !RecEof(headers); ++n) {
            ScanRec(headers, &header);
            char flag = header.Indicator.Get()[0];
            if (flag == 'V' || flag == 'X') ++result.Excluded;
            // The count is needed without a sort too, so the headers are read to the end in either
            // case.
            if (!sort) continue;
            tHeaderSortRecord record;
            record.Key.Set(HeaderSortKey(header));
            record.RecNo = n;
            srt.SortPut(&record);
        }
    };
    srt.SortOutput = [&] {
        byKey.reserve(static_cast<std::size_t>(srt.Count()));
        tHeaderSortRecord record;
        while (!srt.SortDone()) {
            srt.SortGet(&record);
            int32_t recNo = record.RecNo;
            byKey.push_back(recNo);
        }
    };
    int32_t status = 0;
    try {
        status = srt.RunSort(sizeof(tHeaderSortRecord));
    } catch (const tIoError& error) {
        // An I/O error becomes a status, so the file is still closed and the failure is shown like
        // the sort's own.
        status = error.Code;
    }
    CloseRecFile(headers);
    if (status == 0 && sort) status = WriteStartUpIndex(registerFile, byKey);
    if (status != 0) ShowSortFailure(status);
    return result;
}

void SortRegisterByColumn(TfPVHS& form, int column) {
    if (!LockHolder(form.DataFilePath).empty()) {
        Messages().ShowMessage("S příjemkami se pracuje"_cp);
        return;
    }
    SortListByKey(
        form,
        [&form, column](int n) {
            tDocHeader header;
            std::size_t got = 0;
            // A row that cannot be read whole sorts as a new header instead of stopping the sort.
            if (form.DataFile.ReadAt(&header, sizeof header, static_cast<int64_t>(n - 1) * sizeof header, got) != 0 ||
                got != sizeof header)
                header = NewDocHeader();
            // The record number after the value keeps rows of equal value in file order.
            return (ColumnKey(header, column) + FormatPicD("#####", n)).substr(0, 50);
        },
        [](int) { return 0; });
}
