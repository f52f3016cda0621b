/*
 * Converts records to file bytes and back, and lays out warehouses on disk for the code under
 * test. Builders fill single records, BytesOf turns them into file contents, and RecordsOf reads
 * back what the tested code left. The data folder is the state shared between a test and that
 * code, so counts, sums and pending quantities must agree across the files. tPostingTest adds such
 * a matching set and resets the global settings and the hook that postings depend on.
 */
#pragma once
// A data folder with a warehouse for the document tests: sk02.dta, items, posted documents
// and a user's work files, built record by record, and the files read back as records.
#include "codebooks/cost_centres.h"
#include "documents/document_records.h"
#include "documents/posting.h"
#include "tests/runtime/workstations.h"
#include "tests/stock/stock_fixture.h"

#include <cctype>
#include <string>
#include <vector>

// Bytes written as in the notes: hex pairs and "quoted text", blanks between ignored.
inline std::string Hex(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        // A quoted text is copied as it stands, blanks included. It needs its closing quote and
        // cannot contain one.
        if (text[i] == '"') {
            std::size_t end = text.find('"', i + 1);
            bytes += text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (std::isxdigit(static_cast<unsigned char>(text[i]))) {
            // Two characters are taken at once, so a pair must not be split: 05"00001" gives the
            // byte 5 and then five characters.
            bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes;
}

// Copies the record's memory image, so T has to be a plain type whose layout in memory is that of
// the file, without pointers or padding.
template <typename T>
std::string BytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Chosen over the general template for vectors; that one would copy the vector object itself
// instead of its records. An empty vector gives an empty file.
template <typename T>
std::string BytesOf(const std::vector<T>& records) {
    std::string bytes;
    for (const T& record : records) bytes += BytesOf(record);
    return bytes;
}

// The caller names T, as it cannot be deduced. The division drops a torn record at the end, so two
// and a half records give two, and the guard keeps memcpy away from an empty vector's pointer.
template <typename T>
std::vector<T> RecordsOf(const std::string& bytes) {
    std::vector<T> records(bytes.size() / sizeof(T));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(T));
    return records;
}

// Dates are day, month, year, as in "150124". FirstRow, RowCount and Seq stay as NewDocHeader left
// them, so a test with rows sets them itself.
inline tDocHeader TestHeader(const std::string& kind, const std::string& number, const std::string& date,
                             double amount = 0) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00002");
    header.MovementKind.Set(kind);
    header.DocNo.Set(number);
    header.DocDate.Set(date);
    header.Amount = amount;
    header.DebitAccount.Set("131000");
    header.CreditAccount.Set("321000");
    return header;
}

// The amount is taken as given and not worked out, so a row may hold 4 at 13.00 for 50.00 instead
// of 52.00.
inline tEditRow TestEditRow(const std::string& item, double quantity, double price, double amount,
                            const std::string& counter = " ") {
    tEditRow row = EmptyEditRow();
    row.ItemNo.Set(item);
    row.Quantity = quantity;
    row.Price = price;
    row.Amount = amount;
    row.Unit.Set("ks  ");
    row.Counter.Set(counter);
    return row;
}

inline tDocRow TestDocRow(uint16_t seq, const std::string& kind, const std::string& item, double quantity,
                          double price, double amount) {
    tDocRow row;
    row.HeaderSeq = seq;
    row.Warehouse.Set("00001");
    row.MovementKind.Set(kind);
    row.ItemNo.Set(item);
    row.Quantity = quantity;
    row.Price = price;
    row.Amount = amount;
    return row;
}

class tDocumentsTest : public tStockTest {
protected:
    void WriteState(const tWarehouseState& state) { WriteBytes(kWarehouseStateFile, BytesOf(state)); }
    // at(0) throws when the file holds no whole state, so the test fails there instead of going on
    // with an invented one.
    tWarehouseState ReadState() { return RecordsOf<tWarehouseState>(ReadBytes(kWarehouseStateFile)).at(0); }
    // skr<user>.dta: the rows given, then free rows up to 99.
    void WriteEditRows(std::vector<tEditRow> rows, const std::string& user = "01") {
        // The list is a copy, so the caller's rows keep their length; a list longer than kEditRows
        // would be cut.
        rows.resize(kEditRows, EmptyEditRow());
        WriteBytes(RowsWorkFile(user), BytesOf(rows));
    }
    std::vector<tEditRow> ReadEditRows(const std::string& user = "01") {
        return RecordsOf<tEditRow>(ReadBytes(RowsWorkFile(user)));
    }
    std::vector<tDocHeader> Headers() { return RecordsOf<tDocHeader>(ReadBytes(kDocHeaderFile)); }
    std::vector<tDocRow> Rows() { return RecordsOf<tDocRow>(ReadBytes(kDocRowFile)); }
};

