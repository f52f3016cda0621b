#pragma once
// Dates and times as the records keep them: texts, day first (DDMMYY) in records, year first
// (YYMMDD) for closings and sort keys, with four-digit years in some files, and hhmmss times.
// An empty date is blanks; 000000 also counts as no date. Nothing here throws: an invalid
// input gives blanks or a Boolean.
//
// Two-digit years are counted in the 2000s by the day count and the long forms, while
// AddCentury puts years from 40 on in the 1900s; the leap-year rule is "divisible by 4" on the
// two-digit year, as in the suite's other programs.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Month lengths, gMonthDays[m - 1] for month m. The date routines set the February entry for
// the year they work on and leave it so; the working-day calendar reads and sets it as well.
extern std::array<uint8_t, 12> gMonthDays;
// Cleared by every IsBadDate call and set when it finds the date invalid.
extern bool gDateError;

std::string WorkDate();    // today as DD.MM.YY, from the Clock
std::string TimeOfDay();   // hh:mm:ss
std::string TimeWithMs();  // hh:mm:ss.zzz
std::string TimeStamp();   // YYMMDD-hhmmss
// From t1 to t2, both hh:mm:ss.zzz; a negative difference gives its magnitude.
std::string TimeDiff(std::string_view t1, std::string_view t2);

std::string SwapDate6(std::string_view s);        // DDMMYY <-> YYMMDD
// Whether the DDMMYY date lies after the other, compared year first as every report compares
// them; blanks and 000000 lie before any date. Documents come in any date order, so a date
// kept as "the last" moves only to a later one.
bool LaterDate6(std::string_view date, std::string_view other);
std::string NormalizeDate6(std::string_view s);   // mends "l"/"O" typed for 1/0; 000000 to blanks
std::string FormatDate6(std::string_view s);      // DDMMYY -> DD.MM.YY
std::string FormatDate6Long(std::string_view s);  // DDMMYY -> DD.MM.YYYY by AddCentury
std::string FormatDateYmd8(std::string_view s);   // YYYYMMDD -> DD.MM.YYYY
std::string AddCentury(std::string_view s);       // YYMMDD -> YYYYMMDD, 00-39 in the 2000s
std::string Date6To8(std::string_view s);         // DDMMYY -> DDMMYYYY, always in the 2000s
std::string Date8To6(std::string_view s);         // DDMMYYYY -> DDMMYY
std::string DmyToYmd(std::string_view s);         // DDMMYYYY -> YYYYMMDD
std::string YmdToDmy(std::string_view s);         // YYYYMMDD -> DDMMYYYY
std::string UnformatDate(std::string_view s);     // DD.MM.YY -> DDMMYY
std::string FormatTime6(std::string_view s);      // hhmmss -> hh:mm:ss
std::string UnformatTime8(std::string_view s);    // hh:mm:ss -> hhmmss

// A DDMMYY or DDMMYYYY date that is not valid (blanks are ignored; empty dates are valid).
bool IsBadDate(std::string_view s);
// An hhmmss or hh:mm:ss time that is not valid (empty times are valid; 24:00 and :60 pass).
bool IsBadTime(std::string_view s);

// Day number of a date, day 0 being 30.12.1899 from March 1900 on; a 6-character date counts
// in the 2000s. DaysToDate is its inverse: 8 characters for years before 2000, 6 from 2000 on.
int DateToDays(std::string_view s);
std::string DaysToDate(int n);

// Typed dates and times: "5.3.24", "05-03-2024", "5/3/2024", "050324" and "05032024" all read
// as 050324; "O" and "l" count as 0 and 1. Invalid input gives six blanks.
std::string ParseDate(std::string_view text);
std::string ParseDate8(std::string_view text);        // DDMMYYYY, no validity check
std::string ParseDottedDate8(std::string_view text);  // day and month padded, year as typed
std::string ParseTime(std::string_view text);         // "9:07" gives 090700

// A date typed into a date box, in the forms ParseDate reads (5.3.24, 05.03.2024, 050324,
// 05032024, with "-", "/" or "," for the points), as DDMMYYYY: a year of one or two digits is one
// of the 2000s. Invalid for a text that is no such date: a character other than digits, blanks
// and separators, a day, month or year longer than it can be (a digit the reader would drop), a
// day the month does not have. Sets gDateError as IsBadDate does.
enum class tTypedDate { Empty, Valid, Invalid };
tTypedDate ReadTypedDate(std::string_view text, std::string& ddmmyyyy);
// The same date as the records keep it, DDMMYY. A year the two digits cannot keep (before 2000
// or after 2099: they count in the 2000s) is Invalid, as a six-digit date field refuses it;
// Empty and Invalid give six blanks.
tTypedDate ReadTypedDate6(std::string_view text, std::string& ddmmyy);
// The DDMMYY of a date a prompt has taken (valid or empty); six blanks for an empty one.
std::string TypedDate6(std::string_view text);

// The date typed for a report heading is free text, printed whole: only its closing blanks go,
// and a short one is filled to the eight characters of DD.MM.YY the heading's columns count on.
std::string HeadingDate(std::string_view typed);
