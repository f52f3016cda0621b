// The tab-separated text files that the outside production system leaves on drive H: (the named
// pieces "vydejka.txt" and "prijemNN.txt"), imported as issue and receipt lines with the dates
// and the drive offered: each file taken whole or refused by file and line.
#include "documents/text_imports.h"
#include "tests/fuzz/fuzz_data_folder.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

#include <cctype>

namespace {

bool ReceiptFileName(const std::string& name) {
    return name.size() == 12 && name.starts_with("prijem") && name.ends_with(".txt") && std::isdigit(static_cast<unsigned char>(name[6])) &&
           std::isdigit(static_cast<unsigned char>(name[7]));
}

const tFuzzTarget kTextImportsTarget("text_imports", [](const std::string& input) {
    WriteSmallDataFolder();
    fs::path drive = FuzzSandbox().Drive('H');
    for (const tFuzzFile& file : FuzzFiles(input)) {
        if (file.Name == "vydejka.txt") FuzzSandbox().Write(drive / "vydejka" / file.Name, file.Bytes);
        if (ReceiptFileName(file.Name)) FuzzSandbox().Write(drive / "prijem" / file.Name, file.Bytes);
    }
    tFuzzScreen screen;
    screen.Key(vkF2).Key(vkF2).Key(vkF2);  // the date and the drive of the issues, the date of the receipts
    ImportIssueLinesFromText();
    ImportReceiptLinesFromText();
});

}  // namespace
