// Price lists from spreadsheet files as customers deliver them into the data folder (the named
// pieces: "<name>.csv" for the import of every *.csv, "tavnier.csv" for the fixed warehouse's):
// each file imported whole or refused in the import's words, the other files imported as usual.
#include "stock/price_list_imports.h"
#include "tests/fuzz/fuzz_data_folder.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

bool DataFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

const tFuzzTarget kPriceListCsvTarget("price_list_csv", [](const std::string& input) {
    WriteSmallDataFolder();
    for (const tFuzzFile& file : FuzzFiles(input))
        if (DataFileName(file.Name)) FuzzSandbox().Write(FuzzSandbox().Data / file.Name, file.Bytes);
    tFuzzScreen screen;
    ImportTavnierPriceList();
    ImportCsvPriceLists();
});

}  // namespace
