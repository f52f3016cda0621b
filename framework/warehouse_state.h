#pragma once
// sk02.dta: the one record of the open period's warehouse state (sk02.NNN keeps the state of
// closing NNN). The suite's other programs read the same bytes.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tWarehouseState {          // 100 bytes
    int32_t   RowCount;           // rows posted in the period
    int32_t   DocCount;           // documents posted in the period
    CStr<6>   LastReceiptNo;      // kind "150" leaves it alone
    CStr<6>   LastReceiptDate;    // DDMMYY
    CStr<6>   LastIssueNo;
    CStr<6>   LastIssueDate;
    CStr<2>   AccountingPending;  // "U " while accounting entries are still to be made
    CStr<3>   ClosingNo;          // number of the open period
    CStr<6>   ClosingDate;        // "000000" in sk02.dta
    Real6     IssueCounter[4];    // V1..V4 come first in the file
    Real6     ReceiptCounter[4];  // P1..P4
    CStr<1>   Valuation;          // "A" = average prices
};
#pragma pack(pop)
static_assert(sizeof(tWarehouseState) == 100);
static_assert(offsetof(tWarehouseState, LastIssueNo) == 22);
static_assert(offsetof(tWarehouseState, ClosingNo) == 39);
static_assert(offsetof(tWarehouseState, IssueCounter) == 50);
static_assert(offsetof(tWarehouseState, ReceiptCounter) == 74);
static_assert(offsetof(tWarehouseState, Valuation) == 98);

inline constexpr const char* kWarehouseStateFile = "sk02.dta";

// The state a data folder starts with: nothing posted, closing "001", fixed prices.
inline tWarehouseState NewWarehouseState() {
    tWarehouseState state{};
    state.LastReceiptNo.Set("000000");
    state.LastReceiptDate.Set("000000");
    state.LastIssueNo.Set("000000");
    state.LastIssueDate.Set("000000");
    state.AccountingPending.Set("  ");
    state.ClosingNo.Set("001");
    state.ClosingDate.Set("000000");
    for (int i = 0; i < 4; ++i) state.IssueCounter[i] = state.ReceiptCounter[i] = 0.0;
    state.Valuation.Set(" ");
    return state;
}
