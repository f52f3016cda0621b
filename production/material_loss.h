#pragma once
// The material loss of a stock item in percent: the production side keeps it in the first four
// characters of the item's designation, in hundredths of a percent ("0150" = 1.50 %).
#include "runtime/number_parse.h"
#include "stock/stock_item.h"

#include <string>

inline double MaterialLoss(const tStockItem& item) { return StrToReal(item.Designation.Get().substr(0, 4)) / 100; }
