/*
 * Checks how forms treat focus, keys, mouse, timers, layout, messages and errors from handlers, on
 * a headless screen with a virtual clock. Most tests queue a script on ui and then enter ShowModal
 * or a message box, whose loop carries out the steps; the layout tests call Show and read cells
 * directly. A scripted key takes 100 ms and a Do step none, so times can be checked exactly. A
 * script that ends while a window still waits for input makes the loop throw tHeadlessError, so
 * each script must also close its windows.
 */
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// A small entry window: two labelled edits and an OK button.
class tEntryForm : public tForm {
public:
    // The members below are built before this body runs, so it can set them up at once. Their
    // order of declaration is also the Tab order: eName, eCount, bOk and round again, with the
    // labels passed over.
    tEntryForm() : tForm("fEntry") {
        Caption = "Vstup";
        SetBounds(80, 36, 400, 180);
        lName.Caption = "Sklad";
        lName.SetBounds(8, 10, 40, 13);
        eName.SetBounds(64, 6, 120, 21);
        lCount.Caption = "Počet"_cp;
        lCount.SetBounds(8, 38, 40, 13);
        eCount.SetBounds(64, 34, 120, 21);
        bOk.Caption = "OK";
        bOk.SetBounds(64, 70, 75, 25);
        // A button with a ModalResult closes the modal form when pressed, and ShowModal returns
        // that value.
        bOk.ModalResult = mrOk;
    }
    tLabel lName{this, "lName"};
    tEdit eName{this, "eName"};
    tLabel lCount{this, "lCount"};
    tEdit eCount{this, "eCount"};
    tButton bOk{this, "bOk"};
};

// The first run checks texts and focus events, the second the focus kept between two showings.
// Typing 12, Backspace and 5 leaves "15", and Enter on the focused button ends the run.
TEST(Form, TypingTabAndEnterOnTheButtonCloseWithTheTexts) {
    tHeadless ui;
    tEntryForm form;
    std::vector<std::string> entered;
    form.eName.OnExit = [&](tControl& c) { entered.push_back("exit " + c.Name); };
    form.eCount.OnEnter = [&](tControl& c) { entered.push_back("enter " + c.Name); };
    // Tab is used up by moving the focus and must not arrive here; an entry from this handler
    // would break the expected list.
    form.eName.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) {
        if (key == vkTab) entered.push_back("tab reached the edit");
    };
    ui.Text("Sklad 1"_cp).Key(vkTab).Text("12").Key(vkBack).Text("5").Key(vkTab).Key(vkEnter);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.eName.Text(), "Sklad 1");
    EXPECT_EQ(form.eCount.Text(), "15");
    EXPECT_EQ(entered, (std::vector<std::string>{"exit eName", "enter eCount"}));
    EXPECT_FALSE(form.Visible);

    // A form shown again keeps its focus where it was left.
    // A typed tab is the Tab key, as a terminal sends it.
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "bOk"); })
        .Text("\t")
        .Do([&] { EXPECT_EQ(ui.FocusedControlName(), "eName"); })
        .Key(vkEscape);
    // Set after the script is queued but before ShowModal, which is early enough because no step
    // runs until the loop does. Without KeyPreview the focused edit would get Esc and the form
    // would not close.
    form.OnKeyDown = [](tControl& f, uint16_t& key, tShiftState) {
        if (key == vkEscape) static_cast<tForm&>(f).Close();
    };
    form.KeyPreview = true;
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

