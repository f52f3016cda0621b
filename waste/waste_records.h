#pragma once
// The records of the waste chain. Each stage takes over the work file of the one before:
// =obcei.wrk (municipalities by IČO) -> =sk04.wrk (waste movements) -> =SK05.wrk (summary) ->
// =SK06.wrk (summary in key order) -> the annual report SKODP and its line file ODPADY.TXT.
// Quantities are kilograms; the report and the line files show tonnes.
#include "runtime/codecs.h"

#include <cstddef>

#pragma pack(push, 1)
// One waste movement of =sk04.wrk, 231 bytes. The waste chain's =sk04.wrk shares its name with
// the 67-byte stock-card file of the closing reports; each run rewrites it before reading.
struct tWasteMovement {
    CStr<5> Zero5;            // "00000"
    CStr<9> WasteCode;        // the item's nomenclature: catalogue number 1-6, category 8
    CStr<6> Zero6;            // "000000"
    CStr<2> Zero2;            // "00"
    CStr<5> Zero5b;           // "00000"
    CStr<6> Date;             // DDMMYY; "000000" for a stock-state entry
    CStr<3> Kind;             // the document's movement kind; "000" for a stock-state entry
    CStr<20> Name1;           // partner name, characters 1-20
    CStr<10> Job;             // 1-4 handling code, 6-10 partner number
    CStr<10> Name2;           // partner name, characters 21-30
    CStr<15> Ident;           // IČO, a municipality's IČO, or a country code
    Real6 Quantity;
    Real6 ZeroAmount1;
    Real6 ZeroAmount2;
    CStr<30> Town;
    CStr<4> Orp;              // "CIZI" a foreign partner, "****" one of the partner register
    CStr<12> Zuj;
    CStr<1> Blank1;
    CStr<6> Blank6;
    CStr<12> Operation;       // the partner's operation code
    CStr<2> Empty2;
    CStr<5> Postcode;
    CStr<30> Address;
};

// One record of =SK05.wrk and =SK06.wrk, 331 bytes.
struct tWasteSummary {
    CStr<45> Key;             // W + "0    1" head, W + "1" + H + "2"/"3", W + "2AN5 4" tail
    tWasteMovement Movement;
    Real6 Quantities[9];      // opening, receipts, issues, then receipts and issues of A, B, C
};

// One record of koodp.dta, 41 bytes, in code order.
struct tWasteCode {
    CStr<9> Code;
    CStr<30> Name;
};

// One record of zpnak.dta, 58 bytes, in order of handling code + direction.
struct tHandlingMethod {
    CStr<4> Code;
    CStr<1> Direction;        // "1" receipts, "2" issues
    CStr<50> Description;
};
#pragma pack(pop)
static_assert(sizeof(tWasteMovement) == 231);
static_assert(offsetof(tWasteMovement, WasteCode) == 6);
static_assert(offsetof(tWasteMovement, Date) == 32);
static_assert(offsetof(tWasteMovement, Kind) == 39);
static_assert(offsetof(tWasteMovement, Name1) == 43);
static_assert(offsetof(tWasteMovement, Job) == 64);
static_assert(offsetof(tWasteMovement, Name2) == 75);
static_assert(offsetof(tWasteMovement, Ident) == 86);
static_assert(offsetof(tWasteMovement, Quantity) == 102);
static_assert(offsetof(tWasteMovement, Town) == 120);
static_assert(offsetof(tWasteMovement, Orp) == 151);
static_assert(offsetof(tWasteMovement, Zuj) == 156);
static_assert(offsetof(tWasteMovement, Blank1) == 169);
static_assert(offsetof(tWasteMovement, Blank6) == 171);
static_assert(offsetof(tWasteMovement, Operation) == 178);
static_assert(offsetof(tWasteMovement, Empty2) == 191);
static_assert(offsetof(tWasteMovement, Postcode) == 194);
static_assert(offsetof(tWasteMovement, Address) == 200);
static_assert(sizeof(tWasteSummary) == 331);
static_assert(offsetof(tWasteSummary, Movement) == 46);
static_assert(offsetof(tWasteSummary, Quantities) == 277);
static_assert(sizeof(tWasteCode) == 41);
static_assert(sizeof(tHandlingMethod) == 58);
static_assert(offsetof(tHandlingMethod, Description) == 7);

inline constexpr const char* kMunicipalityIndexFile = "=obcei.wrk";
inline constexpr const char* kWasteMovementFile = "=sk04.wrk";
inline constexpr const char* kWasteSummaryFile = "=SK05.wrk";
inline constexpr const char* kWasteSummaryReadFile = "=sk05.wrk";  // the same file: names ignore case
inline constexpr const char* kSortedWasteSummaryFile = "=SK06.wrk";
