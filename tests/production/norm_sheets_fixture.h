#pragma once
// Material sheets for the norm listing's sheet mode: a sheet of a recipe type and product with
// rows tagged by its product, and the data folder of tests/production/listing_fixture.h with
// ten sheets in key order and SKML set. The run under test is F5 on the bread's norm.
#include "production/material_sheet_records.h"
#include "production/norm_listing.h"
#include "production/pair_reader.h"
#include "tests/production/listing_fixture.h"

#include <map>
#include <string>
#include <vector>

struct tListedSheet {
    tMaterialSheetHeader Header;
    std::vector<tMaterialSheetRow> Rows;
};

inline tListedSheet MakeSheet(const std::string& type, const std::string& product, int rows) {
    tListedSheet sheet{};
    tMaterialSheetHeader& h = sheet.Header;
    h.RecipeType.Set(type);
    h.Warehouse.Set("00001");
    h.Product.Set(product);
    h.Name.Set(Padded("List " + product, 20));
    h.Unit.Set("ks  ");
    h.CostCentre.Set("00700");
    h.PackingLine.Set(Padded("Linka 1", 20));
    h.Output = 120.0;
    for (int k = 0; k < rows; ++k) {
        tMaterialSheetRow row{};
        row.Type.Set("1");
        row.Warehouse.Set("00002");
        row.ItemNo.Set(product);
        row.PerProduct = 0.25 * (k + 1);
        row.Unit.Set("kg  ");
        row.Name.Set(Padded(type + product, 20));
        row.Per1000Kg = 250.0;
        row.LossPercent = 1.5;
        row.Pump.Set("A");
        sheet.Rows.push_back(row);
    }
    return sheet;
}

// The sheets by key (type + warehouse + product), their addresses left out.
using tSheetMap = std::map<std::string, std::pair<std::string, std::string>>;

class tNormSheetTest : public tListingTest {
protected:
    void SetUp() override {
        tListingTest::SetUp();
        // The bread's old sheets, the rolls' (a norm this run does not print) and seven of
        // products without a norm.
        std::vector<tListedSheet> sheets = {MakeSheet("L", "000000100", 1)};
        for (int k = 1; k <= 7; ++k) sheets.push_back(MakeSheet("L", "00000300" + std::to_string(k), k % 3));
        sheets.push_back(MakeSheet("L", "120000100", 2));
        sheets.push_back(MakeSheet("Z", "120000100", 1));
        WriteSheets(sheets);
        SetJob("SKML", "A");
    }
    void WriteSheets(std::vector<tListedSheet> sheets) {
        std::string headers, rows;
        int32_t address = 0;
        for (tListedSheet& sheet : sheets) {
            sheet.Header.RowCount = static_cast<uint16_t>(sheet.Rows.size());
            sheet.Header.FirstRow = address;
            address += static_cast<int32_t>(sheet.Rows.size());
            headers += Bytes(std::vector{sheet.Header});
            if (!sheet.Rows.empty()) rows += Bytes(sheet.Rows);
        }
        WriteBytes("ml01h.dta", headers);
        WriteBytes("ml01r.dta", rows);
    }
    // F5 on the bread's norm: no expansion, no prices.
    void ListBread() {
        No();
        No();
        PrintNormsReport("00001120000100");
    }
    static tSheetMap StoredSheets() {
        tSheetMap sheets;
        tPairFile<tMaterialSheetHeader> pair;
        for (tMaterialSheetHeader header : pair.AllHeaders()) {
            std::string rows = pair.RowBytes(&header);
            header.FirstRow = 0;
            sheets[PairKey(pair.Pair(), &header)] = {Bytes(std::vector{header}), rows};
        }
        return sheets;
    }
    std::vector<std::string> HeaderKeys() const {
        std::vector<std::string> keys;
        std::string bytes = ReadBytes("ml01h.dta");
        for (std::size_t at = 0; at + sizeof(tMaterialSheetHeader) <= bytes.size(); at += sizeof(tMaterialSheetHeader))
            keys.push_back(PairKey(PairOf(tPairKind::MaterialSheets), bytes.data() + at));
        return keys;
    }
};
