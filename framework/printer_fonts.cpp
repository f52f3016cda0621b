/*
 * Supplies a workstation with its printer font files and reads one of them, key by key, into a
 * tPrinterFontFile.
 */
#include "framework/printer_fonts.h"

#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"

void EnsurePrinterFontFiles() {
    // The first file answers for all three: when it is long enough, nothing is copied, even if
    // another one is missing.
    if (FileLength(kPrinterFontFiles[0]) >= 200) return;
    for (const char* name : kPrinterFontFiles) CopyFile(ProgPath(std::string("2\\") + name), name);
}

tPrinterFontFile ReadPrinterFontFile(const std::string& name) {
    std::string file = name + ".fnt";
    auto number = [&](const char* key) { return StrToInt0(GetReg(file, key)); };
    tPrinterFontFile font;
    font.Height = number("Height");
    font.Width = number("Width");
    font.Weight = number("Weight");
    font.Italic = number("Italic") != 0;
    font.Underline = number("Underline") != 0;
    font.StrikeOut = number("StrikeOut") != 0;
    font.FaceName = GetReg(file, "FaceName").substr(0, 31);
    return font;
}
