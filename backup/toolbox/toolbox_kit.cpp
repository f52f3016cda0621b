#include "backup/toolbox/toolbox_kit.h"

#include "framework/flash_window.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/protocol.h"
#include "runtime/whole_file.h"

#include <ctime>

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

}  // namespace

double RoundedHundredths(double value) { return RoundCurr2(Currency::FromDouble(value)).ToDouble(); }

bool AveragePricesInState() {
    std::string path = DataPath(kWarehouseStateFile);
    std::vector<tWarehouseState> states;
    std::size_t size = 0;
    if (int error = ReadWholeRecords(path, states, size)) throw tIoError(error, path);
    if (states.empty()) throw tIoError(kErrReadPastEnd, path);
    return states.front().Valuation.Get() == "A";
}

tToolboxGuard::~tToolboxGuard() { Release(); }

bool tToolboxGuard::Begin(const std::string& caption, const std::vector<std::string>& files) {
    if (!Messages().AskYesNo("Opravdu provést: "_cp + caption + " ?")) return false;
    Store.emplace(DataPath(kStoreLock));
    Posting.emplace(DataPath(kPostingLock));
    if (HoldFiles(files) && BackUp(caption, files)) return true;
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

bool tToolboxGuard::BackUp(const std::string& caption, const std::vector<std::string>& files) {
    Folder = NewBackupFolder();
    MakeDirPath(Folder + "x");
    for (const std::string& file : files) {
        std::string source = DataPath(file), copy = Folder + BareName(file);
        int64_t length = FileLength(source);
        if (length < 0) continue;  // a file the action makes: nothing to keep
        if (CopyFile(source, copy) != 0 || FileLength(copy) != length) {
            Messages().ShowWarning("Záloha souboru "_cp + file + " do " + Folder + " se nezdařila, akce neprovedena"_cp);
            return false;
        }
    }
    WriteProtocol("SOS "_cp + caption + ", záloha "_cp + Folder);
    return true;
}

void tToolboxGuard::Release() {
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

void ShowDoneWindow() { ShowWaitWindow("OK"); }
