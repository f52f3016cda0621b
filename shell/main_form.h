#pragma once
// TFORM1, the main window: the buttons that open the program's menus and run its direct
// actions, the closing label, the progress bar of long runs and three timers (the process
// watchdog, the lock-server keep-alive and the one-shot start-up dispatch of the batch mode).
// Closing it ends the program; ExitStatus says how.
#include "framework/shell_state.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

#include <string>
#include <vector>

// The date-conversion button is of its own class, so that the button restrictions do not count it.
class tColorButton : public tButton {
public:
    using tButton::tButton;
};

// Exit statuses of the program.
enum tExitStatus {
    kExitNormal = 0,        // Esc, the batch run done, the watchdog
    kExitCannotStart = 1,   // lock server, terminal, drive table or settings file
    kExitBadParameter = 2,  // a parameter other than ODPADY
    kExitNeedsUser = 4,     // a window waits for a user and there is no terminal
    kExitNoItems = 5,       // ODPADY without an item file and without a terminal
    kExitStepFailed = 6,    // a step of the batch run failed and said why, a wait was left, or a lock was lost
};

class TFORM1 : public tForm, public tMainFormControls {
public:
    TFORM1();
    ~TFORM1() override;

    std::string FirstParameter;  // of the command line
    bool Unattended = false;     // no terminal: nobody can answer
    bool InBatchRun = false;     // the batch run's chain is under way
    int ExitStatus = kExitNormal;

    tLabel Label1{this, "Label1"}, Label2{this, "Label2"}, Label3{this, "Label3"}, Label4{this, "Label4"};
    // In the order the button restrictions number them.
    tButton PREHLSKP{this, "PREHLSKP"}, UZSEST{this, "UZSEST"}, PREHLPV{this, "PREHLPV"},
        BVYBUZ{this, "BVYBUZ"}, SKCN{this, "SKCN"}, UCSKL{this, "UCSKL"}, SKDATA{this, "SKDATA"},
        BHELP{this, "BHELP"}, TISKY{this, "TISKY"}, SKMOPR{this, "SKMOPR"}, SKINV{this, "SKINV"},
        ROZP{this, "ROZP"}, ZAKMUV{this, "ZAKMUV"}, SROT{this, "SROT"}, PREUCVY{this, "PREUCVY"},
        PVPREDB{this, "PVPREDB"}, SKCENT{this, "SKCENT"}, SKDOCENT{this, "SKDOCENT"},
        VYDBH{this, "VYDBH"}, PRIJDF{this, "PRIJDF"}, ML{this, "ML"}, bSos{this, "bSos"},
        Button1{this, "Button1"}, bTavby{this, "bTavby"}, bKonsig{this, "bKonsig"};
    tColorButton bKonv21{this, "bKonv21"};
    tLabel LabSrt{this, "LabSrt"};
    tProgressBar BarSrt{this, "BarSrt"};
    tTimer Timer1{10000, true};  // process watchdog
    tTimer Timer2{1000, true};   // lock-server keep-alive
    tTimer Timer3{1000, true};   // start-up dispatch

    std::vector<tButton*> Buttons();  // the 25 counted buttons in their order

    // tMainFormControls
    void SetClosingLabel(const std::string& text) override;
    void SetNormsLabel(const std::string& text) override;
    void ShowProgress(const std::string& text, int maximum) override;
    void SetProgress(int position) override;
    void HideProgress() override;
    void EnableButton(const std::string& name, bool enabled) override;

    void RunBatchMode();

private:
    std::vector<const tButton*> Withheld;  // what a read-only user may not do

    void Activate();
    void FirstActivation();
    void PlaceControls();
    void WireButtons();
    void OnKey(uint16_t& key, tShiftState shift);
    void ShowButtonHelp(const tButton& button, bool rightButton);
    void Watchdog();
    void StartUpDispatch();
    void OnClosing();
    bool RefusedReadOnly(const tButton& button);
    void ChooseClosing();
    void StoredReports();
    void DocumentsFromPreliminary();
    void IssuesFromWhiteMass();
    void ReceiptsFromFiles();
};
