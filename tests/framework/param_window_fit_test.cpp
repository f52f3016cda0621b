// The parameter windows on the smallest terminal and on a large one: every field Tab reaches is
// on the screen with the cursor in it, above the help line and clear of the OK button, and what
// is typed there is seen and stored; a typed number the field cannot show whole is refused as the
// record editors refuse it, never cut.
#include "framework/framework_dialogs.h"
#include "framework/list_services.h"
#include "framework/param_window.h"
#include "framework/system_parameters.h"
#include "framework/window_places.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "record_form_fixture.h"
#include "runtime/codecs.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "tests/shown_cells.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::pair<int, int> kScreens[] = {{80, 24}, {132, 43}};

std::string ScreenName(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

bool Logged(const tHeadless& ui, const std::string& entry) {
    return std::find(ui.Log.begin(), ui.Log.end(), entry) != ui.Log.end();
}

// The focused edit of the active window lies inside the window and the screen, above its help
// line, off the OK button's cells, and the cursor stands in it.
void ExpectFieldSeen(tHeadless& ui, const std::string& window, const std::string& where) {
    tRect edit = ui.CellsOf(ui.FocusedControlName()), box = ui.CellsOf(window);
    tRect help = ui.CellsOf("HelpLine"), ok = ui.CellsOf("OkButton");
    std::string context = where + ", " + ui.FocusedControlName() + "\n" + ui.Dump();
    EXPECT_LE(box.Y + box.H, ui.Rows()) << context;
    EXPECT_GT(edit.Y, box.Y) << context;
    EXPECT_LT(edit.Y, help.Y) << "above the help line: " << context;
    EXPECT_LE(edit.X + edit.W, std::min(box.X + box.W - 1, ui.Columns())) << context;
    EXPECT_FALSE(edit.Y == ok.Y && edit.X < ok.X + ok.W && ok.X < edit.X + edit.W) << "under OK: " << context;
    const tScreen& screen = Application().PaintScreen();
    EXPECT_EQ(screen.CursorY, edit.Y) << context;
    EXPECT_TRUE(screen.CursorX >= edit.X && screen.CursorX < edit.X + edit.W) << context;
}

class SystemParametersFitTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        InstallFrameworkDialogs();
    }
    void TearDown() override {
        SetSystemParametersWindow(nullptr);
        tDataFolderTest::TearDown();
    }
};

// The window declares more rows of fields than its box has; a height it was left with before
// (the declared one) changes nothing.
TEST_F(SystemParametersFitTest, EveryFieldTabReachesIsSeenAboveTheHelpLineAndWhatIsTypedIsStored) {
    SetReg(kWindowSettingsFile, "fParSys OknoHeight", "466");
    const std::vector<int> reached = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24};
    constexpr int kCheck56 = 20;
    for (auto [columns, rows] : kScreens) {
        std::string where = ScreenName(columns, rows);
        SetReg(DataPath("UCPARAM.DTA"), "Kontr56", "A");
        tHeadless ui(columns, rows);
        TfTestForm form;
        form.Open();
        ui.Key(vkF11).Key(vkEnter).ExpectTop("fParSys");
        std::vector<std::string> focus;
        for (int field : reached) {
            ui.Do([&, field] {
                focus.push_back(ui.FocusedControlName());
                ExpectFieldSeen(ui, "fParSys", where);
            });
            if (field == kCheck56) {
                Type(ui, "N").Do([&] {
                    EXPECT_EQ(ShownBox(ui, *fParSys().Edits[kCheck56]), "N") << where << "\n" << ui.Dump();
                });
            }
            if (field != reached.back()) ui.Key(vkTab);
        }
        ui.Key(vkF2).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        EXPECT_TRUE(ui.ScriptDone()) << where;
        std::vector<std::string> expected;
        for (int field : reached) expected.push_back("Edit" + std::to_string(field));
        EXPECT_EQ(focus, expected) << where;
        EXPECT_EQ(GetReg(DataPath("UCPARAM.DTA"), "Kontr56"), "N") << where;
    }
}

#pragma pack(push, 1)
struct tAmountValues {
    CStr<4> Name;
    Real6 Amount;
};
#pragma pack(pop)

// A text and an amount of seven characters ("####.##").
class TfAmountOkno : public TfOkno {
public:
    TfAmountOkno() : TfOkno("fAmount") {}
    tAmountValues Values;
    void Build() {
        OknoFieldCount = 2;
        Fields.Allocate(2);
        DefineOknoField(Fields.Field(1), "Název"_cp, 2, 1, "X", "    ", 0, 0, "");
        DefineOknoField(Fields.Field(2), "Částka"_cp, 2, 2, "####.##R", "       ", 0, 0, "");
        FieldState.assign(3, 1);
        RecordBuffer = reinterpret_cast<uint8_t*>(&Values);
        InitOknoWindow(" Částka "_cp, " F2=zápis "_cp, 10, 2, 60, 8, clWhite, clBlack, 0, 0);
        UnpackOknoRecord();
    }
};

using ParamWindowNumberTest = tDataFolderTest;

// Down, Enter and F2 leave the field; each refuses a number wider than the field with the
// record editors' message, the number stays as typed and the focus on it; a number that fits
// then goes through. The amount the window opened with passes however wide it is. Down past the
// last field confirms the window.
TEST_F(ParamWindowNumberTest, ANumberTheFieldCannotShowWholeIsRefusedNotCut) {
    const std::string refusal = "message: " + "Údaj Částka je chybný"_cp;
    struct Case {
        const char* name;
        double stored;
        const char* typed;  // nullptr: the amount is left as it opened
        uint16_t leave;
        bool refused;
        double packed;
    };
    const Case cases[] = {
        {"eight digits, Down", 0, "12345,5", vkDown, true, 2.5},
        {"eight digits, Enter", 0, "99999", vkEnter, true, 2.5},
        {"eight digits, F2", 0, "12345.5", vkF2, true, 2.5},
        {"seven digits", 0, "1234,5", vkDown, false, 1234.5},
        {"the wide amount opened with", 123456789.5, nullptr, vkDown, false, 123456789.5},
        {"the wide amount left with F2", 123456789.5, nullptr, vkF2, false, 123456789.5},
    };
    for (auto [columns, rows] : kScreens) {
        for (const Case& c : cases) {
            std::string where = std::string(c.name) + " at " + ScreenName(columns, rows);
            SCOPED_TRACE(where);
            tHeadless ui(columns, rows);
            TfAmountOkno okno;
            okno.Values.Name.Set("ab  ");
            okno.Values.Amount = c.stored;
            okno.Build();
            ui.Key(vkDown);
            if (c.typed) Type(ui, c.typed);
            ui.Key(c.leave);
            if (c.refused) {
                ui.Key(vkEnter).Do([&] {
                    EXPECT_EQ(ui.FocusedControlName(), "Edit2") << where;
                    EXPECT_EQ(okno.Edits[2]->Text(), c.typed) << where;
                    ExpectFieldSeen(ui, "fAmount", where);
                });
                Type(ui, "2,5").Key(vkDown);
            }
            okno.ShowModal();
            okno.ReleaseOknoWindow();
            EXPECT_TRUE(ui.ScriptDone()) << where;
            EXPECT_EQ(Logged(ui, refusal), c.refused) << where;
            EXPECT_EQ(okno.Cancelled, 0) << where;
            EXPECT_DOUBLE_EQ(okno.Values.Amount, c.packed) << where;
        }
    }
}

}  // namespace
