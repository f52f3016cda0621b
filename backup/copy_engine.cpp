/*
 * Drives the copying of a data file set and its restoring, and holds the window where a copy is
 * picked or deleted. StartCopy takes the copy lock through CopyFileSet, then CopyWithTurn gathers
 * and measures the files and hands them either to the volume code or to CopyToFolder. StartRestore
 * goes the other way: ChooseCopy yields a three-digit number, and RestoreSelectedCopy verifies
 * that folder before it asks and restores. The outcome travels through master.job COPYOK, which is
 * cleared on full success, so an early return leaves the starter's value standing. The form is a
 * single shared object, and its Root has to be set by ChooseCopy before the list is filled or a
 * copy deleted.
 */
#include "backup/copy_engine.h"

#include "backup/copy_folders.h"
#include "backup/copy_marker.h"
#include "backup/copy_set.h"
#include "backup/copy_volumes.h"
#include "backup/restore.h"
#include "framework/flash_window.h"
#include "framework/folder_pickers.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/lock_client.h"
#include "runtime/locks.h"
#include "runtime/lost_lock.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Joined to the data folder by DataPath, so the lock belongs to one data folder. tCopyTurn and
// CopyRunsElsewhere must use the same name, or the latter would look at a lock that no copy takes.
constexpr const char* kCopyLock = "KOPIE";
constexpr const char* kPostingLock = "ZAPIS P-V";

std::string CopyEngineDataFolder() { return DataPath(""); }
void SetCopyOk(const std::string& value) { SetJobParamIn(CopyEngineDataFolder(), "COPYOK", value); }

// An empty argument falls back to DISK2GO, and only the first character counts, in upper case.
// Anything outside A to Z ends as C: "d:" gives D, while "1", or an empty argument with an empty
// DISK2GO, gives C.
char DriveOf(const std::string& drive) {
    std::string chosen = drive.empty() ? GetJobParam("DISK2GO") : drive;
    std::string letter = UpperCz(chosen.substr(0, 1));
    return letter.empty() || letter[0] < 'A' || letter[0] > 'Z' ? 'C' : letter[0];
}

// The one copy of the data folder at a time, whichever workstation starts it: a second one
// would build into the same slot. A copy whose turn is lost on the way (the lock server could
// not give it back) is no posting that a next start completes: it is built beside its slot
// and never put in it, and its leftovers go with the next copy.
class tCopyTurn {
public:
    tCopyTurn() : Path(DataPath(kCopyLock)) {
        // The text for a lost lock is registered before the lock is asked for, so it is in place
        // from the first moment the turn is held.
        SetLostLockOutcome(kCopyLock, "kopie dat se přerušuje a nevznikne, dosavadní kopie zůstávají; RAVORO se "
                                      "ukončí, kopii pak spusťte znovu"_cp);
        Taken = LockExclusive(Path);
    }
    // Unlocks just what this object took: a refused turn belongs to somebody else and is left
    // alone. Copying is deleted because two objects would otherwise release one lock twice.
    ~tCopyTurn() {
        if (Taken) UnlockFile(Path);
    }
    tCopyTurn(const tCopyTurn&) = delete;
    tCopyTurn& operator=(const tCopyTurn&) = delete;
    bool Held() const { return Taken; }

private:
    std::string Path;
    bool Taken = false;
};

