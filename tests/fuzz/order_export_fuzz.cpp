// The order export that the suite's sales program leaves for the production requests (pieces:
// =dlh.rrr, the orders, and =dlr.rrr, their rows), made into requests by both variants of the
// import, over a data folder whose items 00001/000000012 and 00002/000000001 have norms.
#include "platform/codepage.h"
#include "production/norm_records.h"
#include "production/order_exports.h"
#include "production/order_requests.h"
#include "production/request_records.h"
#include "stock/stock_item.h"
#include "tests/fuzz/fuzz_data_folder.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/record_bytes.h"

namespace {

tStockItem Product(const char* warehouse, const char* number) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(number);
    item.Name1.Set("Výrobek"_cp);
    item.RevenueCentre.Set("00100");
    return item;
}

tNormHeader Norm(const char* warehouse, const char* product, uint16_t days) {
    tNormHeader norm{};
    norm.Warehouse.Set(warehouse);
    norm.Product.Set(product);
    norm.Name.Set("Výrobek"_cp);
    norm.Unit.Set("ks");
    norm.Nomenclature.Set("");
    norm.ProductionDays = days;
    norm.ProductType.Set(" ");
    return norm;
}

void WriteProducts() {
    WriteSmallDataFolder();
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Data / "sk03.dta", Bytes(std::vector{Product("00001", "000000012"), Product("00002", "000000001")}));
    box.Write(box.Data / kNormHeaderFile, Bytes(std::vector{Norm("00001", "000000012", 5), Norm("00002", "000000001", 0)}));
    box.Write(box.Data / kNormRowFile, "");
}

void WriteExport(const std::vector<std::string>& pieces) {
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Start / "dlh.rrr", pieces[0]);
    if (pieces.size() > 1) box.Write(box.Start / "dlr.rrr", pieces[1]);
}

const tFuzzTarget kOrderExportTarget("order_export", [](const std::string& input) {
    std::vector<std::string> pieces = FuzzPieces(input);
    WriteProducts();
    tFuzzScreen screen;
    WriteExport(pieces);
    RequestsFromOrders();
    WriteExport(pieces);
    RequestsFromOrdersNewFirst();
});

}  // namespace
