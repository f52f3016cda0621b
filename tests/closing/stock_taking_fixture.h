/*
 * Gives the stock-taking tests a scripted main form over small item and count files written as raw
 * records. SetUp lays down the items and installs the menu's routines; a test then queues clicks
 * and keys through OpenMenu and Entry, which take effect when the test calls Run. Afterwards Rows
 * reads the count file back from disk and Warned searches the log, so outcomes are judged by
 * stored records and logged messages.
 */
#pragma once
// The main form over a warehouse of four items for the stock-taking tests: 00001/000000001 A
// (10), 00001/000000002 B (0), 00002/000000003 C (7) and 00001/000000004 D (4), appended after
// the last sort (SK03 "1"). SKINV runs the stock-taking menu.
#include "closing/inventory_file.h"
#include "shell/stock_taking_routines.h"
#include "tests/record_bytes.h"
#include "tests/shell/shell_fixture.h"
#include "tests/stock/stock_items.h"

#include "runtime/folders.h"
#include "runtime/master_job.h"

#include <string>
#include <vector>

inline tInventoryRow InventoryRow(const std::string& warehouse, const std::string& item, const std::string& name,
                                  double book, double counted, double total = 0) {
    tInventoryRow row;
    row.Warehouse.Set(warehouse);
    row.ItemNo.Set(item);
    row.Name.Set(Padded(name, 20));
    row.Nomenclature.Set(Padded("", 9));
    row.BookQuantity = book;
    row.CountedQuantity = counted;
    // Counted minus book, so a shortage is negative: book 10 and counted 3 give -7.
    row.Difference = counted - book;
    row.SubstitutionChange = 0.0;
    row.SubstitutionTotal = total;
    return row;
}

class StockTakingTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        WriteState("001", " ");
        // D follows the item of 00002, so warehouse 00001 comes in two separate runs.
        WriteItems({TestItem("00001", "000000001", "A", 10), TestItem("00001", "000000002", "B", 0),
                    TestItem("00002", "000000003", "C", 7), TestItem("00001", "000000004", "D", 4)});
        SetJobParamIn(DataPath(""), "SK03", "    1");
        InstallStockTakingRoutines();
    }
    void WriteItems(const std::vector<tStockItem>& items) { WriteBytes(Data / "sk03.dta", Bytes(items)); }
    void WriteRows(const std::vector<tInventoryRow>& rows) { WriteBytes(Data / "skinv.dta", Bytes(rows)); }
    std::vector<tInventoryRow> Rows() { return Records<tInventoryRow>(ReadBytes(Data / "skinv.dta")); }
    // SKINV, then entry n of its menu.
    tHeadless& Entry(int n) { return Ui().Click("Entry" + std::to_string(n)).Key(vkEnter); }
    tHeadless& OpenMenu() { return Ui().Click("SKINV"); }
    bool Warned(const std::string& text) const { return Logged("warning: " + text); }
};
