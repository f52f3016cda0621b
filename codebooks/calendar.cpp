/*
 * Tells working days from the others and lets the user pick a date or change the marks in a month
 * window. The bitmap gBits is shared: LoadCalendar fills it from the file and adds holidays,
 * pracovni steps over its marked days, and TfKalendar paints from it and toggles it. pracovni and
 * Show load it on first use, while set_bit, del_bit and if_bit do not, so code calling those needs
 * it loaded before. In the window, handlers change day, month or year and then call Vykresli,
 * which redraws the grid.
 */
#include "codebooks/calendar.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <cstdlib>

namespace {

const char* const kCalendarFile = "KALENDAR.DTA";
constexpr int kWeekendLimit = 15992;  // weekends are marked below this day, as in older files

std::array<uint8_t, kCalendarDays / 8> gBits{};
bool gLoaded = false;

void EnsureLoaded() {
    if (!gLoaded) LoadCalendar();
}

std::string Two(int n) { return FormatPic("@@", n); }

// The February of a shown year by the Gregorian rule; the date routines use their own.
void SetShownFebruary(int year) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    gMonthDays[1] = leap ? 29 : 28;
}

// Adding 7 keeps days before the start in range: day -1, a Sunday, gives 6 and not -1.
int Weekday(int dayNumber) { return ((dayNumber % 7) + 7) % 7; }  // 0 = Monday

void MarkWeekends(int from, int to) {
    for (int d = from; d < to; ++d)
        if (Weekday(d) >= 5) set_bit(d);
}

void MarkDate(const std::string& date) { set_bit(CalendarDay(date)); }

void AddHolidays() {
    // The Easter Mondays of 2011 to 2015; from 2016 on they are computed, with the Good Friday
    // three days before.
    for (const char* date : {"250411", "090412", "010413", "210414", "060415"}) MarkDate(date);
    for (int yy = 16; yy <= 36; ++yy) {
        int monday = CalendarDay(EasterMonday(yy));
        set_bit(monday);
        set_bit(monday - 3);
    }
    // 1 January 2016 was a Friday, so the weekend fill cannot have marked it. When its bit is set,
    // the fixed holidays are taken to be in the file already, and one that the user cleared is not
    // marked again. The Easter days above are set at every load.
    if (if_bit(CalendarDay("01012016"))) return;
    for (int year = 2000; year <= 2037; ++year)
        for (const char* dayMonth : {"0101", "0105", "0805", "0507", "0607", "2809", "2810", "1711", "2412",
                                     "2512", "2612"})
            MarkDate(dayMonth + FormatPic("@@@@", year));
}

}  // namespace

int CalendarDay(std::string_view date) { return DateToDays(date) - DateToDays("02011995"); }

std::string EasterMonday(int yy) {
    int y = 2000 + yy;
    // Gauss's method for Easter Sunday with the constants 24 and 5, which hold for 1900 to 2099.
    // For yy = 24: c = 4, k = 33 % 7 = 5 and d = 9, so Sunday is 31 March and the result is
    // "010424".
    int c = (19 * (y % 19) + 24) % 30;
    int k = (2 * (yy % 4) + 4 * (y % 7) + 6 * c + 5) % 7;
    int d = c + k;
    int sundayDay, sundayMonth = 4;
    // The method's two exceptions: under these conditions 25 April becomes the 18th, and in the
    // branch for d above 34, 26 April becomes the 19th.
    if (d - 9 == 25 && c == 28 && k == 6 && y % 19 > 10) sundayDay = 18;
    else if (d >= 10 && d <= 34) sundayDay = d - 9;
    else if (d > 34) sundayDay = d - 16;
    else sundayDay = d + 22, sundayMonth = 3;
    int monday = DateToDays(Two(sundayDay) + Two(sundayMonth) + Two(yy)) + 1;
    std::string date = DaysToDate(monday);
    return date.size() == 8 ? Date8To6(date) : date;
}

void set_bit(int day) {
    if (day >= 0 && day < kCalendarDays) gBits[day / 8] |= uint8_t(1u << (day % 8));
}

void del_bit(int day) {
    if (day >= 0 && day < kCalendarDays) gBits[day / 8] &= uint8_t(~(1u << (day % 8)));
}

