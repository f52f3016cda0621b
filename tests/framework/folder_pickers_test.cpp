/*
 * Drives the folder picker and the picture picker over a temporary tree mounted as drive C. Keys
 * are queued before PickFolder or PickPicture opens its dialog, and the results are read from the
 * form, the message log and the disk. While the folder picker is open, drive letter and path are
 * kept apart; after acceptance FolderPath holds both.
 */
#include "framework/folder_pickers.h"

#include "dialog_fixture.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "tests/platform/ui/jpeg_sample.h"

#include <fstream>

namespace {

// The folder x holds y and the mixed-case Faktury, which tells the names shown apart from those on
// disk.
class FolderPickersTest : public tDialogTest {
protected:
    void SetUp() override {
        tDialogTest::SetUp();
        std::filesystem::create_directories(Folder / "c" / "x" / "y");
        std::filesystem::create_directories(Folder / "c" / "x" / "Faktury");
        SetDriveRoot('C', (Folder / "c").string());
    }
    void TearDown() override {
        ResetDriveTable();
        tDialogTest::TearDown();
    }
    // Matches whole log entries, so the prefix "message: " has to be given.
    bool Logged(const std::string& entry) const {
        return std::find(ui.Log.begin(), ui.Log.end(), entry) != ui.Log.end();
    }
};

TEST_F(FolderPickersTest, TheFolderWalkShowsCapitalsButReturnsTheNamesOnDisk) {
    TfDirDialog& picker = fDirDialog();
    ui.Do([&] {
        EXPECT_EQ(picker.DriveLetter, "c");
        EXPECT_EQ(picker.FolderPath, "\\x\\y\\");
    });
    ui.Key(vkHome).Key(vkDown).Key(vkEnter).Do([&] {
        EXPECT_EQ(picker.FolderPath, "\\x\\");
        EXPECT_EQ(picker.ListBox1.Items, (std::vector<std::string>{".", "..", "FAKTURY", "Y"}));
    });
    ui.Key(vkDown).Key(vkDown).Key(vkEnter).Click("Button2");
    EXPECT_TRUE(PickFolder("Urči složku pro export"_cp, "c:\\x\\y\\"));
    EXPECT_EQ(picker.FolderPath, "c:\\x\\Faktury\\");

    // After a cancelled pick the path is still the bare folder, without the drive in front.
    ui.Key(vkEscape);
    EXPECT_FALSE(PickFolder("Urči složku "_cp, ""));
    EXPECT_EQ(picker.FolderPath, "\\") << "an empty start is the root of drive c";
}

// The accented first and last letters are dropped and ".txt" is cut off, which leaves "lu". The
// folder stays although Esc then leaves the picker.
TEST_F(FolderPickersTest, ANewFolderKeepsPlainLettersUpToTheFirstDot) {
    ui.Key(vkF4).Text("Žluť.txt"_cp).Key(vkEnter).Key(vkEscape);
    PickFolder("Urči složku "_cp, "c:\\x\\");
    EXPECT_TRUE(std::filesystem::is_directory(Folder / "c" / "x" / "lu"));
}

TEST_F(FolderPickersTest, ADriveIsTestedWithoutWritingToIt) {
    // A file with known content in the root of the drive, read back at the end to show that
    // selecting drives did not overwrite it.
    std::ofstream(Folder / "c" / "a.a") << "keep";
    // Drive Q is in the table but its folder does not exist, so choosing it gives the message and
    // the picker stays on c.
    SetDriveRoot('Q', (Folder / "missing").string());
    TfDirDialog& picker = fDirDialog();
    ui.Key(vkTab, ssShift).Key(vkDown).Key(vkEnter).Do([&] { EXPECT_EQ(picker.DriveLetter, "c"); });
    ui.Key(vkUp).Do([&] { EXPECT_EQ(picker.FolderPath, "\\"); }).Key(vkEscape);
    PickFolder("Urči složku "_cp, "c:\\x\\");
    EXPECT_TRUE(Logged("message: " + "Tato jednotka není připojena"_cp));
    std::ifstream kept(Folder / "c" / "a.a");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
}

// An eighth of 1280 is 160. Five pictures side by side start at 20, 180, 340, 500 and 660, and the
// sixth starts the next row at 20, 200 pixels lower.
TEST_F(FolderPickersTest, ThumbnailsStandFiveToARowAtAnEighthOfTheSize) {
    std::vector<uint8_t> jpeg = EncodeJpeg(1280, 1280);
    // Six pictures are the fewest that show the break to a second row.
    for (int n = 1; n <= 6; ++n)
        std::ofstream(Folder / "c" / "x" / ("p" + std::to_string(n) + ".jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    TfFotoDialog& picker = fFotoDialog();
    // The picture controls are looked up by name while the dialog is open.
    ui.Do([&] {
        auto* sixth = dynamic_cast<tImage*>(picker.FindControl("Obrazek6"));
        ASSERT_NE(sixth, nullptr);
        EXPECT_EQ(sixth->Left, 20);
        EXPECT_EQ(sixth->Top, 450);
        EXPECT_EQ(sixth->Picture.Width, 160);
        auto* fifth = dynamic_cast<tImage*>(picker.FindControl("Obrazek5"));
        ASSERT_NE(fifth, nullptr);
        EXPECT_EQ(fifth->Left, 660);
        EXPECT_EQ(fifth->Top, 250);
    });
    // Two Tabs lead to the file list, where one step down moves from p1.jpg to p2.jpg.
    ui.Key(vkTab).Key(vkTab).Key(vkDown).Key(vkEnter);
    EXPECT_TRUE(PickPicture("Vyber obrázek"_cp, "c:\\x\\", "*.jpg"));
    EXPECT_EQ(picker.FolderPath + picker.PictureFile, "c:\\x\\p2.jpg");
}

}  // namespace
