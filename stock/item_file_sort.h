#pragma once
// Re-sorting an item file in place of its open window. The sorted file is written beside the
// original through the runtime's replacement file and put in its place at once, so a crash
// leaves the old file whole; the replacement happens only under LockExclusive, since a rename
// under another workstation's open handle would lose that workstation's writes. Records with
// equal keys keep their file order.
#include "stock/item_search.h"
#include "stock/stock_item.h"

#include <functional>
#include <string>

class TfSoub;
class tHostFile;

enum class tItemSortResult { Sorted, Refused, Failed };

struct tItemSort {
    // Gives the key of an item (any length up to 64, the same for all); the item may be
    // changed on its way (rounding) and is left out when Keep is false.
    std::function<std::string(tStockItem& item, bool& keep)> Prepare;
    // Shown with the sort's error code when the sort fails ("Třízení skončilo chybou ").
    std::string FailureText;
    // Records (numbered from 1 in the file) to leave out besides those Prepare drops; asked with
    // the item as read under the exclusive lock.
    std::function<bool(int record, const tStockItem& item)> LeaveOut;
    // Runs once the exclusive lock is held, before the first record is read.
    std::function<void(int records)> Started;
};

// Runs on the window's data file; the window's shared lock is given back afterwards and the
// window sees the new file. Refused: another workstation holds the file, nothing changed.
// Failed: the message was shown, the file is unchanged. records receives the new count.
tItemSortResult SortItemFileOf(TfSoub& window, const tItemSort& sort, int& records);

// "Nedokončena uzávěrka skladů": a cut-off closing left "Z" marks in sk03.dta that are not
// cancellations; such a file must not be sorted until the closing is finished.
bool ClosingUnfinished();
// The window's four sort indexes and the temporaries of their rebuilds removed. A sort calls
// it under its exclusive lock before the file changes (nobody has them open then), so that no
// kill or power cut leaves an index that names the records of the old order.
void RemoveSortIndexes(const TfSoub& window);
// Index k of an item window made usable: its own when it orders every record of the file,
// else one made from the file for this window alone (kept in memory). False when the file
// has no record or cannot be read. The shared index is rebuilt by the register's leave.
bool UseItemIndexFromFile(TfSoub& window, const tHostFile& file, int k);
// True for the data folder's sk03.dta (the only file with the sort indexes sk03.dt1..dt4).
bool IsCurrentItemFile(const TfSoub& window);

// Every record of an item file in key order; false too when the file cannot be read. The append
// counter and SKSAHN in master.job say when a sort is due, but a power cut can take either back
// while the records they counted stay.
bool ItemFileInKeyOrder(const tHostFile& file);
// The same of an item file by its name in the data folder, opened for the look.
bool ItemFileInKeyOrder(const std::string& dataFile);

// Warehouse + item number in the window's item file through the search, the record's bytes
// into record; 0 when absent. When the file changed since the search last looked (another
// workstation appended, rewrote or replaced it), the window reopens a replaced file and counts
// its records and its appended tail again first.
int FindInItemFile(TfSoub& window, tItemKeySearch& search, const std::string& key, void* record);

// The text of a counted-string field padded with blanks to its capacity.
template <std::size_t N>
std::string Padded(const CStr<N>& text) {
    std::string s = text.Get();
    s.resize(N, ' ');
    return s;
}
