#pragma once
// The common dialogs as our own windows. Execute() shows the dialog modally and returns true
// when the user accepted it; the result is then in the dialog's fields.
#include "platform/codepage.h"
#include "platform/ui/ui_basics.h"

#include <string>
#include <vector>

// Picks one of a list of named colours; the colour given is offered first when it is not one.
class tColorDialog {
public:
    tColor Color = clBlack;
    bool Execute();
};

// Name, size, style and colour of a font. A terminal shows only bold and the colour; the rest
// is kept as chosen.
class tFontDialog {
public:
    tFont Font;
    bool Execute();
};

// Chooses one of the printers the print system lists (lpstat); with none it says so and
// returns false.
class tPrintDialog {
public:
    std::string PrinterName;
    std::vector<std::string> ListCommand = {"lpstat", "-a"};  // lines that begin with a printer
    std::vector<std::string> Extra;  // choices offered after the printers (printing to a file)
    std::vector<std::string> Printers();  // asked from the print system at each call
    bool Execute();
};

// Chooses a file: folders are entered with Enter, a file is taken with Enter. Paths are host
// paths in UTF-8.
class tOpenDialog {
public:
    std::string Title = "Otevřít"_cp;
    std::string InitialDir;                // the current folder when empty
    std::string Filter = "*";              // masks separated by ';', e.g. "*.jpg;*.bmp"
    std::string FileName;                  // the chosen file, with its folder
    bool Execute();
};

// The named colours both the colour and the font dialogs offer.
struct tNamedColor {
    const char* Name;  // UTF-8
    tColor Value;
};
const std::vector<tNamedColor>& NamedColors();
