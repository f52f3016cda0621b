/*
 * Reads, checks, converts and prints dates and times kept as digit strings of fixed width: DDMMYY
 * or DDMMYYYY, turned to year first for comparing, with blanks for no date. Typed dates pass
 * through MapDateText and SplitDayMonth, which cut out day, month and year; the parsers then put
 * them together, and most results are judged by IsBadDate. Two globals are shared: the length of
 * February, set for the year in hand before it is used, and gDateError, by which callers learn
 * that a date was refused. Both are written without a lock, so these calls belong on one thread.
 */
#include "runtime/dates.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

// The entry for February belongs to the year handled last, so a reader must first set it for its
// own year, by SetFebruary or as DaysToDate does.
std::array<uint8_t, 12> gMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
bool gDateError = false;

namespace {

const std::string kBlankDate6(6, ' ');

// Characters pos.. pos + count - 1 (from 1) of s, as far as s reaches.
std::string Copy(std::string_view s, std::size_t pos, std::size_t count = std::string_view::npos) {
    // A position past the end gives an empty text, where substr would throw; the parsers count on
    // this for short input.
    if (pos < 1 || pos > s.size()) return "";
    return std::string(s.substr(pos - 1, count));
}

std::string Digits2(int n) { return FormatPic("@@", n); }
std::string Digits3(int n) { return FormatPic("@@@", n); }
std::string Digits4(int n) { return FormatPic("@@@@", n); }

// The text must survive the way to a number and back, so "05" passes and "5" does not.
bool IsTwoDigits(const std::string& s) { return s == Digits2(StrToInt0(s)); }

// The remainder by 4 is the same for a two-digit and a full year, as 100 is divisible by 4, so
// callers may pass either. 1900 counts as a leap year here, which the day counts rely on.
void SetFebruary(int year) { gMonthDays[1] = year % 4 == 0 ? 29 : 28; }

bool IsAll(std::string_view s, char c) {
    return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
}

// Blanks removed, the separators turned into "." and, when asked, the look-alike letters
// typed for 1 and 0 mended.
std::string MapDateText(std::string_view text, bool mendLetters) {
    std::string mapped;
    for (char c : text) {
        if (c == ' ') continue;
        if (c == ',' || c == '-' || c == '/') c = '.';
        if (mendLetters && (c == 'L' || c == 'l')) c = '1';
        if (mendLetters && (c == 'O' || c == 'o')) c = '0';
        mapped += c;
    }
    return mapped;
}

std::string DropLeadingPoint(std::string s) {
    if (s.starts_with('.')) s.erase(0, 1);
    return s;
}

// "5." is the day or month 5 typed without its leading zero.
std::string PadField(std::string field) {
    // A lone "5" without the point is left as it is.
    if (field.size() >= 2 && field[1] == '.') return std::string{'0', field[0]};
    return field;
}

struct tDateFields {
    std::string Day, Month, Rest;
};

// Day and month of a mapped date text. The rest after the day is counted in the whole text, so
// a leading point dropped for the day still takes its place there; the stored dates typed this
// way were read so.
tDateFields SplitDayMonth(const std::string& mapped) {
    // "5.3.24", "05.03.24" and "050324" all come out as 05, 03 and 24. With one digit the day's
    // point fills the second place, so the month starts at the third character in each form; with
    // two digits the point stands third and is dropped.
    tDateFields fields;
    fields.Day = PadField(Copy(DropLeadingPoint(Copy(mapped, 1, 10)), 1, 2));
    std::string rest = DropLeadingPoint(Copy(mapped, 3, 8));
    fields.Month = PadField(Copy(rest, 1, 2));
    fields.Rest = DropLeadingPoint(Copy(rest, 3, 6));
    return fields;
}

std::string PadLeft(std::string s, std::size_t width, char c) {
    if (s.size() < width) s.insert(0, width - s.size(), c);
    return s;
}

// The first two characters of `from` into result[at], result[at + 1].
void SetPair(std::string& result, std::size_t at, const std::string& from) {
    // from must hold at least two characters; ParseTime makes sure of it by the place of the
    // separator or by the size.
    result[at] = from[0];
    result[at + 1] = from[1];
}

int MsOfDay(std::string_view t) {
    // The fields are read by their places in HH:MM:SS.mmm, and the separators are not looked at.
    return ((StrToInt0(Copy(t, 1, 2)) * 60 + StrToInt0(Copy(t, 4, 2))) * 60 + StrToInt0(Copy(t, 7, 2))) * 1000 +
           StrToInt0(Copy(t, 10, 3));
}

}  // namespace

