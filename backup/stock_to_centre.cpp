/*
 * Copies the branch's item and reservation files under locks to numbered copies in the data
 * folder, then passes those copies on, either to the transfer folder or to diskettes through the
 * copy engine. SendStockToCentre drives it and makes its checks before anything is written. Later
 * steps work from the numbered copies, so the live files are locked only while CopyBranchFiles
 * runs. The central work files are deleted as the last step of either way out, and a failed copy
 * returns before reaching it.
 */
#include "backup/stock_to_centre.h"

#include "backup/copy_engine.h"
#include "backup/copy_marker.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/outside_names.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cstdio>

namespace {

constexpr const char* kStockToCentrePostingLock = "ZAPIS P-V";

// Padded to at least three digits, never cut: 7 gives "007", 1234 gives "1234".
std::string BranchNumber() {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", gInstallNo);
    return text;
}

std::string ItemCopyName() { return "skc3." + BranchNumber(); }
std::string ReservationCopyName() { return "skrez3." + BranchNumber(); }

// A copy whose source is missing or empty leaves no target, as an append onto a deleted one did.
int CopyWhole(const std::string& source, const std::string& target) {
    // The 0 returned here reads as success to the callers, so a branch without reservations still
    // goes through, and an old copy cannot be sent in place of the missing one.
    if (FileLength(source) <= 0) {
        DeleteFiles(target);
        return 0;
    }
    return CopyFile(source, target);
}

// skc3.NNN and skrez3.NNN in the data folder; false, with the message shown, when one failed.
bool CopyBranchFiles() {
    // The locks are locals held across both copies, so no posting can fall between them and the
    // two files belong to the same state.
    tFileLock posting(DataPath(kStockToCentrePostingLock), "R");
    tFileLock items(DataPath("sk03.dta"), "R");
    tFileLock reservations(DataPath("skrez.dta"), "R");
    for (const auto& [source, target] : {std::pair{std::string("sk03.dta"), ItemCopyName()},
                                         std::pair{std::string("skrez.dta"), ReservationCopyName()}}) {
        if (int error = CopyWhole(DataPath(source), DataPath(target))) {
            ShowWarning("Chyba "_cp + std::to_string(error) + " při kopírování "_cp + DataPath(target));
            return false;
        }
    }
    return true;
}

void DeleteCentralFiles() {
    DeleteFiles(DataPath("=sk04c.wrk"));
    DeleteFiles(DataPath("=skrezc.wrk"));
}

void SendToFolder(const std::string& mode, const std::string& folder) {
    for (const std::string& name : {ItemCopyName(), ReservationCopyName()}) {
        DeleteFiles(DataPath(folder + name));
        // A failure on the second file leaves the first already in the folder. The message drops
        // the leading "=" of the folder name.
        if (int error = CopyWhole(DataPath(name), DataPath(folder + name)); error != 0)
            return ShowWarning("Chyba při kopírování do adresáře "_cp + folder.substr(1));
    }
    ShowWarning(mode == "M" ? "Ravoro jsou připraveny k přenosu pomocí INTERNETU"_cp
                            : "Místní ravoro jsou přidány k centrálním "_cp);
    DeleteCentralFiles();
}

// "A" or "B", '' when the question was left.
std::string AskDisketteDrive() {
    for (;;) {
        std::string answer = "A";
        if (!PromptText(0, 0, " Vyberte mechaniku: "_cp, answer)) return "";
        // Only the first non-blank character counts, so " b:" gives "B". Anything but A or B, an
        // empty answer included, asks again with "A" offered anew.
        std::string letter = UpperCz(TrimLeftBlanks(answer).substr(0, 1));
        if (letter == "A" || letter == "B") return letter;
    }
}

void SendOnDiskettes() {
    std::string drive = AskDisketteDrive();
    if (drive.empty()) return;
    bool compress = AskYesNo(40, 15, "Chcete použít kompresi"_cp);
    ShowWarning("Vložte do mech. \""_cp + drive + "\" disketu pro přenos skladů do centra"_cp);
    std::string branch = BranchNumber();
    WriteFileAtomically(DataPath(kCoverNoteFile), branch + " SKCE " + WorkDate() + " " + TimeOfDay() + " " +
                                                      gCurrentClosingNo + "\r\n");
    WriteProtocol("SKDOCENT: " + branch + "/" + gCurrentClosingNo + "-MODEM");
    std::string dataFolder = DataPath("");
    // COPYOK is raised before the copy starts and must be empty afterwards, so a copy that ends
    // without clearing it counts as unfinished. It is read before being reset, and reset on both
    // outcomes.
    SetJobParamIn(dataFolder, "COPYOK", "A");
    StartCopy("SKC", "out", drive, compress, "");
    std::string outcome = GetJobParamIn(dataFolder, "COPYOK");
    SetJobParamIn(dataFolder, "COPYOK", "");
    if (!outcome.empty()) return ShowWarning("Nedokončená kopie skladů pro centrum"_cp);
    DeleteFiles(DataPath(kMarkerName));
    ShowWarning("Vyjměte disketu z mechaniky \""_cp + drive + "\"");
    ShowWarning("Na disketu(y) prosím N A P I Š T E : CENTR-RAVORO/"_cp + branch + "/" + gCurrentClosingNo + " - " +
                WorkDate());
    DeleteCentralFiles();
}

}  // namespace

std::string TransferFolder() {
    std::string dataFolder = DataPath("");
    std::string joined = GetJobParamIn(dataFolder, "MOD1") + GetJobParamIn(dataFolder, "MOD2") +
                         GetJobParamIn(dataFolder, "MOD3");
    if (joined.empty()) return "=\\mod\\";
    // The cut counts the "=", so 23 characters of the joined parameters remain, and a backslash
    // added after it can make the name 25 long. For example "\prenos" becomes "=\prenos\".
    std::string folder = ("=" + joined).substr(0, 24);
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

void SendStockToCentre(const std::string& mode) {
    if (FileLength(DataPath("sk03.dta")) <= 0) return;
    std::string folder = mode.empty() ? "" : TransferFolder();
    // A refused folder ends the run here, before the numbered copies in the data folder are
    // replaced.
    if (!mode.empty() && !DataMadePathAccepted(folder)) return;
    if (!CopyBranchFiles()) return;
    if (mode.empty()) return SendOnDiskettes();
    SendToFolder(mode, folder);
}
