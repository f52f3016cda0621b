/*
 * Drives the file chooser and the one-line editor with scripted keys and clicks on a headless
 * screen. The steps are queued first and played while ShowModal runs, and checks placed between
 * them see the dialog as it stands at that moment. The chooser works on a small folder tree
 * mounted as drive T, and its remembered choices are read back from the choices file.
 */
#include "framework/file_chooser.h"
#include "framework/line_editor.h"

#include "dialog_fixture.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "runtime/params.h"

#include <fstream>

namespace {

// Gives the tests a drive T with two files, a visible subfolder holding one file, and a hidden
// subfolder.
class FileChooserTest : public tDialogTest {
protected:
    void SetUp() override {
        tDialogTest::SetUp();
        std::filesystem::create_directories(Folder / "tree" / "Sub");
        std::filesystem::create_directories(Folder / "tree" / ".git");
        for (const char* name : {"tree/a.txt", "tree/b.txt", "tree/Sub/c.txt"}) std::ofstream(Folder / name) << "x";
        SetDriveRoot('T', (Folder / "tree").string());
    }
    void TearDown() override {
        // The drive table outlives the fixture, so the mapping is dropped before the next test.
        ResetDriveTable();
        tDialogTest::TearDown();
    }
};

// The first run walks into Sub and back and ends with Enter in the file field; the second ends
// with a button. Only the button writes the D-, P- and S- entries, filed under the title of the
// dialog.
TEST_F(FileChooserTest, FoldersAreWalkedFromTheListAndOnlyOkRemembersTheChoice) {
    TfInOut& chooser = fInOut();
    chooser.ChooseFile("Urči soubor"_cp, "t:\\*.txt");
    EXPECT_EQ(chooser.ChosenDrive + chooser.ChosenFolder + chooser.ChosenFile, "t:\\*.txt");
    EXPECT_EQ(chooser.ListBox1.Items,
              (std::vector<std::string>{".git", "\\.", "\\..", "\\Sub", "a.txt", "b.txt"}))
        << "a hidden folder is listed plain";
    ui.Click("ListBox1").Key(vkHome).Key(vkEnter).Do([&] {
        EXPECT_EQ(chooser.ChosenFile, "*.txt") << "Enter on the first entry does nothing";
        // Cell positions can be asked for only while the list is on screen, so this and the steps
        // after it are queued from inside the running script.
        tRect list = ui.CellsOf("ListBox1");
        ui.DblClickCell(list.X + 1, list.Y).Do([&] {
            EXPECT_EQ(chooser.ChosenFile, ".git") << "a double click does, and a hidden folder is a file name";
        });
        // Three steps down from the first entry reach "\Sub". In the new list one step down from
        // the top is "\..", which leads back to the root.
        ui.Key(vkDown).Key(vkDown).Key(vkDown).Key(vkEnter).Do([&] {
            EXPECT_EQ(chooser.ChosenFolder, "\\Sub\\");
            EXPECT_EQ(chooser.ListBox1.Items, (std::vector<std::string>{"\\.", "\\..", "c.txt"}));
        });
        ui.Key(vkDown).Key(vkEnter).Do([&] { EXPECT_EQ(chooser.ChosenFolder, "\\"); });
        // Ctrl+A selects the old text, so that typing replaces it.
        ui.Click("eSoub").Key('A', ssCtrl).Text("b.txt").Key(vkEnter);
    });
    chooser.ShowModal();
    EXPECT_TRUE(chooser.FileAccepted);
    EXPECT_EQ(chooser.ChosenPath, "t:\\b.txt");
    EXPECT_EQ(GetReg(kChoicesFile, "S-" + "Urči soubor"_cp), "") << "Enter in the file field remembers nothing";

    chooser.ChooseFile("Urči soubor"_cp, "t:\\*.txt");
    ui.Click("Button1");
    chooser.ShowModal();
    EXPECT_EQ(GetReg(kChoicesFile, "D-" + "Urči soubor"_cp), "t:");
    EXPECT_EQ(GetReg(kChoicesFile, "P-" + "Urči soubor"_cp), "\\");
    EXPECT_EQ(GetReg(kChoicesFile, "S-" + "Urči soubor"_cp), "*.txt");
}

// The cursor starts on the third character, so overwriting with "ab" replaces 2 and 3.
TEST_F(FileChooserTest, TheLineEditorKeepsTheLengthItWasGiven) {
    struct Case {
        std::vector<uint16_t> keys;  // before the typed text
        std::string typed;
        std::string expected;
    };
    // Nine steps to the right stop on the last of the ten characters, and there "y" overwrites the
    // "x" just typed. Backspace removes the 1 before the cursor.
    const std::vector<Case> cases = {
        {{vkInsert}, "ab", "01ab234567"},  // insert pushes characters off the end
        {{}, "ab", "01ab456789"},          // overwrite
        {{vkF8}, "", std::string(10, ' ')},
        {{}, "{|}~", "0123456789"},         // not accepted
        {{vkInsert, vkBack}, "", "023456789"},
        {{vkRight, vkRight, vkRight, vkRight, vkRight, vkRight, vkRight, vkRight, vkRight}, "xy", "012345678y"},
    };
    TfEdituj& editor = fEdituj();
    for (const Case& c : cases) {
        // Setting up again returns the editor to overwrite mode, so Insert in one case does not
        // reach the next.
        editor.init(16, 36, "0123456789", 1, 10, 3);
        for (uint16_t key : c.keys) ui.Key(key);
        ui.Text(c.typed).Key(vkEnter);
        editor.ShowModal();
        EXPECT_EQ(editor.EditText, c.expected) << c.typed;
        EXPECT_EQ(editor.ExitKey, vkEnter);
    }
}

}  // namespace
