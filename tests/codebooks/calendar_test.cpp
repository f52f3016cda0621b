#include "codebooks/calendar.h"

#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "runtime/dates.h"
#include "tests/framework/data_folder_fixture.h"

#include <string>
#include <vector>

class CalendarTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        ui.Clock.SetNow({2024, 3, 5, 9, 0, 0, 0});
        LoadCalendar();
    }
    void TearDown() override {
        LoadCalendar();  // the next test's folder is empty again
        tDataFolderTest::TearDown();
    }
    tHeadless ui;
};

TEST_F(CalendarTest, MovesByWorkingDaysOverWeekendsAndHolidays) {
    struct Case {
        std::string date;
        int n;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"160324", 1, "180324"},      // Saturday: back to Friday, then over the weekend
        {"20032024", -1, "19032024"}, // eight digits stay eight
        {"280324", 1, "020424"},      // Good Friday and Easter Monday skipped
        {"290324", 0, "020424"},      // a holiday with no move gives the next working day
        {"200324", 0, "200324"},
        {"01011994", 3, "04011994"},  // before the bitmap every day works
        {"01012040", 2, "03012040"},  // nor after it
    };
    for (const Case& c : cases) EXPECT_EQ(pracovni(c.date, c.n), c.expected) << c.date << " " << c.n;
    // A far move is not cut short: 800 working days are two moves of 400.
    EXPECT_EQ(pracovni("060125", 800), pracovni(pracovni("060125", 400), 400));
    EXPECT_GT(CalendarDay(pracovni("060125", 800)), CalendarDay("060125") + 1100);
}

TEST_F(CalendarTest, EasterMondaysByRule) {
    std::vector<std::pair<int, std::string>> cases = {{16, "280316"}, {17, "170417"}, {20, "130420"}, {24, "010424"}};
    for (const auto& [yy, expected] : cases) {
        EXPECT_EQ(EasterMonday(yy), expected);
        EXPECT_TRUE(if_bit(CalendarDay(expected)));
        EXPECT_TRUE(if_bit(CalendarDay(expected) - 3)) << "Good Friday of " << expected;
    }
}

TEST_F(CalendarTest, FileSizeDecidesTheMarks) {
    const int saturday2010 = CalendarDay("02012010"), saturday2020 = CalendarDay("04012020");
    const int tuesday2010 = CalendarDay("05012010");
    struct Case {
        std::size_t size;
        bool weekend2010, weekend2020;
    };
    for (Case c : std::vector<Case>{{0, true, true}, {1, true, true}, {1000, false, true}, {1500, false, false},
                                    {2000, false, false}}) {
        std::string bytes(c.size, '\0');
        if (c.size == 2000) bytes[tuesday2010 / 8] = char(1 << (tuesday2010 % 8));
        WriteBytes("KALENDAR.DTA", bytes);
        LoadCalendar();
        EXPECT_EQ(if_bit(saturday2010), c.weekend2010) << c.size;
        EXPECT_EQ(if_bit(saturday2020), c.weekend2020) << c.size;
        EXPECT_EQ(if_bit(tuesday2010), c.size == 2000) << c.size;
        EXPECT_TRUE(if_bit(CalendarDay("24122020"))) << c.size;  // fixed holidays while 01.01.2016 is free
    }
}

TEST_F(CalendarTest, FixedHolidaysUnmarkedStayUnmarkedOnceNewYear2016IsMarked) {
    del_bit(CalendarDay("281020"));
    del_bit(CalendarDay("010424"));
    SaveCalendar();
    LoadCalendar();
    EXPECT_FALSE(if_bit(CalendarDay("281020")));
    EXPECT_TRUE(if_bit(CalendarDay("010424")));
}

TEST_F(CalendarTest, UpOnTheFirstWeekShowsTheLastDayOfThePreviousMonth) {
    ui.Key(vkUp).Do([&] { EXPECT_TRUE(ui.ScreenContains("Únor"_cp)); }).Key(vkEnter);
    EXPECT_EQ(DejDatum("010324"), "29.02.24");
    ui.Key(vkUp).Key(vkEnter);  // within the month, one week back
    EXPECT_EQ(DejDatum("120324"), "05.03.24");
    ui.Key(vkDown).Key(vkEnter);  // 31.12.2023 is in the last row
    EXPECT_EQ(DejDatum("31122023"), "01.01.24");
}

TEST_F(CalendarTest, F5MarksTheDayAndEscSavesWithoutPicking) {
    ui.Key(vkEnter);
    EXPECT_EQ(DejDatum(""), "05.03.24");
    ASSERT_FALSE(if_bit(CalendarDay("050324")));
    ui.Key(vkF5).Key(vkEscape);
    EXPECT_EQ(DejDatum(""), "");
    std::string bytes = ReadBytes("KALENDAR.DTA");
    ASSERT_EQ(bytes.size(), 2000u);
    int d = CalendarDay("050324");
    EXPECT_TRUE(bytes[d / 8] >> (d % 8) & 1);
    LoadCalendar();  // the next start
    EXPECT_TRUE(if_bit(d));
    EXPECT_EQ(pracovni("040324", 1), "060324");
}
