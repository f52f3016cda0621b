#pragma once
// A data folder with a warehouse for the document tests: sk02.dta, items, posted documents
// and a user's work files, built record by record, and the files read back as records.
#include "documents/document_records.h"
#include "tests/golden_bytes.h"
#include "tests/stock/stock_fixture.h"

#include <cctype>
#include <string>
#include <vector>

// Bytes written as in the notes: hex pairs and "quoted text", blanks between ignored.
inline std::string Hex(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            std::size_t end = text.find('"', i + 1);
            bytes += text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (std::isxdigit(static_cast<unsigned char>(text[i]))) {
            bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes;
}

template <typename T>
std::string BytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

template <typename T>
std::string BytesOf(const std::vector<T>& records) {
    std::string bytes;
    for (const T& record : records) bytes += BytesOf(record);
    return bytes;
}

template <typename T>
std::vector<T> RecordsOf(const std::string& bytes) {
    std::vector<T> records(bytes.size() / sizeof(T));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(T));
    return records;
}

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
    tWarehouseState ReadState() { return RecordsOf<tWarehouseState>(ReadBytes(kWarehouseStateFile)).at(0); }
    // skr<user>.dta: the rows given, then free rows up to 99.
    void WriteEditRows(std::vector<tEditRow> rows, const std::string& user = "01") {
        rows.resize(kEditRows, EmptyEditRow());
        WriteBytes(RowsWorkFile(user), BytesOf(rows));
    }
    std::vector<tEditRow> ReadEditRows(const std::string& user = "01") {
        return RecordsOf<tEditRow>(ReadBytes(RowsWorkFile(user)));
    }
    std::vector<tDocHeader> Headers() { return RecordsOf<tDocHeader>(ReadBytes(kDocHeaderFile)); }
    std::vector<tDocRow> Rows() { return RecordsOf<tDocRow>(ReadBytes(kDocRowFile)); }
};
