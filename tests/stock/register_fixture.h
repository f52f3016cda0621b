#pragma once
// The register's data folder: sk02.dta at fixed prices, and the ten sorted items plus two
// appended ones that the re-sort tests start from.
#include "framework/warehouse_state.h"
#include "stock_fixture.h"

class ItemRegisterTest : public tStockTest {
protected:
    void SetUp() override {
        tStockTest::SetUp();
        WriteState(" ");
    }
    void WriteState(const std::string& valuation) {
        tWarehouseState state{};
        state.ClosingNo.Set("001");
        state.Valuation.Set(valuation);
        WriteBytes("sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    }
    // Ten sorted items and two that another workstation appended since (SK03 "2").
    void WriteFixture() {
        WriteItems(RegisterFixtureItems());
        SetJob("SK03", "    2");
        SetJob("SKSAHN", "A");
    }
    std::string Protocol() { return ReadBytes("PROTOKOL.PRT"); }
};

