// The consignment store's exchange files as the supplier and the partner send them (pieces, in
// this order: a received delivery-note file, a store file, the partner's issue list, a file of
// the invoicing folder), each run of the window taken with the proposed numbers: receive,
// issue, the invoicing list.
#include "documents/consignment.h"
#include "framework/warehouse_state.h"
#include "runtime/params.h"
#include "stock/stock_item.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/record_bytes.h"

namespace {

tStockItem StoreItem(const char* number) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00111");
    item.ItemNo.Set(number);
    item.Quantity = 5;
    item.Price = 100;
    item.Value = 500;
    return item;
}

const tFuzzTarget kConsignmentTarget("consignment", [](const std::string& input) {
    std::vector<std::string> pieces = FuzzPieces(input);
    pieces.resize(4);
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Data / kWarehouseStateFile, Bytes(std::vector{NewWarehouseState()}));
    box.Write(box.Data / "sk03.dta", Bytes(std::vector{StoreItem("000001234"), StoreItem("000005678")}));
    fs::path exchange = box.Drive('K');
    const char* folders[] = {"PRIJ", "KONS", "VYDEJ", "FAKT"};
    const char* keys[] = {"Prijate", "Konsig", "Vydej", "kFakturaci"};
    const char* files[] = {"dl0117.txt", "dl0105.txt", "vydej.csv", "dl0106.txt"};
    for (std::size_t k = 0; k < 4; ++k) {
        box.Write(exchange / folders[k] / files[k], pieces[k]);
        SetReg("par\\sklad.par", keys[k], std::string("K:\\") + folders[k] + "\\");
    }
    box.Write(box.Temp / "root" / "d2" / "sorfa.txt", "earlier\r\n");
    tFuzzScreen screen;
    // A receive asks the first number once, an issue once per store file: the received one and
    // the seed's; the invoicing list is shown, then the window closed.
    screen.Click("bPrijRun").Key(vkEnter).Click("bVydejRun").Key(vkEnter).Key(vkEnter);
    screen.Click("bFaktRun").Key(vkEscape).Key(vkEscape);
    TfKonsig konsig;
    konsig.ShowModal();
});

}  // namespace
