/*
 * Supplies the starting look of the editors and loads a window's look over it. The caller's values
 * go into the globals first, the stored settings are read on top, and the two colours are copied
 * back out.
 */
#include "framework/editor_look.h"

#include "framework/text_font.h"

// ProcessEditorKey tests this key before gAdvanceKey2, so if both were equal this one's branch
// would run.
uint16_t gAdvanceKey1 = vkEnter;
uint16_t gAdvanceKey2 = vkTab;
std::string gEditorFontName = "Ms Sans Serif";
std::string gEditorFontStyle = "Normal";
std::string gEditorFontSize = "8";
tColor gEditorFontColour = clBlack;
tColor gEditorPaper = clWhite;
int gEditorRowHeight = 18;
int gEditorCharWidth = 8;

void LoadEditorFont(const std::string& formKey, tColor& fontColour, tColor& paper, const std::string& fontName,
                    const std::string& fontStyle, const std::string& fontSize) {
    // Row height and character width are not passed in, so they keep what the previous window
    // left.
    gEditorFontColour = fontColour;
    gEditorPaper = paper;
    gEditorFontName = fontName;
    gEditorFontStyle = fontStyle;
    gEditorFontSize = fontSize;
    gSharedTextFont = ReadStoredLook(formKey, "A", {gEditorRowHeight, gEditorCharWidth, gEditorFontName,
                                                    gEditorFontStyle, gEditorFontSize, gEditorFontColour,
                                                    gEditorPaper});
    if (!gSharedTextFont) LeaveSharedLook();
    fontColour = gEditorFontColour;
    paper = gEditorPaper;
}
