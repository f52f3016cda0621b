/*
 * Plays scripted keys against the report viewer and compares the report files on disk with a model
 * kept in the test. Calls on ui queue keys and checks; ShowReport then opens the viewer, plays
 * them and returns when it closes, so a script has to be queued first and end with the keys that
 * close the viewer. Reports lie in the start folder, reached by WriteHere and ReadHere, while
 * exported files go to the data folder, reached by WriteBytes and ReadBytes.
 */
#include "tests/reports/viewer_fixture.h"

#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_files.h"

#include <gtest/gtest.h>

namespace {

// Columns of a line without its line end; on disk a line takes kWidth + 2 bytes.
constexpr int kWidth = 80;

// Three pages, their first lines carrying the page number after "List:".
std::vector<std::string> ThreePages() {
    return {"\fSestava zkušební      List: 1"_cp,
            "Čena celkem 100 Kč"_cp,
            "\x0e" "wide \x0f" "cond \x12" "normal",
            "řádek 4"_cp,
            "\fSestava zkušební      List: 2"_cp,
            "řádek 6"_cp,
            "řádek 7"_cp,
            "\fSestava zkušební      List: 3"_cp,
            "řádek 9"_cp,
            "řádek 10"_cp};
}

}  // namespace

TEST_F(tViewerTest, FindsPagesAndWordsAndShowsPageBreaksAndControlCharacters) {
    WriteHere("ZKUS.txt", Stored(ThreePages(), kWidth, false));
    TfPozri& viewer = fPozri();
    ui.Key(vkF4).Text("2").Key(vkEnter).Do([&] { EXPECT_EQ(viewer.CurrentRecord, 5); })
        .Key(vkF4).Text("9").Key(vkEnter).Do([&] { EXPECT_EQ(viewer.CurrentRecord, 5) << "stops where it started"; })
        .Key(vkHome).Key(vkF3).Text("CENA").Key(vkF3)
        .Do([&] {
            EXPECT_EQ(viewer.CurrentRecord, 2);
            // A page's first line is a rule around its words, its form feed no character.
            std::string rule(3, kPageRule);
            EXPECT_TRUE(ui.ScreenContains(kPageRule + "Sestava zkušební      List: 1"_cp + rule)) << ui.Dump();
            EXPECT_FALSE(ui.ScreenContains("@")) << ui.Dump();
            EXPECT_TRUE(ui.ScreenContains("#wide ~cond ^normal")) << ui.Dump();
        })
        .Key(vkEscape);
    ShowReport("ZKUS");
    EXPECT_EQ(viewer.LastKey, vkEscape);
    // The viewer has closed by now, and -1 means that no record is current.
    EXPECT_EQ(viewer.CurrentRecord, -1);
    EXPECT_EQ(VisibleLine("\f   "), std::string(4, kPageRule)) << "a report's first line, the form feed alone";
}

TEST_F(tViewerTest, LineCommandsRewriteTheFile) {
    // The vector expected follows the file: each step makes the same change to it as the key makes
    // on disk, then compares the two. The steps therefore build on each other and cannot be
    // reordered.
    std::vector<std::string> lines = ThreePages();
    WriteHere("ZKUS.txt", Stored(lines, kWidth, false));
    // Reads the file again at each call, so a change held only in the viewer's memory would fail
    // the comparison.
    auto fileLines = [&] { return Lines(ReadHere("ZKUS.txt"), kWidth, false); };
    std::vector<std::string> expected;
    for (const std::string& line : lines) expected.push_back(Padded(line, kWidth));

    ui.Key(vkDown).Key(vkDown).Key('P').Do([&] {
        expected[2][0] = '\f';
        EXPECT_EQ(fileLines(), expected) << "P makes the line a page start";
    });
    ui.Key(vkF8).Do([&] {
        expected.erase(expected.begin() + 2);
        EXPECT_EQ(fileLines(), expected) << "F8 without marks deletes the current line";
    });
    ui.Key(vkHome).Key(vkInsert).Key(vkDown).Key(vkF8).Do([&] {
        // Line 1 marked, the cursor on line 3: both go.
        expected.erase(expected.begin() + 2);
        // The higher index was erased first, so index 0 still means the marked line.
        expected.erase(expected.begin());
        EXPECT_EQ(fileLines(), expected);
        EXPECT_EQ(fPozri().RecordCount, static_cast<int>(expected.size()));
        EXPECT_EQ(fPozri().MarkedCount, 0);
    });
    ui.Key(vkF7).Do([&] {
        // The position is read after F7 has run. Putting the blank at index at - 1 thus also
        // demands that the cursor stands on the new line, the old current line having moved down
        // by one.
        int at = fPozri().CurrentRecord;
        expected.insert(expected.begin() + at - 1, std::string(kWidth, ' '));
        EXPECT_EQ(fileLines(), expected) << "F7 inserts a blank line before the current one";
    });
    ui.Key(vkEscape);
    ShowReport("ZKUS");
    EXPECT_EQ(fPozri().LastKey, vkEscape);
    // A line takes 82 bytes on disk, so any remainder would mean that some command had written a
    // line of the wrong length.
    EXPECT_EQ(ReadHere("ZKUS.txt").size() % (kWidth + 2), 0u);
}

