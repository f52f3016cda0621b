#pragma once
// The font of the text-mode windows (lists, pick lists, options), shared by all of them from
// par\Oknag.par when that file is set up, else from par\Okna2.par, per window key where the
// plain keys are empty.
#include "platform/ui/ui_basics.h"

#include <string>

class tForm;

extern std::string gTextFontName;   // "Ms Sans Serif"
extern std::string gTextFontStyle;  // "Normal", "Bold", "Italic" or "BoldItalic"
extern std::string gTextFontSize;   // "8"
extern tColor gTextFontColor;       // 0
extern tColor gTextFontPaper;       // 0xFFFFFF
extern bool gSharedTextFont;        // the font came from par\Oknag.par

// Reads the font and the cell size (gRowHeight, gCharWidth); fontColor and paperColor go in as
// the defaults and come back as read.
void LoadTextFont(const std::string& windowKey, tColor& fontColor, tColor& paperColor);
// The pick and options lists take the shared font when there is one.
void ApplySharedTextFont(tForm& form);
// A stored style word ("Normal", "Bold", "Italic", "BoldItalic") into the font; any other word
// leaves the style as it is.
void ApplyFontStyleWord(const std::string& word, tFont& font);