// The protocol's words for a copy that did not begin.
std::string NotBegunText(tServerRefusal refusal) {
    switch (refusal) {
    case tServerRefusal::NoAnswer:
        return "Kopie nezačala: server ORVENA neodpovídá"_cp;
    case tServerRefusal::Restarting:
        return "Kopie nezačala: server ORVENA po startu vrací zámky"_cp;
    case tServerRefusal::Holder:
        break;
    }
    return "Kopie nezačala, kopii dělá jiné pracoviště"_cp;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Three endings: files left out are named in a warning, a failed archiver is passed over silently
// as its warning was already shown, and a complete copy clears COPYOK. In the first two COPYOK
// keeps its value, so the starter does not take the copy for a full one.
void ReportCopy(const std::string& number, bool archiverFailed, const std::vector<std::string>& dropped) {
    if (!dropped.empty()) {
        std::string text = "Kopie číslo "_cp + number + " vznikla bez souborů: "_cp + Joined(dropped);
        WriteProtocol(text);
        ShowWarning(text);
        return;
    }
    if (archiverFailed) return;
    SetCopyOk("");
    std::string text = "Kopie číslo "_cp + number + " je OK";
    WriteProtocol(text);
    FlashMessage(text, 3000);
}

bool IsDiskette(char drive) { return drive == 'A' || drive == 'B'; }

void ShowDisketteError(int code) {
    ShowWarning("V disketové mechanice došlo k chybě #"_cp + RemoveSpaces(FormatPic("####", code)));
}

void CopySetToVolumes(const std::string& code, char drive, const std::string& folder, bool compress,
                      const std::vector<tCopyEntry>& entries, const std::vector<std::string>& dropped) {
    // PackCopySet makes the archive inside this folder, so the object has to live until
    // CopyToVolumes has finished reading.
    tScratchFolder work;
    std::optional<tCopyEntry> archive;
    if (compress && !entries.empty()) archive = PackCopySet(entries, work);
    // Tells a failed packing from one that was not asked for or had nothing to pack. After a
    // failure the plain files go to the volumes instead, and ReportCopy then withholds its OK.
    bool archiverFailed = compress && !entries.empty() && !archive;
    tVolumeRun run;
    run.Drive = drive;
    run.Folder = folder;
    run.CallerRun = true;
    run.Code = code;
    run.Series = NewSeries();
    // ReportCopy is reached only with result 0. The counter is read after the run, since
    // CopyToVolumes works on this same run object.
    if (int result = CopyToVolumes(run, archive ? std::vector<tCopyEntry>{*archive} : entries); result != 0)
        return ShowDisketteError(result);
    ReportCopy(run.Counter == 0 ? "000" : PadStr(std::to_string(run.Counter), "P", "0", 3), archiverFailed, dropped);
}

// The copy itself, its turn held.
void CopyWithTurn(const std::string& code, char drive, bool compress, const std::string& folder) {
    RemovePackLeftovers();
    // A posting writes sk01h, sk01r, sk02 and sk03 under this lock: none is torn across the copy.
    tFileLock posting(DataPath(kPostingLock), "R");
    // The snapshots come after the posting lock and before the search for names, so they are taken
    // while no posting writes and are already there when the set is listed.
    if (code == kBuiltInSet) TakeBuiltInSnapshots();
    std::optional<std::vector<std::string>> names;
    {
        // The inner block ends the wait window's life as soon as the names are known, before any
        // later step shows a message.
        tWaitWindowShown wait("Hledám soubory ke kopírování"_cp);
        names = CopySetNames(code);
    }
    if (!names) return;
    std::vector<std::string> dropped;
    // MeasureCopySet fills dropped with the names the copy will lack; they travel on to
    // ReportCopy, which decides by them whether the copy counts as complete.
    std::vector<tCopyEntry> entries = MeasureCopySet(*names, dropped);
    WriteProtocol("Celkem zkopírováno "_cp + IntToStrW(static_cast<int64_t>(names->size()), 6) + " souborů"_cp);
    if (!folder.empty() || IsDiskette(drive)) return CopySetToVolumes(code, drive, folder, compress, entries, dropped);
    std::string root = CopyRoot(drive, DataSubpath(CopyEngineDataFolder()), code);
    // The waiting cover note goes from the data folder into the copy's marker: a copy root made
    // now keeps the note through a power cut only with its name on the disk.
    if (int error = MakeDurableDirPath(root + "CISLO.TXT")) {
        ShowWarning("Kopírování skončilo chybou "_cp + IntToStrW(error, 5));
        return;
    }
    // Has to precede both the space check and the choice of a slot: it deletes temporary folders
    // of broken-off copies, which frees their room, and puts back a slot that was left moved
    // aside.
    RecoverCopyRoot(root);
    int64_t total = TotalSize(entries), free = FreeBytes(MapHostPath(root));
    // The unpacked size plus 10000 bytes must fit, even when the set will be compressed, as a
    // failed archiver falls back to plain files. With 5000000 bytes to copy and 4000000 free, the
    // warning reports 1010000 missing. FreeBytes gives -1 when it cannot tell, which also stops
    // the copy here.
    if (free < total + 10000) {
        ShowWarning("Na disku "_cp + std::string(1, drive) + " chybí "_cp +
                    FormatPic("### ### ### ###", static_cast<double>(total - free + 10000)) + " byte");
        return;
    }
    tFolderCopyResult result = CopyToFolder(root, code, entries, compress);
    // Without Made nothing is added here, because CopyToFolder has already shown its own warning.
    if (result.Made) ReportCopy(result.Number, result.ArchiverFailed, dropped);
}

// A turn held by another workstation counts as Ran, since the protocol has told the outcome; a
// server that gives no locks yields ServerAway, so the caller can try again. The turn is released
// on leaving, also when an I/O error passes through to StartCopy.
tCopyStart CopyFileSet(const std::string& code, char drive, bool compress, const std::string& folder) {
    tCopyTurn turn;
    if (!turn.Held()) {
        tServerRefusal refusal = LockServerRefusal();
        WriteProtocol(NotBegunText(refusal));
        return refusal == tServerRefusal::Holder ? tCopyStart::Ran : tCopyStart::ServerAway;
    }
    CopyWithTurn(code, drive, compress, folder);
    return tCopyStart::Ran;
}

// The layout is read back by position: four characters of index and a space put the folder name at
// 5, and its "kopie." puts the number at 11. ChooseCopy and DeleteSelectedCopy cut substr(11, 3)
// from it, so a change of width here must be made there too.
std::string CopyLine(int index, const std::string& folder, const std::string& hostFolder) {
    std::optional<tMarker> marker = ReadMarker(hostFolder + "/" + kMarkerName);
    // A marker that is missing, or that is not flagged as the last of its series, shows the copy
    // as incomplete.
    std::string note = marker && marker->Last ? marker->CoverNote.substr(0, 70) : "neúplná kopie"_cp;
    return IntToStrW(index, 4) + " " + folder + " " + note;
}

// Exactly "kopie." and three digits, as in kopie.007. The length test keeps out the working
// folders beside the copies, such as kopie.tmp.123 and kopie.007.old.
bool IsCopyFolderName(const std::string& name) {
    return name.size() == 9 && name.compare(0, 6, "kopie.") == 0 &&
           std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A root that cannot be opened gives an empty list through the error code instead of an exception.
// The fixed three digits make the sort by text a sort by number.
std::vector<std::string> CopyFolders(const std::string& hostRoot) {
    std::vector<std::string> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(hostRoot, error))
        if (entry.is_directory(error) && IsCopyFolderName(entry.path().filename().string()))
            folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    return folders;
}

void RestoreSelectedCopy(const std::string& root, const std::string& code, const std::string& number) {
    tRestorePlan plan;
    if (!VerifyCopyFolder(MapHostPath(root) + "/kopie." + number, code, plan)) return;
    // An empty plan ends like a declined question, with COPYOK "S", and the question is then not
    // even asked.
    if (plan.Files.empty() || !AskYesNo(50, 20, "Opravdu obnovit")) {
        SetCopyOk("S");
        return;
    }
    if (!RestoreVerifiedCopy(plan)) return;
    SetCopyOk("");
    std::string text = "Obnova dat z čísla kopie "_cp + number + " je OK";
    WriteProtocol(text);
    ShowWarning(text);
}

// Thrown I/O errors are folded into the returned code, so both kinds end in one warning.
// kVolumesRefused leaves without a message, and COPYOK is cleared only after a result of 0.
void RestoreVolumes(const std::string& code, char drive) {
    tVolumeRun run;
    run.Drive = drive;
    run.Code = code;
    int result = 0;
    try {
        result = RestoreFromVolumes(run);
    } catch (const tIoError& error) {
        result = error.Code;
    }
    if (result == kVolumesRefused) return;
    if (result != 0) return ShowDisketteError(result);
    SetCopyOk("");
    std::string text = "Obnova číslo "_cp + PadStr(std::to_string(run.Counter), "P", "0", 3) + " je OK";
    WriteProtocol(text);
    Messages().ShowMessage(text);
}

// Another year's copy root, chosen in the folder picker; false when cancelled.
bool PickOtherRoot(char& drive, std::string& root, const std::string& code) {
    if (!PickFolder("Klikněte na jednu složku dejte OK"_cp, std::string(1, drive) + ":\\qz3\\")) return false;
    std::string path = fDirDialog().FolderPath;
    if (path.size() < 2 || path[1] != ':') path = std::string(1, drive) + ":" + path;
    drive = UpperCz(path.substr(0, 1))[0];
    root = CopyRoot(drive, DataSubpath(path), code);
    return true;
}

}  // namespace

