#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "framework/desk_calculator.h"
#include "framework/editor_look.h"
#include "framework/help_calls.h"
#include "framework/list_services.h"
#include "framework/pick_list.h"
#include "platform/ui/headless.h"
#include "record_form_fixture.h"
#include "runtime/file_helpers.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

namespace {

// The test form with hooks that log the field life and flag a name "X" as wrong.
class TfCheckedForm : public TfTestForm {
public:
    std::vector<std::string> Log;
    void FieldExit(int field, std::string& text) override {
        Log.push_back("exit " + std::to_string(field));
        TfTestForm::FieldExit(field, text);
    }
    void FieldChecked(int field, std::string& text) override {
        if (field == 2) FieldWrong[2] = TrimRightBlanks(text) == "X" ? 1 : 0;
    }
    void EditorKeyAltF1(int field) override { Log.push_back("alt+f1 " + std::to_string(field)); }
};

class EditorKeysTest : public tDataFolderTest {
protected:
    tHeadless ui;
    TfCheckedForm form;

    void SetUp() override {
        tDataFolderTest::SetUp();
        form.Open();
    }
    void TearDown() override {
        form.CloseList();
        tDataFolderTest::TearDown();
    }
    void ExpectFocus(const std::string& box) {
        ui.Do([this, box] { EXPECT_EQ(ui.FocusedControlName(), box) << ui.Dump(); });
    }
    tHeadless& Type(const std::string& text) { return ui.Key('A', ssCtrl).Text(text); }
};

TEST_F(EditorKeysTest, TypedTextsAreBroughtIntoTheFieldsFormat) {
    struct tCase {
        const char* Spec;
        const char* Initial;
        std::string Typed, Expected;
    };
    std::vector<tCase> cases = {
        {"L", "00000", " 12", "12000"},
        {"P", "00000", " 12", "00012"},
        {"Y", "     ", " 12", "   12"},
        {"X", "     ", "  ab ", "ab"},
        {" ", "     ", "ab", "ab   "},
        {"#####.##R", "        ", "2,5", "    2.50"},
        {"### ###.##C", "          ", "1 234,5", "  1 234.50"},
        {"D", "      ", "5.3.24", "05.03.24"},
        {"q", "        ", "5,3,2024", "05.03.2024"},
        {"T", "      ", "9:07", "09:07:00"},
    };
    for (const tCase& c : cases) {
        tFieldDescriptor& field = form.FieldDescriptors.Field(1);
        DefineField(field, "Pole", 2, 1, c.Spec, c.Initial, 0, 0, "");
        std::string text = c.Typed;
        form.FormatFieldValue(1, text);
        EXPECT_EQ(text, c.Expected) << c.Spec << " '" << c.Typed << "'";
    }
}

TEST_F(EditorKeysTest, DownAndUpMoveOverTheEnabledFieldsOnly) {
    form.FieldState[1] = 0;
    form.FieldState[3] = 0;
    // The one enabled field: Up stays on it, Down confirms.
    ui.Key(vkF4);
    ExpectFocus("Edit2");
    ui.Key(vkUp);
    ExpectFocus("Edit2");
    ui.Do([this] { form.WrapFields = true; }).Key(vkDown);
    ExpectFocus("Edit2");
    ui.Do([this] { form.WrapFields = false; }).Key(vkDown);
    ui.Do([this] {
        EXPECT_FALSE(form.EditorForm) << "Down past the last enabled field confirms";
        EXPECT_FALSE(form.EditorCancelledFlag);
    });
    // Up on the first enabled field goes to the last one.
    ui.Do([this] { form.FieldState[1] = form.FieldState[3] = 1; }).Key(vkF4);
    ExpectFocus("Edit1");
    ui.Key(vkUp);
    ExpectFocus("Edit3");
    ui.Key(vkEscape).Do([this] { EXPECT_EQ(form.LastKey, vkEscape) << "Esc stays the last key"; }).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.RecordCount, 1);
}

