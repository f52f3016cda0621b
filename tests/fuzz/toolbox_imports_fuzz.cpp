// The files that customers deliver to the service toolbox's take-overs, each button of them run
// on what lies there: the named pieces "sklad2.csv", "sklad.csv", "PolFranc.csv" (the start
// folder; "sklad.csv" also in the data folder), "stav.txt", "tavn.csv" and "sezcen.txt" (the data
// folder), over a data folder with items and a price list 001. A new item file is shown in the
// item lookup, which the script leaves.
#include "backup/toolbox/item_imports.h"
#include "backup/toolbox/toolbox_window.h"
#include "stock/price_list.h"
#include "stock/stock_item.h"
#include "tests/fuzz/fuzz_data_folder.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/record_bytes.h"

namespace {

tStockItem ImportItem(const char* warehouse, const char* number) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(number);
    return item;
}

void WriteImportFixture() {
    WriteSmallDataFolder();
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Data / "sk03.dta", Bytes(std::vector{ImportItem("00083", "000000123"), ImportItem("30093", "000000001"),
                                                       ImportItem("00001", "000000001")}));
    box.Write(box.Data / "skcn001.dta",
              Bytes(std::vector{PriceRow("30093", "000000001", 0, 12.5), PriceRow("00001", "000000002", 0, 1)}));
}

void PlaceImportFile(const tFuzzFile& file) {
    tFuzzSandbox& box = FuzzSandbox();
    if (file.Name == "sklad2.csv" || file.Name == "PolFranc.csv" || file.Name == "sklad.csv")
        box.Write(box.Start / file.Name, file.Bytes);
    if (file.Name == "sklad.csv" || file.Name == "stav.txt" || file.Name == "tavn.csv" || file.Name == "sezcen.txt")
        box.Write(box.Data / file.Name, file.Bytes);
}

const tFuzzTarget kToolboxImportsTarget("toolbox_imports", [](const std::string& input) {
    WriteImportFixture();
    for (const tFuzzFile& file : FuzzFiles(input)) PlaceImportFile(file);
    tFuzzScreen screen;
    FuzzMessages().DefaultAnswer = true;  // "Opravdu provést"
    for (int k = 0; k < 4; ++k) screen.Key(vkEscape);
    TfSOS& form = fSOS();
    for (tToolboxAction action : {bFrPolClick, Button8Click, Button10Click, bCenikyClick, bCenik30093Click, bQRDClick,
                                  bQRD2Click, bSorfaCSVClick, bquarnClick})
        action(form);
});

}  // namespace
