#pragma once
// The scheduled copy of the built-in set: weekdays, a time and a drive in par\sys.par, edited in
// TfZab ("Kdy zabezpečovat") and tested every second by the backup console's timers.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

#include <array>
#include <string>

inline constexpr const char* kScheduleFile = "par\\sys.par";

class TfZab : public tForm {
public:
    TfZab();
    std::array<tCheckBox*, 7> Days{};  // Monday first
    tCheckBox CheckBox1{this, "CheckBox1"}, CheckBox2{this, "CheckBox2"}, CheckBox3{this, "CheckBox3"},
        CheckBox4{this, "CheckBox4"}, CheckBox5{this, "CheckBox5"}, CheckBox6{this, "CheckBox6"},
        CheckBox7{this, "CheckBox7"};
    tLabel Label1{this, "Label1"};
    tComboBox ComboBox1{this, "ComboBox1"};  // the time
    tLabel Label2{this, "Label2"};
    tComboBox DriveComboBox1{this, "DriveComboBox1"};
    tButton Button1{this, "Button1"};  // "OK"

    std::string ScheduledDays = "-------";  // "x" = copy on that day
    std::string ScheduledTime = "00000";
    std::string ScheduledDrive = "C";
    std::function<void(const std::string& time)> OnSaved;

    void nabij();      // loads the schedule
    // The cover note written, the copy started; true when it did not begin as the lock server
    // gives no locks now (it is to be made once the server gives them).
    bool spustKopii();

private:
    void Save();
};
TfZab& fZab();

// Whether the schedule calls for a copy now: time "HH:MM" is the minute of the time of day, or
// one that passed after the minute since ("HH:MM" of the last test today, '' when there was none
// today: a test held back over the minute comes late, not never), and the weekday of the working
// date is ticked with "x".
bool ScheduleDue(const std::string& days, const std::string& time, const std::string& since);