TEST_F(tViewerTest, ScrambledReportWithALineEndInsideALineKeepsItsLines) {
    std::vector<std::string> lines = ThreePages();
    // The first line's scrambled bytes hold CR LF at column 20.
    std::string stored1 = ScrambleText(Padded(lines[0], kWidth), gScrambleKey);
    // Writing CR LF into the scrambled bytes and unscrambling them gives the plain text that
    // scrambles to just these bytes. A reader that looks for the first line end would take the
    // line for 20 columns instead of 80.
    stored1[20] = 13;
    stored1[21] = 10;
    lines[0] = UnscrambleText(stored1, gScrambleKey);
    // Offset 0 was not touched, so the line must still begin a page.
    ASSERT_EQ(lines[0][0], '\f');
    WriteHere("ZKUS.txt", Stored(lines, kWidth, true));
    // Guards the setup: if the stored file had no line end at offset 20, the rest of the test
    // would prove nothing.
    ASSERT_EQ(ReadHere("ZKUS.txt").substr(20, 2), "\r\n");
    int count = 0;
    EXPECT_EQ(LineFileLengthFirst("ZKUS.txt", count), kWidth);
    EXPECT_EQ(count, 10);

    gScrambleOutput = true;
    TfPozri& viewer = fPozri();
    std::vector<std::string> expected;
    for (const std::string& line : lines) expected.push_back(Padded(line, kWidth));
    // The true makes Lines unscramble what it reads, while expected holds plain text. A line that
    // the viewer wrote without scrambling would therefore not match.
    auto fileLines = [&] { return Lines(ReadHere("ZKUS.txt"), kWidth, true); };
    ui.Do([&] {
          EXPECT_EQ(viewer.LineWidth, kWidth);
          EXPECT_TRUE(ui.ScreenContains("Čena celkem 100 Kč"_cp)) << ui.Dump();
      })
        .Key(vkF3).Text("cena").Key(vkF3).Do([&] { EXPECT_EQ(viewer.CurrentRecord, 2) << "found in the plain text"; })
        .Key(vkF7).Do([&] {
            expected.insert(expected.begin() + 1, std::string(kWidth, ' '));
            EXPECT_EQ(fileLines(), expected);
        })
        .Key(vkF8).Do([&] {
            // F7 left the cursor on the blank line it inserted, so F8 removes that line and the
            // text is as before.
            expected.erase(expected.begin() + 1);
            EXPECT_EQ(fileLines(), expected);
        })
        .Key(vkF7, ssCtrl).Key(vkEscape).Do([&] {
            // Ctrl+F7 adds one line with asterisks at index 1. It is taken out of this copy to
            // show that the other lines are untouched; expected is not changed, so from here on
            // the file has one line more than the model.
            std::vector<std::string> now = fileLines();
            ASSERT_EQ(now.size(), expected.size() + 1);
            EXPECT_NE(now[1].find("**********************"), std::string::npos) << now[1];
            now.erase(now.begin() + 1);
            EXPECT_EQ(now, expected);
            EXPECT_TRUE(ui.ScreenContains("Čena celkem 100 Kč"_cp)) << "plain on screen";
        })
        .Key(vkHome).Do([&] { EXPECT_EQ(ReadHere("ZKUS.txt").substr(20, 2), "\r\n"); });
    std::string before;
    // The content is stored when this step plays, after the edits above. Reading it outside the
    // lambda would take the file as it was before the first key.
    ui.Do([&] { before = ReadHere("ZKUS.txt"); })
        .Key(vkSpace, ssCtrl).Do([&] { EXPECT_NE(ReadHere("ZKUS.txt"), before); })
        .Key(vkSpace, ssAlt).Do([&] { EXPECT_EQ(ReadHere("ZKUS.txt"), before) << "Alt+Space undoes Ctrl+Space"; })
        .Key(vkEscape);
    ShowReport("ZKUS");
    EXPECT_TRUE(gScrambleOutput) << "the switch keeps its value";
}

