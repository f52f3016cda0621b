// The menu lines that open the shared codebooks, reached from their menus.
#include "tests/shell/shell_fixture.h"

#include "codebooks/calendar.h"
#include "shell/codebook_routines.h"
#include "shell/menus.h"

namespace {

class CodebookRoutinesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        InstallCodebookRoutines();
        WriteBytes(Data / "sk03.dta", std::string(216, 'i'));  // the menus want an item file
    }
    void TearDown() override {
        LoadCalendar();  // the marks of this test's folder are not the next test's
        ShellTest::TearDown();
    }
    tHeadless& Take(int line) { return Ui().Click("Entry" + std::to_string(line)).Key(vkEnter); }
};

TEST_F(CodebookRoutinesTest, PlanningLine14KeepsTheCalendarMarks) {
    Ui().Clock.SetNow({2024, 3, 5, 9, 0, 0, 0});
    LoadCalendar();
    Take(14).ExpectTop("fKalendar").Key(vkRight).Key(vkF5).Key(vkEscape).Key(vkEscape);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    std::string bytes = ReadBytes(Data / "KALENDAR.DTA");
    ASSERT_EQ(bytes.size(), 2000u);
    int d = CalendarDay("060324");
    EXPECT_TRUE(bytes[d / 8] >> (d % 8) & 1);
}

}  // namespace