std::string WorkDate() {
    tDateTime now = TheClock().Now();
    return Digits2(now.Day) + "." + Digits2(now.Month) + "." + Digits2(now.Year % 100);
}

std::string TimeOfDay() {
    tDateTime now = TheClock().Now();
    return Digits2(now.Hour) + ":" + Digits2(now.Minute) + ":" + Digits2(now.Second);
}

std::string TimeWithMs() {
    tDateTime now = TheClock().Now();
    return Digits2(now.Hour) + ":" + Digits2(now.Minute) + ":" + Digits2(now.Second) + "." +
           Digits3(now.Millisecond);
}

std::string TimeStamp() {
    // Gives YYMMDD-HHMMSS, such as 240305-140709, so that stamps of one century sort by time as
    // text. ParseTime drops the milliseconds, as it keeps eight characters.
    return SwapDate6(ParseDate(WorkDate())) + "-" + Copy(ParseTime(TimeWithMs()), 1, 6);
}

// A difference either way gives the same text; the hours keep two digits, the text's places.
std::string TimeDiff(std::string_view t1, std::string_view t2) {
    // There is no wrap at midnight: 23:59:00.000 and 00:01:00.000 differ by 23:58:00.000.
    int ms = std::abs(MsOfDay(t2) - MsOfDay(t1));
    return Digits2(ms / 3600000 % 100) + ":" + Digits2(ms / 60000 % 60) + ":" + Digits2(ms / 1000 % 60) + "." +
           Digits3(ms % 1000);
}

// Swapping twice gives the date back, so the same call turns DDMMYY to YYMMDD and YYMMDD to
// DDMMYY.
std::string SwapDate6(std::string_view s) { return Copy(s, 5, 2) + Copy(s, 3, 2) + Copy(s, 1, 2); }

// Compared as text with the year first. Blanks sort before digits, so a blank date is earlier than
// any real one; the century is not known here, so year 99 counts as later than 00.
bool LaterDate6(std::string_view date, std::string_view other) { return SwapDate6(date) > SwapDate6(other); }

std::string NormalizeDate6(std::string_view s) {
    std::string result(s);
    if (result.size() == 6) {
        // Only the first digit of the day and of the year is mended; the month stays as typed.
        for (std::size_t k : {0, 4}) {
            if (result[k] == 'l') result[k] = '1';
            if (result[k] == 'O') result[k] = '0';
        }
    }
    return result == "000000" ? kBlankDate6 : result;
}

std::string FormatDate6(std::string_view s) {
    std::string date = NormalizeDate6(s);
    if (date.empty() || date == kBlankDate6) return std::string(8, ' ');
    return Copy(date, 1, 2) + "." + Copy(date, 3, 2) + "." + Copy(date, 5, 2);
}

std::string FormatDate6Long(std::string_view s) {
    if (s == "000000" || ((s.empty() || s.size() == 6 || s.size() == 8) && IsAll(s, ' '))) {
        return std::string(10, ' ');
    }
    // 050324 becomes 240305, then 20240305, and prints as 05.03.2024.
    return FormatDateYmd8(AddCentury(SwapDate6(s)));
}

std::string FormatDateYmd8(std::string_view s) { return Copy(s, 7, 2) + "." + Copy(s, 5, 2) + "." + Copy(s, 1, 4); }

std::string AddCentury(std::string_view s) {
    if (s.size() != 6) return std::string(s);
    // Years 00-39 fall in the 2000s and 40-99 in the 1900s. Date6To8 has no such limit and puts
    // every two-digit year in the 2000s, so year 65 is 1965 here and 2065 there.
    return (s.substr(0, 2) < "40" ? "20" : "19") + std::string(s);
}