bool if_bit(int day) { return day >= 0 && day < kCalendarDays && (gBits[day / 8] >> (day % 8) & 1) != 0; }

void LoadCalendar() {
    gBits.fill(0);
    // Set even when the file cannot be read, so later uses do not try it again.
    gLoaded = true;
    std::string bytes;
    if (ReadWholeFile(DataPath(kCalendarFile), bytes) != 0) bytes.clear();
    if (bytes.size() == gBits.size() || bytes.size() == gBits.size() / 2)
        std::copy(bytes.begin(), bytes.end(), gBits.begin());
    // A file of half the size covers days 0 to 7999. Weekends are added from 7992, the first day
    // of its last byte, up to the limit.
    if (bytes.size() == gBits.size() / 2) MarkWeekends(7992, kWeekendLimit);
    if (bytes.size() <= 1) MarkWeekends(0, kWeekendLimit);
    AddHolidays();
}

void SaveCalendar() {
    std::string path = DataPath(kCalendarFile);
    int error = WriteFileAtomically(path, std::string(gBits.begin(), gBits.end()));
    if (error != 0) throw tIoError(error, path);
}

std::string pracovni(std::string_view date, int n) {
    EnsureLoaded();
    int a = CalendarDay(date);
    int step = n > 0 ? 1 : -1;
    if (n == 0) {
        while (if_bit(a)) ++a;
    } else {
        while (if_bit(a)) a -= step;
        for (int count = 0; count < std::abs(n); a += step)
            if (!if_bit(a)) ++count;
        while (if_bit(a)) a += step;
    }
    std::string result = DaysToDate(a + DateToDays("02011995"));
    if (date.size() > 6 && result.size() == 6) result = Date6To8(result);
    return result;
}

// ---- the window ----

namespace {

const tColor kMarkedColour = Rgb(255, 176, 192), kShownColour = Rgb(128, 255, 128);

const char* const kMonthNames[12] = {"Leden   ", "Únor    "_utf8, "Březen  "_utf8, "Duben   ", "Květen  "_utf8, "Červen  "_utf8,
                                     "Červenec"_utf8, "Srpen   ", "Září    "_utf8, "Říjen   "_utf8, "Listopad", "Prosinec"};

}  // namespace

