#pragma once
// The work copies of a past closing for the posting tests, made from an archive 005 written
// record by record; the copies lie in the current folder.
#include "documents/past_closing_files.h"
#include "documents_fixture.h"
#include "tests/stream_bytes.h"

#include <filesystem>
#include <fstream>

// Closing 005 archived with one receipt PR0007 (sequence 7, rows 1..2) of items 123 and 456 of
// warehouse 00001; the copies are made as entering the closing makes them.
class tPastClosingPostingTest : public tPostingTest {
protected:
    void SetUp() override {
        tPostingTest::SetUp();
        SetJob("PV-ZAPIS", "");
    }
    tWarehouseState ClosingState() {
        tWarehouseState state = NewWarehouseState();
        state.RowCount = 2;
        state.DocCount = 1;
        state.LastReceiptNo.Set("PR0007");
        state.LastReceiptDate.Set("300624");
        state.ClosingNo.Set("005");
        state.ClosingDate.Set("240630");
        state.ReceiptCounter[1] = 2.0;
        return state;
    }
    tStockItem Item(const std::string& number, double quantity, double price) {
        tStockItem item = TestItem("00001", number, "Šroub"_cp, quantity);
        item.Price = price;
        item.Value = quantity * price;
        item.PendingReceipt = 1.0;  // an open-period leftover the copy must not touch
        return item;
    }
    void WriteArchive(bool withDocument = true) {
        WriteItems({Item("000000123", 10, 10), Item("000000456", 4, 5)}, "skn3.005");
        tWarehouseState state = ClosingState();
        if (!withDocument) state.RowCount = state.DocCount = 0;
        WriteBytes("sk02.005", BytesOf(state));
        tDocHeader earlier = TestHeader("101", "PR0007", "300624", 30);
        earlier.FirstRow = 0;
        earlier.RowCount = 2;
        earlier.Seq = 7;
        WriteBytes("skn1h.005", withDocument ? BytesOf(earlier) : "");
        WriteBytes("skn1r.005", withDocument ? BytesOf(std::vector<tDocRow>{TestDocRow(7, "101", "000000123", 1, 10, 10),
                                                                           TestDocRow(7, "101", "000000456", 4, 5, 20)})
                                             : "");
        ASSERT_TRUE(CopyClosingIntoWorkFiles("005"));
    }
    void WriteDocument(const tDocHeader& header, std::vector<tEditRow> rows) {
        WriteWork(kPastHeaderWork, BytesOf(header));
        rows.resize(kEditRows, EmptyEditRow());
        WriteWork(kPastRowsWork, BytesOf(rows));
    }
    // The work files lie in the current folder.
    std::string Work(const std::string& name) const { return ReadBytesAt(folder / name.substr(1)); }
    void WriteWork(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name.substr(1), std::ios::binary) << bytes;
    }
    static std::string ReadBytesAt(const std::filesystem::path& path) {
        return ::ReadBytes(path);
    }
    bool WorkExists(const std::string& name) const { return std::filesystem::exists(folder / name.substr(1)); }
    std::vector<tStockItem> WorkItems() { return RecordsOf<tStockItem>(Work(kPastItemsFile)); }
    std::vector<tDocHeader> WorkHeaders() { return RecordsOf<tDocHeader>(Work(kPastHeadersFile)); }
    std::vector<tDocRow> WorkRows() { return RecordsOf<tDocRow>(Work(kPastRowsFile)); }
    tWarehouseState WorkState() { return RecordsOf<tWarehouseState>(Work(kPastStateFile)).at(0); }
    std::string Archive() {
        return ReadBytes("skn3.005") + ReadBytes("skn1h.005") + ReadBytes("skn1r.005") + ReadBytes("sk02.005");
    }
    std::string Copies() {
        return Work(kPastItemsFile) + Work(kPastHeadersFile) + Work(kPastRowsFile) + Work(kPastStateFile);
    }
};

