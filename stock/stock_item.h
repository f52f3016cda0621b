#pragma once
// The stock item of sk03.dta and of every copy of it (skn3.NNN, sk04.dta, the work files): one
// record per warehouse and item number, 216 bytes, shared byte for byte with the suite's other
// programs. Item files are kept in key order (warehouse + item number, byte order) up to the
// last sort; records appended since then follow unsorted. Nothing else declares the layout or
// reads item fields by offset.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct tStockItem {               // 216 bytes
    CStr<5>   Warehouse;          // a cost centre with a warehouse account
    CStr<9>   ItemNo;             // "000000000" is no item
    CStr<20>  Name1;
    CStr<9>   Nomenclature;
    Real6     Quantity;           // changed by posting only
    CStr<4>   Unit;
    Real6     Price;              // average or fixed stock price
    Real6     Value;
    Real6     SalesPrice1;
    Real6     SalesPrice2;
    CStr<2>   VatRateNo;
    CStr<15>  Designation;
    CStr<6>   LastReceipt;        // DDMMYY
    CStr<6>   LastIssue;          // DDMMYY
    Real6     MinQuantity;
    Real6     MaxQuantity;
    Real6     PendingReceipt;     // rows being entered; 33333.0 while a revaluation is
    Real6     PendingIssue;
    CStr<30>  Name2;
    CStr<16>  BarCode;            // an EAN-13 is 13 digits and 3 blanks
    CStr<3>   Group;
    CStr<3>   ExpiryDays;
    CStr<6>   RevenueAccount;     // or the cash-book key
    CStr<5>   RevenueCentre;
    CStr<1>   MovedFlag;          // " ", "A" moved, "P" left by renumbering, "Z" cancelled
    CStr<5>   Spare;
};

struct tMovementSlot {            // one slot of skmon.dta, 33 bytes
    CStr<2>   User;               // two blanks in a free slot
    int32_t   Row;                // row of the document being entered; 0 in a free slot
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    CStr<3>   Kind;               // "1.." receipt, "2.." issue, "3.." revaluation
    Real6     Quantity;           // 1.0 for a revaluation
};
#pragma pack(pop)

static_assert(sizeof(tStockItem) == 216);
static_assert(offsetof(tStockItem, Warehouse) == 0);
static_assert(offsetof(tStockItem, ItemNo) == 6);
static_assert(offsetof(tStockItem, Name1) == 16);
static_assert(offsetof(tStockItem, Nomenclature) == 37);
static_assert(offsetof(tStockItem, Quantity) == 47);
static_assert(offsetof(tStockItem, Unit) == 53);
static_assert(offsetof(tStockItem, Price) == 58);
static_assert(offsetof(tStockItem, Value) == 64);
static_assert(offsetof(tStockItem, SalesPrice1) == 70);
static_assert(offsetof(tStockItem, SalesPrice2) == 76);
static_assert(offsetof(tStockItem, VatRateNo) == 82);
static_assert(offsetof(tStockItem, Designation) == 85);
static_assert(offsetof(tStockItem, LastReceipt) == 101);
static_assert(offsetof(tStockItem, LastIssue) == 108);
static_assert(offsetof(tStockItem, MinQuantity) == 115);
static_assert(offsetof(tStockItem, MaxQuantity) == 121);
static_assert(offsetof(tStockItem, PendingReceipt) == 127);
static_assert(offsetof(tStockItem, PendingIssue) == 133);
static_assert(offsetof(tStockItem, Name2) == 139);
static_assert(offsetof(tStockItem, BarCode) == 170);
static_assert(offsetof(tStockItem, Group) == 187);
static_assert(offsetof(tStockItem, ExpiryDays) == 191);
static_assert(offsetof(tStockItem, RevenueAccount) == 195);
static_assert(offsetof(tStockItem, RevenueCentre) == 202);
static_assert(offsetof(tStockItem, MovedFlag) == 208);
static_assert(offsetof(tStockItem, Spare) == 210);

static_assert(sizeof(tMovementSlot) == 33);
static_assert(offsetof(tMovementSlot, Row) == 3);
static_assert(offsetof(tMovementSlot, Warehouse) == 7);
static_assert(offsetof(tMovementSlot, ItemNo) == 13);
static_assert(offsetof(tMovementSlot, Kind) == 23);
static_assert(offsetof(tMovementSlot, Quantity) == 27);

constexpr int kStockItemSize = sizeof(tStockItem);
constexpr int kStockKeyLength = 14;
// The pending fields of an item while a revaluation of it is being entered.
constexpr double kRevaluationPending = 33333.0;

// The record of a new item: "00000", "000000000", zero amounts, blank texts, revenue account
// "000000" (six blanks as a cash-book key), revenue centre "00000", moved flag " ".
tStockItem BlankStockItem(bool cashBookKey);

// Warehouse + item number straight from the bytes of a record (no unpacking): the sort and
// search key of every item file.
inline std::string StockKey(const void* record) {
    const char* bytes = static_cast<const char*>(record);
    std::string key(bytes + offsetof(tStockItem, Warehouse) + 1, 5);
    key.append(bytes + offsetof(tStockItem, ItemNo) + 1, 9);
    return key;
}
// The same into a caller's 14 bytes, for loops that must not allocate.
inline void CopyStockKey(const void* record, char* key) {
    const char* bytes = static_cast<const char*>(record);
    std::memcpy(key, bytes + offsetof(tStockItem, Warehouse) + 1, 5);
    std::memcpy(key + 5, bytes + offsetof(tStockItem, ItemNo) + 1, 9);
}

inline tStockItem StockItemFromBytes(const void* bytes) {
    tStockItem item;
    std::memcpy(&item, bytes, sizeof item);
    return item;
}