TEST_F(tViewerTest, SpaceEditsTheLineInPlaceAndKeepsItScrambled) {
    gScrambleOutput = true;
    std::vector<std::string> lines = ThreePages();
    WriteHere("ZKUS.txt", Stored(lines, kWidth, true));
    auto line2 = [&] { return Lines(ReadHere("ZKUS.txt"), kWidth, true)[1]; };
    // The line editor starts in overwrite mode: "Ce" replaces "Če" and the rest stays in its
    // columns. Later Insert switches to inserting, so "+" moves the text right by one, and the
    // stored line is still 80 columns.
    ui.Key(vkDown).Key(vkSpace).ExpectTop("fEdituj").Text("Ce").Key(vkEnter)
        .Do([&] { EXPECT_EQ(line2(), Padded("Cena celkem 100 Kč"_cp, kWidth)) << "overwritten, same length"; })
        .Key(vkF6).Text("xx").Key(vkEscape)
        .Do([&] { EXPECT_EQ(line2(), Padded("Cena celkem 100 Kč"_cp, kWidth)) << "Esc keeps the line"; })
        .Key(vkF6).Key(vkInsert).Text("+").Key(vkDown)
        .Do([&] { EXPECT_EQ(line2(), Padded("+Cena celkem 100 Kč"_cp, kWidth)) << "Down confirms too"; });
    // Shift+F4 writes over the line in the record editor, drawn as a bare line of text.
    ui.Key(vkF4, ssShift).Do([&] {
          TfPozri& viewer = fPozri();
          // The editor form is created when needed; the assertion keeps the lines below from going
          // through an empty pointer.
          ASSERT_TRUE(viewer.EditorForm);
          EXPECT_EQ(viewer.EditorForm->BorderStyle, tBorderStyle::None);
          EXPECT_EQ(viewer.EditorControls[1].Edit->Font.Name, "Fixedsys");
          EXPECT_EQ(viewer.EditorControls[1].Edit->Top, 1);
          EXPECT_EQ(viewer.EditorControls[1].Edit->Text().substr(0, 10), "+Cena celk");
      })
        .Key('A', ssCtrl).Text("Nový řádek"_cp).Key(vkF2)
        .Do([&] { EXPECT_EQ(line2(), Padded("Nový řádek"_cp, kWidth)); })
        .Key(vkEscape);
    ShowReport("ZKUS");
}

TEST_F(tViewerTest, ALongReportNameIsWrittenWhole) {
    // With its extension the file name has 51 characters. A name cut anywhere on the way would
    // fail the check for the file at the end, even if writing and showing agreed on the shorter
    // name.
    std::string name(47, 'N');
    OpenReport(name, 80);
    PrintLine("Sklad");
    CloseReport();
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Sklad")); }).Key(vkEscape);
    ShowReport(name);
    EXPECT_EQ(fPozri().LastKey, vkEscape);
    EXPECT_TRUE(std::filesystem::exists(folder / (name + ".TXT")));
}