// Tab leaves a field forward and Shift+Tab back, each checking the field it leaves as Down and
// Up do; Shift+Tab wraps like Up and never confirms, and a wrong field holds it too.
TEST_F(EditorKeysTest, TabMovesOnAndShiftTabBackOneField) {
    ui.Key(vkF4).Key(vkTab).Key(vkTab);
    ExpectFocus("Edit3");
    ui.Do([this] { form.Log.clear(); }).Key(vkTab, ssShift);
    ExpectFocus("Edit2");
    ui.Key(vkTab, ssShift);
    ExpectFocus("Edit1");
    ui.Key(vkTab, ssShift);
    ExpectFocus("Edit3");
    ui.Do([this] {
        EXPECT_TRUE(form.EditorForm) << "Shift+Tab confirms nothing";
        EXPECT_EQ(form.Log, (std::vector<std::string>{"exit 3", "exit 2", "exit 1"}));
    });
    ui.Key(vkTab, ssShift);
    Type("X").Key(vkTab, ssShift);
    ExpectFocus("Edit2");
    Type("Y").Key(vkTab).Key(vkTab);
    ui.Do([this] { EXPECT_FALSE(form.EditorForm) << "Tab past the last field confirms"; });
    ui.Key(vkEscape);
    form.ShowModal();
    ASSERT_EQ(form.RecordCount, 1);
    form.ReadRecord(1);
    EXPECT_EQ(form.Record.Name.Get(), "Y                   ");
}

TEST_F(EditorKeysTest, F12RepeatsTheValueLastWrittenAndMovesOn) {
    ui.Key(vkF4);
    Type("5").Key(vkDown);
    Type("Šroub"_cp).Key(vkF2);
    ui.Key(vkF4).Key(vkDown);
    Type("Jiný"_cp).Key(vkF12);
    ExpectFocus("Edit3");
    ui.Do([this] { EXPECT_EQ(form.EditorControls[2].Edit->Text(), "Šroub"_cp) << "formatted as the field is left"; });
    ui.Key(vkEscape).Key(vkEscape);
    form.ShowModal();
}

TEST_F(EditorKeysTest, CalculatorWritesBackOnlyAnAcceptedResult) {
    ui.Key(vkF4).Key(vkDown).Key(vkDown);
    Type("1 234,5").Key(vkF9, ssCtrl);
    ui.Do([] { EXPECT_EQ(fKalk().EdtVy.Text(), FormatPicD(kCalculatorResultPicture, 1234.5)); }).Key(vkEscape);
    ui.Do([this] { EXPECT_EQ(form.EditorControls[3].Edit->Text(), "1 234,5"); });
    Type("2,5").Key(vkF9, ssCtrl).Key(vkF2);
    ui.Do([this] { EXPECT_EQ(form.EditorControls[3].Edit->Text(), "2.50"); });
    ui.Key(vkEscape).Key(vkEscape);
    form.ShowModal();
}

TEST_F(EditorKeysTest, AWrongFieldHoldsTheUserUntilItIsMended) {
    ui.Key(vkF4).Key(vkDown);
    Type("X").Key(vkDown);
    ExpectFocus("Edit2");
    ui.Key(vkF2);
    ExpectFocus("Edit2");
    ui.Click("Edit3");
    ExpectFocus("Edit2");
    ui.Do([this] { EXPECT_TRUE(form.EditorForm) << "F2 on the wrong field confirms nothing"; });
    // A wrong field elsewhere stops the confirmation with its caption, and the user is put on it.
    Type("Y").Key(vkUp).Do([this] { form.FieldWrong[2] = 1; }).Key(vkF2);
    ui.Do([this] { EXPECT_TRUE(ui.ScreenContains("Údaj Název je chybný"_cp)) << ui.Dump(); }).Key(vkEnter);
    ExpectFocus("Edit2");
    ui.Do([this] { form.FieldWrong[2] = 0; }).Key(vkF2).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.RecordCount, 1);
}

// F2 leaves the fields not yet left, from the one after the focus on, as Tab through them
// would; a field left before is not left again. One that its check holds wrong keeps the user.
TEST_F(EditorKeysTest, F2LeavesTheFieldsNotYetLeftThenConfirms) {
    ui.Key(vkF4).Key(vkTab);
    Type("Y").Do([this] { form.Log.clear(); }).Key(vkF2);
    ui.Do([this] {
        EXPECT_EQ(form.Log, (std::vector<std::string>{"exit 2", "exit 3"}));
        EXPECT_FALSE(form.EditorForm);
        EXPECT_FALSE(form.EditorCancelledFlag);
    });
    ui.Key(vkF4).Do([this] {
        form.Log.clear();
        form.EditorControls[2].Edit->SetText("X");
    }).Key(vkF2);
    ExpectFocus("Edit2");
    ui.Do([this] {
        EXPECT_EQ(form.Log, (std::vector<std::string>{"exit 1", "exit 2"}));
        EXPECT_TRUE(form.EditorForm) << "the wrong field holds the user";
        form.Log.clear();
    });
    Type("Z").Key(vkF2).Do([this] {
        EXPECT_EQ(form.Log, (std::vector<std::string>{"exit 2", "exit 3"}));
        EXPECT_FALSE(form.EditorForm);
    });
    ui.Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.RecordCount, 2);
}

