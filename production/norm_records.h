#pragma once
// The consumption norms as they lie in the planning files: a norm is the bill of materials of
// one product, each row the quantity of a material or semi-product that goes into 100 units of
// it. A header/row pair: the rows of a header are the records first-row address + 1 ..
// address + row count of rm01r.dta.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tNormHeader {              // one norm of rm01h.dta, 62 bytes
    CStr<5>   Warehouse;          // zero-filled; warehouse + product is the key
    CStr<9>   Product;            // zero-filled
    CStr<20>  Name;
    CStr<4>   Unit;
    CStr<9>   Nomenclature;       // also holds the deleted mark
    uint16_t  ProductionDays;
    CStr<1>   ProductType;        // "P": the product is a semi-product
    uint16_t  RowCount;
    int32_t   FirstRow;           // rows FirstRow + 1 .. FirstRow + RowCount of rm01r.dta
};

struct tNormRow {                 // one material of a norm, rm01r.dta, 24 bytes
    CStr<1>   RowType;            // "P": a semi-product, whose warehouse + item is a norm's key
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    Real6     Quantity;           // in the item's unit, per 100 units of the product
};
#pragma pack(pop)

static_assert(sizeof(tNormHeader) == 62);
static_assert(offsetof(tNormHeader, Product) == 6);
static_assert(offsetof(tNormHeader, Name) == 16);
static_assert(offsetof(tNormHeader, Unit) == 37);
static_assert(offsetof(tNormHeader, Nomenclature) == 42);
static_assert(offsetof(tNormHeader, ProductionDays) == 52);
static_assert(offsetof(tNormHeader, ProductType) == 54);
static_assert(offsetof(tNormHeader, RowCount) == 56);
static_assert(offsetof(tNormHeader, FirstRow) == 58);
static_assert(sizeof(tNormRow) == 24);
static_assert(offsetof(tNormRow, Warehouse) == 2);
static_assert(offsetof(tNormRow, ItemNo) == 8);
static_assert(offsetof(tNormRow, Quantity) == 18);

inline constexpr const char* kNormHeaderFile = "rm01h.dta";
inline constexpr const char* kNormRowFile = "rm01r.dta";
