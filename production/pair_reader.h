#pragma once
// The one reader of the production pairs (production/header_row_pairs.h): the headers by
// number or by key, and the rows of a header read with one seek. Every report, register copy
// and look-up of the planning files reads through it, so each of them keeps the pair's rules:
// a header whose rows do not lie inside the row file has none, and a sort that a crash cut off
// is finished before anything is read.
//
// The counts are taken when the reader opens: a writer that appends meanwhile (only the
// registers, under the planning lock) is seen by a new reader.
#include "production/header_row_pairs.h"
#include "production/material_sheet_records.h"
#include "production/norm_records.h"
#include "production/plan_records.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class tFileLock;
class tHostFile;

enum class tPairLocking {
    // A reader on its own: when a sort of the pair left its files behind (it crashed, or runs
    // on another workstation), the pair's lock is taken exclusively, waiting for a running sort
    // to end, what is left is finished or removed, and the lock is released; both files are
    // then read under shared locks.
    Shared,
    // The caller holds the pair's lock ("RMxxx.DTA", for the material sheets ml01h.dta), so no
    // sort of the pair runs: what a crashed one left is finished under it, and the file that
    // lock is on is not locked a second time.
    UnderPairLock,
};

// What a sort or rebuild of the pair that a crash cut off left: a committed switch finished, the
// temporaries of one cut off before its commit removed, under the pair's lock (held by the
// caller, or taken here for the moment, waiting for a run of another workstation to end). Every
// opener of a pair file calls it first (this reader does), so that nobody reads the new headers
// over the old rows.
void RecoverPairSwitch(const tPair& pair, tPairLocking locking);

class tPairReader {
public:
    // The I/O error of an open that fails for another reason than a missing file is raised, and
    // kErrRecordLength for a file whose length is no whole number of records; a missing file
    // reads as empty and is not created.
    explicit tPairReader(const tPair& pair, tPairLocking locking = tPairLocking::Shared);
    ~tPairReader();
    tPairReader(const tPairReader&) = delete;
    tPairReader& operator=(const tPairReader&) = delete;

    const tPair& Pair() const { return Layout; }
    int32_t HeaderCount() const { return HeaderRecords; }
    int32_t RowCount() const { return RowRecords; }
    // The headers appended since the last sort, from the pair's counter, never more than there
    // are: a garbage counter must not send a look-up outside the file.
    int32_t TailCount() const { return Tail; }

    // count headers from header first (from 1) into into, in one read; the I/O error is raised.
    void ReadHeaders(int32_t first, int32_t count, void* into) const;
    void ReadHeader(int32_t n, void* header) const { ReadHeaders(n, 1, header); }
    // Every header in file order, read in blocks; n from 1.
    void ForEachHeader(const std::function<void(int32_t n, const void* header)>& take) const;
    // The header with this key: a binary search over the sorted part, then a scan of the tail,
    // a miss confirmed over the whole file. Its record number with the header in header, or a
    // number below 1 when there is none.
    int FindHeader(std::string_view key, void* header) const;

    // Whether the header's rows lie inside the row file; a header without rows has them all.
    bool RowsInside(const void* header) const;
    // The header's rows, read with one seek; none when they do not lie inside the row file.
    std::string RowBytes(const void* header) const;
    // The open row file, for copies made by the file layer; null when there is none.
    std::shared_ptr<const tHostFile> RowFile() const { return RowData; }

    // Closes both files and releases their locks: a sort before it takes its files over.
    void Release();

private:
    const tPair& Layout;
    std::unique_ptr<tFileLock> HeaderLock, RowLock;
    std::shared_ptr<tHostFile> HeaderData, RowData;
    int32_t HeaderRecords = 0, RowRecords = 0, Tail = 0;
};

// The record types of each pair, for the typed reader below.
template <class tHeader>
struct tPairRecords;
template <>
struct tPairRecords<tNormHeader> {
    static constexpr tPairKind Kind = tPairKind::Norms;
    using tRow = tNormRow;
};
template <>
struct tPairRecords<tPlanHeader> {
    static constexpr tPairKind Kind = tPairKind::Plans;
    using tRow = tPlanRow;
};
template <>
struct tPairRecords<tCompositePlanHeader> {
    static constexpr tPairKind Kind = tPairKind::CompositePlans;
    using tRow = tCompositePlanRow;
};
template <>
struct tPairRecords<tMaterialSheetHeader> {
    static constexpr tPairKind Kind = tPairKind::MaterialSheets;
    using tRow = tMaterialSheetRow;
};

// The reader of one pair in its records: tPairFile<tNormHeader> norms; norms.Find(key, header).
template <class tHeader>
class tPairFile : public tPairReader {
public:
    using tRow = typename tPairRecords<tHeader>::tRow;

    explicit tPairFile(tPairLocking locking = tPairLocking::Shared)
        : tPairReader(PairOf(tPairRecords<tHeader>::Kind), locking) {}

    tHeader Header(int32_t n) const {
        tHeader header;
        ReadHeader(n, &header);
        return header;
    }
    // Every header in file order: for the small files that a run goes through several times.
    std::vector<tHeader> AllHeaders() const {
        std::vector<tHeader> headers(static_cast<std::size_t>(HeaderCount()));
        if (!headers.empty()) ReadHeaders(1, HeaderCount(), headers.data());
        return headers;
    }
    int Find(std::string_view key, tHeader& header) const { return FindHeader(key, &header); }
    std::vector<tRow> Rows(const tHeader& header) const {
        std::string bytes = RowBytes(&header);
        std::vector<tRow> rows(bytes.size() / sizeof(tRow));
        if (!rows.empty()) std::memcpy(static_cast<void*>(rows.data()), bytes.data(), rows.size() * sizeof(tRow));
        return rows;
    }
};