// The clicked box's mouse-down leaves the old field before its exit event, so the old field
// is left once and the focus lands on the clicked box, not on the field after the old one.
TEST_F(EditorKeysTest, AClickLeavesTheOldFieldOnceAndIgnoresDisabledBoxes) {
    form.FieldState[2] = 0;
    ui.Key(vkF4).Do([this] { form.Log.clear(); }).Click("Edit2");
    ExpectFocus("Edit1");
    ui.Do([this] { EXPECT_TRUE(form.Log.empty()) << ::testing::PrintToString(form.Log); }).Click("Edit3");
    ExpectFocus("Edit3");
    ui.Do([this] { EXPECT_EQ(form.Log, (std::vector<std::string>{"exit 1"})); });
    ui.Key(vkEscape).Key(vkEscape);
    form.ShowModal();
}

TEST_F(EditorKeysTest, ModifiersAndCodeEntry) {
    form.FieldDescriptors.Field(2).TypeCode = ftCode;
    ui.Key(vkF4).Key(vkF1, ssCtrl | ssAlt).Do([this] {
        EXPECT_EQ(form.Log.back(), "alt+f1 1") << "Alt wins over Ctrl";
        EXPECT_EQ(form.EditorFieldIndex, 1);
    });
    // End in a code field starts code entry: the Czech top row gives digits.
    ui.Key(vkDown).Key(vkEnd).Text("ěšč"_cp).Key(vkEnter);
    ExpectFocus("Edit3");
    ui.Do([this] {
        EXPECT_EQ(form.EditorControls[2].Edit->Text(), "234");
        EXPECT_FALSE(form.CodeEntryMode);
    });
    ui.Key(vkEscape).Key(vkEscape);
    form.ShowModal();
}

TEST_F(EditorKeysTest, AppearanceStoresTheLookAndAnUnderlineDropsTheStyle) {
    SetReg(kWindowFile, "fTest FontStyleA", "Bold");
    SetReg("par\\Oknag.par", "Font", "x");
    ui.Key(vkF4).Do([this] {
        form.EditorForm->Font.Style = fsUnderline;
        DeleteFiles(kLastPicksFile);
    });
    ui.Key(vkF11).Key(vkDown).Key(vkEnter).Key(vkF2);  // the font dialog as it stands
    ui.Key(vkEnd).Key(vkBack).Key(vkBack).Text("45").Key(vkF2);
    ui.Do([this] {
        EXPECT_EQ(GetReg(kWindowFile, "fTest FontStyleA"), "");
        EXPECT_EQ(GetReg(kWindowFile, "fTest VyskaFontuA"), " 30");
        EXPECT_EQ(gEditorRowHeight, 30) << "clamped";
        EXPECT_FALSE(GetReg(kWindowFile, "fTest FontNameA").empty());
        EXPECT_LT(FileLength("par\\Oknag.par"), 0);
    });
    ui.Key(vkEscape).Key(vkEscape);
    form.ShowModal();
    gEditorRowHeight = 18;
}

// The keys that reach other windows: the field's note, the stored reports; and the text of the
// field the user lands on is selected 10 ms after the move, while the editor is in front.
TEST_F(EditorKeysTest, NotesReportsAndTheSelectionOfTheFieldLandedOn) {
    struct tCalls : tHelpWindows, tStoredReportsList {
        std::vector<std::string> Log;
        void ShowHelpTopic(const std::string&, const std::string&) override {}
        void ShowNote(const std::string& topic) override { Log.push_back("note " + topic); }
        void ShowStoredReports() override { Log.push_back("reports"); }
    } calls;
    SetHelpWindows(&calls);
    SetStoredReportsList(&calls);
    ui.Key(vkF4).Key(vkDown);
    Type("Matice").Key(vkUp).Key(vkDown).Wait(20).Do([this] {
        EXPECT_EQ(form.EditorControls[2].Edit->SelLength, 6) << "selected by the timer";
    });
    ui.Key(vkF1, ssCtrl).Key(vkF2, ssCtrl).Key(vkEscape).Key(vkEscape);
    form.ShowModal();
    SetHelpWindows(nullptr);
    SetStoredReportsList(nullptr);
    EXPECT_EQ(calls.Log, (std::vector<std::string>{"note fTest02", "reports"}));
}

}  // namespace
