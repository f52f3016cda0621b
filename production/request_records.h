#pragma once
// The production requests of skpnv.dta: a quantity of a product (an item with a norm) wanted
// by a date for a customer and an order. A request is received when stored, planned when it
// carries a plan number and "P" as its third indicator character, produced when it carries the
// production date and "V" as its second. Quantity 0 marks a deleted request, which the next
// sort of the register drops. The file is kept in the order of the request key, with the
// requests added since the last sort appended at the end.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct tProductionRequest {       // one request of skpnv.dta, 168 bytes
    CStr<6>   Received;           // YYMMDD, as every date of the request; blanks: none
    CStr<6>   Delivery;           // the day the customer wants the product
    CStr<5>   Warehouse;
    CStr<9>   Product;            // warehouse + product is the key of its norm
    Real6     Quantity;           // 0: deleted
    CStr<4>   Unit;               // copied from the norm
    CStr<20>  ProductName;        // copied from the norm
    CStr<5>   CostCentre;
    uint16_t  CustomerNo;         // record number in org.dta; 0: none
    CStr<30>  CustomerName;
    CStr<10>  Order;
    CStr<30>  Note;               // the order import marks its 30th character for a moment
    CStr<6>   Plan;               // the plan it went into; blanks: not planned
    CStr<3>   Indicator;          // "D" made from an order, "V" produced, "P" planned
    CStr<6>   IntoProduction;     // the day production must start
    CStr<6>   Produced;           // the day the production was posted; blanks: not produced
};
#pragma pack(pop)
static_assert(sizeof(tProductionRequest) == 168);
static_assert(offsetof(tProductionRequest, Quantity) == 30);
static_assert(offsetof(tProductionRequest, CostCentre) == 62);
static_assert(offsetof(tProductionRequest, CustomerNo) == 68);
static_assert(offsetof(tProductionRequest, Order) == 101);
static_assert(offsetof(tProductionRequest, Plan) == 143);
static_assert(offsetof(tProductionRequest, Indicator) == 150);
static_assert(offsetof(tProductionRequest, IntoProduction) == 154);
static_assert(offsetof(tProductionRequest, Produced) == 161);

inline constexpr const char* kRequestFile = "skpnv.dta";
// master.job keys of the data folder: the register's count of requests added since the last
// sort ("0" or "A": a sort is needed all the same), and the framework's append counter.
inline constexpr const char* kRequestCountKey = "PNV";
inline constexpr const char* kRequestAppendKey = "SKPNV";
inline constexpr std::size_t kRequestKeyLength = 35;
// The requests a plan run put into its plans, each with its plan, in selection-key order: in
// the current folder from the run to the planned marks.
inline constexpr const char* kPlannedRequestsFile = "=skpnv.vyb";

// Delivery + warehouse + product + centre + order as stored, cut to 35: the file's order.
std::string RequestKey(const tProductionRequest& request);
// The same with the date into production in front of the delivery date's place: the plan
// run groups the requests of one plan row by it.
std::string SelectionKey(const tProductionRequest& request);
// The indicator with character at (0 .. 2) set, the others kept and blanks for missing ones.
std::string IndicatorWith(const tProductionRequest& request, std::size_t at, char mark);
