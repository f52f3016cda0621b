// The branch files that branches send to the central office, as a transfer, another version or
// a damaged diskette left them in the data folder: the named pieces "SKC3.NNN" (a branch's items)
// and "SKREZ3.NNN" (its reservations). The central files are built from them, then the central
// items browsed through each of their sort indexes.
#include "backup/central_stock.h"
#include "framework/shell_state.h"
#include "stockreports/item_browse_export.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

bool BranchFileName(const std::string& name) {
    return (name.size() == 8 && name.starts_with("SKC3.")) || (name.size() == 10 && name.starts_with("SKREZ3."));
}

struct tCentralMode {
    tCentralMode() { gCentralMode = true; }
    ~tCentralMode() { gCentralMode = false; }
};

const tFuzzTarget kCentralStockTarget("central_stock", [](const std::string& input) {
    for (const tFuzzFile& file : FuzzFiles(input))
        if (BranchFileName(file.Name) && file.Name.find('/') == std::string::npos)
            FuzzSandbox().Write(FuzzSandbox().Data / file.Name, file.Bytes);
    tFuzzScreen screen;
    CombineCentralStock();
    if (!fs::exists(FuzzSandbox().Data / "=sk04c.wrk")) return;
    tCentralMode central;
    screen.Key(vkEnd).Key(vkF1, ssAlt).Key(vkF2, ssAlt).Key(vkHome).Key(vkF3, ssAlt).Key(vkEscape);
    BrowseStockItems();
});

}  // namespace
