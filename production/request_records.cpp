/*
 * Builds the sort and grouping keys of a request and its updated indicator; both keys share one
 * builder.
 */
#include "production/request_records.h"

namespace {
std::string KeyAfter(const CStr<6>& date, const tProductionRequest& request) {
    std::string key = date.Get() + request.Warehouse.Get() + request.Product.Get() + request.CostCentre.Get() +
                      request.Order.Get();
    // Full fields give 6 + 5 + 9 + 5 + 10 = 35 characters.
    return key.substr(0, kRequestKeyLength);
}
}  // namespace

std::string RequestKey(const tProductionRequest& request) { return KeyAfter(request.Delivery, request); }

std::string SelectionKey(const tProductionRequest& request) { return KeyAfter(request.IntoProduction, request); }

std::string IndicatorWith(const tProductionRequest& request, std::size_t at, char mark) {
    std::string indicator = request.Indicator.Get();
    // Padding first keeps the write in range: "D" with 'P' at 2 becomes "D P".
    indicator.resize(3, ' ');
    indicator[at] = mark;
    return indicator;
}
