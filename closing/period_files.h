#pragma once
// The work files of a period's closing reports. "=" names are files of the current folder, as
// are the snapshot and the item selection: every workstation prepares its own.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>

inline constexpr const char* kSnapshotFile = "=sk03.uzv";        // the items at the period's end
inline constexpr const char* kBackOutFile = "=sk03.wrk";         // the snapshot while it is made
inline constexpr const char* kItemSelectionFile = "=sk03v.wrk";  // the item selection
inline constexpr const char* kClosingJournalFile = "=sksa1.wrk";
inline constexpr const char* kStockCardFile = "=sk04.wrk";
inline constexpr const char* kIntervalStatesFile = "=sk03i.wrk";
inline constexpr const char* kCostingRequestFile = "=skvelm.wrk";
inline constexpr const char* kPendingSalesIssuesFile = "skvy.dta";

#pragma pack(push, 1)
// One line of =sksa1.wrk per included document with an amount: the accounting suite's journal
// layout, 149 bytes. Nothing in this program reads it back.
struct tClosingJournalLine {
    CStr<2>   Source;             // "PV"
    CStr<6>   Zeros6;             // "000000"
    CStr<2>   Zeros2;             // "00"
    CStr<30>  Text;               // "DP " + kind + " " + header text
    CStr<6>   Program1;           // "RAVORO"
    CStr<5>   Centre1;            // receipts: the warehouse; else the cost centre
    CStr<20>  Job1;
    CStr<6>   Program2;           // "RAVORO"
    CStr<5>   Centre2;            // receipts: the cost centre; else the warehouse
    CStr<20>  Job2;
    int64_t   Amount;             // ten-thousandths
    CStr<6>   Date;               // DDMMYY
    CStr<15>  DocNo;
    CStr<4>   Zeros4;             // "0000"
    uint8_t   One;                // 1
};

// One entry of =sk04.wrk, 67 bytes: a document row, or (kind "000") an item whose balance the
// reports take from the period's item file.
struct tStockCardEntry {
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    CStr<6>   DocNo;              // "000000" for an item entry
    CStr<2>   RowNo;              // " 1".."99" within the document; "00" for an item entry
    CStr<5>   CostCentre;
    CStr<6>   DocDate;            // DDMMYY
    CStr<3>   MovementKind;       // "000" for an item entry
    Real6     Quantity;
    Real6     Amount;
    Real6     PriceDeviation;     // receipts at stock prices: quantity x price - amount
    Real6     Price;
};
#pragma pack(pop)

static_assert(sizeof(tClosingJournalLine) == 149);
static_assert(offsetof(tClosingJournalLine, Text) == 13);
static_assert(offsetof(tClosingJournalLine, Program1) == 44);
static_assert(offsetof(tClosingJournalLine, Centre1) == 51);
static_assert(offsetof(tClosingJournalLine, Program2) == 78);
static_assert(offsetof(tClosingJournalLine, Centre2) == 85);
static_assert(offsetof(tClosingJournalLine, Amount) == 112);
static_assert(offsetof(tClosingJournalLine, Date) == 120);
static_assert(offsetof(tClosingJournalLine, DocNo) == 127);
static_assert(offsetof(tClosingJournalLine, Zeros4) == 143);
static_assert(offsetof(tClosingJournalLine, One) == 148);

static_assert(sizeof(tStockCardEntry) == 67);
static_assert(offsetof(tStockCardEntry, DocNo) == 16);
static_assert(offsetof(tStockCardEntry, RowNo) == 23);
static_assert(offsetof(tStockCardEntry, CostCentre) == 26);
static_assert(offsetof(tStockCardEntry, DocDate) == 32);
static_assert(offsetof(tStockCardEntry, MovementKind) == 39);
static_assert(offsetof(tStockCardEntry, Quantity) == 43);
static_assert(offsetof(tStockCardEntry, Amount) == 49);
static_assert(offsetof(tStockCardEntry, PriceDeviation) == 55);
static_assert(offsetof(tStockCardEntry, Price) == 61);
