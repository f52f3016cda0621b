/*
 * Checks how a stored string of blanks and dashes, one character per button, enables and disables
 * the buttons of a form. The string is kept under the caption of the form's first button. One test
 * stores strings itself and applies them; the other goes through the editor opened by a mouse
 * click and then looks at both the buttons and the parameter file. Who may open the editor depends
 * on the globals gUserCode and gRestrictionAdmins.
 */
#include "framework/button_restrictions.h"
#include "tests/stream_bytes.h"

#include "dialog_fixture.h"
#include "framework/options_list.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "runtime/settings.h"
#include "runtime/users.h"

#include <fstream>

namespace {

class tSpecialButton : public tButton {
public:
    using tButton::tButton;
};

// Five buttons in the order they are made, two of them on a panel made before them, and a
// button of a derived class that does not take part.
class TfRestricted : public tForm {
public:
    TfRestricted() : tForm("fRestricted") {
        SetBounds(0, 0, 800, 300);
        const char* captions[] = {"Příjem", "Výdej", "Převod", "Inventura", "Konec"};
        tButton* buttons[] = {&b1, &b2, &b3, &b4, &b5};
        for (int i = 0; i < 5; ++i) {
            buttons[i]->Caption = Utf8ToCp1250(captions[i]);
            buttons[i]->SetBounds(8 + 100 * i, 8, 90, 25);
        }
        panel.SetBounds(0, 100, 800, 100);
        special.Caption = "Zvláštní"_cp;
        OnMouseDown = [this](tControl& sender, tMouseButton button, tShiftState shift, int, int) {
            if (&sender == this && IsRestrictionEditorClick(button, shift)) EditDisabledButtons(*this);
        };
    }
    // Declaration order is construction order and so fixes the positions in the stored string: b3
    // is third although it sits on the panel. Were special counted, every button from b2 on would
    // move one position along.
    tButton b1{this, "b1"};
    tSpecialButton special{this, "special"};
    tPanel panel{this, "panel"};
    tButton b2{this, "b2"};
    tButton b3{&panel, "b3"};
    tButton b4{this, "b4"};
    tButton b5{&panel, "b5"};
};

class ButtonRestrictionsTest : public tDialogTest {
protected:
    void TearDown() override {
        // A global: left filled, it would carry over into the next test.
        gRestrictionAdmins.clear();
        tDialogTest::TearDown();
    }
    TfRestricted form;
};

TEST_F(ButtonRestrictionsTest, AStoredValueForbidsItsDashesAndAllowsTheRestItNames) {
    SetReg(kButtonRestrictionsFile, "Příjem"_cp, "  -");
    // Disabled first, so that a blank in the string can be seen to enable b1 and b2, while b4,
    // past the three characters, stays disabled.
    for (tButton* b : {&form.b1, &form.b2, &form.b3, &form.b4}) b->Enabled = false;
    form.b2.Visible = false;
    form.b5.Visible = false;
    ApplyDisabledButtons(form);
    EXPECT_TRUE(form.b1.Enabled);
    EXPECT_TRUE(form.b2.Enabled && form.b2.Visible);
    EXPECT_FALSE(form.b3.Enabled);
    EXPECT_FALSE(form.b4.Enabled) << "beyond the value: as it was";
    EXPECT_FALSE(form.b5.Visible);

    // A withheld button is never given back; a forbidden first button still keys the value.
    SetReg(kButtonRestrictionsFile, "Příjem"_cp, "- -");
    form.b2.Enabled = false;
    // The second position is blank and would enable b2; naming it as withheld keeps it disabled.
    // The call without the list then enables it.
    ApplyDisabledButtons(form, {&form.b2});
    EXPECT_FALSE(form.b1.Enabled);
    EXPECT_FALSE(form.b2.Enabled);
    ApplyDisabledButtons(form);
    EXPECT_FALSE(form.b1.Enabled);
    EXPECT_TRUE(form.b2.Enabled);
}

TEST_F(ButtonRestrictionsTest, CtrlRightClickLetsAnAdministratorTickTheForbiddenButtons) {
    gUserCode = "02";
    gRestrictionAdmins = "01";
    // The editor shows this button as already ticked, which is where the dash in the fourth
    // position of the saved string comes from.
    form.b4.Enabled = false;
    auto clickForm = [&](tShiftState shift) { ui.ClickCell(50, 3, tMouseButton::Right, shift); };
    clickForm(ssCtrl);  // not an administrator: nothing opens
    // Runs between the clicks, so the same user is refused first and admitted later; the click
    // with Shift added must still open nothing.
    ui.ExpectTop("fRestricted").Do([&] { gRestrictionAdmins = "02 03"; });
    clickForm(ssCtrl | ssShift);
    ui.ExpectTop("fRestricted");
    clickForm(ssCtrl);
    // The list: Příjem, Výdej, Převod, *Inventura (disabled now), Konec.
    ui.ExpectTop("fVolby").Key(vkDown).Key(vkEnter).Key(vkF2).ExpectTop("fRestricted").Do([&] { form.Close(); });
    form.ShowModal();
    EXPECT_EQ(TrimRightBlanks(GetReg(kButtonRestrictionsFile, "Příjem"_cp)), " - -");
    EXPECT_TRUE(form.b1.Enabled);
    EXPECT_FALSE(form.b2.Enabled);
    EXPECT_TRUE(form.b3.Enabled);
    EXPECT_FALSE(form.b4.Enabled);
    std::ifstream in("par/VYBER.PAR", std::ios::binary);
    std::string file = StreamBytes(in);
    EXPECT_NE(file.find(" - -" + std::string(36, ' ') + "\r\n"), std::string::npos) << "40 characters stored";
}

}  // namespace