TfKalendar::TfKalendar() : tForm("fKalendar") {
    Caption = "Kalendář"_cp;
    SetBounds(100, 80, 370, 250);
    KeyPreview = true;
    OnActivate = [this](tForm&) { Vykresli(); };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEscape) return;
        key = 0;
        Close();
    };
    // Marks changed with F5 are saved when the window closes, also after Esc. If SaveCalendar
    // throws, modified stays set.
    OnClose = [this](tForm&, tCloseAction&) {
        if (modified) SaveCalendar();
        modified = false;
    };
    const char* dayNames[7] = {"Pondělí"_utf8, "Úterý"_utf8, "Středa"_utf8, "Čtvrtek"_utf8, "Pátek"_utf8, "Sobota", "Neděle"_utf8};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            std::string name = "E00";
            name[1] = static_cast<char>('0' + r);
            name[2] = static_cast<char>('0' + c);
            tEdit& cell = Create<tEdit>(name);
            cell.SetBounds(50 * c, 20 * r, 50, 21);
            cell.Tag = r + 100 * c;
            cell.ReadOnly = true;
            cells[r][c] = &cell;
            if (r == 0) {
                cell.SetText(Utf8ToCp1250(dayNames[c]));
                cell.Color = clBtnFace;
                continue;
            }
            cell.OnEnter = [&cell](tControl&) { cell.Color = kShownColour; };
            // Bold records that the day is marked, so the colour can be restored without asking
            // the bitmap.
            cell.OnExit = [&cell](tControl&) { cell.Color = (cell.Font.Style & fsBold) ? kMarkedColour : clWhite; };
            cell.OnClick = [this, r, c](tControl&) {
                if (int n = DayInCell(r, c); n > 0) day = n, Vykresli();
            };
            cell.OnDblClick = [this](tControl&) { ok(); };
            cell.OnKeyDown = [this, r, c](tControl&, uint16_t& key, tShiftState) { CellKeyDown(r, c, key); };
        }
    lDen.Caption = "Den:";
    lDen.SetBounds(0, 150, 40, 13);
    CB1.SetBounds(40, 148, 40, 21);
    lMesic.Caption = "Měsíc:"_cp;
    lMesic.SetBounds(88, 150, 48, 13);
    CB2.SetBounds(136, 148, 40, 21);
    lMes.SetBounds(184, 150, 72, 13);
    lRok.Caption = "Rok:";
    lRok.SetBounds(0, 180, 40, 13);
    CB3.SetBounds(40, 178, 56, 21);
    for (int m = 1; m <= 12; ++m) CB2.Items.push_back(Two(m));
    for (int y = 1900; y <= 2036; ++y) CB3.Items.push_back(std::to_string(y));
    CB1.OnChange = [this](tControl&) { CB1Change(); };
    CB2.OnChange = [this](tControl&) { CB2Change(); };
    CB3.OnChange = [this](tControl&) { CB3Change(); };
    CB1.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key == vkEnter) key = 0, ok();
    };
    BitBtn1.Caption = "OK";
    BitBtn1.SetBounds(280, 176, 60, 25);
    BitBtn1.OnClick = [this](tControl&) { ok(); };
    Memo1.SetBounds(20, 40, 320, 60);
    Memo1.ReadOnly = true;
    Memo1.Lines = {"Esc, Zavři - nic"_cp, "OK,  na buňce DblClick nebo Enter - vrací se datum"_cp,
                   "F5 na buňce - mění svátek"_cp};
    Memo1.Visible = false;
    // The memo has to be hidden before Vykresli, which gives the focus to the day's cell only when
    // the memo is not visible.
    auto hideMemo = [this] {
        Memo1.Visible = false;
        Vykresli();
    };
    Memo1.OnClick = [hideMemo](tControl&) { hideMemo(); };
    Memo1.OnKeyDown = [hideMemo](tControl&, uint16_t& key, tShiftState) {
        key = 0;
        hideMemo();
    };
}

int TfKalendar::MonthLength() const {
    // February is written into the shared gMonthDays before the look-up, so 2000 gives 29 and 1900
    // gives 28.
    SetShownFebruary(year);
    return gMonthDays[month - 1];
}

int TfKalendar::DayInCell(int row, int column) const {
    if (row < 1 || row > 6 || column < 0 || column > 6) return 0;
    // The cell's own text tells the day; an empty cell gives 0, which callers take as no day. Row
    // 0 holds the weekday names and is refused above.
    return StrToInt0(cells[row][column]->Text());
}

void TfKalendar::FillDayList() {
    CB1.Items.clear();
    for (int d = 1, n = MonthLength(); d <= n; ++d) CB1.Items.push_back(Two(d));
}

void TfKalendar::Vykresli() {
    std::string first = "01" + Two(month) + FormatPic("@@@@", year);
    if (IsBadDate(Two(day) + Two(month) + FormatPic("@@@@", year))) return;
    int firstDay = CalendarDay(first);
    int w = Weekday(firstDay);
    int length = MonthLength();
    // Setting the boxes may fire their OnChange handlers, which return at once while drawing is
    // true.
    drawing = true;
    FillDayList();
    CB1.SetText(Two(day));
    CB2.SetText(Two(month));
    CB3.SetText(std::to_string(year));
    drawing = false;
    lMes.Caption = Utf8ToCp1250(kMonthNames[month - 1]);
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            cells[r][c]->SetText("");
            cells[r][c]->Color = clWhite;
            cells[r][c]->Font.Style = 0;
        }
    for (int n = 1; n <= length; ++n) {
        // w is the number of empty cells before the first day. In May 2024 it is 2, so day 1 falls
        // in row 1, column 2, and day 31 in row 5, column 4. The largest row is (30 + 6) / 7 + 1 =
        // 6, the last of the grid.
        tEdit& cell = *cells[(n - 1 + w) / 7 + 1][(n - 1 + w) % 7];
        cell.SetText(FormatPic("##", n));
        if (if_bit(firstDay + n - 1)) {
            cell.Color = kMarkedColour;
            cell.Font.Style = fsBold;
        }
        if (n == day) {
            cell.Color = kShownColour;
            if (!Memo1.Visible) cell.SetFocus();
        }
    }
}

