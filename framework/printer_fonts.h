#pragma once
// The three printer font files of a workstation, "norm.fnt", "12zn.fnt" and "cond.fnt" in the
// current folder: parameter text files written for a 300-dpi printer (Height, Width, Weight,
// Italic, Underline, FaceName and the rest of a font description). The report printing reads
// them and the print-font window edits them.
#include <string>

// In the order of the densities: 80, 100 and 130 characters a line.
inline constexpr const char* kPrinterFontFiles[] = {"norm.fnt", "12zn.fnt", "cond.fnt"};

// A workstation whose norm.fnt is missing or shorter than 200 bytes gets the three files of the
// installation, from the folder "2\" of the program folder.
void EnsurePrinterFontFiles();

struct tPrinterFontFile {
    int Height = 0, Width = 0, Weight = 0;
    bool Italic = false, Underline = false, StrikeOut = false;
    std::string FaceName;
};

// name is "norm", "12zn" or "cond"; missing keys read as 0 and an empty face.
tPrinterFontFile ReadPrinterFontFile(const std::string& name);