TEST_F(tViewerTest, SectionGoesToAFileOfTheUsersChoice) {
    WriteHere("ZKUS.txt", Stored(ThreePages(), kWidth, false));
    // The target exists before the export, so the viewer has to ask what to do with it. The old
    // line must survive, as the answer finally given is to append.
    WriteBytes("AAA.TXT", "stare\r\n");
    // The section: lines 9 and 10 (from the current line to the end).
    ui.Key(vkEnd).Key(vkUp)
        .Key(vkF6, ssCtrl).ExpectTop("fInOut").Key(vkEnter)  // D:\DATA\aaa, which exists
        .Key(vkDown).Key(vkDown).Key(vkF2)              // "Nová volba": asked again
        .Key(vkEnter)
        .Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Entry3") << ui.Dump(); })
        .Key(vkUp).Key(vkF2)                            // "Připojit"
        .Key(vkEscape);
    ShowReport("ZKUS");
    std::string appended = ReadBytes("AAA.TXT");
    // Exported lines are padded to 250 columns, whatever the width of the report; here 80 becomes
    // 250.
    EXPECT_EQ(appended, "stare\r\n" + Padded("řádek 9"_cp, 250) + "\r\n" + Padded("řádek 10"_cp, 250) + "\r\n");
    // The chosen path is remembered in the registry file, which is also where the dialog gets the
    // name it offers next time.
    EXPECT_EQ(GetReg("REGISTRY.DTA", "Vstupni soubor"), "D:\\DATA\\AAA.TXT");

    // The report itself, under another spelling, is refused.
    SetReg("REGISTRY.DTA", "Vstupni soubor", "zkus.txt");
    ui.Key(vkF6, ssCtrl).Key(vkEnter)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("Určete jiný soubor, nemůžu přepsat sám sebe"_cp)) << ui.Dump(); })
        .Key(vkEnter).Key(vkEscape).Key(vkEscape);
    ShowReport("ZKUS");
    EXPECT_EQ(ReadHere("ZKUS.txt"), Stored(ThreePages(), kWidth, false));
}

TEST_F(tViewerTest, PaymentOrdersPagesAndTheirBounds) {
    // Columns as the bank report lays them out: name 4-22, bank code 24-27, amount 30-44.
    auto line = [](char kind, const std::string& name, const std::string& amount) {
        // Columns count from 1 and string positions from 0, so column 4 is position 3. The amount
        // must have exactly 15 characters: replace with another length would shift what follows.
        std::string l(112, ' ');
        l[1] = kind;
        l.replace(3, 19, Padded(name, 19));
        l.replace(23, 4, "0300");
        l.replace(29, 15, amount);
        return l;
    };
    std::string first = line('2', "Firma Alfa s.r.o.", "       1234.50 ");
    std::string second = line('1', "Firma Beta a.s.", "          99.00");
    // These positions are columns 49-58, 66-69 and 83-112 of the report; the last field ends
    // exactly at the line's 112 columns.
    second.replace(48, 10, "1234567890");
    second.replace(65, 4, "5555");
    second.replace(82, 30, Padded("Platba za zbozi", 30));
    std::vector<std::string> lines = {first, second, "neoznaceny"};
    WriteHere("PP.txt", Stored(lines, 112, false));
    ui.Key(vkInsert).Key(vkInsert);
    RightClick();
    for (int i = 0; i < 11; ++i) ui.Key(vkDown);  // past the disabled scrambling entries
    ui.Key(vkEnter)                                // "Vyrob znova PP"
        .Key(vkEnter).Key(vkEscape);
    ShowReport("PP");
    // Takes columns counted from 1 with both ends included: 24 to 27 becomes substr(23, 4).
    auto chars = [](const std::string& l, int a, int b) { return l.substr(a - 1, b - a + 1); };
    // Amounts lose their decimal point and are right-aligned in 12 characters, so 1234.50 becomes
    // 123450 after six blanks and 99.00 becomes 9900 after eight. The two lines give records of
    // different shape: the second also carries its account number and payment text.
    std::string expected = "1|" + chars(first, 4, 22) + "|" + "      123450" + "|" + std::string(15, ' ') + "|" +
                           chars(first, 24, 27) + "|\r\n" + "2|" + chars(second, 4, 22) + "|" + "        9900" +
                           "|" + chars(second, 49, 58) + "|" + chars(second, 24, 27) + chars(second, 66, 69) + "|" +
                           std::string(10, ' ') + "|" + chars(second, 83, 112) + "\r\n";
    EXPECT_EQ(ReadBytes("KB00.wrk"), expected);
}

TEST_F(tViewerTest, SplitIntoPagesKeepsEveryLineOfALongPage) {
    // Page 1 has its heading and 149 more lines, 150 in all, and page 2 has a single line. The
    // length of page 1 tests that no fixed page size cuts it off.
    std::vector<std::string> lines = {"\fprvni"};
    for (int i = 1; i < 150; ++i) lines.push_back("radek " + std::to_string(i));
    lines.push_back("\fdruha");
    WriteHere("DLOUHA.txt", Stored(lines, 20, false));
    RightClick();
    // The entry is reached by counting steps, so adding or moving a menu entry changes this
    // number.
    for (int i = 0; i < 13; ++i) ui.Key(vkDown);
    ui.Key(vkEnter)  // "RozdelUpom", the last entry
        .Key(vkEnter).Key(vkEscape);
    ShowReport("DLOUHA");
    EXPECT_FALSE(std::filesystem::exists(folder / "XXX000.txt")) << "no lines before the first page";
    std::vector<std::string> page1(lines.begin(), lines.begin() + 150);
    EXPECT_EQ(ReadHere("XXX001.txt"), Stored(page1, 20, false));
    EXPECT_EQ(ReadHere("XXX002.txt"), Stored({"\fdruha"}, 20, false));
}

