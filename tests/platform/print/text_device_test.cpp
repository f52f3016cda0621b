/*
 * Feeds text to a device that lays it out into runs with positions, and reads the recorded pages
 * back. Close comes before the checks, so that the last page is among them.
 */
#include "platform/print/text_device.h"

#include <gtest/gtest.h>

namespace {

tPrintFont DeviceFont(int height, int width) {
    tPrintFont font;
    font.Height = height;
    font.Width = width;
    return font;
}

}  // namespace

TEST(TextDevice, LinesWrapTabsStopAndPagesEndAtTheBottomAndAtFormFeeds) {
    tPageRecorder pages;
    tTextDevice device(pages);
    device.Font = DeviceFont(100, 100);  // 47 characters fit a line
    device.WriteLn(std::string(50, 'x'));
    device.Write("a\tb");
    device.Font = DeviceFont(200, 50);
    device.WriteLn("C");
    device.WriteLn("next");
    device.WriteLn("\x0cpage 2");
    device.Close();
    ASSERT_EQ(pages.Pages.size(), 2u);
    const std::vector<tTextRun>& runs = pages.Pages[0].Texts;
    ASSERT_EQ(runs.size(), 6u);
    // The 50 characters split into 47 and 3.
    EXPECT_EQ(runs[0].Text.size(), 47u);
    EXPECT_EQ(runs[1].Text, "xxx");
    EXPECT_EQ(runs[1].Y, 100);
    // "a" starts at 0 and the tab leads to column 8, 8 × 100 = 800; "b" ends at 900, where "C"
    // follows.
    EXPECT_EQ(runs[3].X, 800) << "the tab stop of 8 characters";
    EXPECT_EQ(runs[4].Text, "C");
    EXPECT_EQ(runs[4].X, 900);
    EXPECT_EQ(runs[5].Y, 200 + 200) << "the line advanced by its tallest font";
    EXPECT_EQ(pages.Pages[1].Texts[0].Text, "page 2");
    EXPECT_EQ(pages.Pages[1].Texts[0].Y, 0);

    tPageRecorder long_;
    tTextDevice report(long_);
    report.Font = DeviceFont(100, 0);
    for (int i = 0; i < 100; ++i) report.WriteLn("line");
    report.Close();
    int perPage = kPrintPageHeight / 100;
    // Division rounded up: a last page that is only partly filled still counts.
    ASSERT_EQ(long_.Pages.size(), static_cast<std::size_t>((100 + perPage - 1) / perPage));
    EXPECT_EQ(long_.Pages[0].Texts.size(), static_cast<std::size_t>(perPage));
}

TEST(TextDevice, FormFeedOnAnEmptyPageStartsNoBlankSheet) {
    tPageRecorder pages;
    tTextDevice device(pages);
    device.WriteLn();
    // The literal is split because "\x0cf" would be read as one longer hex escape. The empty line
    // before it put no text on the page.
    device.WriteLn("\x0c" "first");
    device.WriteLn("\x0csecond");
    device.Close();
    ASSERT_EQ(pages.Pages.size(), 2u);
    EXPECT_EQ(pages.Pages[0].Texts[0].Text, "first");
}
