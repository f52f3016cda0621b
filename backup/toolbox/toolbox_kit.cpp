#include "backup/toolbox/toolbox_kit.h"

#include "runtime/file_switch.h"
#include "framework/flash_window.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/import_fields.h"
#include "runtime/import_reading.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/protocol.h"
#include "runtime/run_leftovers.h"
#include "runtime/text_files.h"
#include "runtime/whole_file.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include <unistd.h>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kPostingLock = "ZAPIS P-V";
constexpr const char* kMarkerFile = "SOSAKCE.PAR";

// The name a file keeps in the backup folder: its last path part, without a leading "=".
std::string BareName(const std::string& file) {
    std::size_t cut = file.find_last_of("\\:=");
    return cut == std::string::npos ? file : file.substr(cut + 1);
}

// YYMMDD, the hour and the minute: "2612140905\". A second action within the same minute gets
// a folder of its own ("2612140905-2\"), so no copy taken before an action is overwritten by one
// taken after it.
std::string NewBackupFolder() {
    std::string date = UnformatDate(WorkDate()), time = UnformatTime8(TimeOfDay());
    std::string base = SwapDate6(date) + time.substr(0, 4);
    std::string folder = base + "\\";
    for (int n = 2; !ListFileEntries(folder + "*").empty(); ++n)
        folder = base + "-" + std::to_string(n) + "\\";
    return folder;
}

// A backup folder of NewBackupFolder: YYMMDDhhmm, or that with "-" and a number.
bool IsBackupFolder(const std::string& name) {
    auto digits = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return name.size() >= 10 && digits(name.substr(0, 10)) && (name.size() == 10 || (name[10] == '-' && digits(name.substr(11))));
}

// The temporaries of backup copies killed before their renames: in the backup folders of the
// start folder, which only this workstation's actions write, one at a time.
void RemoveBackupLeftovers() {
    for (const tFolderEntry& folder : FolderEntries(""))
        if (folder.IsFolder && IsBackupFolder(folder.Name))
            for (const tFolderEntry& entry : FolderEntries(folder.Name + "\\", ReplacementLeftoverMask("*")))
                if (!entry.IsFolder) RemoveHostName(MapHostPath(folder.Name + "\\" + entry.Name));
}

// Size, date and time of the input: what tells one input from the next.
std::string InputStamp(const std::string& inputFile) {
    tFileStamp stamp = FileStamp(DataPath(inputFile));
    if (stamp.Length < 0) return "";
    time_t seconds = static_cast<time_t>(stamp.ModifiedNs / 1000000000);
    tm local{};
    localtime_r(&seconds, &local);
    char when[20];
    std::strftime(when, sizeof when, "%d.%m.%y %H:%M:%S", &local);
    return std::to_string(stamp.Length) + " " + when;
}

void CompleteToolboxSwitchUnderStoreLock(const std::string& path, const std::string& mode) {
    if (!SwitchLeftovers(kToolboxSwitch)) return;
    WithStoreExclusive(path, mode, [] {
        tUnskippableLock posting(DataPath(kPostingLock));
        RecoverFileSwitch(kToolboxSwitch);
    });
}

// The backup folder's own name made durable in its parent before the copies go in: they are
// synced with their names, but without the folder's a power cut would take them all back while
// the action's changes stay.
bool SyncBackupFolderName(const std::string& folder) {
    std::string host = MapHostPath(folder);
    while (!host.empty() && host.back() == '/') host.pop_back();
    return SyncHostFolder(HostFolderOf(host)) == 0;
}

// A copy of a data file into the backup folder, in place (synced, as CopyFile leaves it) and as
// long as the file.
bool CopiedWhole(const std::string& source, const std::string& copy, int64_t length) {
    return CopyFile(source, copy) == 0 && FileLength(copy) == length;
}

}  // namespace

// Backup copies made one after another on a thread of their own, which touches nothing but its
// list; the first that fails ends it, and the ones after it are not made.
class tBackupCopies {
public:
    ~tBackupCopies() { Wait(); }
    void Add(const std::string& file, const std::string& source, const std::string& copy, int64_t length) {
        Copies.push_back({file, source, copy, length});
    }
    void Start() {
        Thread = std::thread([this] {
            for (const tCopy& copy : Copies) {
                if (CopiedWhole(copy.Source, copy.Copy, copy.Length)) continue;
                Failed = copy.File;
                return;
            }
        });
    }
    // The data file whose copy could not be made; '' when all are.
    const std::string& Wait() {
        if (Thread.joinable()) Thread.join();
        return Failed;
    }

private:
    struct tCopy {
        std::string File, Source, Copy;
        int64_t Length;
    };
    std::vector<tCopy> Copies;
    std::string Failed;
    std::thread Thread;
};

double RoundedHundredths(double value) { return RoundCurr2(Currency::FromDouble(value)).ToDouble(); }

void tDeliveredLine::Refuse(const std::string& what) const { throw tDeliveryRefused{LineRefusal(File, Number, what)}; }

