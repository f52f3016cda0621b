#pragma once
// The working-day calendar: one bit per non-working day (weekends and public holidays) in
// KALENDAR.DTA of the data folder, day 0 being Monday 02.01.1995, bit d mod 8 (lowest first) of
// byte d div 8. The bitmap is loaded once per run and kept; a showing of the window that changed
// a mark writes it back. Other workstations see the change at their next start; the last one to
// save wins. Days outside the bitmap are working days and cannot be marked.
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

#include <array>
#include <string>
#include <string_view>

constexpr int kCalendarDays = 16000;  // 2000 bytes, through 22.10.2038

// The day number of a DDMMYY (in the 2000s) or DDMMYYYY date.
int CalendarDay(std::string_view date);
// Easter Monday of the year 2000 + yy, DDMMYY.
std::string EasterMonday(int yy);

void set_bit(int day);
void del_bit(int day);
bool if_bit(int day);

// Reads KALENDAR.DTA and adds the holidays by rule. The first use of the calendar does it; a
// test that plays a new start calls it again.
void LoadCalendar();
// Writes the bitmap beside KALENDAR.DTA and renames it over, so a crash leaves the old file or
// the new one. Raises tIoError.
void SaveCalendar();

// date moved by n working days (backwards when n < 0), in the input's form (DDMMYY, or DDMMYYYY
// when the input is longer than 6 characters). For n = 0 the date itself when it is a working
// day, else the next working day.
std::string pracovni(std::string_view date, int n);

// The calendar shown modally at start (a date; empty = the working date); the picked date as
// DD.MM.YY, or '' when it was closed without picking.
std::string DejDatum(const std::string& start);

class TfKalendar : public tForm {
public:
    TfKalendar();
    std::string Show(const std::string& start);  // as DejDatum
    std::string Picked8() const { return picked8; }

    tComboBox CB1{this, "CB1"}, CB2{this, "CB2"}, CB3{this, "CB3"};
    tLabel lDen{this, "lDen"}, lMesic{this, "lMesic"}, lRok{this, "lRok"}, lMes{this, "lMes"};
    tButton BitBtn1{this, "BitBtn1"};
    tMemo Memo1{this, "Memo1"};

private:
    std::array<std::array<tEdit*, 7>, 7> cells{};  // [row][column]
    int day = 1, month = 1, year = 2000;           // the shown date
    bool modified = false, drawing = false;
    std::string picked, picked8;

    int MonthLength() const;
    int DayInCell(int row, int column) const;
    void Vykresli();
    void FillDayList();
    void ShowMonth(int newMonth, int newYear, bool lastDay);
    void CellKeyDown(int row, int column, uint16_t& key);
    void Move(int row, int column, int dRow, int dColumn);
    void ok();
    void CB1Change();
    void CB2Change();
    void CB3Change();
};
