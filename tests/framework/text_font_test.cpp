/*
 * Checks that LoadTextFont takes font name, character width and colours from settings, leaves
 * unset values alone, and sets gSharedTextFont once par\Oknag.par supplies values.
 */
#include "framework/text_font.h"

#include "dialog_fixture.h"
#include "runtime/params.h"

#include <fstream>

namespace {

class tTextFontTest : public tDialogTest {
protected:
    // The loaded font lives in globals that outlast a test, so they are put back here; otherwise a
    // later test in the same process would start with Courier and width 9.
    void TearDown() override {
        gRowHeight = 18;
        gCharWidth = 8;
        gTextFontName = "Ms Sans Serif";
        gTextFontSize = "8";
        gSharedTextFont = false;
        tDialogTest::TearDown();
    }
};

}  // namespace

TEST_F(tTextFontTest, WindowKeysStandInForEmptyPlainKeysUnlessTheSharedLookIsSet) {
    SetReg("par\\Okna2.par", "FontName", "Courier");
    SetReg("par\\Okna2.par", "fSK SirkaFontu", "9");
    SetReg("par\\Okna2.par", "fSK FontColor", "255");
    tColor font = 0x123456, paper = 0xABCDEF;
    LoadTextFont("fSK", font, paper);
    EXPECT_EQ(gTextFontName, "Courier");
    EXPECT_EQ(gCharWidth, 9);
    EXPECT_EQ(gRowHeight, 18) << "nothing set: unchanged";
    EXPECT_EQ(font, 255u);
    EXPECT_EQ(paper, 0xABCDEFu) << "what came in stays";
    EXPECT_FALSE(gSharedTextFont);

    SetReg("par\\Oknag.par", "VyskaFontu", "20");
    SetReg("par\\Oknag.par", "FontSize", "10");
    LoadTextFont("fSK", font, paper);
    EXPECT_EQ(gRowHeight, 20);
    EXPECT_EQ(gTextFontSize, "10");
    EXPECT_TRUE(gSharedTextFont);
}
