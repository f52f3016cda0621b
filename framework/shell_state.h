#pragma once
// What the main form knows that the rest of the program reads or sets: the closing worked on,
// the item file of the registers and listings, the modes a menu runs in. It lives below the
// shell so that the subsystems never include the shell; the main form's own controls that they
// drive (the progress bar, the labels, the buttons a closing choice enables) are reached through
// tMainFormControls, which the main form installs.
#include <string>

extern bool gFirstActivation;          // the main form's one-time set-up is still to be done
extern std::string gCurrentClosingNo;  // the open period, 3 digits
extern std::string gSelectedClosingNo; // the closing worked on: the open period unless chosen
extern std::string gClosingRangeFrom;  // first closing of a chosen range; '' for one closing
extern std::string gCurrentItemFile;   // the item file the registers open
extern std::string gListingItemFile;   // the item file the listings read
extern bool gCentralMode;              // the central item set =sk04c.wrk is in use
extern bool gRetailMode;               // a retail-link entry runs
extern bool gPlanEvalMode;             // the delivery note of a plan evaluation runs
extern std::string gDeliveryJob;       // job code for the delivery-note program
extern bool gCustBrova;                // the firm is the customer BROVA
extern std::string gFirstEntryCaption; // first entry of the data-entry menu
extern std::string gDataEntryMask;     // marks of the data-entry menu
extern bool gSelActive;                // an item selection is in force
extern std::string gSelOrder;          // order of the item selection
// The period data of the closing reports: true only while sk03.uzv is complete and =sk04.wrk
// holds the stock-card entries built from it.
extern bool gPeriodDataReady;
extern bool gClosingRun;               // a month-end closing is preparing the period
// Where the closing inventory sheet reads its states: "S" (tracked unit) or "I" + YYMMDD of
// an interval turnover summary's =sk03i.wrk; '' until such a summary offered it.
extern std::string gSheetSource;

class tMainFormControls {
public:
    virtual ~tMainFormControls() = default;
    virtual void SetClosingLabel(const std::string& text) = 0;   // Label2
    virtual void SetNormsLabel(const std::string& text) = 0;     // Label4, shown
    // LabSrt and BarSrt: shown with a text and a range, moved, hidden again.
    virtual void ShowProgress(const std::string& text, int maximum) = 0;
    virtual void SetProgress(int position) = 0;
    virtual void HideProgress() = 0;
    // A main-form button by its name (UCSKL, SKINV, SKCENT, SKCN, ROZP ...).
    virtual void EnableButton(const std::string& name, bool enabled) = 0;
};

// nullptr removes it; until one is installed the calls do nothing. The caller keeps ownership.
void SetMainFormControls(tMainFormControls* controls);
tMainFormControls& MainFormControls();

// Reads the closing number and the valuation of sk02.dta into the closing globals,
// gAveragePrices (and SKPRUM "A" in the data folder) and the closing label. A missing or empty
// file clears the label; a file that cannot be read is reported and counts as missing.
void LoadCurrentClosing();

// The F1 routine of the stock-taking pick lists.
void InventoryMenuHelp(int entry);

// The guard of the actions that post documents: false after telling the user why, when a
// posting of this user or another's crashed posting ("A" state) in PV-ZAPIS is still open; a
// posting that runs is waited for. planWording: the production planning words another user's
// crash "Zápis P-V uživatelem". parkedDocuments: also refused while a user has parked a
// document (skh<user>.dta), whose rows would post against the stock the action changes.
bool PostingGuardPasses(bool planWording = false, bool parkedDocuments = false);
// The month-end closing's guard: the same refusals (parked documents always), each also written
// to the protocol. postingLockHeld: the caller holds "ZAPIS P-V", so the marker is read as it
// stands rather than under a lock of its own.
bool ClosingGuardPasses(bool postingLockHeld);
// The state character of PV-ZAPIS last seen by the guard, for the document register's recovery.
extern std::string gPostingRecoveryState;

// The item file of the period worked on: the central items =sk04c.wrk in the central mode,
// sk03.dta for the open period, else the archive skn3.NNN of the chosen closing.
std::string PeriodItemFile();
// =sk03v.wrk is written and deleted by many routines (the internal selections, the launchers
// that prepare their own), but only the listings' own selection points gListingItemFile at it.
// Every other rewrite or deletion calls this first: while the listings read that file they go
// back to the period's item file in its own order "1", so they never print another routine's
// selection, or a file that is gone, as the user's.
void ForgetListingSelection();
// Deletes =sk03v.wrk, after ForgetListingSelection.
void DeleteSelectionFile();

// Tests only: every global above back to its start value.
void ResetShellState();
