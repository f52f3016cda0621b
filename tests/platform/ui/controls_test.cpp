/*
 * Drives single controls with scripted keys and mouse on a headless screen and checks their texts,
 * positions and events. Each test creates tHeadless first, then its forms and controls, and queues
 * steps on ui; the steps run later, inside the loop of ShowModal or Popup. A script therefore has
 * to close what it opened, usually with Esc, and a state between two steps is checked in a Do
 * step, not after the loop. Expected pixel values follow from screen cells 8 pixels wide and 18
 * high.
 */
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/ui/application.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A form that Esc closes, for scripts that end with Esc.
class tPlainForm : public tForm {
public:
    // KeyPreview hands a key to the form before the focused control, so Esc closes the form
    // whichever control has the focus. A test that assigns its own OnKeyDown replaces this handler
    // and must close the form itself.
    explicit tPlainForm(std::string name) : tForm(std::move(name)) {
        SetBounds(0, 0, 600, 400);
        KeyPreview = true;
        OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
            if (key == vkEscape) Close();
        };
    }
};

// The script turns "1234567" into "12345" by MaxLength, Delete after Home and Right removes the 2,
// and "x" typed over the selected "45" leaves "13x". SelectAll followed by Right must only drop
// the selection. Tab then leads to the locked edit, where typing and Backspace change nothing.
TEST(Controls, EditKeepsMaxLengthReadOnlyAndSelection) {
    tHeadless ui;
    tPlainForm form("fEdit");
    tEdit code(&form, "eCode"), locked(&form, "eLocked");
    code.MaxLength = 5;
    locked.ReadOnly = true;
    locked.SetText("pevný"_cp);
    locked.Top = 30;
    int changes = 0;
    // Counts real changes of the text: the two characters refused by MaxLength and the caret moves
    // must not raise it, which makes 5 + 1 + 1 = 7.
    code.OnChange = [&](tControl&) { ++changes; };
    ui.Text("1234567").Key(vkHome).Key(vkRight).Key(vkDelete).Key(vkEnd).Key(vkLeft, ssShift)
        .Key(vkLeft, ssShift).Text("x").Do([&] { code.SelectAll(); }).Key(vkRight)
        .Key(vkTab).Text("abc").Key(vkBack).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(code.Text(), "13x");
    EXPECT_EQ(changes, 5 + 1 + 1) << "five characters fit, one deleted, one replaced the selection";
    EXPECT_EQ(locked.Text(), "pevný"_cp);
}

// In "Šroub  M8 pozink" the words start at 0, 7 and 10 and the text ends at 16. Ctrl+Left goes to
// the start of a word and stays at 0 once there; Ctrl+Right goes to the start of the next word,
// passing both blanks after the first one.
TEST(Controls, CtrlArrowsMoveTheEditCaretByWords) {
    tHeadless ui;
    tPlainForm form("fEdit");
    tEdit name(&form, "eName");
    name.Width = 300;
    std::vector<int> carets;
    // SelStart + SelLength is the caret here because the one selection made grows to the right,
    // from 7 to 10; for a selection extended to the left it would give the far end instead.
    auto note = [&] { carets.push_back(name.SelStart + name.SelLength); };
    ui.Text("Šroub  M8 pozink"_cp).Key(vkLeft, ssCtrl).Do(note).Key(vkLeft, ssCtrl).Do(note)
        .Key(vkLeft, ssCtrl).Do(note).Key(vkLeft, ssCtrl).Do(note).Key(vkRight, ssCtrl).Do(note)
        .Key(vkRight, ssCtrl | ssShift).Do(note).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(carets, (std::vector<int>{10, 7, 0, 0, 7, 10}));
    EXPECT_EQ(name.SelLength, 3) << "Shift keeps the words passed selected";
}

TEST(Controls, MemoEditsLinesAndRoundTripsItsFile) {
    tHeadless ui;
    tPlainForm form("fMemo");
    tMemo memo(&form, "Memo");
    memo.Add("první"_cp);
    memo.Add("druhý"_cp);
    // Enter at the end of the first line opens a new line for "nový". Down and Home then reach the
    // start of "druhý", where Backspace joins it to the line above, so three lines become two.
    ui.Key(vkEnd).Key(vkEnter).Text("nový"_cp).Key(vkDown).Key(vkHome).Key(vkBack).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(memo.Lines, (std::vector<std::string>{"první"_cp, "novýdruhý"_cp}));

    // The process id in the name keeps test runs going on at the same time from sharing one file.
    fs::path file = fs::temp_directory_path() / ("memo-" + std::to_string(getpid()) + ".txt");
    memo.SaveToFile(file.string());
    tMemo copy(&form, "Copy");
    copy.LoadFromFile(file.string());
    EXPECT_EQ(copy.Lines, memo.Lines);
    // Text ends each line with CR LF, the last one included, while Lines holds the lines without
    // their ends.
    EXPECT_EQ(copy.Text(), "první\r\nnovýdruhý\r\n"_cp);
    fs::remove(file);
    EXPECT_THROW(copy.LoadFromFile(file.string()), tIoError);
    // The memo is shown a second time with its lines kept, and the typed "x" must not add to them.
    memo.ReadOnly = true;
    ui.Text("x").Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(memo.Lines.size(), 2u);
}

