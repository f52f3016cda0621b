#pragma once
// The order export of the suite's sales program, as the production requests and the report on
// the plan against the orders read it: both files whole, checked before anything is made of
// them, since a header whose rows lie outside the row file would take another order's rows (or
// none) without anybody noticing.
#include "documents/order_export.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kOrderHeaderFile = "=dlh.rrr";
inline constexpr const char* kOrderRowFile = "=dlr.rrr";

struct tOrderExport {
    std::vector<tOrderExportHeader> Headers;
    std::vector<tOrderExportRow> Rows;
    // The rows of a header the check accepted.
    std::vector<tOrderExportRow> RowsOf(const tOrderExportHeader& header) const;
};

// Both files of the current folder, a missing one as empty. False after "Chybný export
// objednávek" when a file is not whole records or the rows of a header that taken accepts do
// not lie inside the row file, or a quantity or amount of those rows does not fit the program's
// figures (FitsFigures). Read errors raise tIoError.
bool ReadOrderExport(tOrderExport& orders, const std::function<bool(const tOrderExportHeader&)>& taken);
// The customer's name begins with the sales program's cancellation mark.
bool OrderCancelled(const tOrderExportHeader& header);
// The two parts of the order's number, cut to the ten characters of a request's order.
std::string OrderNumber(const tOrderExportHeader& header);
void DeleteOrderExport();
