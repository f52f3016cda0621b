#pragma once
// The production plans and composite plans as they lie in the planning files. A plan names the
// products to make (quantity, cost centre, order); a composite plan combines plans, each with
// a count that multiplies its quantities. Both are header/row pairs: the rows of a header are
// the records first-row address + 1 .. address + row count of the row file.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tPlanHeader {              // one plan of pl01h.dta, 34 bytes
    CStr<6>   PlanNo;             // zero-filled, upper-cased; the key
    CStr<20>  Name;               // also holds the deleted mark
    uint16_t  RowCount;
    int32_t   FirstRow;           // rows FirstRow + 1 .. FirstRow + RowCount of pl01r.dta
};

struct tPlanRow {                 // one product of pl01r.dta, 39 bytes
    CStr<5>   Warehouse;
    CStr<9>   Product;            // warehouse + product is the key of its norm
    Real6     Quantity;           // in the product's unit
    CStr<5>   CostCentre;         // "00000": none
    CStr<10>  Job;                // the order the product is made for
};

struct tCompositePlanHeader {     // one composite plan of plsh.dta, 34 bytes
    CStr<6>   PlanNo;
    CStr<20>  Name;
    uint16_t  RowCount;
    int32_t   FirstRow;           // rows FirstRow + 1 .. FirstRow + RowCount of plsr.dta
};

struct tCompositePlanRow {        // one plan of a composite plan, plsr.dta, 13 bytes
    CStr<6>   PlanNo;
    Real6     Count;              // multiplies the plan's quantities
};
#pragma pack(pop)

static_assert(sizeof(tPlanHeader) == 34);
static_assert(offsetof(tPlanHeader, RowCount) == 28);
static_assert(offsetof(tPlanHeader, FirstRow) == 30);
static_assert(sizeof(tPlanRow) == 39);
static_assert(offsetof(tPlanRow, Quantity) == 16);
static_assert(offsetof(tPlanRow, CostCentre) == 22);
static_assert(offsetof(tPlanRow, Job) == 28);
static_assert(sizeof(tCompositePlanHeader) == 34);
static_assert(offsetof(tCompositePlanHeader, FirstRow) == 30);
static_assert(sizeof(tCompositePlanRow) == 13);
static_assert(offsetof(tCompositePlanRow, Count) == 7);

inline constexpr const char* kPlanHeaderFile = "pl01h.dta";
inline constexpr const char* kPlanRowFile = "pl01r.dta";
inline constexpr const char* kCompositePlanHeaderFile = "plsh.dta";
inline constexpr const char* kCompositePlanRowFile = "plsr.dta";
// Plans made outside the plan register, waiting in the current folder to be merged into the pair.
inline constexpr const char* kNewPlanHeaderFile = "=plhl.wrk";
inline constexpr const char* kNewPlanRowFile = "=plra.wrk";