// A note area is dragged by its window: the press, every move and the release go to the pressed
// control even when the pointer leaves it.
TEST(Controls, DraggingFollowsThePressedControlUntilRelease) {
    // The memo gets coordinates relative to its own corner, at the middle of a cell. The press
    // lands on column 10 and row 2 of the memo: 10 * 8 + 4 = 84 and 2 * 18 + 9 = 45. The pointer
    // over the label is 40 columns and 9 rows from that corner, hence 324,171, well outside the
    // memo's 160 x 72 pixels.
    tHeadless ui;
    tPlainForm form("fDrag");
    tMemo memo(&form, "Memo");
    memo.SetBounds(80, 36, 160, 72);
    tLabel other(&form, "Other");
    other.SetBounds(400, 200, 40, 13);
    std::vector<std::string> seen;
    memo.OnMouseDown = [&](tControl&, tMouseButton, tShiftState shift, int x, int y) {
        seen.push_back("down " + std::to_string(x) + "," + std::to_string(y) + ((shift & ssCtrl) ? " ctrl" : ""));
    };
    memo.OnMouseMove = [&](tControl&, tShiftState, int x, int y) {
        seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    memo.OnMouseUp = [&](tControl&, tMouseButton, tShiftState, int x, int y) {
        seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    // The second Move comes after the release, so it belongs to the label again; a fourth entry in
    // seen would mean that the memo still held the mouse.
    ui.Press("Memo", tMouseButton::Left, ssCtrl).Move("Other").Release("Other").Move("Other").Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(seen, (std::vector<std::string>{"down 84,45 ctrl", "move 324,171", "up 324,171"}));
}

// Showing the form focuses the first option and thereby checks it. Down checks the second and
// unchecks the first; the next Down passes over the disabled third and wraps round to the first.
// The double click then checks the second again and raises OnDblClick once.
TEST(Controls, OptionButtonsCheckWhenFocusedAndCheckBoxesToggle) {
    tHeadless ui;
    tPlainForm form("fOptions");
    tRadioButton first(&form, "r1"), second(&form, "r2"), third(&form, "r3");
    tCheckBox box(&form, "Box");
    first.SetBounds(8, 0, 100, 17);
    second.SetBounds(8, 20, 100, 17);
    third.SetBounds(8, 40, 100, 17);
    // Disabled before the form is shown, so that the arrow keys meet an option they have to pass
    // over.
    third.Enabled = false;
    box.SetBounds(8, 60, 100, 17);
    box.Caption = "Tisk";
    int doubles = 0;
    second.OnDblClick = [&](tControl&) { ++doubles; };
    ui.ExpectTop("fOptions").Do([&] { EXPECT_TRUE(first.Checked()); })
        .Key(vkDown).Do([&] {
            EXPECT_TRUE(second.Checked());
            EXPECT_FALSE(first.Checked());
        })
        .Key(vkDown).Do([&] { EXPECT_TRUE(first.Checked()) << "the disabled option is skipped"; })
        .DblClick("r2").Click("Box").Key(vkSpace).Key(vkSpace).Key(vkEscape);
    form.ShowModal();
    EXPECT_TRUE(second.Checked());
    EXPECT_EQ(doubles, 1);
    EXPECT_TRUE(box.Checked) << "click, Space, Space";
}

TEST(Controls, ListBoxSortsAndComboBoxChoosesWithKeysAndItsList) {
    tHeadless ui;
    tPlainForm form("fLists");
    tListBox list(&form, "List");
    // Sorted is set before the items are added, so each Add has to find the place of its item. The
    // names are UTF-8 in the source and are converted one by one because they come from a table of
    // plain literals.
    list.Sorted = true;
    for (const char* item : {"praha", "Brno", "ostrava", "Aš"}) list.Add(Utf8ToCp1250(item));
    EXPECT_EQ(list.Items, (std::vector<std::string>{"Aš"_cp, "Brno", "ostrava", "praha"}));

    tComboBox combo(&form, "Combo");
    combo.SetBounds(200, 0, 150, 21);
    combo.Items = {"Normal", "Bold", "Italic"};
    std::vector<std::string> changes;
    // Records the text at each change. Down with nothing chosen gives "Normal", then come "Bold"
    // and "Normal" again, and the dropped list adds a single "Bold" when its choice is taken with
    // Enter.
    combo.OnChange = [&](tControl&) { changes.push_back(combo.Text()); };
    int exits = 0;
    // The drop-down list is a form of its own, fDropDown, yet opening it must not count as leaving
    // the combo box. The one exit comes from the Tab after it.
    combo.OnExit = [&](tControl&) { ++exits; };
    ui.Key(vkDown).Key(vkEnd).Key(vkTab).Key(vkDown).Key(vkDown).Key(vkUp)
        .Key(vkF4).ExpectTop("fDropDown").Key(vkDown).Key(vkEnter)
        .Key(vkTab).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(list.ItemIndex, 3);
    EXPECT_EQ(changes, (std::vector<std::string>{"Normal", "Bold", "Normal", "Bold"}));
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(exits, 1);
}

// Positions run from 0 to Max - PageSize + 1 = 100 - 10 + 1 = 91. Down gives 1, Page Down adds
// LargeChange for 11 and End gives 91. Page Down at 91 and Up at 0 change nothing and so raise no
// OnChange, which leaves four entries.
TEST(Controls, ScrollAndProgressBarsKeepTheirRange) {
    tHeadless ui;
    tPlainForm form("fBars");
    tScrollBar bar(&form, "Bar");
    bar.Vertical = true;
    bar.SetBounds(0, 0, 17, 180);
    bar.Max = 100;
    bar.PageSize = 10;
    bar.LargeChange = 10;
    std::vector<int> positions;
    bar.OnChange = [&](tControl&) { positions.push_back(bar.Position()); };
    tProgressBar progress(&form, "Progress");
    // 80 pixels are ten cells, so position 50 fills cells 0 to 4 and cell 5 is the first one in
    // the empty colour.
    progress.SetBounds(40, 0, 80, 17);
    progress.Position = 50;
    ui.Key(vkDown).Key(vkPageDown).Key(vkEnd).Key(vkPageDown).Key(vkHome).Key(vkUp).Do([&] {
        tRect r = ui.CellsOf("Progress");
        EXPECT_EQ(ui.Cell(r.X + 4, r.Y).Bg, clNavy) << "half of ten cells filled";
        EXPECT_EQ(ui.Cell(r.X + 5, r.Y).Bg, clSilver);
    }).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(positions, (std::vector<int>{1, 11, 91, 0})) << "the last page starts at Max - PageSize + 1";
}

TEST(Controls, RightButtonOpensThePopupMenuOfTheControlOrItsForm) {
    tHeadless ui;
    tPlainForm form("fMenu");
    tPopupMenu menu("PopupMenu1");
    std::string chosen;
    for (const char* name : {"a1", "b1", "c1"}) {
        tMenuItem& item = menu.Add(name, std::string("Volba ") + name);
        // The handler captures just chosen by reference, since item is a reference local to the
        // loop body and the handler runs long after it; the item reached the usual way comes in as
        // the argument.
        item.OnClick = [&chosen](tMenuItem& i) { chosen = i.Name; };
    }
    // A hidden item takes no row, so "b1" becomes the first line of the menu and one Down leads to
    // "c1".
    menu.Find("a1")->Visible = false;
    // The label has no menu of its own, so a right click on it has to fall back to the one of its
    // form.
    form.PopupMenu = &menu;
    tLabel label(&form, "Label");
    label.Caption = "Klikni";
    ui.Click("Label", tMouseButton::Right, ssCtrl).ExpectTop("fMenu");  // Ctrl + right is not the menu
    ui.Click("Label", tMouseButton::Right).ExpectTop("PopupMenu1").Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Volba b1"));
        EXPECT_FALSE(ui.ScreenContains("Volba a1"));
    }).Key(vkDown).Key(vkEnter).Do([&] { EXPECT_EQ(chosen, "c1"); })
        .Click("Label", tMouseButton::Right).Key(vkEscape).ExpectTop("fMenu").Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(chosen, "c1");
    // The menu has cells only while it is open, so its place is asked inside the step. Column 2
    // and row 1 lie just inside the frame, on the first visible item, "b1". Popup runs that item's
    // OnClick and also returns the item.
    ui.Do([&] { ui.ClickCell(ui.CellsOf("PopupMenu1").X + 2, ui.CellsOf("PopupMenu1").Y + 1); });
    EXPECT_EQ(menu.Popup(80, 80), menu.Find("b1"));
    EXPECT_EQ(chosen, "b1");
}

