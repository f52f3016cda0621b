#pragma once
// A sort-index file of a record window (named by TfSoub::SortIndexPath, index 1..4):
// 8-byte entries, no header, each two little-endian signed 32-bit numbers. While the index is
// in use, entry p gives first the record shown at list position p, and second the position the
// list goes to when the index is chosen while the list stands on record p. The column sort and
// the forms write them; the list reads them and appends one entry per new record.
#include <cstdint>
#include <string>

#include "runtime/host_file.h"

struct tSortIndexEntry {
    int32_t Record = 0;
    int32_t Second = 0;
};

class tSortIndexFile {
public:
    // 0 or the program's error number; the file is opened for reading and writing.
    int Open(const std::string& programPath);
    int Close();  // 0 or the error number; nothing to do when closed
    bool IsOpen() const { return File.IsOpen(); }
    int32_t EntryCount() const;  // file size / 8; 0 when closed

    // Entry p (1-based). Read and write failures raise tIoError, as the run-time I/O check of
    // the record reads does.
    tSortIndexEntry Entry(int32_t p) const;
    void Append(const tSortIndexEntry& entry);

private:
    tHostFile File;
};
