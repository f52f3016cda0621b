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

// The seven values of a stored look, each read under its word + a suffix ("" for the text
// windows, "A" for the editors); a value that is empty on file leaves its target as it is.
struct tLookTargets {
    int& RowHeight;
    int& CharWidth;
    std::string& FontName;
    std::string& FontStyle;
    std::string& FontSize;
    tColor& FontColor;
    tColor& FontPaper;
};
// From par\Oknag.par without a window prefix when that file holds a look (the result is then
// true), else from par\Okna2.par: the plain word first, windowKey + " " + word where it is empty.
bool ReadStoredLook(const std::string& windowKey, const std::string& suffix, const tLookTargets& targets);
// The pick and options lists take the shared font when there is one.
void ApplySharedTextFont(tForm& form);
// How the look settings are written: colours "-@@@@@@@@@@@", font sizes "@@@@-", cell sizes
// "###", the style as a word ("Normal", "Bold", "Italic", "BoldItalic").
std::string LookColourText(tColor colour);
std::string LookSizeText(int size);
std::string LookCellText(int pixels);
std::string FontStyleWord(unsigned style);
// A window's own look replaces the shared one from now on: par\Oknag.par goes.
void LeaveSharedLook();

// A stored style word ("Normal", "Bold", "Italic", "BoldItalic") into the font; any other word
// leaves the style as it is.
void ApplyFontStyleWord(const std::string& word, tFont& font);