TEST_F(tViewerTest, F1ShowsTheHelpTextAndEscGoesBack) {
    WriteHere("ZKUS.txt", Stored(ThreePages(), kWidth, false));
    std::filesystem::create_directories(folder / "2");
    // The help text is an ordinary line file, made 40 columns wide so that LineWidth shows which
    // file is open: 40 in the help, 80 back in the report.
    WriteHere("2/spool.hhh", Stored({"Nápověda k prohlížeči"_cp, "F4 najde list"}, 40, false));
    TfPozri& viewer = fPozri();
    ui.Key(vkDown).Key(vkF1)
        .Do([&] {
            EXPECT_TRUE(ui.ScreenContains("Nápověda k prohlížeči"_cp)) << ui.Dump();
            EXPECT_EQ(viewer.ListColour, 255u | (200u << 8) | (200u << 16));
            EXPECT_EQ(viewer.LineWidth, 40);
        })
        .Key(vkEscape)
        .Do([&] {
            // The first Escape closes just the help; the report must return with its own width and
            // colour, and it takes the second Escape to leave the viewer.
            EXPECT_TRUE(viewer.Visible) << "Esc after the help text is consumed";
            EXPECT_TRUE(ui.ScreenContains("Čena celkem 100 Kč"_cp)) << ui.Dump();
            EXPECT_EQ(viewer.ListColour, 240u | (240u << 8) | (240u << 16));
            EXPECT_EQ(viewer.LineWidth, kWidth);
        })
        .Key(vkEscape);
    ShowReport("ZKUS");
    EXPECT_EQ(viewer.LastKey, vkEscape);
}

TEST_F(tViewerTest, DecryptingNeedsACtrlClickAndARestrictionAdmin) {
    gScrambleOutput = true;
    std::string stored = Stored(ThreePages(), kWidth, true);
    WriteHere("ZKUS.txt", stored);
    // The list names user 02 alone; the refusal expected below means that the test runs as
    // somebody else.
    gRestrictionAdmins = "02";
    // The Ctrl click serves only to enable the entries, so its menu is closed again. They must
    // still be enabled in the menu that the plain right click opens.
    RightClick(ssCtrl);  // enables "Zasifruj" and "Dešifruj"
    ui.Key(vkEscape);
    RightClick();
    for (int i = 0; i < 9; ++i) ui.Key(vkDown);  // Tisk ... Středníky, Zasifruj: "Dešifruj"
    ui.Key(vkEnter)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("Dešifrovat smí jen správce omezení"_cp)) << ui.Dump(); })
        .Key(vkEnter).Key(vkEscape);
    ShowReport("ZKUS");
    gRestrictionAdmins = "";
    EXPECT_EQ(ReadHere("ZKUS.txt"), stored);
}

TEST_F(tViewerTest, AltF9CopiesLinesIntoTheDocumentFileWithinItsBounds) {
    WriteHere("ZKUS.txt", Stored(ThreePages(), kWidth, false));
    ui.Key(vkF9, ssAlt).Text("182").Key(vkEnter)  // more than line 1 + 180
        .Do([&] { EXPECT_FALSE(std::filesystem::exists(folder / "doklad.txt")); })
        .Key(vkEnd).Key(vkUp)                     // line 9 of 10
        .Key(vkF9, ssAlt).Text("50").Key(vkEnter)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("Doklad je vytvořen v tiscích"_cp)) << ui.Dump(); })
        .Key(vkEnter).Key(vkEscape);
    ShowReport("ZKUS");
    // A new line file has lines of 132; the two lines that remain from line 9 went.
    EXPECT_EQ(ReadHere("doklad.txt"), Stored({"řádek 9"_cp, "řádek 10"_cp}, 132, false));
}
