/*
 * Checks where LoadEditorFont takes the editor's look from: the shared file Oknag.par if it holds
 * a real look, otherwise Okna2.par, with the caller's values for what is missing. Colours come
 * back through the reference arguments, the rest through globals.
 */
#include "framework/editor_look.h"
#include "framework/text_font.h"

#include "dialog_fixture.h"
#include "runtime/params.h"

#include <fstream>

namespace {

class tEditorLookTest : public tDialogTest {
protected:
    // The loader writes into globals, so they are put back for the next test.
    void TearDown() override {
        gEditorRowHeight = 18;
        gEditorCharWidth = 8;
        gSharedTextFont = false;
        tDialogTest::TearDown();
    }
};

}  // namespace

// Paper has both keys and the plain 255 wins over 65280; size has only the window's own key and
// gives 12; font colour has none and stays as passed.
TEST_F(tEditorLookTest, PlainKeysWinOverTheWindowsOwnAndTheCallersValuesFillTheRest) {
    SetReg("par\\Okna2.par", "FontPaperA", "255");
    SetReg("par\\Okna2.par", "fSK FontPaperA", "65280");
    SetReg("par\\Okna2.par", "fSK FontSizeA", "12");
    SetReg("par\\Okna2.par", "fSK FontPaper", "1");  // the text windows' key
    std::ofstream("par/Oknag.par") << "x";  // too short to be a look: deleted
    tColor font = 0x123456, paper = 0xABCDEF;
    LoadEditorFont("fSK", font, paper, "Courier", "Bold", "9");
    EXPECT_EQ(paper, 255u);
    EXPECT_EQ(font, 0x123456u);
    EXPECT_EQ(gEditorFontSize, "12");
    EXPECT_EQ(gEditorFontName, "Courier");
    EXPECT_EQ(gEditorFontStyle, "Bold");
    EXPECT_FALSE(gSharedTextFont);
    EXPECT_FALSE(std::filesystem::exists("par/Oknag.par"));

    // Reset because the first call overwrote it.
    paper = 0xABCDEF;
    LoadEditorFont("", font, paper, "Courier", "Bold", "9");
    EXPECT_EQ(paper, 255u);
}

TEST_F(tEditorLookTest, TheSharedLookIsReadWithoutAnyWindowKey) {
    SetReg("par\\Okna2.par", "fSK VyskaFontuA", "25");
    SetReg("par\\Oknag.par", "VyskaFontuA", "22");
    SetReg("par\\Oknag.par", "FontNameA", "Arial");
    tColor font = 0, paper = 0xFFFFFF;
    // Row height is 22 from the shared file; the window's own 25 is ignored.
    LoadEditorFont("fSK", font, paper, "Courier", "Normal", "8");
    EXPECT_EQ(gEditorRowHeight, 22);
    EXPECT_EQ(gEditorFontName, "Arial");
    EXPECT_TRUE(gSharedTextFont);
    EXPECT_TRUE(std::filesystem::exists("par/Oknag.par"));
}
