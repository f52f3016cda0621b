/*
 * Builds the input files of a test as raw record images and reads the results back from disk, so
 * that a check sees what was stored and not what the test holds in memory. SetUp leaves closing
 * 005 open at stock prices; a test then writes the current items, the archive SKN3.004 and the
 * documents before it starts an action. Quantities, prices and amounts go in as given, with no
 * consistency check between them.
 */
#pragma once
// A data folder for the stock rebuild and the stornos: items, the archive of the previous
// closing and posted documents, built from short descriptions, and the item file read back.
#include "backup/toolbox/toolbox_window.h"
#include "documents/document_records.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"
#include "tests/runtime/runtime_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

inline tStockItem RebuildItem(const std::string& itemNo, double quantity, double price, double value) {
    tStockItem item{};
    // Must come before the Set calls, which it would otherwise wipe out. The cast to void* tells
    // the compiler that overwriting a class object bytewise is intended.
    std::memset(static_cast<void*>(&item), ' ', sizeof item);  // other fields: bytes to keep
    item.Warehouse.Set("00100");
    item.ItemNo.Set(itemNo);
    item.Name1.Set("Item " + itemNo);
    item.Quantity = quantity;
    item.Price = price;
    item.Value = value;
    item.SalesPrice1 = 99.5;
    item.LastReceipt.Set("011209");
    item.MovedFlag.Set("A");
    return item;
}

// A document of one warehouse; its rows follow in the order given.
struct tRebuildDocument {
    std::string Kind, Number, Date, Flags = "   ";
    struct tLine {
        std::string ItemNo;
        // Amount is not worked out from the other two: 3 at 6.005 is 18.015, and a test passes
        // 18.02 to fix the rounded amount.
        double Quantity, Price, Amount;
    };
    std::vector<tLine> Lines;
    double Amount = 0;
};

class RebuildTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        WriteBytes(Start / "master.job", std::string(kJobTableBytes, '\0'));
        WriteBytes(Data / "master.job", std::string(kJobTableBytes, '\0'));
        Valuation(" ");
        // With 005 open the opening balances come from closing 004, hence the SKN3.004 that the
        // tests write.
        gCurrentClosingNo = gSelectedClosingNo = "005";
        // A global that a test at average prices sets to true; reset here so that it does not
        // carry over to the next test.
        gAveragePrices = false;
        InstallReportFiles();
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        RuntimeTest::TearDown();
    }

    // Changes only the state file. A test at average prices has to set gAveragePrices as well.
    void Valuation(const std::string& flag) {
        tWarehouseState state = NewWarehouseState();
        state.Valuation.Set(flag);
        WriteBytes(Data / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
    }
    void Items(const std::vector<tStockItem>& items, const std::string& file = "sk03.dta") {
        WriteBytes(Data / file, Bytes(items));
    }
    // The headers with their rows one after another; a document of no lines points at the rows
    // after rowsOfEmpty (rows there are, of another document).
    void Documents(const std::vector<tRebuildDocument>& documents, int32_t rowsOfEmpty = 0) {
        std::vector<tDocHeader> headers;
        std::vector<tDocRow> rows;
        for (const tRebuildDocument& document : documents) {
            tDocHeader header = NewDocHeader();
            header.Warehouse.Set("00100");
            header.CostCentre.Set("00200");
            header.MovementKind.Set(document.Kind);
            header.DocNo.Set(document.Number);
            header.DocDate.Set(document.Date);
            header.Indicator.Set(document.Flags);
            header.Amount = document.Amount;
            // Zero-based index of the document's first row, taken before its rows are added:
            // documents of 2, 1 and 5 rows get 0, 2 and 3.
            header.FirstRow = document.Lines.empty() ? rowsOfEmpty : static_cast<int32_t>(rows.size());
            header.RowCount = static_cast<uint16_t>(document.Lines.size());
            // Counts from 1, unlike FirstRow; each row repeats it in HeaderSeq to name its
            // document.
            header.Seq = static_cast<uint16_t>(headers.size() + 1);
            for (const tRebuildDocument::tLine& line : document.Lines) {
                tDocRow row{};
                row.HeaderSeq = header.Seq;
                row.Warehouse.Set("00100");
                row.MovementKind.Set(document.Kind);
                row.ItemNo.Set(line.ItemNo);
                row.Quantity = line.Quantity;
                row.Price = line.Price;
                row.Amount = line.Amount;
                rows.push_back(row);
            }
            headers.push_back(header);
        }
        WriteBytes(Data / "sk01h.dta", Bytes(headers));
        WriteBytes(Data / "sk01r.dta", Bytes(rows));
    }
    std::vector<tStockItem> ItemsNow() const { return Records<tStockItem>(ReadBytes(Data / "sk03.dta")); }
    tStockItem ItemNow(const std::string& itemNo) const {
        for (const tStockItem& item : ItemsNow())
            if (item.ItemNo.Get() == itemNo) return item;
        // ADD_FAILURE rather than ASSERT or FAIL, which cannot be used in a function returning a
        // value. The test goes on with a zeroed item.
        ADD_FAILURE() << "no item " << itemNo;
        return {};
    }
    std::string Report() const { return ReadBytes(Start / "sk03.TXT"); }
    // The golden files of these tests, in tests/golden/backup/.
    static std::string RebuildGoldenPath(const std::string& name) {
        // RAVORO_TEST_SOURCE must be set in the environment; the golden folder is found relative
        // to it.
        return (fs::path(std::getenv("RAVORO_TEST_SOURCE")) / "../../golden/backup" / name).string();
    }
    static void ExpectRebuildGolden(const std::string& actual, const std::string& name) {
        // Being set is enough, whatever the value. The file is rewritten before the comparison,
        // which then reads back the same bytes, so an updating run shows no differences.
        if (std::getenv("RAVORO_UPDATE_GOLDEN")) WriteBytes(RebuildGoldenPath(name), actual);
        EXPECT_TRUE(SameBytes(actual, ReadBytes(RebuildGoldenPath(name)))) << name;
    }
};