// A handler that moves the focus again only changes where the move under way ends. An exit
// that takes the focus back to its own control and then sends it on, as a record editor does
// when it shows something beside itself while a field is left, leaves that control once and
// enters the last one; the control the move passed over sees neither event.
TEST(Form, AFocusMovedFromOnExitEndsThereAndNoControlIsLeftThatWasNotEntered) {
    tHeadless ui;
    tEntryForm form;
    std::vector<std::string> events;
    for (tControl* control : std::initializer_list<tControl*>{&form.eName, &form.eCount, &form.bOk}) {
        control->OnEnter = [&](tControl& c) { events.push_back("enter " + c.Name); };
        control->OnExit = [&](tControl& c) { events.push_back("exit " + c.Name); };
    }
    bool sentOn = false;
    // Replaces the exit handler set in the loop above. Tab starts a move to eCount, and this
    // handler turns it back to eName and then on to bOk.
    form.eName.OnExit = [&](tControl& c) {
        events.push_back("exit " + c.Name);
        // The flag lets the focus be moved just once. Should the exit run a second time, it would
        // be recorded and fail the list below, but not send the focus round without end.
        if (std::exchange(sentOn, true)) return;
        form.eName.SetFocus();
        form.bOk.SetFocus();
    };
    ui.Key(vkTab).Do([&] { EXPECT_EQ(ui.FocusedControlName(), "bOk"); }).Key(vkEnter);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(events, (std::vector<std::string>{"enter eName", "exit eName", "enter bOk"}));
}

// Label and edit have different tops and heights but the same centre: 10 + 6.5 and 6 + 10.5 are
// both 16.5. The second line is 28 pixels lower, a little over one and a half rows of 18, and is
// shown two rows down.
TEST(Form, LabelAndEditOfOneLineShareAScreenRowAndTextIsShown) {
    tHeadless ui;
    tEntryForm form;
    ui.Text("Praha").Do([&] {
        tRect name = ui.CellsOf("lName"), edit = ui.CellsOf("eName");
        tRect count = ui.CellsOf("lCount"), countEdit = ui.CellsOf("eCount");
        EXPECT_EQ(name.Y, edit.Y);
        EXPECT_EQ(count.Y, countEdit.Y);
        EXPECT_EQ(count.Y, name.Y + 2) << "centres 28 pixels apart";
        EXPECT_EQ(edit.X, name.X + 7) << "8 and 64 pixels are cells 1 and 8";
        // "Sklad" fills cells 1 to 5 and the edit starts at cell 8, so two blanks lie between the
        // texts.
        EXPECT_NE(ui.Row(name.Y).find("Sklad  Praha"), std::string::npos) << ui.Dump();
        EXPECT_NE(ui.Row(count.Y).find("Počet"_cp), std::string::npos);
        EXPECT_EQ(ui.FocusedControlName(), "eName");
        EXPECT_EQ(ui.ActiveFormName(), "fEntry");
    }).Key(vkEscape);
    form.KeyPreview = true;
    form.OnKeyDown = [](tControl& f, uint16_t& key, tShiftState) {
        if (key == vkEscape) static_cast<tForm&>(f).Close();
    };
    form.ShowModal();
    EXPECT_TRUE(ui.ScriptDone());
}

// The centres of a 13-pixel label and a 21-pixel edit are 4 pixels apart when their tops agree and
// 2 when the label is two lower. Rounding each of them alone could put them on different rows near
// a row boundary; tops from 0 to 199 pass eleven such boundaries.
TEST(Form, ControlsOfDifferentHeightsStayOnOneRowAtEveryTop) {
    tHeadless ui;
    tForm form("fRows");
    tLabel label(&form, "l");
    tEdit edit(&form, "e");
    form.Show();
    // Windows put a label on the edit's top or two pixels below it.
    for (int below : {0, 2})
        for (int top = 0; top < 200; ++top) {
            label.SetBounds(0, top + below, 40, 13);
            edit.SetBounds(50, top, 80, 21);
            // Painted after each move, so that the rows compared are those of the new bounds.
            Application().PaintScreen();
            ASSERT_EQ(label.CellRect().Y, edit.CellRect().Y) << "top " << top << " + " << below;
        }
    form.Hide();
}

