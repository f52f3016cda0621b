#pragma once
// In which products' norms the chosen stock items are used. SortNormRowsByItem turns every norm
// row into a where-used line of =rmn.wrk, sorted by component; the two reports print, for each
// item of the item selection (=sk03v.wrk), the products that use it: RM16 four to a line, RM16A
// two with their names. A report deletes =rmn.wrk, so each needs the sort before it.
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tWhereUsedLine {           // one line of =rmn.wrk, 59 bytes
    CStr<5>   ProductWarehouse;   // the norm's
    CStr<9>   Product;
    CStr<5>   ComponentWarehouse; // the norm row's
    CStr<9>   Component;
    Real6     Quantity;           // of the component per 100 products
    CStr<20>  ProductName;
};
#pragma pack(pop)
static_assert(sizeof(tWhereUsedLine) == 59);
static_assert(offsetof(tWhereUsedLine, ComponentWarehouse) == 16);
static_assert(offsetof(tWhereUsedLine, Quantity) == 32);
static_assert(offsetof(tWhereUsedLine, ProductName) == 38);

inline constexpr const char* kWhereUsedFile = "=rmn.wrk";

void SortNormRowsByItem();
void PrintWhereUsedReport();       // RM16
void PrintWhereUsedNamesReport();  // RM16A

// A quantity by the picture with up to two more decimals and no trailing zeros after the
// point, in the picture's width: 1.5 is "1.5", 0.125 "0.125".
std::string FormatPicTrimmed(const std::string& picture, double x);
