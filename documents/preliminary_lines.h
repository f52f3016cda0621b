#pragma once
// Receipt and issue lines from the preliminary movements that another program of the suite
// records in skpv.dta: summed per movement kind, warehouse, cost centre, job and item into
// =rm09.wrk for the receipt-and-issue generator.
#include "runtime/codecs.h"

#include <cstddef>

#pragma pack(push, 1)
struct tPreliminaryMovement {     // one record of skpv.dta, 71 bytes
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    CStr<5>   CostCentre;
    CStr<3>   MovementKind;
    Real6     Quantity;
    CStr<10>  Job;
    CStr<20>  Text;
    CStr<6>   Date;               // DDMMYY
};
#pragma pack(pop)
static_assert(sizeof(tPreliminaryMovement) == 71);
static_assert(offsetof(tPreliminaryMovement, MovementKind) == 22);
static_assert(offsetof(tPreliminaryMovement, Quantity) == 26);
static_assert(offsetof(tPreliminaryMovement, Job) == 32);
static_assert(offsetof(tPreliminaryMovement, Date) == 64);

inline constexpr const char* kPreliminaryFile = "skpv.dta";

// skpv.dta to =rm09.wrk. On a refusal (no movements, a damaged record) or a sort error it tells
// the user, leaves no =rm09.wrk, notes no source and returns false.
bool CollectPreliminaryLines();
