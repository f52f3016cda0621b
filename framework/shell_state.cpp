/*
 * Keeps the state shared between the main form and the rest of the program, and decides from it
 * which item file to use and whether a posting action may start. LoadCurrentClosing fills the
 * closing numbers that PeriodItemFile later compares. Both guards read the PV-ZAPIS marker first
 * and look for parked documents after it, warning the user at the first refusal.
 */
#include "framework/shell_state.h"

#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

bool gFirstActivation = true;
std::string gCurrentClosingNo, gSelectedClosingNo, gClosingRangeFrom;
std::string gCurrentItemFile, gListingItemFile;
bool gCentralMode = false, gRetailMode = false, gPlanEvalMode = false;
std::string gDeliveryJob;
bool gCustBrova = false;
std::string gFirstEntryCaption, gDataEntryMask;
bool gSelActive = false;
std::string gSelOrder;
bool gPeriodDataReady = false, gClosingRun = false;
std::string gSheetSource;
std::string gPostingRecoveryState;

namespace {

class tNoMainForm : public tMainFormControls {
public:
    void SetClosingLabel(const std::string&) override {}
    void SetNormsLabel(const std::string&) override {}
    void ShowProgress(const std::string&, int) override {}
    void SetProgress(int) override {}
    void HideProgress() override {}
    void EnableButton(const std::string&, bool) override {}
};

tNoMainForm gNoMainForm;
// Never null, so MainFormControls can return a reference and callers need no test.
tMainFormControls* gMainFormControls = &gNoMainForm;

}  // namespace

void SetMainFormControls(tMainFormControls* controls) {
    gMainFormControls = controls ? controls : &gNoMainForm;
}

tMainFormControls& MainFormControls() { return *gMainFormControls; }

// The central mode wins over any chosen closing. With "012" open and "010" selected the result is
// "skn3.010"; while both numbers are still empty they are equal, which gives sk03.dta.
std::string PeriodItemFile() {
    if (gCentralMode) return "=sk04c.wrk";
    if (gSelectedClosingNo == gCurrentClosingNo) return "sk03.dta";
    std::string archive = "skn3.";
    archive += gSelectedClosingNo;
    return archive;
}

void ForgetListingSelection() {
    // Compared in upper case, so the spelling of the stored name does not matter. With any other
    // file the listings keep both their file and their order.
    if (UpperCz(gListingItemFile) != "=SK03V.WRK") return;
    gListingItemFile = PeriodItemFile();
    gSelOrder.assign(1, '1');
}

void DeleteSelectionFile() {
    ForgetListingSelection();
    DeleteFiles(DataPath("=sk03v.wrk"));
}

void LoadCurrentClosing() {
    // This exit and the one after a read error change only the label: the closing numbers and
    // gAveragePrices keep their earlier values.
    if (FileLength(DataPath(kWarehouseStateFile)) < 1) {
        MainFormControls().SetClosingLabel("");
        return;
    }
    tWarehouseState state{};
    try {
        tRecFile f;
        OpenRecFile(f, kWarehouseStateFile, "i", sizeof state);
        // An open that fails without throwing is turned into the same error, so both cases end in
        // the one handler below.
        if (!f.IsOpen()) throw tIoError(2, kWarehouseStateFile);
        ReadRec(f, &state);
        CloseRecFile(f);
    } catch (const tIoError& error) {
        // A damaged state record must not keep the main form from setting itself up.
        Messages().ShowWarning("Uz: " + gUserCode + " cte soubor: " + kWarehouseStateFile + " err " +
                               std::to_string(error.Code));
        MainFormControls().SetClosingLabel("");
        return;
    }
    gCurrentClosingNo = state.ClosingNo.Get();
    // Loading drops an earlier choice of closing: the selection goes back to the open period.
    gSelectedClosingNo = gCurrentClosingNo;
    if (state.Valuation.Get() == "A") {
        gAveragePrices = true;
        SetJobParamIn(DataPath(""), "SKPRUM", "A");
    } else {
        gAveragePrices = false;
    }
    MainFormControls().SetClosingLabel("Uzávěrka aktuální: "_cp + gSelectedClosingNo);
}

// The entry is ignored: all the pick lists share one help topic.
void InventoryMenuHelp(int entry) {
    (void)entry;
    ShowHelpTopic("\\sk\\sk", "Inventura");
}