bool CopyRunsElsewhere(bool waitForServer) {
    std::string path = DataPath(kCopyLock);
    // Without waiting, a missing answer becomes an empty holder, so the result is false: it means
    // that no other copy is known of, not that none runs.
    return !(waitForServer ? LockHolder(path) : LockHolderIfAnswered(path).value_or("")).empty();
}

TfGlobKop::TfGlobKop() : tForm("fGlobKop") {
    Caption = "Kopie dat ORVENA";
    SetBounds(100, 60, 720, 420);
    KeyPreview = true;
    LabelID.SetBounds(8, 8, 700, 18);
    Label3.SetBounds(8, 30, 700, 18);
    Label2.SetBounds(8, 52, 700, 18);
    Label2.Font.Name = "Courier New";
    ListBox1.SetBounds(8, 76, 700, 300);
    ListBox1.Hint = "Označ vybranou kopi a pak DblClick nebo Enter"_cp;
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key == vkEscape) {
            SetCopyOk("S");
            Close();
        } else if (key == vkEnter && ListBox1.ItemIndex >= 0) {
            ModalResult = mrOk;
        } else if (key == vkF8) {
            DeleteSelectedCopy();
        } else {
            // Keys not handled here leave before the reset below and so reach the list box, which
            // needs the arrows; a handled key is zeroed to consume it.
            return;
        }
        key = 0;
    };
    ListBox1.OnDblClick = [this](tControl&) {
        if (ListBox1.ItemIndex >= 0) ModalResult = mrOk;
    };
}

