#pragma once
// The line from which documents are generated: retail and invoice sales, stock-taking
// differences, the text imports, production breakdowns and receipts, preliminary movements all
// reduce their data to it before one of the generators groups the lines into documents. The
// same 107 bytes are written by the suite's sales program into skvy.dta and ob09.wrk.
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tIssueLine {               // one line of =rm09.wrk and its sister files, 107 bytes
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    CStr<5>   CostCentre;
    CStr<10>  Job;
    CStr<10>  OutsideDocNo;
    CStr<20>  Text;               // blank: the header text entered for the run
    CStr<6>   Date;               // DDMMYY
    CStr<1>   Indicator;          // the source: "I", "B", "F", "Y", "R" or the sales program's
    Real6     Quantity;           // in the item's unit
    CStr<9>   ReferenceItem;      // carried through, read by no generator
    CStr<9>   KindOverride;       // "DP" + a movement kind; anything else: no override
    CStr<6>   Reference;          // carried through, read by no generator
};
#pragma pack(pop)

static_assert(sizeof(tIssueLine) == 107);
static_assert(offsetof(tIssueLine, Warehouse) == 0);
static_assert(offsetof(tIssueLine, ItemNo) == 6);
static_assert(offsetof(tIssueLine, CostCentre) == 16);
static_assert(offsetof(tIssueLine, Job) == 22);
static_assert(offsetof(tIssueLine, OutsideDocNo) == 33);
static_assert(offsetof(tIssueLine, Text) == 44);
static_assert(offsetof(tIssueLine, Date) == 65);
static_assert(offsetof(tIssueLine, Indicator) == 72);
static_assert(offsetof(tIssueLine, Quantity) == 74);
static_assert(offsetof(tIssueLine, ReferenceItem) == 80);
static_assert(offsetof(tIssueLine, KindOverride) == 90);
static_assert(offsetof(tIssueLine, Reference) == 100);

// The work files of the pipeline ("=" names the working folder).
inline constexpr const char* kIssueLineFile = "=rm09.wrk";
// The lines before the production-line collection: a plan's breakdown or receipts, the
// consumption import.
inline constexpr const char* kBreakdownLineFile = "=rm04.wrk";
inline constexpr const char* kStockCopyFile = "=sk03.www";
inline constexpr const char* kWaitingHeaderFile = "skn1h.000";
inline constexpr const char* kWaitingRowFile = "skn1r.000";

// The override's movement kind when the line carries one ("DP251" gives "251"), else "".
std::string OverrideKind(const tIssueLine& line);
