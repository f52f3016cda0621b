// The branch files that branches send to the central office, as a transfer, another version or
// a damaged diskette left them in the data folder (the named pieces "SKC3.NNN", a branch's items,
// and "SKREZ3.NNN", its reservations), and the central work files as a run cut off or another
// version left them ("=sk04c.wrk", its sort indexes "=sk04c.wr1" to "=sk04c.wr3", "=skrezc.wrk").
// As the central overviews do, the central files are built from the branch files when
// =sk04c.wrk is missing or empty; then the central items are browsed through each sort index
// and exported for a spreadsheet.
#include "backup/central_stock.h"
#include "framework/shell_state.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "stockreports/item_browse_export.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

bool BranchFileName(const std::string& name) {
    return (name.size() == 8 && name.starts_with("SKC3.")) || (name.size() == 10 && name.starts_with("SKREZ3."));
}

bool CentralWorkFileName(const std::string& name) {
    for (const char* work : {"=sk04c.wrk", "=sk04c.wr1", "=sk04c.wr2", "=sk04c.wr3", "=skrezc.wrk"})
        if (name == work) return true;
    return false;
}

struct tCentralMode {
    tCentralMode() {
        gCentralMode = true;
        gListingItemFile = "=sk04c.wrk";
    }
    ~tCentralMode() {
        gCentralMode = false;
        gListingItemFile = "sk03.dta";
    }
};

const tFuzzTarget kCentralStockTarget("central_stock", [](const std::string& input) {
    tFuzzSandbox& box = FuzzSandbox();
    for (const tFuzzFile& file : FuzzFiles(input)) {
        if (file.Name.find('/') != std::string::npos) continue;
        if (BranchFileName(file.Name)) box.Write(box.Data / file.Name, file.Bytes);
        if (CentralWorkFileName(file.Name)) box.Write(box.Start / file.Name.substr(1), file.Bytes);
    }
    tFuzzScreen screen;
    if (FileLength(DataPath("=sk04c.wrk")) < 1) CombineCentralStock();
    if (FileLength(DataPath("=sk04c.wrk")) < 1) return;
    tCentralMode central;
    screen.Key(vkEnd).Key(vkF1, ssAlt).Key(vkF2, ssAlt).Key(vkHome).Key(vkF3, ssAlt).Key(vkEscape);
    BrowseStockItems();
    ExportStockItemsText();
});

}  // namespace
