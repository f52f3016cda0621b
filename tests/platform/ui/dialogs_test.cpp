/*
 * Runs the ready-made dialogs and the lock wait window through scripted input and checks what they
 * return. The steps for a call are queued before it, because Execute and ShowWaitWindow come back
 * only when the dialog has closed. The same dialog object is then often run again and cancelled,
 * to show that a cancelled run returns false and leaves the values chosen earlier as they were.
 */
#include "platform/codepage.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/headless.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The list opens on the current colour, and red lies two rows below black.
TEST(Dialogs, ColourDialogPicksANamedColourOrKeepsAnOwnOne) {
    tHeadless ui;
    tColorDialog dialog;
    dialog.Color = clBlack;
    ui.ExpectTop("fColorDialog").Key(vkDown).Key(vkDown).Key(vkEnter);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color, clRed);

    dialog.Color = 0xE0FFE0;  // not a named colour: offered first and kept on Enter
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Vlastní E0FFE0"_cp)) << ui.Dump(); }).Key(vkEnter);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color, 0xE0FFE0u);

    // The cursor moves to another colour before Esc, so the check proves that moving alone stores
    // nothing.
    ui.Key(vkDown).Key(vkEscape);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color, 0xE0FFE0u);
}

TEST(Dialogs, FontDialogKeepsWhatATerminalCannotShow) {
    tHeadless ui;
    tFontDialog dialog;
    // The underline is the part the dialog has to carry through: the style chosen is merged with
    // it, giving bold and underline together.
    dialog.Font = {"Courier", 10, fsUnderline, clNavy};
    // The fields follow as name, size, style and colour. End appends to "Courier", two Backspaces
    // clear the "10" before "12" is typed, Down moves the style to bold and Up the colour from
    // navy to olive; F2 confirms.
    ui.Key(vkEnd).Text(" New").Key(vkTab).Key(vkBack).Key(vkBack).Text("12").Key(vkTab)
        .Key(vkDown).Key(vkTab).Key(vkUp).Key(vkF2);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Font, (tFont{"Courier New", 12, fsBold | fsUnderline, clOlive})) << "olive lies above navy";

    ui.Text("x").Key(vkEscape);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Font.Name, "Courier New");
}

TEST(Dialogs, PrintDialogListsThePrintersOfThePrintSystem) {
    tHeadless ui;
    tPrintDialog dialog;
    // printf stands in for the print system, so the result does not depend on the printers of the
    // machine. The first word of each output line is taken as the printer's name.
    dialog.ListCommand = {"printf", "hp1 accepting requests since today\nlaser accepting requests\n"};
    EXPECT_EQ(dialog.Printers(), (std::vector<std::string>{"hp1", "laser"}));
    ui.Key(vkDown).Key(vkEnter);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.PrinterName, "laser");

    // A program that cannot be run gives no printers. Execute then shows a message in place of the
    // dialog, which the queued Enter closes, and returns false.
    dialog.ListCommand = {"ravoro-no-such-program"};
    ui.Key(vkEnter);
    EXPECT_FALSE(dialog.Execute());
    // The last log entry is the showing of the message box itself, so the text of the message is
    // the one before it.
    EXPECT_EQ(ui.Log.at(ui.Log.size() - 2), "message: " + "Není nastavena žádná tiskárna"_cp);
}

TEST(Dialogs, OpenDialogEntersFoldersAndFiltersFiles) {
    fs::path root = fs::temp_directory_path() / ("ravoro-open-" + std::to_string(getpid()));
    fs::create_directories(root / "doklady");
    for (const char* name : {"doklady/b.JPG", "doklady/a.jpg", "doklady/c.txt", "x.jpg"})
        std::ofstream(root / name) << "x";
    tHeadless ui;
    tOpenDialog dialog;
    dialog.InitialDir = root.string();
    // Patterns are separated by semicolons and ignore case: b.JPG passes *.jpg, while c.txt is
    // left out.
    dialog.Filter = "*.jpg;*.bmp";
    // The first folder lists "[..]" and then "[doklady]", so one Down and Enter go into it. There
    // "[..]" is followed by a.jpg and b.JPG, and two Downs reach the latter.
    ui.Do([&] {
        EXPECT_TRUE(ui.ScreenContains("[..]"));
        EXPECT_TRUE(ui.ScreenContains("[doklady]"));
    }).Key(vkDown).Key(vkEnter).Do([&] { EXPECT_FALSE(ui.ScreenContains("c.txt")) << ui.Dump(); })
        .Key(vkDown).Key(vkDown).Key(vkEnter);
    // The result is kept so that the folder is removed before ASSERT_TRUE, which leaves the test
    // at once when it fails.
    bool chosen = dialog.Execute();
    fs::remove_all(root);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(dialog.FileName, (root / "doklady" / "b.JPG").string());
    ui.Key(vkEscape);
    EXPECT_FALSE(dialog.Execute());
}

TEST(Dialogs, LockWaitWindowLetsTheUserIgnoreTheProtectionOrClosesByItself) {
    tHeadless ui;
    const std::string text = "Soubor SK03.DTA drží uživatel 02"_cp;
    // A right click on the window asks whether to ignore the protection; A answers yes and gives
    // true, N answers no and gives false.
    ui.ExpectTop("fErr").Click("fErr", tMouseButton::Right).Key('A');
    EXPECT_TRUE(Messages().ShowWaitWindow(text, 1000));
    ui.Click("fErr", tMouseButton::Right).Key('N');
    EXPECT_FALSE(Messages().ShowWaitWindow(text, 1000));

    int64_t start = ui.Clock.MonotonicMs();
    // The wait of 5000 ms merely keeps the script from running out. The window must close by
    // itself after its 1000 ms, which is why less than 1500 ms of virtual time may pass.
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains(text)) << ui.Dump(); }).Wait(5000);
    EXPECT_FALSE(Messages().ShowWaitWindow(text, 1000));
    EXPECT_LT(ui.Clock.MonotonicMs() - start, 1500) << "closed by its timer, not by the script";
}

}  // namespace