std::string Date6To8(std::string_view s) {
    if (s == kBlankDate6) return std::string(8, ' ');
    return Copy(s, 1, 4) + Digits4(2000 + StrToInt0(Copy(s, 5, 2)));
}

std::string Date8To6(std::string_view s) {
    if (s.size() != 8) return std::string(s);
    return Copy(s, 1, 4) + Copy(s, 7, 2);
}

std::string DmyToYmd(std::string_view s) { return Copy(s, 5, 4) + Copy(s, 3, 2) + Copy(s, 1, 2); }

std::string YmdToDmy(std::string_view s) { return Copy(s, 7, 2) + Copy(s, 5, 2) + Copy(s, 1, 4); }

std::string UnformatDate(std::string_view s) {
    std::string digits = Copy(s, 1, 8);
    std::erase(digits, '.');
    return Copy(digits, 1, 6);
}

std::string FormatTime6(std::string_view s) { return Copy(s, 1, 2) + ":" + Copy(s, 3, 2) + ":" + Copy(s, 5, 2); }

std::string UnformatTime8(std::string_view s) { return Copy(s, 1, 2) + Copy(s, 4, 2) + Copy(s, 7, 2); }

// True means bad. An empty, blank or zero date stands for no date and is accepted, so callers that
// need a date must test for that themselves.
bool IsBadDate(std::string_view s) {
    gDateError = false;
    std::string date = RemoveSpaces(s);
    if (date.empty() || date == "000000" || date == "00000000") return false;
    auto bad = [] {
        gDateError = true;
        return true;
    };
    if (date.size() != 6 && date.size() != 8) return bad();
    std::string monthText = Copy(date, 3, 2);
    int month = StrToInt0(monthText);
    // This must come before the day's check, which uses the month as an index into gMonthDays.
    if (!IsTwoDigits(monthText) || month < 1 || month > 12) return bad();
    std::string dayText = Copy(date, 1, 2);
    int day = StrToInt0(dayText);
    if (!IsTwoDigits(dayText)) return bad();
    std::string shortYear = date.size() == 6 ? Copy(date, 5, 2) : Copy(date, 7, 2);
    // February is set from the date's own year just before the day is compared; otherwise the
    // length left by an earlier call would decide about the 29th.
    if (month == 2) SetFebruary(StrToInt0(shortYear));
    if (day < 1 || day > gMonthDays[month - 1]) return bad();
    bool yearOk = IsTwoDigits(shortYear);
    if (!yearOk && date.size() == 8) yearOk = Copy(date, 5, 2) == "19" || Copy(date, 5, 2) == "20";
    return yearOk ? false : bad();
}

bool IsBadTime(std::string_view s) {
    std::string time(s);
    if (time.size() == 8) time = Copy(s, 1, 2) + Copy(s, 4, 2) + Copy(s, 7, 2);
    if (time.size() != 6) return true;
    if (time == kBlankDate6 || time == "000000") return false;
    // The limits themselves pass, so hour 24 and minute or second 60 are accepted.
    const int limits[] = {24, 60, 60};
    for (int field = 0; field < 3; ++field) {
        std::string text = time.substr(field * 2, 2);
        if (!IsTwoDigits(text) || StrToInt0(text) > limits[field]) return true;
    }
    return false;
}

int DateToDays(std::string_view s) {
    // A six-digit date is counted in the years 2000-2099.
    std::string date = s.size() == 6 ? Date6To8(s) : std::string(s);
    int year = StrToInt0(Copy(date, 5, 4));
    int month = StrToInt0(Copy(date, 3, 2));
    int days = StrToInt0(Copy(date, 1, 2));
    SetFebruary(year);
    // The bound of 12 keeps an unchecked month, such as 99, inside the table.
    for (int m = 1; m < month && m <= 12; ++m) days += gMonthDays[m - 1];
    // Adds the whole years before this one; the final 1 is the leap day of 1900 and the division
    // counts those from 1904 on. 1.1.2000 gives 1 + 36500 + 24 + 1 = 36526.
    if (year >= 1901) return days + 365 * (year - 1900) + (year - 1901) / 4 + 1;
    return days;
}

