#pragma once
// A sort-index file of a record window (named by TfSoub::SortIndexPath, index 1..4):
// 8-byte entries, no header, each two little-endian signed 32-bit numbers. While the index is
// in use, entry p gives first the record shown at list position p, and second the position the
// list goes to when the index is chosen while the list stands on record p. The column sort and
// the forms write them; the list reads them and appends one entry per new record.
//
// Checking an index against its file costs a read of the whole index, too much for a large file
// opened often (the item register, which the row editor opens for every document). So an index
// carries what such a check found, in a stamp kept with the index file (an extended attribute of
// its inode, which no other program reads): the index's size and time of change at the check,
// the highest record its entries name (the entries then being distinct), and the record file it
// was checked against. The stamp is written by those who know the index sound: the rebuild that
// writes it whole, an append to a stamped index, and the item register's leave after a whole
// check. None lets a power cut leave a stamp over entries that did not reach the disk: the
// append and the leave sync the index before they stamp it, and the rebuild stamps its new
// index before the sync that precedes its rename. Any other write changes the index's time or
// size and so voids the stamp: the next opening reads the index whole again. A file system
// without extended attributes keeps no stamp, and every opening reads the index whole.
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

// A record the index file lacks, placed into its order for one window: after position After of
// the file's entries (0: before the first).
struct tMergedRecord {
    int32_t After = 0;
    int32_t Record = 0;
};

// What a stamp says (see above).
struct tIndexStamp {
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    int32_t MaxRecord = 0;
    uint64_t DataInode = 0;
    int64_t DataBirthNs = 0;
};

class tSortIndexFile {
public:
    // 0 or the program's error number; the file is opened for reading and writing.
    int Open(const std::string& programPath);
    // An index of this window only, made from the record file where the shared one does not
    // fit it: kept in memory, appended to there, gone at the close.
    void OpenPrivate(std::vector<tSortIndexEntry> entries);
    // The open index file, short of the records after its entries, with those placed into its
    // order (sorted by After, then in their order) for this window alone. The file's entries
    // must name exactly its first records (NamesFirstRecords); the merged ones follow them
    // (records EntryCount() + 1, + 2, ...). Appends go to the window's part, gone at the close.
    void MergeRecords(std::vector<tMergedRecord> records);
    int Close();  // 0 or the error number; nothing to do when closed
    bool IsOpen() const { return File.IsOpen() || Private.has_value(); }
    int32_t EntryCount() const;  // file size / 8 and what the window added; 0 when closed
    // True when the index was made before the record file it orders was: that file has been
    // replaced since (a sort, a restore, a run of another program), and the index's record
    // numbers name other records now. Told by the files' birth times, where the file system
    // keeps them; false where it does not.
    bool MadeBefore(const tHostFile& records) const;
    // The index against the file of records of recordLength bytes; a read that fails makes it
    // unfit. The index is read before the file's length: another workstation appends a record
    // before its entry, so an append meanwhile cannot make a sound index look too long. A stamp
    // that still describes the index and the file answers without a read of the entries.
    tIndexFit FitTo(const tHostFile& file, int recordLength);
    // The entries name exactly the records 1 .. EntryCount(), as the rebuild and the appends
    // after it leave an index file (told by FitTo), and as the window's own index and merge do.
    bool NamesFirstRecords() const;
    // The index file as every workstation has it, nothing of this window's own.
    bool IsFileAlone() const { return File.IsOpen() && !Private && Merged.empty(); }
    // After FitTo read the index whole and found it fit or short: the stamp of that check
    // written, the index synced first, unless the index changed since. 0 or the error number
    // of the sync; a file system without extended attributes is no error.
    int StampChecked();

    // Entry p (1-based). Read and write failures raise tIoError, as the run-time I/O check of
    // the record reads does.
    tSortIndexEntry Entry(int32_t p) const;
    // The entry at the end, where it keeps the index sound: false, with nothing added, when the
    // index is short of records before it (the new entry would name its record out of order,
    // and the one in between never), or when the file's stamp shows that an entry names the
    // record already (another's, kept through a power cut that lost its record).
    bool Append(const tSortIndexEntry& entry);

private:
    int32_t FileEntries() const;
    tSortIndexEntry FileEntry(int32_t p) const;
    std::optional<tIndexStamp> ReadStamp() const;
    tHostFile File;
    std::optional<std::vector<tSortIndexEntry>> Private;
    std::vector<tMergedRecord> Merged;
    std::vector<int32_t> MergedPosition;  // of record Base + 1 + i, in the window's order
    int32_t Base = 0;                     // the file's entries when records were merged
    int32_t NamedMax = -1;                // the highest record named, as FitTo found it
    std::optional<tIndexStamp> Checked;   // a whole check's finding, for StampChecked
};

// The stamp of an index just written whole (its temporary, before the rename, which keeps it):
// its entries name records 1 .. maxRecord of records, each once. Nothing where the file system
// keeps no extended attributes.
void StampSortIndex(const tHostFile& index, const tHostFile& records, int32_t maxRecord);

// At start-up: the temporaries of the data folder's sort indexes ("<file>.dt1" .. ".dt4" of
// "<file>.dta", "<file>.ix1" .. ".ix4" of a file whose name ends in a digit) that a kill left
// before its rename, removed while nobody holds the record file or the index.
void RemoveSortIndexLeftovers();
