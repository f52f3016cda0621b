#pragma once
// The price lists skcnNNN.dta: rows of warehouse, item, from quantity and sales price, several
// rows of one item being its quantity breaks. A list is kept in key order (warehouse + item +
// from quantity) with rows appended since its last sort at the end; a deleted row keeps its
// place with the from quantity -999999.0 until the next sort drops it.
//
// Every name of a list file is built here from a normalised code, so no typed text, import
// header or stored setting can name another file ("1/2", "\..\sk03").
#include "runtime/codecs.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tPriceListRow {     // one row of skcnNNN.dta, 28 bytes
    CStr<5> Warehouse;
    CStr<9> ItemNo;
    Real6   FromQuantity;  // the price holds from this quantity on; -999999.0 marks a deleted row
    Real6   Price;         // sales price per unit
};
#pragma pack(pop)
static_assert(sizeof(tPriceListRow) == 28);
static_assert(offsetof(tPriceListRow, ItemNo) == 6);
static_assert(offsetof(tPriceListRow, FromQuantity) == 16);
static_assert(offsetof(tPriceListRow, Price) == 22);

constexpr int kPriceRowSize = sizeof(tPriceListRow);
constexpr double kDeletedFromQuantity = -999999.0;
constexpr int kPriceKeyLength = 25;  // warehouse 5 + item 9 + from quantity "########.##"
constexpr int kPriceItemKeyLength = 14;

tPriceListRow PriceRow(const std::string& warehouse, const std::string& itemNo, double from, double price);
inline tPriceListRow PriceRowFromBytes(const void* bytes) {
    tPriceListRow row;
    std::memcpy(&row, bytes, sizeof row);
    return row;
}
// Warehouse + item number + the from quantity by "########.##": the rows of one item follow
// each other ordered by from quantity.
std::string PriceRowKey(const tPriceListRow& row);
bool IsDeletedRow(const tPriceListRow& row);
// Rows the next sort keeps: not deleted and with a price.
bool IsLiveRow(const tPriceListRow& row);

// ---- Codes ----

// What a code may be, besides a list of three digits "001".."999".
struct tCodeRules {
    bool ItemPrices = false;   // "P1", "P2" and "S": the prices of the stock items
    bool SingleChar = false;   // one character of kSingleListChars: the older list skcnX.dta
    bool PadSingle = false;    // one character is padded with zeros to three (a new list)
    bool CutToThree = true;    // typed codes: only the first three characters count
};
// The characters an older one-character list may be named by.
extern const std::string kSingleListChars;

enum class tCodeResult { Empty, Refused, Ok };
// Normalises a code: characters 2 and 3 blank keep character 1 alone, up to two leading
// blanks go, two characters other than "P1"/"P2" get a leading "0", three must be digits and
// are written back as "001".."999". Empty: nothing was given. The code is upper-cased first.
tCodeResult NormalisePriceListCode(const std::string& typed, const tCodeRules& rules, std::string& code);
// True for "P1", "P2" and "S".
bool IsItemPriceCode(const std::string& code);

// The file of list code in the data folder, or in CENDEN\<dir>\ when dir is not empty; code
// must come from NormalisePriceListCode. The order file the same with ".idx".
std::string PriceListFile(const std::string& code, const std::string& dir = {});
std::string PriceListPath(const std::string& code, const std::string& dir = {});
std::string PriceListOrderPath(const std::string& code, const std::string& dir = {});
// The master.job key counting the rows appended to list code (of any folder).
std::string PriceListCounterKey(const std::string& code);

// LockExclusive on a list for the object's life: Held is false (and nothing is held) while
// another workstation has the list open; Refusal() then names the list and its holder.
class tExclusiveListLock {
public:
    explicit tExclusiveListLock(std::string path);
    ~tExclusiveListLock();
    tExclusiveListLock(const tExclusiveListLock&) = delete;
    tExclusiveListLock& operator=(const tExclusiveListLock&) = delete;
    bool Held = false;
    std::string Refusal() const;  // "Se souborem se pracuje <path> <holder>"

private:
    std::string Path;
};

// ---- The list sort ----

enum class tListSortResult { InOrder, Sorted, Refused, Failed };

// Brings the list at path into key order without deleted and price-0 rows. One read pass
// decides: a list already in order and clean is not written, so reading a list never rewrites
// it. The sorted rows go through a temporary that takes the list's place at once, and only
// under LockExclusive on the list (Refused when another workstation holds it; nothing written);
// every rewrite deletes the list's order file. The caller's own locks on the list become a
// shared lock again afterwards when keepShared, else they are released.
// Failed: the error was shown; the list is unchanged.
tListSortResult SortPriceList(const std::string& path, bool keepShared);

// The rows, as they are, into a temporary that replaces the list at path; its order file goes.
// The caller holds LockExclusive on the list. 0 or the error number; on an error the list is
// unchanged.
int ReplacePriceListRows(const std::string& path, const std::string& rows);
// The rows (whole 28-byte rows) sorted and cleaned as above into a temporary that replaces the
// list at path, whose order file goes; the caller holds LockExclusive on the list. 0 or the
// error number; on an error the list is unchanged.
int WriteSortedPriceList(const std::string& path, const std::string& rows);
// The temporaries that rewrites of the lists of the data folder (imports, sorts, repricings, the
// toolbox's take-overs) left when they were killed before their renames: every such rewrite
// holds its list alone while its temporary exists, so the start-up removes them wherever nobody
// holds the list now, and leaves those of a list that another workstation holds.
void RemovePriceListLeftovers();

class tHostFile;
// The live rows of warehouse + item (14 characters) in the open list file, ordered by from
// quantity: a binary search of the first sortedRows rows (in key order), then a scan of the rest.
std::vector<tPriceListRow> RowsOfItem(const tHostFile& file, int sortedRows, const std::string& itemKey);
// The price of the row of warehouse + item (14 characters) with the largest from quantity not
// above |quantity| in the open list file, whose first sortedRows rows are in key order (binary
// search) and whose later rows are scanned one by one; deleted rows do not count. 0 when none.
double FindPriceInList(const tHostFile& file, int sortedRows, const std::string& itemKey, double quantity);

// The leading rows of the file at path that are in key order (the binary-searchable part).
int SortedPrefixRows(const std::string& path);
