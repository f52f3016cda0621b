/*
 * Builds norm and plan records at their stored widths and prepares the folder, messages and screen
 * that the register tests share. SetUp writes the warehouse state, the items and one norm; a test
 * that needs plans calls WritePlans afterwards, which replaces the norm files and adds the plan
 * files. Tests then queue keys on ui, open a register, which consumes them, and read the outcome
 * from the files or from Warnings.
 */
#pragma once
// The planning registers' data folder: a warehouse at fixed prices with the items 00001/1
// "Mouka" (12.50), 00001/2 "Sůl" (4.00), the cancelled 00001/9, the bread 00001/100 and the
// dough 00001/200; the dough's norm (a row of 2 and a row of item 77, which is not on stock);
// and the headless front end with the messages in log.
#include "framework/warehouse_state.h"
#include "platform/ui/headless.h"
#include "production/norm_records.h"
#include "production/plan_records.h"
#include "runtime/protocol.h"
#include "tests/record_bytes.h"
#include "tests/stock/stock_fixture.h"
#include "tests/typed_text.h"

#include <memory>

// The rows of a norm are count consecutive records of rm01r.dta from the zero-based index first;
// the caller keeps both in step with the row file.
inline tNormHeader NormHeader(const std::string& product, const std::string& name, uint16_t count, int32_t first,
                              const std::string& type = " ") {
    tNormHeader header{};
    header.Warehouse.Set("00001");
    header.Product.Set(product);
    header.Name.Set(Padded(name, 20));
    header.Unit.Set("ks  ");
    header.Nomenclature.Set(Padded("", 9));
    header.ProductionDays = 0;
    header.ProductType.Set(type);
    header.RowCount = count;
    header.FirstRow = first;
    return header;
}

inline tNormRow NormRow(const std::string& type, const std::string& item, double quantity) {
    tNormRow row{};
    row.RowType.Set(type);
    row.Warehouse.Set("00001");
    row.ItemNo.Set(item);
    row.Quantity = quantity;
    return row;
}

// With the defaults the plan has no rows, and the row file may be empty.
inline tPlanHeader PlanHeader(const std::string& number, const std::string& name, uint16_t count = 0, int32_t first = 0) {
    tPlanHeader header{};
    header.PlanNo.Set(number);
    header.Name.Set(Padded(name, 20));
    header.RowCount = count;
    header.FirstRow = first;
    return header;
}

class PlanningRegisterTest : public tStockTest {
protected:
    void SetUp() override {
        tStockTest::SetUp();
        // A derived fixture may put another screen size in its place once this SetUp has run.
        ui = std::make_unique<tHeadless>(132, 43);
        SetMessageSink(&log);
        gCurrency = "CZK";
        tWarehouseState state{};
        state.ClosingNo.Set("001");
        state.Valuation.Set(" ");
        WriteBytes("sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
        WriteItems({Item("000000001", "Mouka", 12.5), Item("000000002", "Sůl"_cp, 4), Item("000000009", "Zrušená"_cp, 1, "Z"),
                    Item("000000100", "Chléb"_cp, 30), Item("000000200", "Těsto"_cp, 0)});
        WriteBytes("rm01h.dta", Bytes(std::vector{NormHeader("000000200", "Těsto"_cp, 2, 0, "P")}));
        // Records 0 and 1, the two rows the dough's header points to.
        WriteBytes("rm01r.dta", Bytes(std::vector{NormRow(" ", "000000002", 50), NormRow(" ", "000000077", 30)}));
    }
    // The bread's norm too, and the plans P00001 .. P00006 without rows.
    void WritePlans() {
        // The bread's header comes first but its row is appended last, at index 2, so the dough's
        // rows keep their indexes 0 and 1.
        WriteBytes("rm01h.dta", Bytes(std::vector{NormHeader("000000100", "Chléb"_cp, 1, 2), NormHeader("000000200", "Těsto"_cp, 2, 0, "P")}));
        WriteBytes("rm01r.dta",
                   Bytes(std::vector{NormRow(" ", "000000002", 50), NormRow(" ", "000000077", 30), NormRow(" ", "000000001", 100)}));
        std::vector<tPlanHeader> plans;
        // The number is six characters wide, which holds for a single digit k only.
        for (int k = 1; k <= 6; ++k) plans.push_back(PlanHeader("P0000" + std::to_string(k), "Plán "_cp + std::to_string(k)));
        WriteBytes("pl01h.dta", Bytes(plans));
        WriteBytes("pl01r.dta", "");
    }
    // The front end goes first, before the base fixture takes down what it set up.
    void TearDown() override {
        ui.reset();
        tStockTest::TearDown();
    }
    static tStockItem Item(const std::string& number, const std::string& name, double price, const std::string& flag = " ") {
        tStockItem item = TestItem("00001", number, name, 10, flag);
        item.Unit.Set("kg  ");
        item.Price = price;
        item.RevenueCentre.Set("00700");
        return item;
    }
    // Gives the warnings in the order logged, without their prefix of 9 characters; other messages
    // are passed over. The texts stay in the code page of the log, so expected ones are written
    // with _cp.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> warnings;
        for (const std::string& line : log.Log)
            if (line.rfind("warning: ", 0) == 0) warnings.push_back(line.substr(9));
        return warnings;
    }

    std::unique_ptr<tHeadless> ui;
};