// The work area is the screen in pixels; a window placed or sized beyond it is shown inside it
// and keeps the pixel place and size its code gave it.
TEST(Form, WindowsBeyondTheScreenAreClampedToItAndKeepTheirPixels) {
    // 100 columns of 8 pixels and 30 rows of 18 give the work area of 800 x 540.
    tHeadless ui(100, 30);
    int width = 0, height = 0;
    Application().WorkAreaSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 540);
    tForm form("fFar");
    struct tCase {
        int Left, Top, Width, Height;
        tRect Expected;
    } cases[] = {
        {1600, 900, 160, 90, {80, 25, 20, 5}},
        {-40, -36, 160, 90, {0, 0, 20, 5}},
        {80, 36, 2000, 1000, {0, 0, 100, 30}},
    };
    form.Show();
    for (const auto& c : cases) {
        form.SetBounds(c.Left, c.Top, c.Width, c.Height);
        EXPECT_EQ(ui.CellsOf("fFar"), c.Expected) << c.Left << "," << c.Top;
        EXPECT_EQ(form.Left, c.Left);
        EXPECT_EQ(form.Width, c.Width);
    }
    form.Hide();
}

// A window made for a larger screen: an edit wider than the screen, one far to the right, a list
// taller than the screen and a button at its foot.
class tLargeForm : public tForm {
public:
    // 1000 x 800 pixels are 125 columns and over 44 rows, more than any of the screen sizes tried
    // below can show in full; 132 x 43 lacks height alone.
    tLargeForm() : tForm("fLarge") {
        Caption = "Velké";
        SetBounds(40, 40, 1000, 800);
        eWide.SetBounds(8, 8, 900, 21);
        eFar.SetBounds(700, 40, 80, 21);
        lbTall.SetBounds(8, 80, 300, 660);
        for (int i = 1; i <= 60; ++i) lbTall.Items.push_back("Řádek "_cp + std::to_string(i));
        bEnd.Caption = "Konec";
        bEnd.SetBounds(8, 760, 80, 21);
        bEnd.ModalResult = mrOk;
    }
    tEdit eWide{this, "eWide"};
    tEdit eFar{this, "eFar"};
    tListBox lbTall{this, "lbTall"};
    tButton bEnd{this, "bEnd"};
};

TEST(Form, AWindowLargerThanTheScreenScrollsEachControlIntoViewWithTheCursor) {
    // The same script runs on three sizes, so the checks name the size in their messages.
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}, std::pair{40, 12}}) {
        std::string size = std::to_string(columns) + " x " + std::to_string(rows);
        tHeadless ui(columns, rows);
        tLargeForm form;
        // Checks that the named control has the focus and lies wholly inside the client area. The
        // screen is painted first, because cells and cursor are read from the state just drawn.
        // The ASSERT leaves just this lambda, so the script itself goes on.
        auto seen = [&](const std::string& name) {
            const tScreen& screen = Application().PaintScreen();
            tRect client = form.ClientCells(), c = ui.CellsOf(name);
            std::string where = size + ", " + name + "\n" + ui.Dump();
            ASSERT_EQ(ui.FocusedControlName(), name) << where;
            EXPECT_TRUE(c.X >= client.X && c.Y >= client.Y && c.X + c.W <= client.X + client.W &&
                        c.Y + c.H <= client.Y + client.H)
                << where;
            // The edits are the controls whose names begin with e; they alone show a text cursor,
            // which must be within their cells.
            if (name[0] == 'e') {
                EXPECT_TRUE(c.Contains(screen.CursorX, screen.CursorY)) << where;
            }
        };
        // 120 letters are more than the 112 or so cells of the edit, so its text has to scroll as
        // well as the form.
        std::string wide(120, 'w');
        ui.Text(wide).Do([&] { seen("eWide"); })
            .Key(vkTab).Text("daleko").Do([&] {
                seen("eFar");
                tRect c = ui.CellsOf("eFar");
                // A row holds one byte for each cell, so the column of the edit can serve as an
                // index into the string.
                EXPECT_EQ(ui.Row(c.Y).substr(static_cast<std::size_t>(c.X), 6), "daleko") << size << "\n" << ui.Dump();
            })
            .Key(vkTab).Key(vkEnd).Do([&] {
                seen("lbTall");
                EXPECT_TRUE(ui.ScreenContains("Řádek 60"_cp)) << size << "\n" << ui.Dump();
                tRect client = form.ClientCells(), end = ui.CellsOf("bEnd");
                EXPECT_LT(end.Y, client.Y + client.H) << "the list gave up rows for the button under it: " << size
                                                      << "\n" << ui.Dump();
            })
            .Key(vkTab).Do([&] { seen("bEnd"); })
            .Key(vkTab).Do([&] {
                seen("eWide");
                EXPECT_TRUE(ui.ScreenContains("wwww"_cp)) << "back at the top left: " << size << "\n" << ui.Dump();
            })
            .Key(vkTab).Key(vkTab).Key(vkTab).Key(vkEnter);
        EXPECT_EQ(form.ShowModal(), mrOk) << size;
        EXPECT_EQ(form.eWide.Text(), wide);
        EXPECT_EQ(form.eFar.Text(), "daleko");
    }
}

