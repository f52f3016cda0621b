#pragma once
// The sales program's order export for the tests, written as that program writes it: the
// headers with their rows' addresses (=dlh.rrr), the rows (=dlr.rrr).
#include "documents/order_export.h"
#include "platform/codepage.h"
#include "tests/record_bytes.h"

#include <string>
#include <utility>
#include <vector>

struct tTestOrderRow {
    std::string Item = "000000100";
    double Quantity = 1;
    std::string Delivery = "20.01.25";
    std::string Warehouse = "00001";
    double Amount = 0;
    std::string Name = "";
};

struct tTestOrder {
    std::string Number = "0000001";  // and "001" as its second part
    std::vector<tTestOrderRow> Rows = {};
    std::string Kind = "     ";
    std::string Customer = "Pekárna Novák";
    std::string Note = "";
    std::string Delivery = "200125";  // DDMMYY
    std::string Part2 = "001";
};

inline std::string OrderExportBytesOf(const tTestOrder& order, int32_t firstRow) {
    tOrderExportHeader header{};
    header.Number.Set(order.Number);
    header.NumberPart2.Set(order.Part2);
    header.Kind.Set(order.Kind);
    header.OrderNote.Set(order.Note);
    header.PartnerNo = 42;
    header.PartnerName.Set(Utf8ToCp1250(order.Customer));  // counted by its own length, as the sales program does
    header.OrderDate.Set("050125");
    header.DeliveryDate.Set(order.Delivery);
    header.RowCount = static_cast<uint16_t>(order.Rows.size());
    header.FirstRow = firstRow;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

inline std::string OrderRowBytes(const tTestOrderRow& spec) {
    tOrderExportRow row{};
    row.Warehouse.Set(spec.Warehouse);
    row.ItemNo.Set(spec.Item);
    row.Name.Set(Padded(Utf8ToCp1250(spec.Name), 20));
    row.Quantity = spec.Quantity;
    row.Amount = spec.Amount;
    row.Delivery.Set(spec.Delivery);
    return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

// The two files' bytes: headers, rows.
inline std::pair<std::string, std::string> OrderExportBytes(const std::vector<tTestOrder>& orders) {
    std::string headers, rows;
    int32_t next = 0;
    for (const tTestOrder& order : orders) {
        headers += OrderExportBytesOf(order, next);
        for (const tTestOrderRow& row : order.Rows) rows += OrderRowBytes(row);
        next += static_cast<int32_t>(order.Rows.size());
    }
    return {headers, rows};
}
