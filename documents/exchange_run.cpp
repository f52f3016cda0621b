/*
 * Takes the locks an exchange run works under, finishes a file switch that an earlier run left
 * half done, and reads files from folders outside the data folder. Take acquires the store lock,
 * the posting lock and then the run's own files, and repairs leftovers only once all of them are
 * held; Release gives them back in reverse. RecoverExchangeRun does the same repair under locks of
 * its own.
 */
#include "documents/exchange_run.h"

#include "runtime/file_switch.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kPostingLock = "ZAPIS P-V";

tExchangeHook& Hook() {
    static tExchangeHook hook;
    return hook;
}

// The host path with links and "." / ".." resolved; the mapped path when it cannot be.
std::string RealHostPath(const std::string& programPath) {
    std::string host = MapHostPath(programPath);
    char resolved[PATH_MAX];
    // Fails for a folder that does not exist; the loop below then cuts trailing slashes, so
    // "/a/b/" becomes "/a/b", while a lone "/" stays.
    if (::realpath(host.c_str(), resolved)) return resolved;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
}

void RemoveOutsideTemporaries(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        if (!folder.empty() && !IsDataFolder(folder)) RemoveSwitchTemporariesIn(kExchangeSwitch, folder);
}

}  // namespace

void SetExchangeHook(tExchangeHook hook) { Hook() = std::move(hook); }

void ExchangeHook(tExchangeStep step) {
    if (Hook()) Hook()(step);
}

tExchangeLocks::~tExchangeLocks() { Release(); }

// Runs from the destructor and after a failed Take too, so it must cope with any part of the locks
// held; a second call finds nothing left to free.
void tExchangeLocks::Release() {
    for (const std::string& path : Exclusive) UnlockFile(path);
    Exclusive.clear();
    Posting.reset();
    Store.reset();
}

bool tExchangeLocks::Take(const std::vector<std::string>& ownFiles) {
    std::string holder = LockHolder(DataPath(kStoreLock));
    if (!holder.empty()) {
        ShowWarning("Ve skladech pracuje "_cp + holder + " -> nelze provést"_cp);
        return false;
    }
    Store.emplace(DataPath(kStoreLock), "W");
    if (!PostingGuardPasses()) {
        Release();
        return false;
    }
    Posting = std::make_unique<tUnskippableLock>(DataPath(kPostingLock));
    for (const std::string& name : ownFiles) {
        if (!LockExclusive(DataPath(name))) {
            Release();
            ShowWarning("Pracuje se s Příjemkami-výdejkami nebo skladovými položkami -> nelze provést"_cp);
            return false;
        }
        // Noted only after the lock succeeded, so a failure at the third file unlocks just the
        // first two.
        Exclusive.push_back(DataPath(name));
    }
    if (SwitchLeftovers(kExchangeSwitch)) RecoverFileSwitch(kExchangeSwitch);
    RemoveOutsideTemporaries(ExchangeFolders());
    return true;
}

void RecoverExchangeRun(const std::vector<std::string>& outsideFolders) {
    // Looked at before any lock is taken, so with no leftovers the call waits for nobody.
    if (!SwitchLeftovers(kExchangeSwitch)) return;
    try {
        tFileLock store(DataPath(kStoreLock), "W");
        tUnskippableLock posting(DataPath(kPostingLock));
        tFileLock items(DataPath("sk03.dta"), "W"), headers(DataPath("sk01h.dta"), "W"),
            rows(DataPath("sk01r.dta"), "W"), state(DataPath("sk02.dta"), "W");
        RecoverFileSwitch(kExchangeSwitch);
        RemoveOutsideTemporaries(outsideFolders.empty() ? ExchangeFolders() : outsideFolders);
    } catch (const tIoError& error) {
        Messages().ShowWarning(WriteErrorText(error));
    }
}

std::vector<std::string> ExchangeFolders() {
    // The consignment runs stage the store file, the invoicing file and "\d2\sorfa.txt".
    return {GetReg("SK.par", "ImpDlVarl"), RemoveSpaces(GetReg("par\\sklad.par", "Konsig")),
            RemoveSpaces(GetReg("par\\sklad.par", "kFakturaci")), "\\d2\\"};
}

bool RegularOutsideFile(const std::string& programPath) {
    struct stat st {};
    return ::lstat(MapHostPath(programPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives 0 on success, 2 when the path cannot be looked up, 5 for a link, folder or other
// non-regular file or one that cannot be opened, otherwise the read error; bytes is empty after 2
// and 5.
int ReadOutsideFile(const std::string& programPath, std::string& bytes) {
    bytes.clear();
    struct stat link {};
    if (::lstat(MapHostPath(programPath).c_str(), &link) != 0) return 2;
    if (!S_ISREG(link.st_mode)) return 5;
    tHostFile file;
    if (file.Open(programPath, O_RDONLY | O_NOFOLLOW) != 0) return 5;  // replaced by a link since
    struct stat st {};
    if (::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode)) return 5;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    if (int error = file.ReadAt(bytes.data(), bytes.size(), 0, got)) return error;
    // A file that shrank since fstat gives fewer bytes: 100 expected and 60 read leaves 60,
    // without 40 zero bytes at the end.
    bytes.resize(got);
    return 0;
}

bool IsDataFolder(const std::string& folder) { return RealHostPath(folder) == RealHostPath(DataPath("")); }
