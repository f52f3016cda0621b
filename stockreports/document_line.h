#pragma once
// The records of the document overviews: the criteria rows of the document selection
// (skpvvk<user>.dta), a document row joined with its header (=sk01.wrk, in the order of the
// overview it was selected for), and the receipt sums that the overview by cost centre hands to
// another program of the suite (skexc<user>.wrk). Other programs read these files: the layouts
// are byte-exact.
#include "runtime/codecs.h"

#include <cstddef>

#pragma pack(push, 1)
struct tDocumentCriteria {        // one criteria row of skpvvk<user>.dta, 63 bytes
    CStr<5>   Warehouse;          // wildcard columns: "*" any character, all "*" no restriction
    CStr<5>   CostCentre;
    CStr<10>  Job;
    CStr<3>   MovementKind;
    CStr<3>   Indicator;
    CStr<20>  Text;               // text columns: blanks no restriction
    CStr<10>  OutsideDocNo;
};

struct tDocumentLine {            // one document row with its header's data, 120 bytes
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    CStr<6>   DocNo;
    CStr<2>   RowNo;              // 1, 2, ... right-aligned
    CStr<5>   CostCentre;
    CStr<6>   DocDate;            // DDMMYY
    CStr<3>   MovementKind;
    CStr<20>  Text;
    CStr<10>  Job;
    CStr<10>  OutsideDocNo;
    CStr<15>  Designation;        // blanks; the selection by designation puts the masked part here
    Real6     Quantity;
    Real6     Amount;
    Real6     Deviation;          // receipts: q × price rounded - amount; at average prices the price
};

struct tReceiptSumLine {          // one item total of skexc<user>.wrk, 103 bytes
    CStr<5>   CostCentre;
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    CStr<20>  Name;
    CStr<3>   Group;
    CStr<25>  GroupName;
    CStr<10>  TrackedUnit;
    Real6     Quantity;           // in the tracked unit
    CStr<6>   Reserve;            // six blanks
    Real6     Zero;
};
#pragma pack(pop)

static_assert(sizeof(tDocumentCriteria) == 63);
static_assert(offsetof(tDocumentCriteria, CostCentre) == 6);
static_assert(offsetof(tDocumentCriteria, Job) == 12);
static_assert(offsetof(tDocumentCriteria, MovementKind) == 23);
static_assert(offsetof(tDocumentCriteria, Indicator) == 27);
static_assert(offsetof(tDocumentCriteria, Text) == 31);
static_assert(offsetof(tDocumentCriteria, OutsideDocNo) == 52);

static_assert(sizeof(tDocumentLine) == 120);
static_assert(offsetof(tDocumentLine, ItemNo) == 6);
static_assert(offsetof(tDocumentLine, DocNo) == 16);
static_assert(offsetof(tDocumentLine, RowNo) == 23);
static_assert(offsetof(tDocumentLine, CostCentre) == 26);
static_assert(offsetof(tDocumentLine, DocDate) == 32);
static_assert(offsetof(tDocumentLine, MovementKind) == 39);
static_assert(offsetof(tDocumentLine, Text) == 43);
static_assert(offsetof(tDocumentLine, Job) == 64);
static_assert(offsetof(tDocumentLine, OutsideDocNo) == 75);
static_assert(offsetof(tDocumentLine, Designation) == 86);
static_assert(offsetof(tDocumentLine, Quantity) == 102);
static_assert(offsetof(tDocumentLine, Amount) == 108);
static_assert(offsetof(tDocumentLine, Deviation) == 114);

static_assert(sizeof(tReceiptSumLine) == 103);
static_assert(offsetof(tReceiptSumLine, Warehouse) == 6);
static_assert(offsetof(tReceiptSumLine, ItemNo) == 12);
static_assert(offsetof(tReceiptSumLine, Name) == 22);
static_assert(offsetof(tReceiptSumLine, Group) == 43);
static_assert(offsetof(tReceiptSumLine, GroupName) == 47);
static_assert(offsetof(tReceiptSumLine, TrackedUnit) == 73);
static_assert(offsetof(tReceiptSumLine, Quantity) == 84);
static_assert(offsetof(tReceiptSumLine, Reserve) == 90);
static_assert(offsetof(tReceiptSumLine, Zero) == 97);

inline constexpr const char* kDocumentLinesFile = "=sk01.wrk";