void TfKalendar::ShowMonth(int newMonth, int newYear, bool lastDay) {
    month = newMonth;
    year = newYear;
    // MonthLength reads month and year, so both must be set by now.
    day = lastDay ? MonthLength() : 1;
    Vykresli();
}

void TfKalendar::Move(int row, int column, int dRow, int dColumn) {
    // A neighbouring cell without a day means leaving the month: up or left leads to the last day
    // of the previous month, down or right to the first of the next. Left on any Monday therefore
    // changes the month, since column -1 gives no day.
    if (int n = DayInCell(row + dRow, column + dColumn); n > 0) {
        day = n;
        Vykresli();
    } else if (dRow < 0 || dColumn < 0) {
        if (year >= 1900) month == 1 ? ShowMonth(12, year - 1, true) : ShowMonth(month - 1, year, true);
    } else if (year < 2038) {
        month == 12 ? ShowMonth(1, year + 1, false) : ShowMonth(month + 1, year, false);
    }
}

void TfKalendar::CellKeyDown(int row, int column, uint16_t& key) {
    switch (key) {
    case vkUp: Move(row, column, -1, 0); break;
    case vkDown: Move(row, column, 1, 0); break;
    case vkLeft: Move(row, column, 0, -1); break;
    case vkRight: Move(row, column, 0, 1); break;
    case vkEnter: ok(); break;
    case vkF1: Memo1.Visible = true; Memo1.SetFocus(); break;
    case vkF5:
        if (int n = DayInCell(row, column); n > 0) {
            int d = CalendarDay("01" + Two(month) + FormatPic("@@@@", year)) + n - 1;
            if_bit(d) ? del_bit(d) : set_bit(d);
            modified = true;
            day = n;
            Vykresli();
        }
        break;
    // Other keys return before key is zeroed, so they are not swallowed here.
    default: return;
    }
    key = 0;
}

void TfKalendar::ok() {
    std::string year4 = FormatPic("@@@@", year);
    picked = FormatDate6(ParseDate(Two(day) + "." + Two(month) + "." + year4.substr(2)));
    picked8 = Two(day) + Two(month) + year4;
    ModalResult = mrOk;
}

void TfKalendar::CB1Change() {
    if (drawing) return;
    int n = StrToInt0(CB1.Text());
    if (n < 1 || n > MonthLength()) return;
    day = n;
    Vykresli();
}

void TfKalendar::CB2Change() {
    if (drawing) return;
    int m = StrToInt0(CB2.Text());
    month = m < 1 || m > 12 ? 1 : m;
    // The 31st moved to February becomes the 1st, whereas CB3Change turns 29 February into the
    // 28th.
    if (day > MonthLength()) day = 1;
    Vykresli();
}

void TfKalendar::CB3Change() {
    if (drawing) return;
    int y = StrToInt0(CB3.Text());
    if (y < 1900 || y > 2037) return;
    year = y;
    if (month == 2 && day == 29 && MonthLength() == 28) day = 28;
    Vykresli();
}

std::string TfKalendar::Show(const std::string& start) {
    EnsureLoaded();
    std::string date = start.empty() ? ParseDate(WorkDate()) : start;
    // Short input is widened to DDMMYYYY; a date that parses to blanks is left so, yields zeros
    // below and falls back to 1 January 2000.
    if (date.size() <= 6) date = ParseDate(date), date = date == "      " ? date : Date6To8(date);
    day = StrToInt0(date.substr(0, 2));
    month = StrToInt0(date.substr(2, 2));
    year = StrToInt0(date.substr(4, 4));
    if (month < 1 || month > 12 || day < 1) day = 1, month = 1, year = 2000;
    // DejDatum reuses one form, so without clearing, closing the window with no pick would return
    // the earlier date.
    picked.clear();
    picked8.clear();
    ShowModal();
    return picked;
}

std::string DejDatum(const std::string& start) {
    static TfKalendar form;
    return form.Show(start);
}