// A key-down goes to the form first, by KeyPreview, then to the edit, and the character follows as
// a key-press. Ctrl+B arrives as a key-down of Ctrl itself (17), then 66, then the character 2, as
// B is the second letter.
TEST(Form, KeyPressFollowsASwallowedKeyDownAndModifiersComeFirst) {
    tHeadless ui;
    tForm form("fKeys");
    tEdit edit(&form, "e");
    std::vector<std::string> seen;
    form.KeyPreview = true;
    form.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState shift) {
        seen.push_back("down " + std::to_string(key) + ((shift & ssCtrl) ? " ctrl" : ""));
        // Zero stops the key-down on its way to the edit but not the key-press, so "press 55"
        // still follows and the 7 is typed.
        if (key == '7') key = 0;  // swallowed: the edit gets no KeyDown
        // Close does not cut the current key short: the edit's key-down and the key-press of Esc
        // still come after it.
        if (key == vkEscape) form.Close();
    };
    form.OnKeyPress = [&](tControl&, char& key) { seen.push_back("press " + std::to_string(key)); };
    edit.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) { seen.push_back("edit down " + std::to_string(key)); };
    ui.Text("7").Key('B', ssCtrl).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(seen, (std::vector<std::string>{"down 55", "press 55", "down 17 ctrl", "edit down 17",
                                              "down 66 ctrl", "edit down 66", "press 2", "down 27",
                                              "edit down 27", "press 27"}));
    EXPECT_EQ(edit.Text(), "7") << "the character of a swallowed key is still typed";
}

// The character of a key whose KeyDown opened a modal window still goes to the control that got
// the KeyDown, first thing in the new window's loop, as a queued message would.
TEST(Form, KeyPressOfAKeyThatOpenedAWindowGoesToItsOwnControl) {
    tHeadless ui;
    tForm list("fList"), editor("fEditor");
    tEdit field(&list, "Field"), box(&editor, "Box");
    std::vector<std::string> seen;
    field.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) {
        seen.push_back("field down " + std::to_string(key));
        if (key == vkEnter) {
            // The press of Enter is still pending when this loop starts, so "field press 13" is
            // recorded before anything typed into the box. "editor closed" comes after "box press
            // 27" because the closing key is finished before ShowModal returns.
            editor.ShowModal();
            seen.push_back("editor closed");
        }
        if (key == vkEscape) list.Close();
    };
    field.OnKeyPress = [&](tControl&, char& key) { seen.push_back("field press " + std::to_string(key)); };
    box.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) {
        // A typed "a" has key code 65, that of the A key, while its key-press carries the
        // character 97.
        seen.push_back("box down " + std::to_string(key));
        if (key == vkEscape) editor.Close();
    };
    box.OnKeyPress = [&](tControl&, char& key) { seen.push_back("box press " + std::to_string(key)); };
    ui.Key(vkEnter).Text("a").Key(vkEscape).Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(seen, (std::vector<std::string>{"field down 13", "field press 13", "box down 65", "box press 97",
                                              "box down 27", "box press 27", "editor closed", "field down 27",
                                              "field press 27"}));
    EXPECT_EQ(box.Text(), "a");
}

