#include "closing/stock_closing.h"

#include "closing/continuity_check.h"
#include "closing/open_period_copy.h"
#include "closing/period_files.h"
#include "closing/period_snapshot.h"
#include "closing/stock_card_entries.h"
#include "closing/stock_cards.h"
#include "closing/turnover_summary.h"
#include "closing/warehouse_closing.h"
#include "runtime/file_switch.h"
#include "runtime/host_file.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "runtime/users.h"


namespace {

constexpr const char* kStockClosingStoreLock = "SKxxx.DTA";
constexpr const char* kStockClosingPostingLock = "ZAPIS P-V";

// True while this process runs a closing under its locks: its own staged temporaries are no
// leftovers of a crash.
bool gClosingUnderWay = false;

class tClosingUnderWay {
public:
    tClosingUnderWay() { gClosingUnderWay = true; }
    ~tClosingUnderWay() { gClosingUnderWay = false; }
    tClosingUnderWay(const tClosingUnderWay&) = delete;
    tClosingUnderWay& operator=(const tClosingUnderWay&) = delete;
};

// However the run ends: the closing-only checks of the snapshot are off again and the bar gone.
class tClosingRunEnd {
public:
    tClosingRunEnd() = default;
    ~tClosingRunEnd() {
        gClosingRun = false;
        MainFormControls().HideProgress();
    }
    tClosingRunEnd(const tClosingRunEnd&) = delete;
    tClosingRunEnd& operator=(const tClosingRunEnd&) = delete;
};

void Reach(tClosingStep step) { ReachSwitchPoint(tSwitchPoint::RunStep, step); }

// SKUZ and, unless it is there already, SKCUZ must find a slot in the data folder's master.job.
bool MarkersFit() {
    std::string folder = DataPath("");
    int needed = (GetJobParamIn(folder, "SKUZ").empty() ? 1 : 0) + (GetJobParamIn(folder, "SKCUZ").empty() ? 1 : 0);
    if (FreeJobSlotsIn(folder) >= needed) return true;
    std::string text = "Soubor master.job je plný -> uzávěrku nelze provést"_cp;
    ShowWarning(text);
    WriteProtocol(text);
    return false;
}

// A report step: its outcome is the report written.
bool ReportWritten(const std::string& name, const std::function<void()>& print) {
    DeleteFiles(name + ".TXT");
    print();
    return FileLength(name + ".TXT") > 0;
}

// Steps 2 to 5 of the chain; false with the reason when one of them failed.
bool PrintClosingReports(const std::function<void()>& printArchiveListing, std::string& reason) {
    if (!BuildStockCardEntries(" ")) {
        reason = "pohyby pro skladové karty nebyly vytvořeny"_cp;
        return false;
    }
    Reach(kClosingEntriesBuilt);
    struct tReport {
        const char* Name;
        std::function<void()> Print;
        tClosingStep Done;
    };
    for (const tReport& report : {tReport{"SK41", [] { PrintTurnoverSummary("UZ"); }, kClosingSummaryPrinted},
                                  tReport{"SK42", [] { PrintStockCards("UZ"); }, kClosingCardsPrinted},
                                  tReport{"SK15", printArchiveListing, kClosingListingPrinted}}) {
        if (!ReportWritten(report.Name, report.Print)) {
            reason = "sestava "_cp + report.Name + " nebyla vytvořena"_cp;
            return false;
        }
        Reach(report.Done);
    }
    return true;
}

void ChainFailed(const std::string& reason) {
    ShowWarning("Uzávěrka skladů nebyla provedena"_cp);
    if (!reason.empty()) ShowWarning(reason);
    WriteProtocol("Uzávěrka skladů nebyla provedena"_cp);
    SetJobParamIn(DataPath(""), "SKUZ", "");
    DeleteFiles(DataPath(kStockCardFile));
}

// The chain from the snapshot to the archiving, SKUZ set after the snapshot and read back.
bool RunChain(const std::function<void()>& printArchiveListing) {
    std::string folder = DataPath("");
    SetJobParamIn(folder, "SKUZ", "");
    gClosingRun = true;
    if (!PrepareClosingSnapshot("sk03.dta") || !gClosingRun) return false;
    SetJobParamIn(folder, "SKUZ", "A");
    std::string reason;
    if (GetJobParamIn(folder, "SKUZ") != "A") {
        ChainFailed("Značku SKUZ nelze zapsat do master.job"_cp);
        return false;
    }
    Reach(kClosingMarked);
    try {
        if (PrintClosingReports(printArchiveListing, reason) && RunWarehouseClosing()) return true;
    } catch (const tIoError& error) {
        reason = WriteErrorText(error);
    }
    ChainFailed(reason);
    return false;
}

// The temporaries of this workstation's work files that a closing killed before their renames
// left: no other run writes those files while the closing's locks are held.
void RemoveWorkFileLeftovers() {
    for (const char* file : {kClosingJournalFile, kBackOutFile, kSnapshotFile, kStockCardFile})
        RemoveReplacementLeftovers(DataPath(file));
}

// Everything under the two exclusive locks: the guards again (a document parked or a posting
// begun since the first look), the closing number, the room for the markers, the chain, and
// this workstation's work files.
bool CloseUnderLocks(const std::function<void()>& printArchiveListing) {
    tUnskippableLock store(DataPath(kStockClosingStoreLock));  // completes a closing a crash cut off
    tUnskippableLock posting(DataPath(kStockClosingPostingLock));
    tClosingUnderWay underWay;
    Reach(kClosingLocked);
    RemoveWorkFileLeftovers();
    std::string closingNo;
    if (!ClosingGuardPasses(true) || !ClosingNumberValid(closingNo) || !MarkersFit()) return false;
    // A copy of the open period that a crash cut off must not land over the real archive later.
    RecoverOpenPeriodCopyUnderPostingLock();
    if (!RunChain(printArchiveListing)) return false;
    DeleteFiles(DataPath(kStockCardFile));
    DeleteFiles(DataPath(kSnapshotFile));
    return true;
}

// The check every taker of SKxxx.DTA runs: a closing switch left behind is finished under the
// store lock held exclusively and "ZAPIS P-V"; a shared holder lets go and waits for that.
void CompleteClosingUnderStoreLock(const std::string& path, const std::string& mode) {
    if (gClosingUnderWay || !SwitchLeftovers(kClosingSwitch)) return;
    try {
        WithStoreExclusive(path, mode, [] {
            tUnskippableLock posting(DataPath(kStockClosingPostingLock));
            CompleteInterruptedClosing();
        });
    } catch (const tIoError& error) {
        Messages().ShowWarning(WriteErrorText(error));
    }
}

}  // namespace

