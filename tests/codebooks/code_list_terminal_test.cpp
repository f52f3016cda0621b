/*
 * Runs the demo program in a real terminal under tmux and drives it with keystrokes, from a
 * warehouse field through the cost-centre list and back. Each test writes CI30.DTA into its own
 * folder before the program starts, and waits for expected text on the screen before keys that
 * depend on it. The file is read back only after Escape has been sent to end the program, so its
 * records can be checked as well as the screen. Without tmux the tests are skipped.
 */
#include "code_list_fixture.h"
#include "runtime/text_format.h"
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeListTerminal, TheCostCentrePickerOfAWarehouseField) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/codebooks/code_list_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_codelist_tmux");
    std::vector<tCostCentre> centres = {Centre("00010", "Hlavní sklad"_cp), Centre("00020", "Sklad Sever"),
                                        Centre("00050", "Výroba"_cp)};
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the demo is started on it.
    std::ofstream(folder.Path / "CI30.DTA", std::ios::binary) << Bytes(centres);

    tTmux tmux("codelist");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Sklad:")) << tmux.Screen();
    // The list opens on the field's code, so the search below has somewhere to go.
    tmux.Send({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    // With -l tmux sends the text literally instead of looking it up as key names.
    tmux.Send({"-l", "00050"});
    ASSERT_TRUE(tmux.WaitFor("00050")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Střediska ")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("OK-F2")) << tmux.Screen();
    // 00042 falls between the existing 00020 and 00050, so the new row has to land in the middle
    // and not at the end.
    tmux.Send({"-l", "00042"});
    tmux.Send({"Enter"});
    tmux.Send({"-l", "Sklad Jih"});
    tmux.Send({"F2"});
    // The false asks for the text to be gone: the edit must have closed before the rows are
    // examined.
    ASSERT_TRUE(tmux.WaitFor("OK-F2", false)) << tmux.Screen();
    // The name column is as wide as its heading.
    ASSERT_TRUE(tmux.WaitFor("00042 Sklad")) << tmux.Screen();
    std::string screen = tmux.Screen();
    EXPECT_LT(screen.find("00020 Sklad"), screen.find("00042 Sklad")) << screen;
    EXPECT_LT(screen.find("00042 Sklad"), screen.find("00050 Výroba")) << screen;

    tmux.Send({"F3"});
    // Typed in capitals and without the accent, this must still find "Hlavní sklad", the name of
    // 00010.
    tmux.Send({"-l", "HLAVNI"});
    tmux.Send({"F3"});
    tmux.Send({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("Sklad v pořádku")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("00010"), std::string::npos) << tmux.Screen();
    // 00050 was the field's code before the list opened, so its absence shows that the pick
    // replaced it.
    EXPECT_EQ(tmux.Screen().find("00050"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << "Esc in the field ends the program";

    std::vector<tCostCentre> onFile = Records<tCostCentre>(::ReadBytes(folder.Path / "CI30.DTA"));
    ASSERT_EQ(onFile.size(), 4u);
    // In key order the file holds 00010, 00020, 00042, 00050, which puts the new record at index
    // 2.
    EXPECT_EQ(onFile[2].Code.Get(), "00042");
    EXPECT_EQ(onFile[2].ChangeDate.Get(), ChangeDateToday());
    EXPECT_EQ(onFile[3].Code.Get(), "00050");
}

// CI30.DTA as a sort by name leaves it when its workstation is killed before leaving the list:
// the warehouse typed is picked on its own row, and the list is in key order afterwards.
TEST(CodeListTerminal, AWarehouseIsPickedFromAListLeftInNameOrder) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/codebooks/code_list_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_codelist_order_tmux");
    // The names ascend while the codes run 00030, 00002, 00010, 00001.
    std::vector<tCostCentre> byName = {Centre("00030", "Alfa"), Centre("00002", "Beta"), Centre("00010", "Cyril"),
                                       Centre("00001", "Dana")};
    std::ofstream(folder.Path / "CI30.DTA", std::ios::binary) << Bytes(byName);

    tTmux tmux("codelistorder");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "24", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Sklad:")) << tmux.Screen();
    tmux.Send({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    tmux.Send({"-l", "00002"});
    ASSERT_TRUE(tmux.WaitFor("00002")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Střediska ")) << tmux.Screen();
    // No key moves the cursor first, so Enter takes the row the list opened on.
    tmux.Send({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("Sklad v pořádku")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("00002"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << "Esc in the field ends the program";

    std::vector<std::string> codes;
    for (const tCostCentre& centre : Records<tCostCentre>(::ReadBytes(folder.Path / "CI30.DTA")))
        codes.push_back(centre.Code.Get());
    EXPECT_EQ(codes, (std::vector<std::string>{"00001", "00002", "00010", "00030"}));
}

}  // namespace
