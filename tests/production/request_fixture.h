#pragma once
// Production requests for the tests, built as the register stores them: every text at its full
// width, dates YYMMDD, the order right-aligned.
#include "production/request_records.h"
#include "tests/record_bytes.h"

#include <cstdint>
#include <string>

struct tRequestSpec {
    std::string Product = "000000100";
    double Quantity = 1;
    std::string Delivery = "250110";
    std::string Into = "250101";  // date into production
    std::string Order = "Z1";
    uint16_t Customer = 0;
    std::string Plan = "";
    std::string Indicator = "";
    std::string Produced = "";
    std::string Centre = "00700";
};

inline tProductionRequest Request(const tRequestSpec& spec) {
    tProductionRequest request;
    request.Received.Set("250102");
    request.Delivery.Set(Padded(spec.Delivery, 6));
    request.Warehouse.Set("00001");
    request.Product.Set(spec.Product);
    request.Quantity = spec.Quantity;
    request.Unit.Set("ks  ");
    request.ProductName.Set(Padded("Chléb", 20));
    request.CostCentre.Set(spec.Centre);
    request.CustomerNo = spec.Customer;
    request.CustomerName.Set(Padded("", 30));
    request.Order.Set(std::string(10 - spec.Order.size(), ' ') + spec.Order);
    request.Note.Set(Padded("", 30));
    request.Plan.Set(Padded(spec.Plan, 6));
    request.Indicator.Set(Padded(spec.Indicator, 3));
    request.IntoProduction.Set(Padded(spec.Into, 6));
    request.Produced.Set(Padded(spec.Produced, 6));
    return request;
}

// The product numbers 000000001 .. of the keys of a day.
inline std::string ProductNo(int n) {
    std::string digits = std::to_string(n);
    return std::string(9 - digits.size(), '0') + digits;
}