TfGlobKop& fGlobKop() {
    static TfGlobKop form;
    return form;
}

void TfGlobKop::ListCopies() {
    ListBox1.Items.clear();
    ListBox1.ItemIndex = -1;
    std::string hostRoot = MapHostPath(Root);
    // LastCopyNumber gives 0 when neither the counter nor any marker helps. That pads to "000",
    // and the caption then shows whatever the first line of CISLO.TXT holds.
    std::string last = PadStr(std::to_string(LastCopyNumber(Root)), "P", "0", 3);
    std::vector<std::string> folders = CopyFolders(hostRoot);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        ListBox1.Add(CopyLine(static_cast<int>(i + 1), folders[i], hostRoot + "/" + folders[i]));
        // When the folder of the last number is gone, nothing is selected and ItemIndex stays -1,
        // which Enter, double click and F8 all check for.
        if (folders[i].substr(6) == last) ListBox1.ItemIndex = static_cast<int>(i);
    }
    Label3.Caption = " Poslední platná kopie byla "_cp + (last != "000" ? last : ReadFirstLine(Root + "CISLO.TXT")) +
                     "   Enter - Obnova dat  F8 - výmaz kopie"_cp;
}

// False covers both an empty root, where the window is not shown, and a window left without a
// choice. StartRestore tells them apart by the list and ModalResult.
bool TfGlobKop::ChooseCopy(const std::string& copyRoot, std::string& number) {
    Root = copyRoot;
    ListCopies();
    if (ListBox1.Items.empty()) return false;
    ShowHint = true;
    if (ShowModal() != mrOk || ListBox1.ItemIndex < 0) return false;
    number = ListBox1.Items[static_cast<std::size_t>(ListBox1.ItemIndex)].substr(11, 3);
    return true;
}

