#pragma once
// Sorting the file of a record window (the groups, the EAN codes) by a key the caller makes of
// each record. The sorted records go to a replacement file that takes the target's place at
// once, so a crash leaves the old file or the new one, whole. Records with equal keys keep
// their file order.
#include <cstdint>
#include <functional>
#include <string>

class TfSoub;

enum class tRecordSortResult { Sorted, Refused, Failed };

struct tRecordSort {
    // The key of a record, of one length for every record (at most 64 characters).
    std::function<std::string(const uint8_t* record)> Key;
    // False leaves the record out of the sorted file.
    std::function<bool(const uint8_t* record)> Keep;
    // Shown with the error number when the sort fails; '' gives "Třídění se nepodařilo ".
    std::string FailureText;
};

// Sorts the records of the window's file into the file at targetPath (a resolved path),
// replacing it. 0, or the sort's status or the error number, which was then shown.
int SortRecordsInto(TfSoub& window, const tRecordSort& sort, const std::string& targetPath);

// Every record of the window's file kept by the sort and in its key order, so that a sort would
// change nothing; false too when the file cannot be read (the sort then says why). The counters
// in master.job that say a sort is due can be taken back by a power cut while the records they
// counted stay: a window whose leave sorts on them asks this as well.
bool WindowFileInOrder(TfSoub& window, const tRecordSort& sort);

// Sorts the window's own file. Only under LockExclusive, since a file replaced under another
// workstation's open handle would lose what that workstation writes: while anybody else holds
// it, Refused and nothing changes. Afterwards the window holds its shared lock again and reads
// the new file.
tRecordSortResult SortWindowFile(TfSoub& window, const tRecordSort& sort);
