#pragma once
// The material sheets as they lie in their files: a sheet is the recipe of one product for one
// season, its rows the raw materials (type "1") and the packaging (type "2") with their
// consumption per product. A header/row pair: the rows of a header are the records first-row
// address + 1 .. address + row count of ml01r.dta.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tMaterialSheetHeader {     // one sheet of ml01h.dta, 83 bytes
    CStr<1>   RecipeType;         // "L" summer, "Z" winter; type + warehouse + product is the key
    CStr<5>   Warehouse;
    CStr<9>   Product;            // "000000000": an empty header
    CStr<20>  Name;
    CStr<4>   Unit;
    CStr<5>   CostCentre;
    CStr<20>  PackingLine;        // also holds the deleted mark
    Real6     Output;             // products per hour of the packing line
    uint16_t  RowCount;
    int32_t   FirstRow;           // rows FirstRow + 1 .. FirstRow + RowCount of ml01r.dta
};

struct tMaterialSheetRow {        // one material of a sheet, ml01r.dta, 64 bytes
    CStr<1>   Type;               // "1" raw material, "2" packaging
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;             // "000000000": an empty row
    Real6     PerProduct;         // in the material's unit
    CStr<4>   Unit;
    CStr<20>  Name;
    Real6     Per1000Kg;          // raw materials: the row's share of all of them times 1000
    Real6     LossPercent;
    CStr<1>   Pump;
};
#pragma pack(pop)

static_assert(sizeof(tMaterialSheetHeader) == 83);
static_assert(offsetof(tMaterialSheetHeader, Warehouse) == 2);
static_assert(offsetof(tMaterialSheetHeader, Product) == 8);
static_assert(offsetof(tMaterialSheetHeader, Name) == 18);
static_assert(offsetof(tMaterialSheetHeader, Unit) == 39);
static_assert(offsetof(tMaterialSheetHeader, CostCentre) == 44);
static_assert(offsetof(tMaterialSheetHeader, PackingLine) == 50);
static_assert(offsetof(tMaterialSheetHeader, Output) == 71);
static_assert(offsetof(tMaterialSheetHeader, RowCount) == 77);
static_assert(offsetof(tMaterialSheetHeader, FirstRow) == 79);
static_assert(sizeof(tMaterialSheetRow) == 64);
static_assert(offsetof(tMaterialSheetRow, ItemNo) == 8);
static_assert(offsetof(tMaterialSheetRow, PerProduct) == 18);
static_assert(offsetof(tMaterialSheetRow, Unit) == 24);
static_assert(offsetof(tMaterialSheetRow, Name) == 29);
static_assert(offsetof(tMaterialSheetRow, Per1000Kg) == 50);
static_assert(offsetof(tMaterialSheetRow, LossPercent) == 56);
static_assert(offsetof(tMaterialSheetRow, Pump) == 62);

inline constexpr const char* kMaterialSheetHeaderFile = "ml01h.dta";
inline constexpr const char* kMaterialSheetRowFile = "ml01r.dta";