void TfGlobKop::DeleteSelectedCopy() {
    if (ListBox1.ItemIndex < 0 || !AskYesNo(10, 10, "Opravdu kopii zrušit"_cp)) return;
    std::string number = ListBox1.Items[static_cast<std::size_t>(ListBox1.ItemIndex)].substr(11, 3);
    std::string hostFolder = MapHostPath(Root) + "/kopie." + number;
    WriteProtocol("Kopie číslo "_cp + number + " zrušena !!!!!!!!!!!!!!!!!"_cp);
    std::error_code error;
    // Without its marker the folder may not be a copy: only an empty one goes.
    if (FileLength(Root + "kopie." + number + "\\" + kMarkerName) > 0) fs::remove_all(hostFolder, error);
    else fs::remove(hostFolder, error);
    // The folder's existence is checked as well as the error code. A folder without a marker that
    // still holds files fails the plain remove and ends in this warning with its contents kept.
    if (error || fs::exists(hostFolder)) {
        ShowWarning("Rušení kopie číslo "_cp + number + " skončilo neúspěšně, ukončete program a opakujte "_cp);
    } else {
        ShowWarning("Kopie číslo "_cp + number + " byla zrušena"_cp);
    }
    SetCopyOk("V");
    ListCopies();
}

tCopyStart StartCopy(const std::string& code, const std::string& direction, const std::string& drive, bool compress,
                     const std::string& folder) {
    char letter = DriveOf(drive);
    std::string setCode = UpperCz(code);
    WriteProtocol("KOPIE START " + code + " " + direction + " " + drive);
    if (!IsSetCode(setCode)) {
        ShowWarning("Neplatný kód kopie "_cp + code);
        return tCopyStart::Ran;
    }
    TfGlobKop& form = fGlobKop();
    form.SetCode = setCode;
    form.Drive = letter;
    form.LabelID.Caption = "Kopie dat ORVENA "_cp + setCode;
    // Stays Ran when an I/O error is caught below: the copy was attempted and the warning told how
    // it ended, so it is not reported as a server that gives no locks.
    tCopyStart start = tCopyStart::Ran;
    try {
        start = CopyFileSet(setCode, letter, compress, folder);
    } catch (const tIoError& error) {
        ShowWarning("Kopírování skončilo chybou "_cp + IntToStrW(error.Code, 5));
    }
    WriteProtocol("KOPIE STOP ");
    return start;
}

bool CopyTurnAnswered() {
    tCopyTurn turn;
    return turn.Held() || LockServerRefusal() == tServerRefusal::Holder;
}

void StartRestore(const std::string& code, const std::string& drive) {
    char letter = DriveOf(drive);
    // Stores the letter actually used, after the fallback to C, so that a later call with an empty
    // drive finds it.
    SetJobParam("DISK2GO", std::string(1, letter));
    std::string setCode = UpperCz(code);
    if (!IsSetCode(setCode)) {
        ShowWarning("Neplatný kód kopie "_cp + code);
        return;
    }
    TfGlobKop& form = fGlobKop();
    form.SetCode = setCode;
    form.LabelID.Caption = "Kopie dat ORVENA "_cp + setCode;
    if (IsDiskette(letter)) return RestoreVolumes(setCode, letter);
    std::string root = CopyRoot(letter, DataSubpath(CopyEngineDataFolder()), setCode);
    // Each round shows one root and ends with a restore attempt, a refusal or a cancelled folder
    // picker. Cancelling a filled list leads to the picker directly, while an empty list first
    // asks whether to look in another year.
    for (;;) {
        std::string number;
        if (form.ChooseCopy(root, number)) {
            try {
                RestoreSelectedCopy(root, setCode, number);
            } catch (const tIoError& error) {
                ShowWarning("Kopírování skončilo chybou "_cp + IntToStrW(error.Code, 5));
            }
            return;
        }
        if (!form.ListBox1.Items.empty() && form.ModalResult != mrCancel) return;
        if (form.ListBox1.Items.empty() &&
            !AskYesNo(10, 10, "V tomto roce nejsou žádné kopie, chcete obnovit z jiného roku"_cp))
            return;
        if (!PickOtherRoot(letter, root, setCode)) return;
    }
}