void RunStockClosing(const std::function<void()>& printArchiveListing) {
    tClosingRunEnd end;
    if (!ClosingGuardPasses(false)) return;
    Reach(kClosingGuarded);
    gSelectedClosingNo = gCurrentClosingNo;
    gClosingRangeFrom.clear();
    if (gSelectedClosingNo != "001") RunClosingContinuityCheck();
    if (!AskYesNo(35, 12, " Opravdu udělat uzávěrku skladů"_cp)) {
        WriteProtocol("Zastaveno uživatelem"_cp);
        return;
    }
    if (!CloseUnderLocks(printArchiveListing)) return;
    MainFormControls().SetClosingLabel("Uzávěrka aktuálni:  "_cp + gSelectedClosingNo);
    gCurrentClosingNo = gSelectedClosingNo;
    if (gDataEntryMask.size() < 4) gDataEntryMask.resize(4, ' ');
    gDataEntryMask[3] = '-';
    ShowWarning("Uzávěrka skladu je OK, poř. číslo další skl. uzávěrky je: "_cp + gSelectedClosingNo);
    ShowWarning("Nezapomeňte vytisknout a založit sestavy: SK15, SK41 a SK42"_cp);
}

void InstallClosingRecovery() {
    // Its tail's actions at once: a lock of any file the switch names may finish it here.
    RegisterClosingActions();
    AddStoreLockCheck("closing", CompleteClosingUnderStoreLock);
}

void RecoverInterruptedClosing() {
    if (!SwitchLeftovers(kClosingSwitch)) return;
    InstallClosingRecovery();
    tFileLock store(DataPath(kStockClosingStoreLock), "W");
}
