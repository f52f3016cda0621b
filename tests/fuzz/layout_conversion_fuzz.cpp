// A layout conversion of a file another version of the suite wrote, by descriptions an
// installation keeps in the program folder's dlib\: the pieces are the old description, the new
// description and the old file. The file is converted in place, or left as it was.
#include "runtime/folders.h"
#include "runtime/layout_conversion.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

const tFuzzTarget kLayoutConversionTarget("layout_conversion", [](const std::string& input) {
    std::vector<std::string> pieces = FuzzPieces(input);
    pieces.resize(3);
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Program / "dlib" / "stary.pol", pieces[0]);
    box.Write(box.Program / "dlib" / "novy.pol", pieces[1]);
    box.Write(box.Data / "soubor.dta", pieces[2]);
    ConvertDataFile(DataPath("soubor.dta"), "", ProgPath("\\dlib\\stary.pol"), ProgPath("\\dlib\\novy.pol"));
    // The optional form of the name, as the registers convert files that may be missing.
    ConvertDataFile(DataPath("jiny,dta"), "", ProgPath("\\dlib\\stary.pol"), ProgPath("\\dlib\\novy.pol"));
});

}  // namespace