double tDeliveredLine::Figure(const std::string& text, const std::string& what) const {
    std::optional<double> value = Figures ? Figures->Read(text, Number) : ReadImportFigure(text);
    if (!value) Refuse(Figures && !Figures->Contradiction().empty() ? Figures->Contradiction() : what);
    return *value;
}

double tDeliveredLine::Rounded(const std::string& text, const std::string& what) const {
    double value = Figure(text, what);
    double rounded = RoundedHundredths(value);
    if (RoundsToNothing(value, rounded)) Refuse(what);
    return rounded;
}

bool AveragePricesInState() {
    std::string path = DataPath(kWarehouseStateFile);
    std::vector<tWarehouseState> states;
    std::size_t size = 0;
    if (int error = ReadWholeRecords(path, states, size)) throw tIoError(error, path);
    if (states.empty()) throw tIoError(kErrReadPastEnd, path);
    return states.front().Valuation.Get() == "A";
}

tToolboxGuard::tToolboxGuard() = default;
tToolboxGuard::~tToolboxGuard() { Release(); }

bool tToolboxGuard::Begin(const std::string& caption, const std::vector<std::string>& files) {
    return BeginWith(caption, files, false);
}

bool tToolboxGuard::BeginBackingUpBehind(const std::string& caption, const std::vector<std::string>& files) {
    return BeginWith(caption, files, true);
}

bool tToolboxGuard::BeginWith(const std::string& caption, const std::vector<std::string>& files, bool behind) {
    if (!Messages().AskYesNo("Opravdu provést: "_cp + caption + " ?")) return false;
    Store.emplace(DataPath(kStoreLock));
    Posting.emplace(DataPath(kPostingLock));
    if (HoldFiles(files) && BackUp(caption, files, behind)) return true;
    Release();
    return false;
}

bool tToolboxGuard::HoldFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::string path = DataPath(file);
        if (!LockExclusive(path)) {
            std::string holder = LockHolder(path);
            Messages().ShowWarning("Soubor "_cp + file + " právě používá "_cp + holder + ", akce neprovedena"_cp);
            return false;
        }
        Held.push_back(path);
    }
    return true;
}

bool tToolboxGuard::BackUp(const std::string& caption, const std::vector<std::string>& files, bool behind) {
    RemoveBackupLeftovers();
    Folder = NewBackupFolder();
    MakeDirPath(Folder + "x");
    if (!files.empty() && !SyncBackupFolderName(Folder)) {
        WarnBackupFailed(files.front());
        return false;
    }
    if (behind) Behind = std::make_unique<tBackupCopies>();
    for (const std::string& file : files) {
        std::string source = DataPath(file), copy = Folder + BareName(file);
        int64_t length = FileLength(source);
        if (length < 0) continue;  // a file the action makes: nothing to keep
        if (behind) {
            Behind->Add(file, source, copy, length);
        } else if (!CopiedWhole(source, copy, length)) {
            WarnBackupFailed(file);
            return false;
        }
    }
    Caption = caption;
    if (behind)
        Behind->Start();
    else
        LogBackup();
    return true;
}

bool tToolboxGuard::SecureBackup() {
    if (!Behind) return true;
    const std::string& failed = Behind->Wait();
    if (!failed.empty()) {
        WarnBackupFailed(failed);
        return false;
    }
    if (Caption.has_value()) LogBackup();
    return true;
}

// The protocol names a backup only once its copies are made.
void tToolboxGuard::LogBackup() {
    WriteProtocol("SOS záloha "_cp + Folder + " " + *Caption);  // the folder first: the line is cut at 79
    Caption.reset();
}

void tToolboxGuard::WarnBackupFailed(const std::string& file) const {
    Messages().ShowWarning("Záloha souboru "_cp + file + " do " + Folder + " se nezdařila, akce neprovedena"_cp);
}

void tToolboxGuard::Release() {
    Behind.reset();  // the copies under way are made before the files are let go
    for (auto path = Held.rbegin(); path != Held.rend(); ++path) UnlockFile(*path);
    Held.clear();
    Posting.reset();
    Store.reset();
}

bool MayRunAgain(const std::string& button, const std::string& inputFile) {
    std::string recorded = GetReg(DataPath(kMarkerFile), button);
    if (recorded.empty() || recorded != InputStamp(inputFile)) return true;
    return Messages().AskYesNo("Akce již byla provedena, opakovat ?"_cp);
}

void RecordApplied(const std::string& button, const std::string& inputFile) {
    SetReg(DataPath(kMarkerFile), button, InputStamp(inputFile));
}

void InstallToolboxRecovery() { AddStoreLockCheck("service toolbox", CompleteToolboxSwitchUnderStoreLock); }

void RecoverInterruptedToolbox() {
    RemoveBackupLeftovers();
    RemoveLeftoversOfFreeFiles(kToolboxItemFile);
    if (!SwitchLeftovers(kToolboxSwitch)) return;
    InstallToolboxRecovery();
    tFileLock store(DataPath(kStoreLock), "W");
}

void ShowDoneWindow() { ShowWaitWindow("OK"); }
