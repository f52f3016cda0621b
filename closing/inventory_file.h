#pragma once
// The stock-taking count file skinv.dta in the data folder: one row per item taken into the
// count, in the order of sk03.dta when it was prepared, with the book quantity of that moment,
// the counted quantity, their difference and the part of the difference explained by
// substitutions between two items of one warehouse. The suite's other programs read the same
// 77 bytes.
//
// The file is replaced whole (the preparation, the overwrite with the book state) only while no
// other workstation has it open: a counting user holds it shared, and a rename under open files
// would send the counts into the old file.
#include "runtime/codecs.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tInventoryRow {            // one row of skinv.dta, 77 bytes
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    CStr<20>  Name;               // at preparation
    CStr<9>   Nomenclature;       // at preparation
    Real6     BookQuantity;       // the item's quantity at preparation
    Real6     CountedQuantity;
    Real6     Difference;         // counted - book
    Real6     SubstitutionChange; // the editor's entry field; always stored as 0
    Real6     SubstitutionTotal;  // 0, or of the opposite sign to the difference and not above it
};
#pragma pack(pop)
static_assert(sizeof(tInventoryRow) == 77);
static_assert(offsetof(tInventoryRow, BookQuantity) == 47);
static_assert(offsetof(tInventoryRow, Difference) == 59);
static_assert(offsetof(tInventoryRow, SubstitutionTotal) == 71);

inline constexpr const char* kInventoryFile = "skinv.dta";

// A total t that the difference d cannot carry: with d <= 0 when |t| > |d| or t < 0, with
// d > 0 when |t| > d or t > 0. A zero total always passes; any other fails on d = 0.
bool SubstitutionFails(double difference, double total);

// The partner item number as typed: the first 9 characters, blank-padded, then shifted right
// with "0" in front while it ends with a blank ("45" gives "000000045").
std::string PartnerItemNumber(const std::string& answer);

// The amount rounded to two decimals as the program's currency rounding does it.
double RoundAmount2(double x);

// True, after telling the user, when par\zakakt.par forbids changes of the count file.
bool InventoryUpdateBanned();

// Every row of the count file, false (nothing read) when it cannot be opened.
bool ReadInventoryRows(std::vector<tInventoryRow>& rows);

// Writes the rows as the new count file: a temporary beside it takes its place in one step,
// under an exclusive lock that another workstation's open window refuses ("Se souborem se
// pracuje ..."). Build runs under that lock and gives the rows, or false to write nothing.
bool ReplaceInventoryFile(const std::function<bool(std::vector<tInventoryRow>&)>& build);

// The preparation from the stock items (under the store lock the menu holds).
void PrepareInventory();
// The counted quantities set to the items' current quantities.
void OverwriteCountedWithBook();