// Nested modal windows: the first opens the second on F2; timers of any form keep firing.
TEST(Form, TimersFireInsideNestedModalLoopsOnVirtualTime) {
    tHeadless ui;
    tForm outer("fOuter"), inner("fInner");
    outer.KeyPreview = inner.KeyPreview = true;
    auto escCloses = [](tControl& f, uint16_t& key, tShiftState) {
        if (key == vkEscape) static_cast<tForm&>(f).Close();
    };
    inner.OnKeyDown = escCloses;
    outer.OnKeyDown = [&](tControl& f, uint16_t& key, tShiftState s) {
        // When the inner window has closed, key still holds F2, so the call below leaves the outer
        // form open; the Esc that closed the inner window is not seen here.
        if (key == vkF2) inner.ShowModal();
        escCloses(f, key, s);
    };
    tTimer timer(300, false);
    std::vector<int64_t> fired;
    timer.OnTimer = [&](tTimer&) { fired.push_back(ui.Clock.MonotonicMs()); };
    // The timer runs just while the inner window is shown. F2 opens it at 100 ms, so it fires at
    // 400, 700 and 1000 ms, and the Esc at 1200 ms hides the window before a fourth time at 1300.
    inner.OnShow = [&](tForm&) { timer.SetEnabled(true); };
    inner.OnHide = [&](tForm&) { timer.SetEnabled(false); };

    ui.Key(vkF2).ExpectTop("fInner").Wait(1000).ExpectTop("fInner").Key(vkEscape).ExpectTop("fOuter").Key(vkEscape);
    outer.ShowModal();
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[1] - fired[0], 300);
    EXPECT_EQ(fired[2] - fired[1], 300);
    EXPECT_EQ(fired[0], 400) << "the F2 came at 100 ms";
    EXPECT_TRUE(ui.ScriptDone());
}

TEST(Form, ATimerMayCloseAModalWindow) {
    tHeadless ui;
    tForm form("fFlash");
    tTimer timer(1500, true);
    // The handler stops the timer before closing, and the loop returns at once, at 1500 ms, not at
    // the end of the 5000 ms wait.
    timer.OnTimer = [&](tTimer& t) {
        t.SetEnabled(false);
        form.Close();
    };
    ui.Wait(5000);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(ui.Clock.MonotonicMs(), 1500);
}

// F2 is the last step, so the inner loop has nothing left to wait for. The exception passes
// through both ShowModal calls, and each form must be hidden on the way, leaving no active form
// for the next test.
TEST(Form, AScriptThatRunsOutInsideAModalLoopFailsWithADump) {
    tHeadless ui;
    tForm outer("fOuter"), inner("fInner");
    inner.Caption = "Vnitřní okno"_cp;
    outer.KeyPreview = true;
    outer.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) {
        if (key == vkF2) inner.ShowModal();
    };
    tTimer ticking(100, true);  // timers alone must not keep a starved loop alive
    ticking.OnTimer = [](tTimer&) {};
    ui.Key(vkF2);
    try {
        outer.ShowModal();
        FAIL() << "the modal loop returned without input";
    } catch (const tHeadlessError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("script ended while form fInner waits"), std::string::npos) << what;
        // The caption is in code page 1250 and the words sought here are UTF-8, so the exception's
        // text has to be converted for the console.
        EXPECT_NE(what.find("Vnitřní okno"), std::string::npos) << "the dump shows the screen";
    }
    EXPECT_FALSE(outer.Visible);
    EXPECT_FALSE(inner.Visible);
    EXPECT_EQ(Application().ActiveForm(), nullptr);
}

