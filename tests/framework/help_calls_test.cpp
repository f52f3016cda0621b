/*
 * Checks the way from a help source or a report file to the viewer window. ShowHelpTopic writes
 * the help text as a report, finds the title asked for and opens the viewer on that line;
 * ShowReport and ShowReportInSecondViewer open an existing report. Test viewers stand in for the
 * real windows and note what was loaded and how often they were shown, and the queued keys end the
 * showings.
 */
#include "framework/framework_dialogs.h"
#include "framework/help_calls.h"
#include "framework/help_topics.h"

#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/folders.h"
#include "tests/golden_bytes.h"
#include "test_viewer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The folder caches are cleared before and after, because each test works in a new current folder.
class tHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFolderCaches();
        InstallReportFiles();
        InstallFrameworkDialogs();
    }
    void TearDown() override {
        // The viewers are members of the fixture, so the global hooks must let go of them before
        // they are destroyed.
        SetHelpWindows(nullptr);
        SetReportOutput(nullptr);
        ResetFolderCaches();
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder.Path / name, std::ios::binary) << bytes;
    }
    bool Logged(const std::string& entry) const {
        return std::find(ui.Log.begin(), ui.Log.end(), entry) != ui.Log.end();
    }

    // Members are destroyed in reverse order, so the temporary folder goes last, after the viewers
    // and the screen.
    tTempCurrentFolder folder;
    tHeadless ui;
    tTestViewers viewers;
};

// The search ignores case and accents and takes the first title that begins with the topic: "prij"
// finds "Příjem zboží" before "Prijmy".
TEST_F(tHelpTest, TheTopicOpensAtTheFirstMatchingTitleInThe80ColumnHelpReport) {
    Write("sklad.hlp", "@ pro autory\r\n"
                       "$Příjem zboží\r\n"_cp
                       "Příjem zapíšete klávesou [f4].\r\n"_cp
                       "[] a [neuzavřená\r\n"_cp
                       "$Prijmy\r\n"
                       "Viz [prijmy] a [x]y\r\n");
    ui.Key(vkEscape);
    ShowHelpTopic("sklad", "prij");
    // The whole report is compared byte for byte, including how lines with empty or unclosed
    // brackets come out.
    EXPECT_BYTES(ReadBytes(folder.Path / "help.TXT"), GoldenBytes("framework/help.txt"));
    EXPECT_EQ(GetReg(kWindowFile, "fPozri Index"), "     2");
    EXPECT_EQ(viewers.Loads, (std::vector<std::string>{"help.txt 1"}));
    EXPECT_EQ(viewers.Windows[0].Texts[1].substr(0, 12), "Příjem zboží"_cp);

    ui.Key(vkEscape);
    ShowHelpTopic("sklad", "Nic takového"_cp);
    EXPECT_EQ(GetReg(kWindowFile, "fPozri Index"), "     1") << "a missing topic opens the first line";
    // No key is queued here, as no viewer should open and wait for one. The count stays at the two
    // loads made before.
    ShowHelpTopic("chybi", "prij");
    EXPECT_EQ(viewers.Loads.size(), 2u) << "a missing help file shows nothing";
}

// A pair of brackets around a word disappears and the word is put in capitals. An empty pair or a
// bracket without its partner turns into blanks. Accented letters keep their case, as "č1" shows.
TEST_F(tHelpTest, BracketsShowTheWordInCapitals) {
    struct Case {
        std::string line, shown;
    };
    for (const Case& c : std::vector<Case>{{"a [f4] b", "a F4 b"},
                                           {"[]x", "  x"},
                                           {"a [b", "a  b"},
                                           {"[č1] [ab]"_cp, "č1 AB"_cp},
                                           {"x]y[z", "x y z"}})
        EXPECT_EQ(ShowBrackets(c.line), c.shown) << c.line;
}

// Runs the lengths 0, 1 and 2, all below the limit; the queued Enter answers the message.
TEST_F(tHelpTest, AReportUnder3BytesGivesTheMessageAndNoViewer) {
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab")}) {
        Write("SK41.txt", bytes);
        ui.Key(vkEnter);
        ShowReport("SK41");
    }
    EXPECT_TRUE(Logged("message: " + "Prázdná tisková sestava"_cp));
    EXPECT_TRUE(viewers.Loads.empty());
}

// F10 does not end the loop, so the viewer is shown a second time and Esc then ends it. The next
// call needs one showing more, which brings the count to 3.
TEST_F(tHelpTest, TheViewerIsShownAgainUntilEscOrEnter) {
    Write("SK41.txt", "abc\r\n");
    TfTestViewer& viewer = viewers.Windows[1];
    ui.Key(vkF10).Key(vkEscape);
    ShowReportInSecondViewer("SK41");
    EXPECT_EQ(viewer.Showings, 2);
    EXPECT_EQ(viewer.CurrentRecord, -1);
    EXPECT_TRUE(viewer.NoSearchWrap);
    EXPECT_EQ(viewers.Loads, (std::vector<std::string>{"SK41.txt 2"}));

    ui.Key(vkEnter);
    ShowReportInSecondViewer("SK41");
    EXPECT_EQ(viewer.Showings, 3) << "Enter ends the showing as well";
    EXPECT_EQ(viewer.LastKey, vkEnter);
}

}  // namespace