// Counts 1900 as a leap year, so day 1 is 1.1.1900 and the count agrees with DateToDays.
std::string DaysToDate(int n) {
    gMonthDays[1] = 28;
    int years = 0;
    int yearLength = 366;
    // n must be at least 1. The comparison is strict, so the last day of a year stays in it: 366
    // is still 31.12.1900.
    while (n > yearLength) {
        n -= yearLength;
        ++years;
        yearLength = years % 4 == 0 ? 366 : 365;
    }
    if (years % 4 == 0) gMonthDays[1] = 29;
    int month = 1;
    while (month < 12 && n > gMonthDays[month - 1]) n -= gMonthDays[month++ - 1];
    std::string dayMonth = Digits2(n) + Digits2(month);
    // The length of the result depends on the century: day 36525 gives 31121999 in eight digits,
    // day 36526 gives 010100 in six. DateToDays reads both back to the same count.
    return years < 100 ? dayMonth + Digits4(1900 + years) : dayMonth + Digits2(years - 100);
}

std::string ParseDate(std::string_view text) {
    std::string mapped = MapDateText(text, true);
    if (mapped.empty()) return kBlankDate6;
    tDateFields fields = SplitDayMonth(mapped);
    std::string year = PadLeft(Copy(fields.Rest, 1, 4), 2, '0');
    // A year of four digits keeps its last two, 2024 becoming 24; a missing year has already
    // become 00.
    if (year.size() > 2) year = PadLeft(Copy(year, 3, 2), 2, '0');
    std::string date = FormatPic("@@@@@@", StrToInt0(fields.Day + fields.Month + year));
    // A zero date is turned to blanks before the check, so it counts as no date and not as an
    // error.
    if (date == "000000") date = kBlankDate6;
    // Checked even when empty: callers read gDateError after a typed date.
    return IsBadDate(date) ? kBlankDate6 : date;
}

std::string ParseDate8(std::string_view text) {
    std::string mapped = MapDateText(text, true);
    if (mapped.empty()) return std::string(8, ' ');
    tDateFields fields = SplitDayMonth(mapped);
    // A short year is filled with zeros, 24 becoming 0024, and the date is not checked here;
    // ReadTypedDate adds the century and checks.
    std::string year = PadLeft(Copy(fields.Rest, 1, 4), 4, '0');
    std::string date = FormatPic("@@@@@@@@", StrToInt0(fields.Day + fields.Month + year));
    return date == "00000000" ? std::string(8, ' ') : date;
}

std::string ParseDottedDate8(std::string_view text) {
    std::string mapped = MapDateText(text, false);
    if (mapped.empty()) return "";
    tDateFields fields = SplitDayMonth(mapped);
    // A one-digit year is padded in front like the day and the month: "5.3.4" is year 04.
    std::string year = Copy(fields.Rest, 1, 4);
    if (year.size() == 1) year = std::string{'0', year[0]};
    // The length follows the typed year: "5.3.24" gives 050324 and "5.3.2024" gives 05032024.
    // Nothing is checked, and letters typed for digits stay.
    return fields.Day + fields.Month + year;
}

namespace {

// The parts of a date typed with separators fit their places: the reader keeps two digits of
// a day and a month and four of a year, and would drop the rest unseen. Without separators the
// date is DDMMYY or DDMMYYYY.
bool TypedPartsFit(const std::string& mapped) {
    if (mapped.find_first_not_of("0123456789.") != std::string::npos) return false;
    std::string rest = DropLeadingPoint(mapped);
    if (rest.find('.') == std::string::npos) return rest.size() == 6 || rest.size() == 8;
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        std::size_t point = rest.find('.', from);
        // Without a further point the count is npos - from, which substr cuts at the end of the
        // text, so the last part is taken whole.
        parts.push_back(rest.substr(from, point - from));
        if (point == std::string::npos) break;
        from = point + 1;
    }
    if (parts.size() > 3) return false;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].empty() || parts[i].size() > (i < 2 ? 2u : 4u)) return false;
    return true;
}

}  // namespace

