/*
 * Builds material sheets and stock items as packed records and writes them to the files a test
 * reads. SheetFiles turns each short description into a header and its rows and returns the bytes
 * of both files, which tSheetTest then writes. A header finds its rows only by FirstRow and
 * RowCount, so the two files must come from the same call. The set-up of tSheetTest stores the
 * items and the counter of the appended one, and a test adds its sheets afterwards.
 */
#pragma once
// Material sheets for the tests: a data folder whose items are the flour 00001/1 (loss "0200"),
// the sugar 00001/2 (loss "0500"), the packaging box 00001/5 and the products 00001/100 and
// 00001/200, the flour appended after the file's last sort; and sheets written from a short
// description, each sheet's rows following the previous sheet's.
#include "production/material_sheet_records.h"
#include "tests/record_bytes.h"
#include "tests/stock/stock_fixture.h"

#include <string>
#include <vector>

struct tTestSheetRow {
    const char* Type;
    const char* Item;  // of warehouse 00001
    double PerProduct;
    // Given on its own: nothing here derives it from PerProduct, so a test that needs the two to
    // agree must set both.
    double Per1000Kg = 0;
    const char* Pump = " ";
};

struct tTestSheet {
    const char* Type;
    const char* Product;  // of warehouse 00001
    std::vector<tTestSheetRow> Rows;
    bool Deleted = false;
    const char* PackingLine = "Linka 1";
};

inline tMaterialSheetRow SheetRow(const tTestSheetRow& r) {
    tMaterialSheetRow row{};
    row.Type.Set(r.Type);
    row.Warehouse.Set("00001");
    row.ItemNo.Set(r.Item);
    row.PerProduct = r.PerProduct;
    row.Unit.Set("kg  ");
    row.Name.Set(Padded("Surovina", 20));
    row.Per1000Kg = r.Per1000Kg;
    row.LossPercent = 0.0;
    row.Pump.Set(r.Pump);
    return row;
}

// `first` is the index, from 0, of the sheet's first row in the row file. The name takes the
// product number from its seventh character on, so "000000100" becomes "Výrobek 100"; a number
// shorter than six characters would throw.
inline tMaterialSheetHeader SheetHeader(const tTestSheet& s, int32_t first) {
    tMaterialSheetHeader header{};
    header.RecipeType.Set(s.Type);
    header.Warehouse.Set("00001");
    header.Product.Set(s.Product);
    header.Name.Set(Padded("Výrobek "_cp + std::string(s.Product).substr(6), 20));
    header.Unit.Set("ks  ");
    header.CostCentre.Set("00000");
    // The mark of a deleted sheet fills the same 20 characters as a packing line: 7 letters, 12
    // blanks and the byte 1. Its rows and their count stay as they are.
    header.PackingLine.Set(s.Deleted ? "ZRUSENO" + std::string(12, ' ') + "\x01" : Padded(s.PackingLine, 20));
    header.Output = 120.0;
    header.RowCount = static_cast<uint16_t>(s.Rows.size());
    header.FirstRow = first;
    return header;
}

inline tStockItem SheetItem(const std::string& number, const std::string& name, const std::string& designation,
                            const std::string& unit, double price, const std::string& nomenclature = "") {
    tStockItem item = TestItem("00001", number, name, 100);
    item.Designation.Set(Padded(designation, 15));
    item.Unit.Set(unit);
    item.Price = price;
    item.Nomenclature.Set(Padded(nomenclature, 9));
    return item;
}

// sk03.dta, its last item appended after the sort (counter SK03 1).
inline std::string SheetItemFile() {
    return ItemsBytes({SheetItem("000000002", "Cukr", "0500", "kg  ", 20), SheetItem("000000005", "Krabice", "", "ks  ", 3),
                       SheetItem("000000100", "Sušenky"_cp, "", "ks  ", 50, "19053199"),
                       SheetItem("000000200", "Oplatky", "", "ks  ", 40, "19053299"),
                       SheetItem("000000001", "Mouka", "0200", "kg  ", 10)});
}

// ml01h.dta and ml01r.dta.
inline std::pair<std::string, std::string> SheetFiles(const std::vector<tTestSheet>& sheets) {
    std::vector<tMaterialSheetHeader> headers;
    std::vector<tMaterialSheetRow> rows;
    for (const tTestSheet& sheet : sheets) {
        // The header must be made before its rows are added, because the current size is the index
        // its first row will get. Sheets of 2 and 3 rows get FirstRow 0 and 2.
        headers.push_back(SheetHeader(sheet, static_cast<int32_t>(rows.size())));
        for (const tTestSheetRow& row : sheet.Rows) rows.push_back(SheetRow(row));
    }
    return {Bytes(headers), Bytes(rows)};
}

class tSheetTest : public tStockTest {
protected:
    void SetUp() override {
        tStockTest::SetUp();
        WriteBytes("sk03.dta", SheetItemFile());
        // Must match the number of items standing after the sorted ones in SheetItemFile.
        SetJob("SK03", "    1");
    }
    static tStockItem Item(const std::string& number, const std::string& name, const std::string& designation,
                           const std::string& unit, double price, const std::string& nomenclature = "") {
        return SheetItem(number, name, designation, unit, price, nomenclature);
    }
    // Needs all the sheets of a test in one call, as FirstRow counts from 0 again in each.
    void WriteSheets(const std::vector<tTestSheet>& sheets) {
        auto [headers, rows] = SheetFiles(sheets);
        WriteBytes(kMaterialSheetHeaderFile, headers);
        WriteBytes(kMaterialSheetRowFile, rows);
    }
};