// Left and Right move between "Ano" and "Ne"; Enter answers with the one that has the focus.
TEST(Form, LeftAndRightChooseTheAnswerOfAQuestion) {
    // A question opens with "Ne" focused. Left moves to "Ano" and Enter then gives true; Left and
    // Right come back to "Ne" and give false.
    tHeadless ui;
    ui.Key(vkLeft).Key(vkEnter);
    EXPECT_TRUE(Messages().AskYesNo("Smazat?"));
    ui.Key(vkLeft).Key(vkRight).Key(vkEnter);
    EXPECT_FALSE(Messages().AskYesNo("Smazat?"));
}

TEST(Form, ExpectTopFailsWhenAnotherFormIsActive) {
    tHeadless ui;
    tForm form("fOne");
    // The step is checked when the loop reaches it, so the exception comes out of ShowModal and
    // not out of this call.
    ui.ExpectTop("fTwo");
    EXPECT_THROW(form.ShowModal(), tHeadlessError);
}

TEST(Form, MessagesShowOnScreenAndAreLogged) {
    tHeadless ui;
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Chyba čtení"_cp)) << ui.Dump(); }).Key(vkEnter);
    Messages().ShowMessage("Chyba čtení"_cp);
    // The letter answers by itself, without Enter.
    ui.Key('A');
    EXPECT_TRUE(Messages().AskYesNo("Smazat?"));
    ui.Key(vkEnter);  // the default answer is "Ne"
    EXPECT_FALSE(Messages().AskYesNo("Smazat?"));
    ui.Wait(5000);
    Messages().ShowTimedMessage("Hotovo", 2000);
    // Three keys of 100 ms each and the 2000 ms of the timed message, which closes without using
    // up the wait of 5000.
    EXPECT_EQ(ui.Clock.MonotonicMs(), 300 + 2000);
    Messages().Beep();
    // Each box writes its text to the log before it is shown, so the entries come in pairs; the
    // beep has no window.
    EXPECT_EQ(ui.Log, (std::vector<std::string>{"message: " + "Chyba čtení"_cp, "show: fMessage",
                                                "ask: Smazat?", "show: fMessage", "ask: Smazat?",
                                                "show: fMessage", "timed 2000: Hotovo",
                                                "show: fMessage", "beep"}));
}

// A message taller than the screen opens on its buttons; the keys bring its beginning into view
// and back, and the same in a question.
TEST(Form, ATallMessageScrollsWithTheKeysToItsBeginning) {
    tHeadless ui(80, 24);
    std::string text = "Naimportováno   0 ceníků"_cp;
    // With the first line the message has 41 lines, more than the 24 rows, so its beginning and
    // its end are never on the screen together.
    for (int i = 1; i <= 40; ++i) text += "\nSoubor CEN" + std::to_string(i) + ".CSV nemá hlavičku CENIK"_cp;
    // With top set, the beginning must be seen and the last file and the button must not;
    // otherwise just the reverse.
    auto seen = [&](const std::string& first, bool top, const std::string& button) {
        EXPECT_EQ(ui.ScreenContains(first), top) << ui.Dump();
        EXPECT_EQ(ui.ScreenContains("CEN40.CSV"), !top) << ui.Dump();
        EXPECT_EQ(ui.ScreenContains(button), !top) << ui.Dump();
    };
    // Home and End jump to the two ends, while two Page Ups and three Ups must cover the same way.
    // The Enter that follows closes the box although its button is out of view.
    ui.Do([&] { seen("Naimportováno"_cp, false, "OK"); })
        .Key(vkHome).Do([&] { seen("Naimportováno"_cp, true, "OK"); })
        .Key(vkEnd).Do([&] { seen("Naimportováno"_cp, false, "OK"); })
        .Key(vkPageUp).Key(vkPageUp).Key(vkUp).Key(vkUp).Key(vkUp).Do([&] { seen("Naimportováno"_cp, true, "OK"); })
        .Key(vkEnter);
    Messages().ShowMessage(text);
    ui.Key(vkHome).Do([&] { seen("Naimportováno"_cp, true, "Ano"); }).Key(vkEnd).Key(vkLeft).Key(vkEnter);
    EXPECT_TRUE(Messages().AskYesNo(text));
}

