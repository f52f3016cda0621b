// The waste-code list koodp.dta and the handling methods zpnak.dta, as the suite's code-list
// editor or another version left them (pieces: koodp.dta, zpnak.dta): the report's look-ups by
// halving, and the code-list window, which re-sorts the list when it closes.
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"
#include "waste/waste_code_lists.h"
#include "waste/waste_code_register.h"

namespace {

const tFuzzTarget kWasteCodeListsTarget("waste_code_lists", [](const std::string& input) {
    std::vector<std::string> pieces = FuzzPieces(input);
    pieces.resize(2);
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Data / "koodp.dta", pieces[0]);
    box.Write(box.Data / "zpnak.dta", pieces[1]);
    {
        tWasteCodeLists lists;
        lists.Open(true);
        for (const char* code : {"150101 O ", "000000000", "         ", "999999 N "}) {
            lists.WasteCodeName(code);
            lists.HasWasteCode(code);
        }
        for (const char* key : {"R1  1", "D10 2", "     "}) {
            lists.HandlingDescription(key);
            lists.HasHandlingMethod(key);
        }
        lists.Close();
    }
    tFuzzScreen screen;
    screen.Key(vkEnd).Key(vkHome).Key(vkEscape);
    EditWasteCodes();
});

}  // namespace
