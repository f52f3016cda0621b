#pragma once
// Production requests made from the orders the sales program exported (=dlh.rrr, =dlr.rrr):
// each run of adjacent rows of one product with a norm becomes one request in =dlpnv.wrk, which
// is then merged into skpnv.dta and the register sorts the result. A request made from an
// order carries, until the merge writes it, "$" as the 30th character of its note and the
// norm's production days as its indicator; written, it is "DL " with its date into production.
//
// The merge holds skpnv.dta exclusively from reading it until the merged file is in place: a
// request that an open register appended meanwhile would otherwise be lost. While another
// workstation holds the file, nothing is merged; the export then stays for a later attempt, as
// after a failed sort. Of requests with one key the sort keeps the input's order (stored ones
// in file order, then the new ones in the order made), so a later order row replaces an earlier.
#include <string>

// Open stored requests give way to the fresh ones of their order, warehouse and product; a
// produced one, or one with a production date, stays and the fresh one is dropped.
void RequestsFromOrders();
// The rows of an order come as requests with their own delivery dates and replace the order's
// earlier order-made requests.
void RequestsFromOrdersNewFirst();

inline constexpr const char* kOrderRequestFile = "=dlpnv.wrk";