// A prompt makes its fields for one call and frees them afterwards, the focused one included.
TEST(Form, ControlsMadeForOneCallAreFreedWithTheirFocus) {
    tHeadless ui;
    tForm prompt("fPrompt");
    prompt.KeyPreview = true;
    prompt.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) {
        // Setting ModalResult ends the loop just as a button would, without a call of Close.
        if (key == vkF2) prompt.ModalResult = mrOk;
    };
    std::vector<std::string> answers;
    for (int call = 1; call <= 2; ++call) {
        std::vector<tEdit*> fields;
        for (int i = 0; i < 3; ++i) {
            // The form owns the field and the reference stays valid until Free, so the pointers
            // kept in fields must not be used after the loop that frees them.
            auto& field = prompt.Create<tEdit>("Field" + std::to_string(i));
            field.Top = i * 22;
            field.SetText(std::to_string(call));
            fields.push_back(&field);
        }
        // Tab goes from Field0 to Field1, and "x" is added at the end of its text. The second call
        // gets the same result with new fields, so no focus is left over from the first.
        ui.Key(vkTab).Text("x").Key(vkF2);
        ASSERT_EQ(prompt.ShowModal(), mrOk);
        for (tEdit* field : fields) {
            // The text is read before Free destroys the field.
            answers.push_back(field->Text());
            prompt.Free(*field);
        }
        EXPECT_EQ(prompt.ActiveControl(), nullptr);
        EXPECT_TRUE(prompt.Controls().empty());
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"1", "1x", "1", "2", "2x", "2"}));
}

TEST(Form, LabelsAndBoxesDrawOnTheColourTheirFormGetsLater) {
    tHeadless ui;
    tEntryForm form;
    // The colour is set after the labels were made, so they must look it up when drawn. lCount has
    // ParentColor off and keeps its own yellow.
    form.Color = 0xEFEFFF;
    form.lCount.ParentColor = false;
    form.lCount.Color = clYellow;
    form.Show();
    tRect name = ui.CellsOf("lName"), count = ui.CellsOf("lCount");
    EXPECT_EQ(ui.Cell(name.X, name.Y).Bg, 0xEFEFFFu);
    EXPECT_EQ(ui.Cell(count.X, count.Y).Bg, clYellow);
    form.Hide();
}

// The client area starts at cell 11,6. A click there gives the middle of the first cell, 4,9, and
// one at 13,8 gives 2 * 8 + 4 = 20 and 2 * 18 + 9 = 45.
TEST(Form, MouseOnTheFormItselfGivesClientPixelsAndEnterEvents) {
    tHeadless ui;
    tForm form("fMouse");
    form.SetBounds(80, 90, 320, 180);  // cells 10..49, rows 5..14; the client starts a cell in
    form.KeyPreview = true;
    form.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) {
        if (key == vkEscape) form.Close();
    };
    std::vector<std::string> seen;
    form.OnMouseDown = [&](tControl&, tMouseButton button, tShiftState shift, int x, int y) {
        seen.push_back(std::string(button == tMouseButton::Left ? "left " : "right ") +
                       ((shift & ssShift) ? "shift " : "") + std::to_string(x) + "," + std::to_string(y));
    };
    form.OnMouseEnter = [&](tForm&) { seen.push_back("enter"); };
    form.Hint = "Enter nebo F2 = OK, Esc = nic";
    form.ShowHint = true;
    // The pointer enters at 12,7 and the hint appears. The move to 13,7 stays inside and raises no
    // second event; at 60,30 the hint is cleared, and coming back to 20,9 enters again.
    ui.Move(0, 0).Move(12, 7).Do([&] { EXPECT_EQ(ui.RowUtf8(41), " Enter nebo F2 = OK, Esc = nic"); })
        .Move(13, 7).ClickCell(11, 6).ClickCell(13, 8, tMouseButton::Left, ssShift)
        .Move(60, 30).Do([&] { EXPECT_EQ(ui.RowUtf8(41), ""); }).Move(20, 9).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "left 4,9", "left shift 20,45", "enter"}));
}

