// The samples of platform/ui/README.md, compiled and run, so that the README cannot drift from
// what works: each block between "README:" markers stands in the README as written here.
#include "platform/codepage.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// README: window
class TfAsk : public tForm {
public:
    TfAsk() : tForm("fAsk") {                 // the name is the window key
        Caption = "Dotaz";
        SetBounds(80, 90, 320, 140);
        KeyPreview = true;                     // the form sees keys before its controls
        OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
            if (key == vkF2) ModalResult = mrOk;    // ends ShowModal with mrOk
            else if (key == vkEscape) Close();      // ends it with mrCancel
            else return;
            key = 0;                                 // swallowed; KeyPress still follows
        };
        lName.Caption = "Název:"_cp;
        lName.SetBounds(8, 8, 0, 13);
        eName.SetBounds(80, 6, 200, 21);
        eName.MaxLength = 30;
        bOk.Caption = "OK-F2";
        bOk.SetBounds(80, 40, 80, 25);
        bOk.ModalResult = mrOk;                  // Enter, Space or a click presses it
    }
    tLabel lName{this, "lName"};
    tEdit eName{this, "eName"};
    tButton bOk{this, "bOk"};
};
// README: end

TEST(ReadmeSample, AWindowAndItsTest) {
    // README: test
    tHeadless ui;                                  // 128 x 42 cells, virtual clock, messages on screen
    TfAsk ask;
    ui.Text("Sklad 1"_cp).Key(vkTab).Key('B', ssCtrl)      // 17, then 66 with Ctrl, KeyPress 2
      .Do([&] { EXPECT_EQ(ui.FocusedControlName(), "bOk"); })
      .Wait(1000)                                   // timers due meanwhile fire in order
      .Do([&] { EXPECT_TRUE(ui.ScreenContains("Název:"_cp)); })  // also Row(y), Cell(x, y), Dump()
      .ExpectTop("fAsk").Click("bOk");
    EXPECT_EQ(ask.ShowModal(), mrOk);
    EXPECT_EQ(ask.eName.Text(), "Sklad 1");
    // README: end
}

// The blocks of this file between the markers, as the README indents them.
std::vector<std::string> MarkedBlocks(const std::string& source) {
    std::vector<std::string> blocks;
    std::ifstream in(source);
    std::string line, block;
    bool inside = false;
    size_t indent = 0;
    while (std::getline(in, line)) {
        size_t marker = line.find_first_not_of(' ');
        if (marker != std::string::npos && line.compare(marker, 11, "// README: ") == 0) {
            inside = line.compare(marker, 14, "// README: end") != 0;
            if (!inside) blocks.push_back(block);
            block.clear();
            indent = marker;
            continue;
        }
        if (inside) block += "    " + line.substr(std::min(indent, line.size())) + "\n";
    }
    return blocks;
}

TEST(ReadmeSample, TheReadmeShowsTheseSamplesAsTheyAre) {
    // __FILE__ is relative when the compiler cache rewrites the paths; the test's own source
    // folder is not.
    const char* folder = std::getenv("RAVORO_TEST_SOURCE");
    std::string here = folder ? std::string(folder) + "/readme_sample_test.cpp" : std::string(__FILE__);
    std::string root = here.substr(0, here.rfind("/tests/platform/ui/"));
    std::ifstream in(root + "/platform/ui/README.md");
    ASSERT_TRUE(in) << root;
    std::string readme = StreamBytes(in);
    std::vector<std::string> blocks = MarkedBlocks(here);
    ASSERT_EQ(blocks.size(), 2u);
    for (const std::string& block : blocks) EXPECT_NE(readme.find(block), std::string::npos) << "not in the README:\n" << block;
}

}  // namespace