// An empty user makes a free slot: warehouse and item become blanks of full width, whatever item
// was passed. TakenSlots relies on that blank warehouse.
inline tMovementSlot TestSlot(const std::string& user, int row, const std::string& item, const std::string& kind,
                              double quantity) {
    tMovementSlot slot;
    slot.User.Set(user);
    slot.Row = row;
    slot.Warehouse.Set(user.empty() ? "     " : "00001");
    slot.ItemNo.Set(user.empty() ? "         " : item);
    slot.Kind.Set(kind);
    slot.Quantity = quantity;
    return slot;
}

inline tMovementSlot FreeTestSlot() {
    tMovementSlot slot = TestSlot("", 0, "", "   ", 0);
    // The user was set to an empty text above all else; a free slot carries two blanks instead.
    slot.User.Set("  ");
    return slot;
}

// The warehouse of the postings: sk02.dta after one receipt PR0041 of three rows (P1 = 5),
// items 00001/000000123 (10 at 12.50, value 125.00, pending receipt 4) and 000000456 (at
// 5.00, pending receipt 2) with the monitor slots of user 01's rows 1 and 2, and that user's
// receipt PR0042 of 15.01.24: 4 × 000000123 at 13.00 for 50.00 (counter 1) and 2 × 000000456
// at 5.00.
class tPostingTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        // These are globals that another test may have changed, so each posting test starts from
        // fixed prices and without the cash book mode.
        gAveragePrices = false;
        gCashBookMode = false;
    }
    void TearDown() override {
        // An empty hook replaces the test's own, which could otherwise be called after the objects
        // it refers to are gone.
        SetPostingHook({});
        fCis30().CloseForGood();
        tDocumentsTest::TearDown();
    }

    // The three rows and one document counted here must match the files WriteGoldenFixture writes.
    tWarehouseState GoldenState() {
        tWarehouseState state = NewWarehouseState();
        state.RowCount = 3;
        state.DocCount = 1;
        state.LastReceiptNo.Set("PR0041");
        state.LastReceiptDate.Set("140124");
        state.ReceiptCounter[0] = 5.0;
        return state;
    }
    tStockItem Item123() {
        tStockItem item = TestItem("00001", "000000123", "Šroub"_cp, 10);
        item.Price = 12.5;
        item.Value = 125.0;
        // Equals the quantity of the user's unposted edit row and of its monitor slot; change the
        // three together.
        item.PendingReceipt = 4.0;
        return item;
    }
    tStockItem Item456() {
        tStockItem item = TestItem("00001", "000000456", "Matice", 0);
        item.Price = 5.0;
        item.PendingReceipt = 2.0;
        return item;
    }
    void WriteSlots(std::vector<tMovementSlot> slots) {
        // Fills the monitor up to 999 slots with free ones, so the slots given take the first
        // places.
        slots.resize(999, FreeTestSlot());
        WriteBytes("skmon.dta", BytesOf(slots));
    }
    std::vector<tMovementSlot> TakenSlots() {
        std::vector<tMovementSlot> taken;
        for (const tMovementSlot& slot : RecordsOf<tMovementSlot>(ReadBytes("skmon.dta")))
            if (slot.Warehouse.Get() != "     ") taken.push_back(slot);
        return taken;
    }
    void WriteGoldenFixture() {
        WriteState(GoldenState());
        WriteItems({Item123(), Item456()});
        WriteSlots({TestSlot("01", 1, "000000123", "101", 4), TestSlot("01", 2, "000000456", "101", 2)});
        // The 30 is the sum of its three rows of 10 below, and Seq 1 is the number those rows
        // carry.
        tDocHeader earlier = TestHeader("101", "PR0041", "140124", 30);
        earlier.RowCount = 3;
        earlier.Seq = 1;
        WriteBytes(kDocHeaderFile, BytesOf(earlier));
        WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000123", 1, 10, 10),
                                                             TestDocRow(1, "101", "000000123", 1, 10, 10),
                                                             TestDocRow(1, "101", "000000456", 2, 5, 10)}));
        // The second document exists only in user 01's work files; its 60 is 50 + 10 from the edit
        // rows.
        tDocHeader header = TestHeader("101", "PR0042", "150124", 60);
        header.RowCount = 2;
        WriteBytes(HeaderWorkFile("01"), BytesOf(header));
        WriteEditRows({TestEditRow("000000123", 4, 13, 50, "1"), TestEditRow("000000456", 2, 5, 10)});
    }
    // Replaces only the document being entered. State, items and slots stay as they are, so a test
    // with other quantities has to adjust the pending receipts and slots itself.
    void WriteDocument(const tDocHeader& header, const std::vector<tEditRow>& rows, const std::string& user = "01") {
        WriteBytes(HeaderWorkFile(user), BytesOf(header));
        WriteEditRows(rows, user);
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(Data(name)); }
    // True only when all three of the user's files are gone: the header, the rows and
    // skj<user>.dta.
    bool WorkFilesGone(const std::string& user = "01") {
        return !Exists(HeaderWorkFile(user)) && !Exists(RowsWorkFile(user)) && !Exists("skj" + user + ".dta");
    }
    std::string Marker() { return Job("PV-ZAPIS"); }
};