TEST(Form, MouseClickPressesAButtonAndFocusesAnEdit) {
    tHeadless ui;
    tEntryForm form;
    int clicks = 0;
    form.bOk.OnClick = [&](tControl&) { ++clicks; };
    // A click both focuses the edit, so the 9 goes there, and later presses the button, which runs
    // OnClick once and closes the form through its ModalResult.
    ui.Click("eCount").Text("9").Click("bOk");
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form.eCount.Text(), "9");
    EXPECT_EQ(form.eName.Text(), "");
}

}  // namespace

namespace {

// Counts log entries equal to the whole text, prefix included; a longer entry that merely contains
// it is not counted.
int CountEntries(const tHeadless& ui, const std::string& entry) {
    return static_cast<int>(std::count(ui.Log.begin(), ui.Log.end(), entry));
}

}  // namespace

TEST(Form, AHandlerErrorIsShownAndTheModalFormGoesOn) {
    tHeadless ui;
    ui.ErrorsExpected = true;
    tEntryForm form;
    tButton& bFail = form.Create<tButton>("bFail");
    bFail.SetBounds(160, 70, 75, 25);
    // The text of a tIoError is meant for the user, so the box shows it with its number and file.
    // Enter closes the box, and the form has to take the click, the typing and OK as before.
    bFail.OnClick = [](tControl&) { throw tIoError(5, "SK03.DTA"); };
    ui.Click("bFail")
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("Chyba 5 SK03.DTA")) << ui.Dump(); })
        .Key(vkEnter)
        .Click("eName")
        .Text("AB")
        .Click("bOk");
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.eName.Text(), "AB");
    EXPECT_EQ(CountEntries(ui, "error: Chyba 5 SK03.DTA"), 1);
}

// The first tick throws and opens a box. That box's loop lets the timer go on, so ticks keeps
// rising, but an error raised while the box is open neither opens another nor adds a log entry.
TEST(Form, ATimerFailingOnEveryTickShowsOneBoxAtATime) {
    tHeadless ui;
    ui.ErrorsExpected = true;
    tEntryForm form;
    tTimer timer{100, true};
    int ticks = 0;
    timer.OnTimer = [&](tTimer&) {
        // Counted before the throw, so that failing ticks are counted too.
        ++ticks;
        throw std::runtime_error("Výpočet selhal");
    };
    ui.Wait(150).Wait(1000).Do([&] {
        // Stopped while the box is still open; otherwise the next tick after Enter would open a
        // new box in the way of the click on OK.
        timer.SetEnabled(false);
        // The program's own words are kept in the log; the user reads what happened.
        EXPECT_TRUE(ui.ScreenContains("Akce skončila chybou programu"_cp)) << ui.Dump();
        EXPECT_FALSE(ui.ScreenContains("Výpočet selhal"_cp)) << ui.Dump();
    });
    ui.Key(vkEnter).Click("bOk");
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_GT(ticks, 5);
    // The log keeps the exception's text in UTF-8 just as it was thrown, so this literal has no
    // conversion.
    EXPECT_EQ(CountEntries(ui, "error: Výpočet selhal"), 1);

    // The end of the script is no handler error: it still ends the run.
    ui.Text("x");
    // The typed "x" does not close the form, so the script runs out. tHeadlessError must leave
    // ShowModal and not be turned into an error box, which would wait for input that never comes.
    EXPECT_THROW(form.ShowModal(), tHeadlessError);
}
