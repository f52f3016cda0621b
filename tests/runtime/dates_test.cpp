/*
 * Checks typed dates and times, their conversions between text forms, the day count and the clock
 * texts. Two globals tie the calls together: gDateError keeps the verdict on the last date
 * checked, and gMonthDays[1] keeps the February length of the last year worked on, so the order of
 * calls matters where a test reads them. The clock tests put a virtual clock in place first, which
 * makes their texts repeatable.
 */
#include "runtime/dates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

// Six blanks are what the parsers return for a date or time they refuse, and for an empty date.
const std::string kBlank6(6, ' ');

TEST(DateChecks, IsBadDateAndItsErrorFlag) {
    struct Case {
        const char* text;
        bool bad;
    };
    // Empty, blank and zero dates are not bad, and blanks between digits are skipped. Six or eight
    // digits are needed, so 0101 is bad. In eight characters an x in the last place passes, but
    // one in the sixth does not.
    const std::vector<Case> cases = {
        {"290224", false},   {"290223", true},     {"29022023", true},  {"310424", true},
        {"000000", false},   {"", false},          {"      ", false},   {"00000000", false},
        {"05/03/24", true},  {"0503202x", false},  {"5.3.24", true},    {"1 5 0 3 2 4", false},
        {"05032024", false}, {"011324", true},     {"000124", true},    {"01012x", true},
        {"0101", true},      {"2902202x", false},  {"05031x2x", true},  {"31122099", false},
    };
    for (const auto& c : cases) {
        // Set to the opposite of what is expected, so the test fails if IsBadDate leaves the flag
        // alone in either case.
        gDateError = !c.bad;
        EXPECT_EQ(IsBadDate(c.text), c.bad) << '"' << c.text << '"';
        EXPECT_EQ(gDateError, c.bad) << '"' << c.text << '"';
    }
}

