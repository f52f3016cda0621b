#pragma once
// The restore puts a verified copy back into the data folder whole, or leaves the data as they
// were. The copy's files are staged beside the data files and replace them in one file switch
// "OB" (runtime/file_switch.h), whose tail removes the files of the set the copy does not
// hold (exact names, found before the commit) and sets the data keys. KOPW is "A" from before
// the staged files go in until the tail. Before the commit every file to be replaced or
// removed is kept in pred_obnovou.<YYMMDDhhmm> beside the data folder, for the user to delete.
#include "runtime/locks.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

inline constexpr const char* kRestoreSwitch = "OB";
// Private folders beside the data folder that a restore reads from: an unpacked archive, the
// files gathered from volumes. They are made and removed only under tRestoreLocks, so a folder
// found while those are held is what a killed restore left.
inline constexpr const char* kWorkPrefix = "obnova.";

// The run's own steps at which a test stops it (ReachSwitchPoint(RunStep, step)).
enum tRestoreStep { kRestoreUnpacked = 11, kRestoreStaged = 12, kRestoreKept = 13 };

// The names of one copy folder, volume or archive as they are read: each becomes the name of a
// data file, so each must be a plain file name of the code page (outside_names.h), and no two
// may be equal regardless of case, as they would be one file of the data folder. False, with
// "Kopie je poškozená " and the name shown, for the first that is not.
class tCopiedNames {
public:
    bool Accept(const std::string& hostName, std::string& name);

private:
    std::set<std::string> Seen;  // upper-cased
};

// A copy folder found sound: its marker names the set and ends the series, and it holds only
// regular files (a packed copy: one archive whose members are safe names and which tests good).
struct tRestorePlan {
    std::string HostFolder;
    std::string Code;
    std::string CoverNote;
    std::vector<std::string> Files;  // program names, the marker left out
    bool Packed = false;
    int64_t StagedBytes = 0;  // what the data folder's disk must take: unpacked sizes for an archive
};

// False, with "Kopie je poškozená " and the name shown, when the folder is not a sound copy of
// the set.
bool VerifyCopyFolder(const std::string& hostFolder, const std::string& code, tRestorePlan& plan);
// The locks of a restore, held from before its work folder is made to its end: the whole store
// and "ZAPIS P-V", neither of which the user may skip.
class tRestoreLocks {
public:
    tRestoreLocks();
    ~tRestoreLocks();
    tRestoreLocks(const tRestoreLocks&) = delete;
    tRestoreLocks& operator=(const tRestoreLocks&) = delete;

private:
    std::optional<tFileLock> Store;
    std::optional<tUnskippableLock> Posting;
};

// Under tRestoreLocks (taken here, or held by the caller): the copy in place, or nothing
// changed (the reason shown).
bool RestoreVerifiedCopy(const tRestorePlan& plan);
bool RestoreVerifiedCopyUnderLocks(const tRestorePlan& plan);

// A restore cut off: finished when it reached its commit, else its temporaries removed and KOPW
// cleared. At start-up, and by every taker of the store lock (InstallRestoreRecovery). At
// start-up the work folders of killed restores go too, when the store is free at once.
void RecoverInterruptedRestore();
void InstallRestoreRecovery();
// The work folders of killed restores, removed when nobody holds the store or the posting lock
// (taken for the moment, never waited for).
void RemoveUnpackLeftoversOfFreeStore();
