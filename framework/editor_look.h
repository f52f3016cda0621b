#pragma once
// The look of the record editors and the parameter windows, shared by all of them for the whole
// run: the two keys that advance to the next field, the font, the colours and the cell size.
// A window loads it when it builds its editor: from par\Oknag.par when the installation's
// standard look is set up there, else from par\Okna2.par, where a plain key set for all windows
// wins over the window's own.
#include "platform/ui/ui_basics.h"

#include <cstdint>
#include <string>

extern uint16_t gAdvanceKey1;         // Enter
extern uint16_t gAdvanceKey2;         // Tab
extern std::string gEditorFontName;   // "Ms Sans Serif"
extern std::string gEditorFontStyle;  // "Normal", "Bold", "Italic" or "BoldItalic"
extern std::string gEditorFontSize;   // "8", in points
extern tColor gEditorFontColour;      // black
extern tColor gEditorPaper;           // white
extern int gEditorRowHeight;          // 18 pixels
extern int gEditorCharWidth;          // 8 pixels

// The caller's values first, then what the settings files hold (keys "VyskaFontuA",
// "SirkaFontuA", "FontNameA", "FontStyleA", "FontSizeA", "FontColorA", "FontPaperA"). Sets
// gSharedTextFont; a window's own look deletes a leftover par\Oknag.par. fontColour and paper
// come back as loaded; the caller takes the rest from the globals.
void LoadEditorFont(const std::string& formKey, tColor& fontColour, tColor& paper, const std::string& fontName,
                    const std::string& fontStyle, const std::string& fontSize);