TEST(DateChecks, IsBadTime) {
    struct Case {
        const char* text;
        bool bad;
    };
    // The limits are inclusive: hour 24 and 60 minutes or seconds pass, 25 and 61 do not. Unlike a
    // date, an empty text is bad here, while six blanks are accepted.
    const std::vector<Case> cases = {
        {"240000", false},   {"246060", false}, {"250000", true},   {"12:30:61", true},
        {"1230", true},      {"      ", false}, {"000000", false},  {"12:30:00", false},
        {"1a0000", true},    {"12:3:00", true}, {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBadTime(c.text), c.bad) << '"' << c.text << '"';
}

TEST(DateChecks, FebruaryFollowsTheLastYearWorkedOn) {
    // These steps build on each other: each call leaves its February length in the shared table,
    // and the next check reads what is there.
    IsBadDate("010224");
    EXPECT_EQ(gMonthDays[1], 29);
    IsBadDate("010223");
    EXPECT_EQ(gMonthDays[1], 28);
    IsBadDate("010324");  // only a February date touches the entry
    EXPECT_EQ(gMonthDays[1], 28);
    DateToDays("01012024");
    EXPECT_EQ(gMonthDays[1], 29);
    // Day 1 is 1.1.1900 and 1900 counts 366 days, so day 367 opens 1901, a common year.
    DaysToDate(367);  // 1.1.1901
    EXPECT_EQ(gMonthDays[1], 28);
    DateToDays("01011900");  // the two-digit rule makes 1900 a leap year
    EXPECT_EQ(gMonthDays[1], 29);
}

TEST(DateInput, ParseDateForms) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // A typed l reads as 1 and O as 0, so 1,12,2O0l is 1.12.2001. The year is cut to two digits
    // after reading.
    const std::vector<Case> cases = {
        {"5.3.24", "050324"},   {"05-03-2024", "050324"}, {"5/3/2024", "050324"},
        {"050324", "050324"},   {"05032024", "050324"},   {"31.2.24", kBlank6},
        {"l5.O3.24", "150324"}, {"", kBlank6},            {"   ", kBlank6},
        {"5. 3. 24", "050324"}, {".5.3.24", "050324"},    {"29.2.23", kBlank6},
        {"abc", kBlank6},       {"1.1.0", "010100"},      {"0.0.0", kBlank6},
        {"1,12,2O0l", "011201"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDate(c.text), c.expected) << '"' << c.text << '"';
    // Every typed date goes through the check, so gDateError tells what the last one was.
    ParseDate("31.2.24");
    EXPECT_TRUE(gDateError);
    ParseDate("0.0.0");
    // Both calls return six blanks; only the flag tells a wrong date from a zero one.
    EXPECT_FALSE(gDateError);

    EXPECT_EQ(ParseDate8("5.3.2024"), "05032024");
    // The year is filled with zeros to four digits and gets no century: 24 becomes 0024.
    EXPECT_EQ(ParseDate8("5.3.24"), "05030024");
    EXPECT_EQ(ParseDate8("31.2.2024"), "31022024");  // no validity check
    EXPECT_EQ(ParseDate8(""), std::string(8, ' '));
    EXPECT_EQ(ParseDottedDate8("5.3.2024"), "05032024");
    // Here each part is filled to two digits at least, so the length of the result follows the
    // year as typed: six characters for 24, eight for 2024.
    EXPECT_EQ(ParseDottedDate8("5-3-24"), "050324");
    EXPECT_EQ(ParseDottedDate8("5.3.4"), "050304");
    EXPECT_EQ(ParseDottedDate8(""), "");
}

// A typed date as a record keeps it: every form a clerk types, or refused when it is none or its
// year is one two digits cannot keep; an empty and a zero date are no date.
TEST(DateInput, TypedDatesAsSixDigits) {
    struct Case {
        const char* text;
        tTypedDate read;
        std::string date;
    };
    // Only years 2000 to 2099 fit: 31.12.1999 and 01.01.2100 are real days, yet Invalid, because
    // two digits would bring them back in another century.
    const std::vector<Case> cases = {
        {"1.2.27", tTypedDate::Valid, "010227"},      {"01.02.27", tTypedDate::Valid, "010227"},
        {"010227", tTypedDate::Valid, "010227"},      {"01.02.2027", tTypedDate::Valid, "010227"},
        {"01022027", tTypedDate::Valid, "010227"},    {"31.12.2099", tTypedDate::Valid, "311299"},
        {"31.04.27", tTypedDate::Invalid, kBlank6},   {"31.12.1999", tTypedDate::Invalid, kBlank6},
        {"01.01.2100", tTypedDate::Invalid, kBlank6}, {"1.2.20266", tTypedDate::Invalid, kBlank6},
        {"", tTypedDate::Empty, kBlank6},             {"00.00.00", tTypedDate::Empty, kBlank6},
    };
    for (const auto& c : cases) {
        // A value no result can equal, so a path that leaves the output untouched shows up, also
        // for Empty and Invalid.
        std::string date = "x";
        EXPECT_EQ(ReadTypedDate6(c.text, date), c.read) << '"' << c.text << '"';
        EXPECT_EQ(date, c.date) << '"' << c.text << '"';
        EXPECT_EQ(TypedDate6(c.text), c.date) << '"' << c.text << '"';
        // Reads the flag left by TypedDate6, the last call. That function returns blanks for Empty
        // and Invalid alike, so its callers need the flag to tell them apart.
        EXPECT_EQ(gDateError, c.read == tTypedDate::Invalid) << '"' << c.text << '"';
    }
    // A heading's date is free text: whole, filled to eight characters.
    EXPECT_EQ(HeadingDate("31.12.2026  "), "31.12.2026");
    EXPECT_EQ(HeadingDate("1.1.27"), "1.1.27  ");
}

TEST(DateInput, ParseTimeForms) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // An empty time is midnight, not blank as an empty date is. With seconds given, one-digit
    // minutes are taken (12,5,7 gives 120507), but 9:7 is refused. Milliseconds are dropped.
    const std::vector<Case> cases = {
        {"9:07", "090700"},     {"9.07.05", "090705"},       {"0930", "093000"},
        {"9:7", kBlank6},       {"25:00", kBlank6},          {"", "000000"},
        {"1230", "123000"},     {"12:30:45", "123045"},      {"12,5,7", "120507"},
        {"12:30:45.250", "123045"}, {"9 30", kBlank6},       {"24", "240000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTime(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DateForms, Converters) {
    // The century turns at 40: years 00 to 39 belong to the 2000s, 40 to 99 to the 1900s. A text
    // of another length comes back as it was.
    EXPECT_EQ(AddCentury("391231"), "20391231");
    EXPECT_EQ(AddCentury("400101"), "19400101");
    EXPECT_EQ(AddCentury("12345"), "12345");
    // No turning year here: Date6To8 puts 20 before any year, so 99 becomes 2099, while
    // FormatDate6Long below reads 80 as 1980.
    EXPECT_EQ(Date6To8("010199"), "01012099");
    EXPECT_EQ(Date6To8(kBlank6), std::string(8, ' '));
    EXPECT_EQ(Date8To6("05032024"), "050324");
    EXPECT_EQ(Date8To6("0503"), "0503");
    EXPECT_EQ(FormatDate6Long("010580"), "01.05.1980");
    EXPECT_EQ(FormatDate6Long("050324"), "05.03.2024");
    for (const char* empty : {"000000", "", "      ", "        "}) {
        EXPECT_EQ(FormatDate6Long(empty), std::string(10, ' ')) << '"' << empty << '"';
    }
    EXPECT_EQ(FormatDate6("050324"), "05.03.24");
    EXPECT_EQ(FormatDate6("l503O4"), "15.03.04");
    EXPECT_EQ(FormatDate6(""), std::string(8, ' '));
    EXPECT_EQ(FormatDate6("000000"), std::string(8, ' '));
    EXPECT_EQ(NormalizeDate6("O5l3O4"), "05l304");  // only the first and fifth places are mended
    EXPECT_EQ(FormatDateYmd8("20240305"), "05.03.2024");
    // Swapping the outer pairs undoes itself, so one function serves both directions.
    EXPECT_EQ(SwapDate6("050324"), "240305");
    EXPECT_EQ(SwapDate6("240305"), "050324");
    EXPECT_EQ(DmyToYmd("05032024"), "20240305");
    EXPECT_EQ(YmdToDmy("20240305"), "05032024");
    EXPECT_EQ(UnformatDate("05.03.24"), "050324");
    // Six digits are kept, so a four-digit year leaves its century, 20, and loses the 24.
    EXPECT_EQ(UnformatDate("05.03.2024"), "050320");
    EXPECT_EQ(FormatTime6("090705"), "09:07:05");
    EXPECT_EQ(UnformatTime8("09:07:05"), "090705");
}

TEST(DayCount, KnownDaysAndTheirDates) {
    EXPECT_EQ(DateToDays("01011900"), 1);
    EXPECT_EQ(DateToDays("01031900"), 61);
    EXPECT_EQ(DateToDays("01011901"), 367);
    // 100 years of 365 days and 25 leap days, 1900 among them, make 36525, so 1.1.2000 is the next
    // number.
    EXPECT_EQ(DateToDays("01012000"), 36526);
    EXPECT_EQ(DateToDays("010324"), 45352);
    EXPECT_EQ(DateToDays("010180"), DateToDays("01012080"));  // six characters count in the 2000s
    // Real days start at 1, which leaves 0 free to mean no date.
    EXPECT_EQ(DateToDays(kBlank6), 0);
    EXPECT_EQ(DaysToDate(36526), "010100");
    EXPECT_EQ(DaysToDate(45352), "010324");
    // Days before 2000 come back with eight characters, since six would be read as the 2000s.
    EXPECT_EQ(DaysToDate(36525), "31121999");
    EXPECT_EQ(DaysToDate(1), "01011900");
}

TEST(DayCount, RoundTripsEveryDateFrom1900To2099) {
    int previous = 0;
    for (int year = 1900; year <= 2099; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // February is worked out here because the conversions under test overwrite
            // gMonthDays[1]. The plain rule of four holds for the whole range, as 1900 counts as a
            // leap year.
            int length = month == 2 ? (year % 4 == 0 ? 29 : 28) : gMonthDays[month - 1];
            for (int day = 1; day <= length; ++day) {
                char text[40];
                std::snprintf(text, sizeof text, "%02d%02d%04d", day, month, year);
                int n = DateToDays(text);
                // Each day must be one more than the day before, which rules out gaps and repeats
                // as well as a shifted start.
                ASSERT_EQ(n, previous + 1) << text;
                previous = n;
                std::string back = DaysToDate(n);
                ASSERT_EQ(back, year < 2000 ? std::string(text) : Date8To6(text)) << n;
                // Before 2000 the text that came back equals the one already converted; only the
                // six-character form is new input.
                if (year >= 2000) {
                    ASSERT_EQ(DateToDays(back), n) << back;
                }
            }
        }
    }
}

TEST(Clock, WorkingDateAndTimesComeFromTheClock) {
    tVirtualClock clock({2024, 3, 5, 9, 7, 5, 250});
    // Declared after the clock, so it is destroyed first, while the clock it refers to still
    // exists.
    tScopedClock use(clock);
    EXPECT_EQ(WorkDate(), "05.03.24");
    EXPECT_EQ(TimeOfDay(), "09:07:05");
    EXPECT_EQ(TimeWithMs(), "09:07:05.250");
    EXPECT_EQ(TimeStamp(), "240305-090705");
    // Three hours and 7 ms: 09:07:05.250 becomes 12:07:05.257.
    clock.Advance(3 * 3600 * 1000 + 7);
    EXPECT_EQ(TimeWithMs(), "12:07:05.257");
}

TEST(Clock, TimeDiff) {
    EXPECT_EQ(TimeDiff("09:00:00.000", "10:30:15.250"), "01:30:15.250");
    // The order of the times does not matter: the result is the distance between them, not a span
    // over midnight, which would be 22:29:44.750.
    EXPECT_EQ(TimeDiff("10:30:15.250", "09:00:00.000"), "01:30:15.250");
    EXPECT_EQ(TimeDiff("00:00:00.000", "23:59:59.999"), "23:59:59.999");
}

}  // namespace
