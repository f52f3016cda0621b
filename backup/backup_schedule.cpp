/*
 * Keeps the weekdays, time and drive of the scheduled copy as settings in kScheduleFile and tells
 * when that copy is due. nabij loads the settings into the Scheduled fields and the controls; Save
 * goes the other way and passes the new time to OnSaved. ScheduleDue works only on the texts given
 * to it and the clock, while spustKopii copies to the drive last loaded or saved.
 */
#include "backup/backup_schedule.h"

#include "backup/copy_engine.h"
#include "backup/copy_marker.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

namespace {

const std::string kDaysKey = "Den kopírování"_cp;
const std::string kTimeKey = "Čas kopírování"_cp;
const std::string kDriveKey = "Disk kopírování"_cp;

}  // namespace

TfZab::TfZab() : tForm("fZab") {
    Caption = "Kdy zabezpečovat"_cp;
    SetBounds(160, 100, 300, 320);
    KeyPreview = true;
    Days = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7};
    const char* names[] = {"Pondělí"_utf8, "Úterý"_utf8, "Středa"_utf8, "Čtvrtek"_utf8, "Pátek"_utf8, "Sobota"_utf8, "Neděle"_utf8};
    for (int i = 0; i < 7; ++i) {
        Days[i]->Caption = Utf8ToCp1250(names[i]);
        Days[i]->SetBounds(16, 8 + 20 * i, 120, 18);
    }
    Label1.Caption = "Čas HH:MM  "_cp;
    Label1.SetBounds(16, 156, 90, 18);
    ComboBox1.SetBounds(110, 154, 80, 21);
    for (int hour = 1; hour <= 24; ++hour) ComboBox1.Items.push_back(PadStr(std::to_string(hour), "P", "0", 2) + ":00");
    ComboBox1.Items.push_back("");
    ComboBox1.SetText("24:00");
    Label2.Caption = "Kam";
    Label2.SetBounds(16, 180, 90, 18);
    DriveComboBox1.SetBounds(110, 178, 80, 21);
    DriveComboBox1.Style = tComboBox::tStyle::DropDownList;
    Button1.Caption = "OK";
    Button1.SetBounds(110, 206, 80, 25);
    Button1.OnClick = [this](tControl&) { Save(); };
    // Loading on activation replaces edits that were left with Escape by the stored schedule.
    OnActivate = [this](tForm&) { nabij(); };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEscape) return;
        key = 0;
        Close();
    };
}

TfZab& fZab() {
    static TfZab form;
    return form;
}

void TfZab::nabij() {
    // Without a stored setting the padding gives seven dashes: the loop below unticks all the days
    // and ScheduleDue answers false.
    ScheduledDays = PadStr(GetReg(kScheduleFile, kDaysKey), "L", "-", 7);
    ScheduledTime = PadStr(GetReg(kScheduleFile, kTimeKey), "L", "0", 5);
    for (int i = 0; i < 7; ++i) Days[i]->Checked = ScheduledDays[i] != '-';
    ComboBox1.SetText(ScheduledTime);
    ScheduledDrive = PadStr(RemoveSpaces(GetReg(kScheduleFile, kDriveKey)), "L", "C", 1);
    DriveComboBox1.Items.clear();
    for (char letter : DriveLetters()) DriveComboBox1.Items.push_back(std::string(1, letter));
    DriveComboBox1.SetText(ScheduledDrive);
}

void TfZab::Save() {
    std::string time = RemoveSpaces(ComboBox1.Text());
    SetReg(kScheduleFile, kTimeKey, time);
    // One character for each day, Monday first: Monday and Friday ticked give "x---x--".
    std::string days = "-------";
    for (int i = 0; i < 7; ++i)
        if (Days[i]->Checked) days[i] = 'x';
    SetReg(kScheduleFile, kDaysKey, days);
    std::string drive = DriveComboBox1.Text().substr(0, 1);
    SetReg(kScheduleFile, kDriveKey, drive);
    ScheduledDays = days;
    ScheduledTime = PadStr(time, "L", "0", 5);
    // With no drive chosen the field keeps its former letter, though the setting was stored empty
    // and loads as C next time.
    if (!drive.empty()) ScheduledDrive = drive;
    if (OnSaved) OnSaved(time);
    Close();
}

bool TfZab::spustKopii() {
    std::string period = gCashBookMode ? "  " : GetJobParamIn(DataPath(""), "UCDAT");
    std::string year = gCashBookMode ? "  " : GetJobParamIn(DataPath(""), "UCROK");
    WriteCoverNote(period, year);
    // Only ServerAway asks the caller to try again; a copy that failed otherwise also gives false
    // and is not repeated.
    return StartCopy("ORVENA", "out", ScheduledDrive, false, "") == tCopyStart::ServerAway;
}

// Stays true through the whole scheduled minute, so the caller must pause its tests after starting
// a copy. With time "10:00", since "09:58" and now "10:01" the missed minute still counts; an
// empty since sorts before every time, so "07:00" is also reached at a first test at "08:15".
bool ScheduleDue(const std::string& days, const std::string& time, const std::string& since) {
    std::string now = TimeOfDay().substr(0, 5);
    // Both minutes are "HH:MM", so their order is that of their texts.
    bool reached = time == now || (time > since && time <= now);
    if (days == "-------" || !reached) return false;
    // Turns the day count into 1 for Monday to 7 for Sunday: a count with remainder 2 gives (2 +
    // 5) % 7 + 1 = 1, the first character of days.
    int weekday = (DateToDays(UnformatDate(WorkDate())) + 5) % 7 + 1;
    return days.size() >= 7 && days[static_cast<std::size_t>(weekday - 1)] == 'x';
}
