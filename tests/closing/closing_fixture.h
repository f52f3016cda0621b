#pragma once
// A period of two warehouses for the closing tests: items, posted documents built as the
// posting writes them (rows contiguous, first row index and row count in the header), the
// warehouse state, and the work files of the current folder read back.
#include "closing/period_files.h"
#include "framework/warehouse_state.h"
#include "platform/clock.h"
#include "tests/documents/documents_fixture.h"
#include "tests/record_bytes.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct tTestDocument {
    std::string Warehouse, Centre, Kind, Number, Date, Flags;
    double Amount = 0;
    std::vector<tDocRow> Rows;
    std::string OutsideNo = "";
};

inline tDocRow Row(const std::string& item, double quantity, double price, double amount) {
    tDocRow row;
    row.ItemNo.Set(item);
    row.Quantity = quantity;
    row.Price = price;
    row.Amount = amount;
    return row;
}

inline tStockItem ValuedItem(const std::string& warehouse, const std::string& number, const std::string& name,
                             double quantity, double price) {
    tStockItem item = TestItem(warehouse, number, name, quantity);
    item.Price = price;
    item.Value = quantity * price;
    item.Unit.Set("ks  ");
    return item;
}

// The report with the blanks that pad each line to the report's width taken off.
inline std::string Unpadded(const std::string& report) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t end; (end = report.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::size_t last = report.find_last_not_of(' ', end - 1);
        out += report.substr(at, last == std::string::npos || last < at ? 0 : last + 1 - at) + "\r\n";
    }
    return out + report.substr(at);
}

class tClosingTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        gAveragePrices = false;
        gCashBookMode = false;
        gPageLines = 60;
        tWarehouseState state = NewWarehouseState();
        state.ClosingNo.Set("005");
        WriteState(state);
        gCurrentClosingNo = gSelectedClosingNo = "005";
    }
    // sk01h.dta and sk01r.dta (or the archive's names) from the documents, in their order.
    void WriteDocuments(const std::vector<tTestDocument>& documents, const std::string& headerFile = "sk01h.dta",
                        const std::string& rowFile = "sk01r.dta") {
        std::vector<tDocHeader> headers;
        std::vector<tDocRow> rows;
        for (const tTestDocument& d : documents) {
            tDocHeader h = NewDocHeader();
            h.Warehouse.Set(d.Warehouse);
            h.CostCentre.Set(d.Centre);
            h.MovementKind.Set(d.Kind);
            h.DocNo.Set(d.Number);
            h.DocDate.Set(d.Date);
            h.Text.Set(Padded("Text " + d.Number, 20));
            h.Job.Set("ZAK1      ");
            h.OutsideDocNo.Set(Padded(d.OutsideNo, 10));
            h.Amount = d.Amount;
            h.Indicator.Set(d.Flags);
            h.FirstRow = static_cast<int32_t>(rows.size());
            h.RowCount = static_cast<uint16_t>(d.Rows.size());
            h.Seq = static_cast<uint16_t>(headers.size() + 1);
            for (tDocRow row : d.Rows) {
                row.HeaderSeq = h.Seq;
                row.Warehouse.Set(d.Warehouse);
                row.MovementKind.Set(d.Kind);
                rows.push_back(row);
            }
            headers.push_back(h);
        }
        WriteBytes(headerFile, BytesOf(headers));
        WriteBytes(rowFile, BytesOf(rows));
    }
    // A file of the current folder.
    std::string Local(const std::string& name) const { return ::ReadBytes(folder / name); }
    bool LocalExists(const std::string& name) const { return std::filesystem::exists(folder / name); }
    void WriteLocal(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::vector<tStockCardEntry> Entries() { return RecordsOf<tStockCardEntry>(Local("sk04.wrk")); }

    // Reports carry the working date.
    tVirtualClock Clock{{2026, 12, 14, 9, 5, 3, 0}};
    tScopedClock ScopedClock{Clock};
};