namespace {

// The code of a user who parked a document (skh<user>.dta in the data folder), '' when none.
std::string ParkedDocumentUser() {
    char slots[2][40] = {};
    if (ListFiles(DataPath("skh*.dta"), slots, 40, 1) < 1) return "";
    // The slot starts with a length byte, read as unsigned so that a length above 127 does not
    // turn negative. From "skh07.dta" the two characters after "skh" give user "07".
    std::string name(slots[0] + 1, static_cast<unsigned char>(slots[0][0]));
    return name.size() >= 5 ? name.substr(3, 2) : "";
}

// The marker of a posting that no longer runs: true when the action may go on (another user left
// it in a state other than "A"). logged: the refusal also goes to the protocol.
bool CrashedPostingAllows(const std::string& marker, bool planWording, bool logged = false) {
    std::string state = marker.substr(0, 1);
    std::string user = marker.substr(1, 2);
    // Stored before any decision, so the state is kept on a refusal too. An empty marker does not
    // get here and leaves the last state in place.
    gPostingRecoveryState = state;
    // The user's own marker refuses in any state, so this test comes before the one for "A": "X07"
    // stops user 07 but lets user 12 go on.
    if (user == gUserCode) {
        ShowWarning("Minulý zápis P-V skončil havárií -> spuťte Příjem-výdej a dokončete zápis"_cp);
        if (logged) WriteProtocol("Minulý zápis P-V skončil havárií"_cp);
        return false;
    }
    if (state != "A") return true;
    std::string opening = planWording ? "Zápis P-V uživatelem "_cp : "Zápis dokladu uživatelem "_cp;
    ShowWarning(opening + user + " " + UserName(user) + " skončil havárií"_cp);
    ShowWarning("Až dokončí zápis budete moci opakovat"_cp);
    if (logged) WriteProtocol(opening + user + " skončil havárií"_cp);
    return false;
}

// PV-ZAPIS read under the posting lock: a posting that runs holds it, so its marker is not
// taken for a crash; the reader waits until it is done. lockHeld: the caller holds the lock.
std::string PostingMarker(bool lockHeld) {
    if (lockHeld) return GetJobParamIn(DataPath(""), "PV-ZAPIS");
    // The lock needs a name: it then lives until the return value has been read, whereas an
    // unnamed temporary would be gone before the read.
    tFileLock posting(DataPath("ZAPIS P-V"), "W");
    return GetJobParamIn(DataPath(""), "PV-ZAPIS");
}

bool NoParkedDocument(bool logged) {
    std::string parked = ParkedDocumentUser();
    if (parked.empty()) return true;
    ShowWarning("Uživatel "_cp + parked + " " + UserName(parked) + " má dočasně uložený doklad -> nelze provést"_cp);
    if (logged) WriteProtocol("Uživatel "_cp + parked + " má dočasně uložený doklad"_cp);
    return false;
}

}  // namespace

bool PostingGuardPasses(bool planWording, bool parkedDocuments) {
    std::string marker = PostingMarker(false);
    // The parked documents are looked up only when the marker lets the action pass, so the user
    // gets the reason for one refusal at a time.
    if (!marker.empty() && !CrashedPostingAllows(marker, planWording)) return false;
    return !parkedDocuments || NoParkedDocument(false);
}

bool ClosingGuardPasses(bool postingLockHeld) {
    std::string marker = PostingMarker(postingLockHeld);
    if (!marker.empty() && !CrashedPostingAllows(marker, false, true)) return false;
    return NoParkedDocument(true);
}

// A global added to this state needs its line here too, or its value would carry over from one
// test to the next. gAveragePrices, which LoadCurrentClosing also sets, is not reset here.
void ResetShellState() {
    gFirstActivation = true;
    gCurrentClosingNo.clear();
    gSelectedClosingNo.clear();
    gClosingRangeFrom.clear();
    gCurrentItemFile.clear();
    gListingItemFile.clear();
    gCentralMode = gRetailMode = gPlanEvalMode = false;
    gDeliveryJob.clear();
    gCustBrova = false;
    gFirstEntryCaption.clear();
    gDataEntryMask.clear();
    gSelActive = false;
    gSelOrder.clear();
    gPeriodDataReady = gClosingRun = false;
    gSheetSource.clear();
    gPostingRecoveryState.clear();
    // Null puts the do-nothing controls back, so no pointer to a test's own object remains.
    SetMainFormControls(nullptr);
}
