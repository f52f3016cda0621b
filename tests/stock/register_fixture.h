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
        tStockItem plain = TestItem("00100", "000000006", "Cihla", 1);
        plain.Value = 12.34567;
        tStockItem renumbered = TestItem("00100", "000000007", "PRECISLOVANO", 0, "P");
        renumbered.Value = 12.34567;
        tStockItem coded = TestItem("00200", "000000002", "Kód"_cp, 2);
        coded.BarCode.Set("8590001234566   ");
        coded.Nomenclature.Set("N-1      ");
        coded.Designation.Set("ozn-b          ");
        WriteItems({TestItem("00100", "000000001", "Hora", 5), TestItem("00100", "000000002", "Čáp"_cp, 1),
                    TestItem("00100", "000000003", "Zrušená"_cp, 0.005, "Z"),
                    TestItem("00100", "000000004", "Zbytek", 0.01, "Z"), TestItem("00100", "000000005", "Chata", 3),
                    plain, renumbered, TestItem("00200", "000000001", "hora", 1), coded,
                    TestItem("00300", "000000001", "Cihla", 4), TestItem("00300", "000000000", "Přidaná"_cp, 1),
                    TestItem("00100", "000000008", "Áčko"_cp, 1)});
        SetJob("SK03", "    2");
        SetJob("SKSAHN", "A");
    }
    std::string Protocol() { return ReadBytes("PROTOKOL.PRT"); }
};