// A menu taller than the screen keeps its frame whole and scrolls with the current item: the
// last item is seen and chosen, and no item is drawn over the frame.
TEST(Controls, APopupMenuTallerThanTheScreenScrollsInsideItsFrame) {
    tHeadless ui(80, 12);
    tPopupMenu menu("PopupMenu1");
    // Twenty items cannot fit into 12 rows of which the frame takes two. The first item is current
    // at the start, so 19 presses of Down lead to the last.
    for (int i = 1; i <= 20; ++i) menu.Add("m" + std::to_string(i), "Volba " + std::to_string(i));
    auto frameWhole = [&] {
        tRect r = ui.CellsOf("PopupMenu1");
        EXPECT_LE(r.Y + r.H, 12);
        // The bottom row of the menu must hold its frame; an item drawn there would show the word
        // "Volba".
        EXPECT_EQ(ui.Row(r.Y + r.H - 1).find("Volba"), std::string::npos) << ui.Dump();
    };
    ui.Do(frameWhole);
    for (int i = 1; i < 20; ++i) ui.Key(vkDown);
    ui.Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Volba 20")) << ui.Dump();
        frameWhole();
    }).Key(vkEnter);
    EXPECT_EQ(menu.Popup(8, 36), menu.Find("m20"));
}

// A scripted key takes 100 ms of virtual time, so F5 comes at 100 ms and the ten steps of work
// last until 1100 ms. The wait of 1050 ms after F5 ends at 1150 ms, when the work is over, and Esc
// follows at 1250 ms, after the fourth tick.
TEST(Controls, ModelessWindowLivesBesideAModalOneAndWorkSeesItsTimers) {
    tHeadless ui;
    tPlainForm main("fMain"), wait("fWait");
    wait.TopMost = true;
    tTimer animation(300, true);
    int ticks = 0;
    animation.OnTimer = [&](tTimer&) { ++ticks; };
    // This replaces the handler of tPlainForm, so Esc has to be handled here as well or the modal
    // loop would never end.
    main.OnKeyDown = [&](tControl& f, uint16_t& key, tShiftState) {
        if (key == vkF5) {
            wait.Show();
            EXPECT_TRUE(wait.Active());
            EXPECT_FALSE(main.Active());
            for (int step = 0; step < 10; ++step) {  // long work that lets the timers run
                TheClock().SleepMs(100);
                Application().ProcessMessages();
            }
            wait.Hide();
        }
        if (key == vkEscape) static_cast<tForm&>(f).Close();
    };
    // Input due during the work is delivered by ProcessMessages, so the check waits it out.
    ui.Key(vkF5).Wait(1050).Do([&] { EXPECT_TRUE(main.Active()); }).Key(vkEscape);
    main.ShowModal();
    EXPECT_EQ(ticks, 4) << "at 300, 600 and 900 ms during the work, at 1200 ms before the Esc";
}