tTypedDate ReadTypedDate(std::string_view text, std::string& ddmmyyyy) {
    // Cleared here as well as in IsBadDate, because an empty text returns before that call and
    // would leave the error of an earlier date standing.
    gDateError = false;
    ddmmyyyy = std::string(8, ' ');
    std::string mapped = MapDateText(text, true);
    if (mapped.find_first_not_of("0.") == std::string::npos) return tTypedDate::Empty;
    std::string date = ParseDate8(mapped);
    // The typed parts are judged on the mapped text, since ParseDate8 has already cut what did not
    // fit its places.
    if (!TypedPartsFit(mapped) || date.size() != 8) {
        gDateError = true;
        return tTypedDate::Invalid;
    }
    int year = StrToInt0(Copy(date, 5, 4));
    // "5.3.24" arrives as 05030024 and becomes 05032024. This precedes IsBadDate, so the date is
    // checked in the form it is returned in.
    if (year < 100) date = Copy(date, 1, 4) + Digits4(2000 + year);
    if (IsBadDate(date)) return tTypedDate::Invalid;
    ddmmyyyy = date;
    return tTypedDate::Valid;
}

tTypedDate ReadTypedDate6(std::string_view text, std::string& ddmmyy) {
    ddmmyy = kBlankDate6;
    std::string date;
    tTypedDate read = ReadTypedDate(text, date);
    if (read != tTypedDate::Valid) return read;
    int year = StrToInt0(Copy(date, 5, 4));
    // Six digits lose the century and Date6To8 restores it as 20, so a year outside 2000-2099
    // would come back as another one. The date itself passed IsBadDate, so the error flag is set
    // by hand.
    if (year < 2000 || year > 2099) {
        gDateError = true;
        return tTypedDate::Invalid;
    }
    ddmmyy = Date8To6(date);
    return tTypedDate::Valid;
}

std::string TypedDate6(std::string_view text) {
    std::string ddmmyy;
    // The outcome may be ignored, as ddmmyy stays blank unless the date was valid.
    ReadTypedDate6(text, ddmmyy);
    return ddmmyy;
}

std::string HeadingDate(std::string_view typed) {
    std::string date = TrimRightBlanks(typed);
    // Shorter texts are filled up to eight places; longer ones are not cut.
    if (date.size() < 8) date.resize(8, ' ');
    return date;
}

std::string ParseTime(std::string_view text) {
    // Starting from zeros lets parts that were not typed count as 00. An empty text is midnight,
    // while a time that fails the check comes back as six blanks.
    std::string result = "000000";
    if (text.empty()) return result;
    std::string mapped;
    int separators = 0;
    for (char c : text) {
        if (c == ' ') c = '0';
        if (c == ',' || c == '-' || c == '.' || c == '/') c = ':';
        // Two separators part the three fields; a further one becomes a zero.
        if (c == ':' && ++separators > 2) c = '0';
        mapped += c;
    }
    mapped = Copy(mapped, 1, 8);

    std::size_t first = mapped.find(':');
    if (first == std::string::npos) {
        // Digits without separators fill from the left: "1430" is 14:30:00, while "7" becomes
        // 700000 and is refused for its hour.
        std::copy_n(mapped.begin(), std::min<std::size_t>(mapped.size(), 6), result.begin());
        return IsBadTime(result) ? kBlankDate6 : result;
    }
    if (first == 1) result[1] = mapped[0];
    if (first == 2) SetPair(result, 0, mapped);
    // A separator typed first swallows the character after it as well.
    std::string rest = Copy(mapped, first + (first == 0 ? 3 : 2));
    std::size_t second = rest.find(':');
    if (second == std::string::npos) {
        // With one separator the rest holds minutes and perhaps seconds: "7:0530" gives 070530.
        std::copy_n(rest.begin(), std::min<std::size_t>(rest.size(), 4), result.begin() + 2);
    } else {
        // A one-digit field goes to the units place, with the preset zero before it: "7:5:9" gives
        // 070509.
        if (second == 1) result[3] = rest[0];
        if (second == 2) SetPair(result, 2, rest);
        std::string seconds = Copy(rest, second + 2);
        if (seconds.size() == 1) result[5] = seconds[0];
        if (seconds.size() >= 2) SetPair(result, 4, seconds);
    }
    return IsBadTime(result) ? kBlankDate6 : result;
}
