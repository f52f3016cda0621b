#pragma once
// A sort-index file of a record window (named by TfSoub::SortIndexPath, index 1..4):
// 8-byte entries, no header, each two little-endian signed 32-bit numbers. While the index is
// in use, entry p gives first the record shown at list position p, and second the position the
// list goes to when the index is chosen while the list stands on record p. The column sort and
// the forms write them; the list reads them and appends one entry per new record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host_file.h"

struct tSortIndexEntry {
    int32_t Record = 0;
    int32_t Second = 0;
};

// How an index stands to the record file it orders. Short: made after the file, each entry a
// record of it and none twice, but records appended since are missing (they show after the
// index's end). Unfit: made before the file, more entries than records, or an entry naming a
// record the file lacks or one named before: what a kill or a power cut between the file and
// its index leaves, and what shows rows of another order or of no record at all.
enum class tIndexFit { Fits, Short, Unfit };

class tSortIndexFile {
public:
    // 0 or the program's error number; the file is opened for reading and writing.
    int Open(const std::string& programPath);
    // An index of this window only, made from the record file where the shared one does not
    // fit it: kept in memory, appended to there, gone at the close.
    void OpenPrivate(std::vector<tSortIndexEntry> entries);
    int Close();  // 0 or the error number; nothing to do when closed
    bool IsOpen() const { return File.IsOpen() || Private.has_value(); }
    int32_t EntryCount() const;  // file size / 8; 0 when closed
    // True when the index was made before the record file it orders was: that file has been
    // replaced since (a sort, a restore, a run of another program), and the index's record
    // numbers name other records now. Told by the files' birth times, where the file system
    // keeps them; false where it does not.
    bool MadeBefore(const tHostFile& records) const;
    // The index against the file of records of recordLength bytes; a read that fails makes it
    // unfit. The index is read before the file's length: another workstation appends a record
    // before its entry, so an append meanwhile cannot make a sound index look too long.
    tIndexFit FitTo(const tHostFile& file, int recordLength) const;

    // Entry p (1-based). Read and write failures raise tIoError, as the run-time I/O check of
    // the record reads does.
    tSortIndexEntry Entry(int32_t p) const;
    void Append(const tSortIndexEntry& entry);

private:
    tHostFile File;
    std::optional<std::vector<tSortIndexEntry>> Private;
};

// At start-up: the temporaries of the data folder's sort indexes ("<file>.dt1" .. ".dt4" of
// "<file>.dta", "<file>.ix1" .. ".ix4" of a file whose name ends in a digit) that a kill left
// before its rename, removed while nobody holds the record file or the index.
void RemoveSortIndexLeftovers();
