#pragma once
// The backup console TfKopie: the data copy and restore, the list of unfinished actions, the
// schedule editor and the folder tools (folder_tools.h), which Ctrl with the right mouse button
// enables. It is made at start-up and its timers run from then on, whether or not it
// is ever shown: the start-up check after a second, the watch of the session's process number
// every 10 seconds (its misses counted with the main form's watch) and, from the 60th second,
// the test of the backup schedule every second. A scheduled minute that the test did not see (its
// timer held back while a request waited for the lock server's reply) is caught up by the next
// test of that day, and a scheduled copy that the lock server kept from beginning is tried again
// each minute until it begins.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

#include <string>

class TfKopie : public tForm {
public:
    TfKopie();
    ~TfKopie() override;
    tButton KOPDAT{this, "KOPDAT"}, OBNDAT{this, "OBNDAT"}, OBNDATUZ{this, "OBNDATUZ"}, NEDOK{this, "NEDOK"},
        Button1{this, "Button1"}, bKopieDokladu{this, "bKopieDokladu"}, BoBNOVAdOKL{this, "BoBNOVAdOKL"},
        bCisDen{this, "bCisDen"}, bCisti{this, "bCisti"}, b32bit{this, "b32bit"}, b64bit{this, "b64bit"},
        bDoklady{this, "bDoklady"}, bDokladyP{this, "bDokladyP"};
    tLabel Label1{this, "Label1"}, Label2{this, "Label2"};
    tLabel lSlozky{this, "lSlozky"}, lSoub{this, "lSoub"};  // the folder tools' folder and file
    tProgressBar ProgressBar1{this, "ProgressBar1"}, ProgressBar2{this, "ProgressBar2"};
    tTimer Timer1{10000, true};  // process-number watch
    tTimer Timer5{1000, true};   // start-up check, once
    tTimer Timer4{60000, true};  // turns the schedule test on
    tTimer Timer2{1000, false};  // the schedule test

    void StartUp();
    // The console shown modally, unless the user works read-only or another workstation copies.
    void ShowConsole();

private:
    void PlaceControls();
    void WatchSessionPin();
    void TestSchedule();
    void CopyData();
    void RestoreData(const std::string& code);
    void EnableHiddenTools();
    void ChooseArchiver(bool wide);
    bool CopyPostponed = false;  // the scheduled copy waits for the lock server
    // The working date and the minute of the schedule's last test, or of the console's making.
    std::string LastTestDate, LastTestMinute;
};
TfKopie& fKopie();
// Made at start-up: its timers start with it.
void CreateBackupConsole();
// Tests only: the console and its timers gone, the next fKopie makes it anew.
void DestroyBackupConsole();
