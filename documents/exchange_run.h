#pragma once
// A run that takes files from an exchange folder (another warehouse's documents, the
// consignment store's text files) into the own documents and items, all or nothing:
//   1. the locks, in this order, held to the end: "SKxxx.DTA" exclusively (refused while
//      another user is in the warehouses), the posting guard (a PV-ZAPIS left now is a crash),
//      "ZAPIS P-V", and LockExclusive on each own file it replaces (refused while another
//      workstation has one open);
//   2. every input checked before anything is written;
//   3. every changed file, own and outside, built as a temporary beside it;
//   4. the file switch (runtime/file_switch.h) named kExchangeSwitch: renames, then the
//      deletions of the consumed inputs. A crash after its commit is finished by the first
//      workstation that locks one of its files, at the latest by RecoverExchangeRun at the next
//      start or document entry; one before it changes nothing.
// Outside parties fill the exchange folders: their files are read with O_NOFOLLOW, and a name
// is used only when it is the plain name of a regular file.
#include "runtime/locks.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kExchangeSwitch = "EX";

// The run's step boundaries, for the tests that stop a run there (with the switch's own points
// of SetFileSwitchHook after them).
enum class tExchangeStep { Locked, Claimed, Checked, BackedUp };
using tExchangeHook = std::function<void(tExchangeStep step)>;
void SetExchangeHook(tExchangeHook hook);  // an empty function removes it
void ExchangeHook(tExchangeStep step);

// The locks of step 1, held while the object lives.
class tExchangeLocks {
public:
    tExchangeLocks() = default;
    ~tExchangeLocks();
    tExchangeLocks(const tExchangeLocks&) = delete;
    tExchangeLocks& operator=(const tExchangeLocks&) = delete;

    // ownFiles: data file names ("sk03.dta"). False after telling the user why, nothing held.
    // Taken, a switch an earlier run left is finished first.
    bool Take(const std::vector<std::string>& ownFiles);

private:
    std::optional<tFileLock> Store;
    std::unique_ptr<tUnskippableLock> Posting;
    std::vector<std::string> Exclusive;  // paths held by LockExclusive
    void Release();
};

// At start-up and at document entry, before the caller's own locks: a switch of an exchange run
// that crashed after its commit is finished (waiting for the store, the posting and the own
// files); temporaries of one that crashed before it are removed. outsideFolders: where the run
// may have staged files outside the data folder. Nothing is locked when nothing is left.
void RecoverExchangeRun(const std::vector<std::string>& outsideFolders = {});
// The exchange folders of the runs that exist, for RecoverExchangeRun.
std::vector<std::string> ExchangeFolders();

// The bytes of a regular file that is no link (O_NOFOLLOW); 0, 2 when it is missing, or the
// error number (a link or a folder gives 5).
int ReadOutsideFile(const std::string& programPath, std::string& bytes);
// True when the program path names a regular file that is no link.
bool RegularOutsideFile(const std::string& programPath);
// True when the folder is the data folder itself, however it is written.
bool IsDataFolder(const std::string& folder);
