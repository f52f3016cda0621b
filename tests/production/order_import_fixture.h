#pragma once
// The order import's tests: the planning data folder with the norms of the bread 00001/100 (2
// production days) and the dough 00001/200 (3 days), items on stock with the revenue centre
// 00700, and the sales program's export written into the start folder.
#include "production/request_records.h"
#include "tests/production/order_export_bytes.h"
#include "tests/production/register_fixture.h"
#include "tests/stream_bytes.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class OrderImportTest : public PlanningRegisterTest {
protected:
    void SetUp() override {
        PlanningRegisterTest::SetUp();
        tNormHeader bread = NormHeader("000000100", "Chléb"_cp, 0, 0), dough = NormHeader("000000200", "Těsto"_cp, 0, 0);
        bread.ProductionDays = 2;
        dough.ProductionDays = 3;
        WriteBytes("rm01h.dta", Bytes(std::vector{bread, dough}));
        WriteBytes("rm01r.dta", "");
    }
    void WriteExport(const std::vector<tTestOrder>& orders) {
        auto [headers, rows] = OrderExportBytes(orders);
        WriteStart("dlh.rrr", headers);
        WriteStart("dlr.rrr", rows);
    }
    std::string ReadStart(const std::string& name) const {
        return ::ReadBytes(folder / name);
    }
    void WriteStart(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    bool StartHas(const std::string& name) const { return std::filesystem::exists(folder / name); }
    std::vector<tProductionRequest> StoredRequests() const { return Records<tProductionRequest>(ReadBytes(kRequestFile)); }
};

// A request as the import makes it from order 0000001/001 of customer 42, received 05.01.25,
// before the merge finishes it.
inline tProductionRequest OrderRequest(const std::string& product, double quantity, const std::string& delivery,
                                       const std::string& order = "0000001001") {
    bool bread = product == "000000100";
    tProductionRequest request{};
    request.Received.Set("250105");
    request.Delivery.Set(delivery);
    request.Warehouse.Set("00001");
    request.Product.Set(product);
    request.Quantity = quantity;
    request.Unit.Set("ks  ");
    request.ProductName.Set(Padded(bread ? "Chléb"_cp : "Těsto"_cp, 20));
    request.CostCentre.Set("00700");
    request.CustomerNo = 42;
    request.CustomerName.Set(Padded("Pekárna Novák"_cp, 30));
    request.Order.Set(order);
    request.Note.Set(std::string(29, ' ') + "$");
    request.Plan.Set("      ");
    request.Indicator.Set(bread ? "  2" : "  3");
    request.IntoProduction.Set("      ");
    request.Produced.Set("      ");
    return request;
}

// The same request as the merge writes it: into production the given day, "DL ", no mark.
inline tProductionRequest FinishedByMerge(tProductionRequest request, const std::string& intoProduction) {
    std::string note = request.Note.Get();
    note[29] = ' ';
    request.Note.Set(note);
    request.Indicator.Set("DL ");
    request.IntoProduction.Set(intoProduction);
    return request;
}
