/*
 * Checks the picture panel of a list window, which follows the current record. Picture files are
 * written to a temporary folder under the six-digit record number, and scripted keys or mouse
 * steps then run while the list is shown. One test covers which files can be shown, including a
 * scrambled one; the other covers resizing, dragging and the remembered place.
 */
#include "framework/list_picture.h"
#include "framework/list_window.h"

#include "list_fixture.h"
#include "platform/ui/headless.h"
#include "tests/platform/ui/jpeg_sample.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The list starts on record 1, so the four steps down visit record 2 without a file, 3 with a
// picture, 4 with a file too short and 5 with a scrambled one. The last check returns to record 5
// without the unscrambler, and the panel stays hidden.
TEST(ListPicture, TheCurrentRecordsPictureShowsAndAScrambledOneIsReadInMemory) {
    tTempCurrentFolder folder;
    ResetFolderCaches();
    tHeadless ui;
    TfComputedList list;
    list.Open(10);
    list.PicturesOn = true;
    std::string jpeg = JpegText(40, 30);
    ASSERT_EQ(WriteFileAtomically("000003-00.jpg", jpeg), 0);
    ASSERT_EQ(WriteFileAtomically("000004-00.jpg", "xx"), 0);  // too short to be a picture
    // Flip also serves as the unscrambler below, as applying it twice gives the picture back.
    ASSERT_EQ(WriteFileAtomically("000005-00.jpg", Flip(jpeg)), 0);

    std::vector<bool> shown;
    auto note = [&] { shown.push_back(list.Panel.Visible); };
    // Scrambling is switched on only after record 3 has been shown from its plain file.
    ui.Key(vkDown).Do(note).Key(vkDown).Do(note).Key(vkDown).Do(note).Do([&] {
        gScrambleOutput = true;
        SetPictureUnscrambler(Flip);
    });
    ui.Key(vkDown).Do(note).Do([&] {
        EXPECT_EQ(list.Image.Picture.Width, 40);
        EXPECT_EQ(list.Image.Picture.Height, 30);
    });
    // Going up and down again makes the list load the picture of record 5 afresh.
    ui.Do([&] { SetPictureUnscrambler(nullptr); }).Key(vkUp).Key(vkDown).Do(note);
    ui.Key(vkEscape);
    list.ShowModal();
    // The flag is global and would otherwise carry over to later tests.
    gScrambleOutput = false;
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false}));
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path))
        EXPECT_EQ(entry.path().filename().string().find("a.jpg"), std::string::npos)
            << "no plain copy of a protected picture is left: " << entry.path();
    list.CloseList();
}

// At natural size the panel is the picture plus 6 pixels each way, so 160 by 90 gives 166 by 96.
// The second right click brings the width back to 326.
TEST(ListPicture, TheRightButtonTogglesTheNaturalSizeAndMovesAreRemembered) {
    tTempCurrentFolder folder;
    ResetFolderCaches();
    tHeadless ui;
    TfComputedList list;
    list.Open(10);
    list.PicturesOn = true;
    ASSERT_EQ(WriteFileAtomically("000001-00.jpg", JpegText(160, 90)), 0);
    list.Panel.SetBounds(16, 18, 326, 300);
    list.ShowPicture(0);
    ASSERT_TRUE(list.Panel.Visible);
    std::vector<std::pair<int, int>> sizes;
    auto note = [&] { sizes.push_back({list.Panel.Width, list.Panel.Height}); };
    ui.Click("Image", tMouseButton::Right).Do(note).Click("Image", tMouseButton::Right).Do(note);
    ui.Do([&] {  // the picture is where the last layout put it
        tRect picture = ui.CellsOf("Image");
        // The drag goes two cells to the right, which must move the panel by two character widths.
        ui.Press(picture.X + 2, picture.Y + 2).Move(picture.X + 4, picture.Y + 3);
        ui.Release(picture.X + 4, picture.Y + 3).Key(vkEscape);
    });
    // Taken before the script runs, as the starting point for the distance moved.
    int left = list.Panel.Left;
    list.ShowModal();
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{166, 96}, {326, 576}}));
    EXPECT_EQ(list.Panel.Left, left + 2 * gCharWidth);
    EXPECT_EQ(GetReg(kWindowFile, "fComputed ImgLeft"), FormatPicD("@@@@@@", list.Panel.Left));
    list.CloseList();
}

}  // namespace
