#pragma once
// Windows on paper: the visible controls of a form drawn on a printer page at the printer's
// scale (labels, edits and memos in their fonts, pictures stretched), and the picture of a
// window as the screen shows it, printed or saved as a JPEG.
#include "platform/print/print_page.h"
#include "platform/ui/form.h"

#include <string>

// Printer dots per screen pixel; forms are laid out for 100 pixels an inch.
extern double gPrinterScaleX, gPrinterScaleY;
// The spacing steps of letter-spaced printing (Tag modes 2 and 3).
extern int gPrintStepWide, gPrintStepNarrow;
// Sets the scale and the steps from the printer's resolution (a fixed 600 dpi).
void InitPrinterScale();

// The print mode (Tag div 10 mod 10) and the character pitch in points (Tag div 100000 mod 100).
struct tPrintTag {
    int Mode = 0, Pitch = 0;
};
tPrintTag DecodePrintTag(int tag);

// The text one character every step dots; the narrow letters stand a third of a step further
// right, so that they look centred in their cell.
void PrintTextSpaced(tPrintPage& page, const tPrintFont& font, int x, int y, int step, const std::string& text);
// The picture stretched into the rectangle; false when there is no picture.
bool StretchDrawDib(tPrintPage& page, const tRect& dots, const tPicture& picture);

// The form's visible controls on the page; offsets in dots, factors multiply the scale.
void DrawFormControls(tForm& form, tPrintPage& page, int offsetX, int offsetY, double factorX, double factorY);
// The form as one page on the default printer.
void PrintFormControls(tForm& form, int offsetX, int offsetY, double factorX, double factorY);

// The window's whole content as the screen would show it, width x height pixels.
tPicture FormPicture(tForm& form, int width, int height);
// The form as a JPEG picture, all of its content also when it is taller than the screen; mode 1
// makes it at least 600 pixels tall. Scrambled when the output is.
void SaveWindowImage(tForm& form, const std::string& file, int mode);
// The print dialog, with "PDF soubor"; true with the printer chosen.
bool ChoosePrintTarget(std::string& printer);
// One job of one page: the picture stretched into the rectangle of dots; "PDF soubor" writes
// pdfFile (a program path).
void PrintPictureInto(const tPicture& picture, const tRect& dots, const std::string& printer, const std::string& title,
                      const std::string& pdfFile);
// The print dialog, then the window's picture on the chosen printer.
void PrintWindowPicture(tForm& form);