// A modal window opened while a topmost one shows (the wait window) takes the keys, although
// it is drawn under that window.
TEST(Controls, ModalWindowUnderATopmostOneGetsTheKeys) {
    // The forms have the same bounds, so cell 2,2 belongs to the wait window drawn on top. A click
    // there is answered with a beep and takes no focus, and the typed "ano" still reaches the edit
    // of the question.
    tHeadless ui;
    tPlainForm main("fMain"), wait("fWait"), question("fQuestion");
    wait.TopMost = true;
    tEdit answer(&question, "eAnswer");
    main.OnKeyDown = [&](tControl& f, uint16_t& key, tShiftState) {
        if (key == vkF5) {
            wait.Show();
            question.ShowModal();
            EXPECT_TRUE(wait.Active()) << "back to the window shown before";
            wait.Hide();
        }
        if (key == vkEscape) static_cast<tForm&>(f).Close();
    };
    ui.Key(vkF5).ExpectTop("fQuestion").ClickCell(2, 2).ExpectTop("fQuestion").Text("ano").Key(vkEscape)
        .ExpectTop("fMain").Key(vkEscape);
    main.ShowModal();
    EXPECT_EQ(answer.Text(), "ano");
    EXPECT_EQ(std::count(ui.Log.begin(), ui.Log.end(), "beep"), 1) << "the wait window shown before it is off";
    // Closing by Esc and Hide must leave no form behind in the application's list of shown forms.
    EXPECT_EQ(Application().ShownForms().size(), 0u);
}

}  // namespace
