/*
 * Drives the note window through scripted keys: it writes a note under a topic, checks the bytes
 * on disk, then reopens it to check what is shown. Keys are queued before each ShowNote call,
 * which plays them.
 */
#include "framework/framework_dialogs.h"
#include "framework/help_calls.h"
#include "framework/note_window.h"

#include "dialog_fixture.h"
#include "platform/codepage.h"
#include "runtime/folders.h"
#include "runtime/params.h"
#include "tests/golden_bytes.h"

namespace {

class NoteWindowTest : public tDialogTest {
protected:
    void SetUp() override {
        tDialogTest::SetUp();
        ResetFolderCaches();
        InstallFrameworkDialogs();
    }
    void TearDown() override {
        SetHelpWindows(nullptr);
        ResetFolderCaches();
        tDialogTest::TearDown();
    }
};

TEST_F(NoteWindowTest, ATopicBecomesASafeFileNameAndASavedNoteReopensWithoutItsNameLine) {
    EXPECT_EQ(NoteFileTopic("Pokladní kniha 2/3"_cp), "Pokladnikniha2_3");
    // Each dot, backslash, colon, star, quote and question mark becomes one underscore, so the
    // leading "..\" gives three and no path step survives.
    EXPECT_EQ(NoteFileTopic("..\\a:b*\"c?"), "___a_b__c_");

    // F2 makes the note editable; closing saves it with its own name in an "&" line.
    ui.Key(vkF2).Text("Pozor").Key(vkEscape);
    ShowNote("Pokladní kniha 2/3"_cp);
    std::string saved = ReadBytes(Folder / "NAVODY" / "Pokladnikniha2_3.nav");
    EXPECT_EQ(saved, "Pozor\r\n&NAVODY\\Pokladnikniha2_3.nav\r\n");

    std::vector<std::string> shown;
    // Copies the lines while the note is still open, before Escape closes it; the "&" line is in
    // the file but not here.
    ui.Do([&] { shown = fHint().Memo1.Lines; }).Key(vkEscape);
    ShowNote("Pokladní kniha 2/3"_cp);
    EXPECT_EQ(shown, (std::vector<std::string>{"Pozor"}));
    EXPECT_EQ(fHint().Caption, "NAVODY\\ : Pokladnikniha2_3");
    EXPECT_EQ(GetReg("par\\okna2.par", " HintWidth").size(), 4u);
}

}  // namespace
