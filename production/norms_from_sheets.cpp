/*
 * Builds a complete new set of norms from the material sheets of the current season, converting
 * quantities per product to quantities per 100 products with the material's loss added.
 * NormsFromMaterialSheets walks the sheets and passes each suitable one to tNormBuild, which
 * appends a header and its rows to staged files. The norms in force are not read, so the new pair
 * replaces them whole, and only the commit at the end puts it in place.
 */
#include "production/norms_from_sheets.h"

#include "runtime/file_switch.h"
#include "documents/stock_copy.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/material_loss.h"
#include "production/pair_reader.h"
#include "production/replacement_locks.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/text_format.h"

#include <cstring>
#include <unordered_map>

namespace {

// Summer leaves out type "Z" and the other season type "L"; a sheet of any other type is used in
// both.
bool InSeason(const tMaterialSheetHeader& sheet, bool summer) {
    std::string type = sheet.RecipeType.Get();
    return summer ? type != "Z" : type != "L";
}

class tNormBuild {
public:
    tNormBuild(tStockCopy& items, tFileSwitch& run)
        : Items(items), Headers(run.Stage(kNormHeaderFile)), Rows(run.Stage(kNormRowFile)) {}

    int32_t NormsWritten = 0;

    void Add(const tMaterialSheetHeader& sheet, const std::vector<tMaterialSheetRow>& sheetRows) {
        tNormHeader norm{};
        norm.Warehouse = sheet.Warehouse;
        norm.Product = sheet.Product;
        norm.Name = sheet.Name;
        norm.Unit = sheet.Unit;
        int32_t product = Items.Find(sheet.Warehouse.Get(), sheet.Product.Get());
        // A product missing from the stock still gets its norm, with question marks for the
        // nomenclature.
        norm.Nomenclature.Set(product > 0 ? Items.Read(product).Nomenclature.Get() : std::string("?????????"));
        norm.ProductionDays = 0;
        norm.ProductType.Set(" ");
        norm.RowCount = static_cast<uint16_t>(sheetRows.size());
        // Addresses count rows, not bytes: norms of 3, 2 and 4 rows start at 0, 3 and 5.
        // RowsWritten therefore moves on only after the header has taken its value.
        norm.FirstRow = RowsWritten;
        for (const tMaterialSheetRow& sheetRow : sheetRows) {
            tNormRow row{};
            row.RowType.Set(" ");
            row.Warehouse = sheetRow.Warehouse;
            row.ItemNo = sheetRow.ItemNo;
            double loss = LossOf(sheetRow.Warehouse.Get(), sheetRow.ItemNo.Get());
            double perProduct = sheetRow.PerProduct;
            // The loss is a percentage: 0.4 per product with a loss of 5 gives 40 + 2 = 42 per 100
            // products.
            row.Quantity = perProduct * 100 + perProduct * loss;
            Rows.Append(&row, sizeof row);
        }
        Headers.Append(&norm, sizeof norm);
        RowsWritten += norm.RowCount;
        ++NormsWritten;
    }

    double LossOf(const std::string& warehouse, const std::string& itemNo) {
        // The 0 is entered before the search, so a material not found in stock keeps a loss of 0
        // and is not searched for again.
        auto [at, added] = Losses.try_emplace(warehouse + itemNo, 0.0);
        if (added) {
            int32_t found = Items.Find(warehouse, itemNo);
            if (found > 0) at->second = MaterialLoss(Items.Read(found));
        }
        return at->second;
    }

private:
    tStockCopy& Items;
    // By warehouse + item: the sheets share few materials, each looked up once.
    std::unordered_map<std::string, double> Losses;
    tStagedFile& Headers;
    tStagedFile& Rows;
    int32_t RowsWritten = 0;
};

}  // namespace

void NormsFromMaterialSheets() {
    if (FileLength(DataPath("sk03.dta")) < 0)
        return ShowWarning("Práce v systému RAVORO se zahajuje akcí Atualizace skl. položek"_cp);
    if (FileLength(DataPath(kMaterialSheetRowFile)) < 1) return ShowWarning("Nejsou materiálové listy"_cp);
    // Any non-empty value of this parameter selects the summer sheets.
    bool summer = !GetJobParamIn(DataPath(""), "SKLETNOR").empty();
    tStockCopy items;
    if (!items.OpenItems()) return;
    const tPair& norms = PairOf(tPairKind::Norms);
    // The caller's lock on RMxxx.DTA keeps the norm sort out: what a crashed one left is ours.
    if (SwitchLeftovers(norms.SwitchName)) RecoverFileSwitch(norms.SwitchName);
    tPairFile<tMaterialSheetHeader> sheets;
    tWaitWindowShown wait(" Vytvářím normy spotřeby"_cp);
    tFileSwitch run(norms.SwitchName);
    tNormBuild build(items, run);
    sheets.ForEachHeader([&](int32_t, const void* bytes) {
        tMaterialSheetHeader sheet;
        std::memcpy(static_cast<void*>(&sheet), bytes, sizeof sheet);
        if (IsDeletedHeader(sheets.Pair(), &sheet) || !InSeason(sheet, summer)) return;
        // A block outside the row file reads as no rows: such a sheet makes no norm either.
        std::vector<tMaterialSheetRow> rows = sheets.Rows(sheet);
        if (!rows.empty()) build.Add(sheet, rows);
    });
    // Sheets and stock have been read to the end, so both are let go before the norm files are
    // taken.
    sheets.Release();
    items.Close();
    // The index describes the old headers. Its removal and both keys are tied to the switch, so
    // they change together with the pair.
    run.DeleteAfter(norms.IndexFile);
    run.SetDataKeyAfter(norms.CounterKey, FormatPicD("#####", build.NormsWritten));
    run.SetDataKeyAfter(norms.FlagKey, "A");
    // The norm files are locked only for the replacement itself, not during the long build. If
    // either is in use, the function returns without the commit and the old norms stay.
    tReplacementLocks locks;
    for (const char* file : {norms.HeaderFile, norms.RowFile})
        if (!locks.Take(DataPath(file))) return ShowWarning("Se souborem se pracuje"_cp);
    run.Commit();
}
