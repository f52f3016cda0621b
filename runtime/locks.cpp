#include "runtime/locks.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_switch.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/lock_client.h"
#include "runtime/share_table.h"
#include "runtime/text_format.h"
#include "runtime/number_parse.h"
#include "runtime/users.h"
#include "runtime/wait_window.h"
#include "runtime/workstation_session.h"

#include <fcntl.h>
#include <map>
#include <vector>

std::string gLockFolder;

namespace {

constexpr int kNameRecordBytes = 25;
constexpr int kNameRecords = 100;

struct tLockTarget {
    bool Off = false;
    std::string Folder;      // upper-cased: the key of the lock
    std::string OpenFolder;  // as the caller spelt it: where FOT.tab is opened
    std::string Name;        // 12 characters
    std::string User;        // 4 characters
};

tLockTarget PrepareLockPath(const std::string& path) {
    tLockTarget target;
    if (gDataIsStartFolder) {
        target.Off = true;
        return target;
    }
    target.User = (gUserCode + "    ").substr(0, 4);
    std::string upper = UpperCz(path);
    std::size_t cut = upper.find_last_of('\\');
    std::size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
    target.Folder = upper.substr(0, nameStart);
    target.OpenFolder = path.substr(0, nameStart);
    target.Name = (upper.substr(nameStart, 12) + std::string(12, ' ')).substr(0, 12);
    gLockFolder = target.Folder;
    target.Off = target.Folder.empty() || target.Folder == UpperCz(gStartFolder);
    return target;
}

// The wait while the table cannot be written for want of room (it has to be created, or to grow
// from the older short form): the user sees which disk, and may stop waiting as in any lock wait.
std::string FullDiskText(const tLockTarget& target) {
    return "Disk je plný, do "_cp + target.OpenFolder + "FOT.tab nelze zapsat: čekám na uvolnění místa"_cp;
}

void CloseTable(tHostFile& table, const std::string& failureText) {
    if (int error = table.Close()) Messages().ShowMessage(failureText + IntToStrW(error, 5));
}

// How an operation's wait for its folder's share table ends, besides the table coming right.
enum class tTableWait {
    Request,  // a lock request: the user may leave it (tWaitLeft)
    Look,     // a look or change that leaving only ends sooner; where nobody answers, the run ends
    Release,  // an unlock, also on ways out: where nobody answers it is given up, the entry left
              // to the end of the workstation's session
};

// Opens and reads the share table of the target's folder. False when the operation must end
// without a lock: the folder is missing, the user chose to ignore a blocked table, or a release
// was given up. A read error is shown with readErrorText; LockFile passes '' and shows only a
// failed creation.
bool OpenTableForUpdate(const tLockTarget& target, tHostFile& table, const std::string& readErrorText,
                        tTableWait kind = tTableWait::Look) {
    for (;;) {
        int error = OpenShareTable(table, target.OpenFolder);
        if (error == kErrFolderMissing) {
            Messages().ShowWarning("ERR 3 - neexistuje složka "_cp + target.Folder);
            return false;
        }
        std::string wait = "Je blokován přístup k tabulce sdílení souborů, čekám na uvolnění"_cp;
        bool forPerson = false;
        if (error == 0) {
            bool usable = false;
            int readError = ReadShareTable(table, usable);
            if (usable) {
                if (readError != 0 && !readErrorText.empty())
                    Messages().ShowMessage(readErrorText + IntToStrW(readError, 5));
                return true;
            }
            // A table that could not be created is left empty by the read.
            bool creating = table.Size() == 0;
            table.Close();
            std::string text = !readErrorText.empty() ? readErrorText
                               : creating            ? "err cti v zamkni FOT "
                                                     : "err cti FOT ";
            // Waiting does not mend a damaged table: the window says who must act and how.
            forPerson = readError == kErrShareTableDamaged || (creating && readError == kErrWriteFailure);
            if (readError == kErrShareTableDamaged)
                wait = "Tabulka sdílení souborů "_cp + target.OpenFolder +
                       "FOT.tab je poškozená: správce ji smaže, když nikdo nepracuje"_cp;
            else if (creating && readError == kErrWriteFailure)
                wait = FullDiskText(target);
            else
                wait = text + IntToStrW(readError, 5);
        }
        if (forPerson && kind == tTableWait::Release && gNobodyAnswers) return false;
        if (forPerson) EndWhereNobodyAnswers(wait);
        ShowTimedMessage(wait, 1000, tWaitEscape::IgnoreProtection);
        if (gWaitLeft && (kind == tTableWait::Request || (kind == tTableWait::Look && NobodyAnswers())))
            throw tWaitLeft{wait};
        if (FileLocksIgnored() || WaitGivenUp()) return false;
    }
}

bool SameName(const tShareEntry& entry, const tLockTarget& target) {
    return !IsFree(entry) && EntryName(entry) == target.Name;
}

int FirstFree() {
    for (int i = 0; i < kShareEntries; ++i)
        if (IsFree(gShareTable[i])) return i;
    return -1;
}

// The entry in the way of the request, or -1.
int FindConflict(const tLockTarget& target, bool exclusive) {
    for (int i = 0; i < kShareEntries; ++i) {
        const tShareEntry& entry = gShareTable[i];
        if (SameName(entry, target) && (exclusive || entry.Mode == 'W')) return i;
    }
    return -1;
}

void ReportConflict(const tShareEntry& entry, const tLockTarget& target) {
    std::string name = EntryName(entry), user = EntryUser(entry), mode(1, entry.Mode);
    if (user == target.User) {
        // This very user holds it: a nested open of one file. Only a restart clears it.
        std::string held = "Přístup k souboru "_cp + name + " " + mode + " je blokován "_cp + user + " " + UserName(user);
        std::string restart = "Dejte \"Ctrl Alt Del\", ukončete ORVENU a znovu ji nastartujte"_cp;
        EndWhereNobodyAnswers(held + "\n" + restart);
        Messages().ShowWarning(held);
        Messages().ShowWarning(restart);
    } else {
        ShowLockWait("Soubor " + name + " " + mode + " užívá "_cp + user + " " + UserName(user), 1000);
    }
}

// Frees, in gShareTable, the entries of workstations that ended without unlocking.
std::vector<tShareEntry> FreeStaleEntries(const tLockTarget& target) {
    std::vector<tShareEntry> freed;
    std::map<std::string, bool> gone;
    for (tShareEntry& entry : gShareTable) {
        if (IsFree(entry)) continue;
        std::string user = EntryUser(entry);
        auto [known, fresh] = gone.try_emplace(user, false);
        if (fresh) known->second = SessionGone(target.OpenFolder, user);
        if (!known->second) continue;
        freed.push_back(entry);
        entry = FreeShareEntry();
    }
    return freed;
}

// This user's entries, left by a workstation of the same user that ended without unlocking.
void FreeEntriesOfGoneWorkstation(const tLockTarget& target) {
    tHostFile table;
    if (!OpenTableForUpdate(target, table, "")) return;
    std::vector<tShareEntry> freed;
    for (tShareEntry& entry : gShareTable) {
        if (IsFree(entry) || EntryUser(entry) != target.User) continue;
        freed.push_back(entry);
        entry = FreeShareEntry();
    }
    int error = freed.empty() ? 0 : WriteShareTable(table);
    CloseTable(table, "zamkni end ");
    if (error == 0)
        for (const tShareEntry& entry : freed) NoteStaleLock(EntryName(entry), std::string(1, entry.Mode), EntryUser(entry));
}

// Joins the folder's session for the user. The first process of a user after a workstation of
// that user ended without unlocking frees what it left there: no other workstation can tell it.
void JoinSession(const tLockTarget& target) {
    if (!JoinFolderSession(target.OpenFolder, target.User)) return;
    if (!gLockServerAddress.empty()) ServerReleaseGoneWorkstations(target.Folder, target.User);
    else FreeEntriesOfGoneWorkstation(target);
}

struct tNamedCheck {
    std::string Name;
    tStoreLockCheck Check;
};

std::vector<tNamedCheck>& StoreLockChecks() {
    static std::vector<tNamedCheck> checks;
    return checks;
}

bool IsStoreLock(const std::string& path) {
    std::size_t cut = path.find_last_of('\\');
    return UpperCz(path.substr(cut == std::string::npos ? 0 : cut + 1)) == "SKXXX.DTA";
}

void TakeLock(const std::string& path, const std::string& mode);

}  // namespace

void AddStoreLockCheck(const std::string& name, tStoreLockCheck check) {
    for (tNamedCheck& known : StoreLockChecks())
        if (known.Name == name) {
            known.Check = std::move(check);
            return;
        }
    StoreLockChecks().push_back({name, std::move(check)});
}

void ClearStoreLockChecks() { StoreLockChecks().clear(); }

void WithStoreExclusive(const std::string& path, const std::string& mode, const std::function<void()>& work) {
    if (mode == "W") return work();
    UnlockFile(path);
    try {
        tUnskippableLock store(path);
        work();
    } catch (...) {
        LockFileToTheEnd(path, mode);
        throw;
    }
    // The caller's shared lock is taken back whatever comes: it still owns it.
    LockFileToTheEnd(path, mode);
}

void LockFileToTheEnd(const std::string& path, const std::string& mode) {
    for (;;) {
        try {
            return LockFile(path, mode);
        } catch (const tWaitLeft&) {
            // Nothing was taken: the request starts again, unless nobody can answer its wait.
            if (gNobodyAnswers) throw;
        }
    }
}

namespace {

// Set while the checks of the store lock run: they finish their own runs' switches under their
// own locks, and the locks they take meanwhile leave every switch to them.
bool gStoreChecksRunning = false;

void RunStoreLockChecks(const std::string& path, const std::string& mode) {
    if (StoreLockChecks().empty() || !IsStoreLock(path)) return;
    gStoreChecksRunning = true;
    try {
        // A copy: a check may add another.
        std::vector<tNamedCheck> checks = StoreLockChecks();
        for (const tNamedCheck& check : checks)
            if (check.Check) check.Check(path, mode);
    } catch (...) {
        gStoreChecksRunning = false;
        // A caller whose lock raises holds nothing: it has no owner to let it go.
        UnlockFile(path);
        throw;
    }
    gStoreChecksRunning = false;
}

// A switch committed by a run that was cut off is finished before the caller reads or writes
// a file it names, by whichever workstation locks the file first. The caller's lock is let go
// meanwhile, as a tail step may lock the file, and taken again after.
void FinishSwitchesFirst(const std::string& path, const std::string& mode) {
    while (!gStoreChecksRunning && CommittedSwitchNames(path)) {
        UnlockFile(path);
        bool finished = FinishSwitchesNaming(path);
        TakeLock(path, mode);
        if (!finished) return;  // one that cannot be finished now was told; the caller goes on
    }
}

}  // namespace

void LockFile(const std::string& path, const std::string& mode) {
    TakeLock(path, mode);
    if (gStoreChecksRunning) return;
    RunStoreLockChecks(path, mode);
    FinishSwitchesFirst(path, mode);
}

namespace {

void TakeLock(const std::string& path, const std::string& mode) {
    tLockTarget target = PrepareLockPath(path);
    if (target.Off) return;
    JoinSession(target);
    if (!gLockServerAddress.empty()) return ServerLock(target.Folder, target.Name, mode, target.User);
    bool exclusive = mode == "W";
    for (;;) {
        tHostFile table;
        if (!OpenTableForUpdate(target, table, "", tTableWait::Request)) return;
        int conflict = FindConflict(target, exclusive);
        if (conflict >= 0 || FirstFree() < 0) {
            // A workstation that is gone holds nothing: its entries are cleared on the way.
            std::vector<tShareEntry> freed = FreeStaleEntries(target);
            if (!freed.empty()) {
                int error = WriteShareTable(table);
                CloseTable(table, "zamkni end ");
                if (error == 0)
                    for (const tShareEntry& entry : freed)
                        NoteStaleLock(EntryName(entry), std::string(1, entry.Mode), EntryUser(entry));
                continue;
            }
        }
        if (conflict >= 0) {
            tShareEntry entry = gShareTable[conflict];
            CloseTable(table, exclusive ? "zamkni W poprve " : "Zamkni R ");
            ReportConflict(entry, target);
            continue;
        }
        int slot = FirstFree();
        if (slot < 0) {
            CloseTable(table, exclusive ? "Zamkni W " : "zamkni R ");
            ShowLockWait("Tabulka sdílení souborů je plná, čekám na uvolnění"_cp, 1000);
            continue;
        }
        gShareTable[slot] = MakeShareEntry(target.Name, target.User, exclusive ? 'W' : 'R');
        if (int error = WriteShareTable(table)) {
            // Not written is not locked: the request starts again.
            table.Close();
            if (error == kErrWriteFailure) {
                EndWhereNobodyAnswers(FullDiskText(target));
                ShowTimedMessage(FullDiskText(target), 1000, tWaitEscape::IgnoreProtection);
                if (gWaitLeft) throw tWaitLeft{FullDiskText(target)};
                if (FileLocksIgnored()) return;
            } else {
                std::string text = (exclusive ? "chyba " : "err pis(1) FOT ") + IntToStrW(error, 5);
                EndWhereNobodyAnswers(text);
                if (exclusive) ShowTimedMessage(text, 1000);
                else Messages().ShowWarning(text);
            }
            continue;
        }
        CloseTable(table, "zamkni end ");
        return;
    }
}

}  // namespace

void UnlockFile(const std::string& path) {
    tLockTarget target = PrepareLockPath(path);
    if (target.Off) return;
    if (!gLockServerAddress.empty()) return ServerUnlock(target.Folder, target.Name, target.User);
    tHostFile table;
    if (!OpenTableForUpdate(target, table, "err cti FOT ", tTableWait::Release)) return;
    for (tShareEntry& entry : gShareTable) {
        if (!SameName(entry, target) || EntryUser(entry) != target.User) continue;
        entry = FreeShareEntry();
        if (int error = WriteShareTable(table)) Messages().ShowMessage("chyba " + IntToStrW(error, 5));
        break;
    }
    CloseTable(table, "odemkni ");
}

namespace {

// The targets of paths when they all are plain locks of one folder's share table.
bool SameTableTargets(const std::vector<std::string>& paths, std::vector<tLockTarget>& targets) {
    if (paths.empty() || !gLockServerAddress.empty()) return false;
    for (const std::string& path : paths) {
        targets.push_back(PrepareLockPath(path));
        if (targets.back().Off || IsStoreLock(path) || targets.back().OpenFolder != targets.front().OpenFolder)
            return false;
    }
    return true;
}

bool TakeFilesAtOnce(const std::vector<std::string>& paths) {
    std::vector<tLockTarget> targets;
    if (!SameTableTargets(paths, targets)) return false;
    JoinSession(targets.front());
    tHostFile table;
    bool usable = false;
    if (OpenShareTable(table, targets.front().OpenFolder) != 0 || ReadShareTable(table, usable) != 0 || !usable)
        return false;
    for (const tLockTarget& target : targets) {
        int slot = FindConflict(target, true) < 0 ? FirstFree() : -1;
        if (slot < 0) return false;  // the table as read stays on the disk
        gShareTable[slot] = MakeShareEntry(target.Name, target.User, 'W');
    }
    if (WriteShareTable(table) != 0) return false;
    CloseTable(table, "zamkni end ");
    return true;
}

}  // namespace

bool LockFilesAtOnce(const std::vector<std::string>& paths) {
    if (!TakeFilesAtOnce(paths)) return false;
    // A switch to finish first: the caller takes them one by one, and LockFile finishes it.
    for (const std::string& path : paths)
        if (CommittedSwitchNames(path)) {
            UnlockFiles(paths);
            return false;
        }
    return true;
}

void UnlockFiles(const std::vector<std::string>& paths) {
    std::vector<tLockTarget> targets;
    if (!SameTableTargets(paths, targets)) {
        for (const std::string& path : paths) UnlockFile(path);
        return;
    }
    tHostFile table;
    if (!OpenTableForUpdate(targets.front(), table, "err cti FOT ", tTableWait::Release)) return;
    bool freed = false;
    for (const tLockTarget& target : targets)
        for (tShareEntry& entry : gShareTable) {
            if (!SameName(entry, target) || EntryUser(entry) != target.User) continue;
            entry = FreeShareEntry();
            freed = true;
            break;
        }
    if (freed)
        if (int error = WriteShareTable(table)) Messages().ShowMessage("chyba " + IntToStrW(error, 5));
    CloseTable(table, "odemkni ");
}

std::optional<std::string> LockHolderIfAnswered(const std::string& path) {
    if (gLockServerAddress.empty()) return LockHolder(path);
    tLockTarget target = PrepareLockPath(path);
    if (target.Off) return std::string();
    return ServerLockHolderIfAnswered(target.Folder, target.Name, target.User);
}

std::string LockHolder(const std::string& path) {
    tLockTarget target = PrepareLockPath(path);
    if (target.Off) return {};
    if (!gLockServerAddress.empty()) return ServerLockHolder(target.Folder, target.Name, target.User);
    tHostFile table;
    if (!OpenTableForUpdate(target, table, "err cti FOT 5 ")) return {};
    std::string holder;
    for (const tShareEntry& entry : gShareTable) {
        std::string code = EntryUser(entry).substr(0, 2);
        if (!SameName(entry, target) || code == gUserCode) continue;
        // A workstation gone without unlocking holds nothing: its run's recovery must not be
        // refused for ever.
        if (SessionGone(target.OpenFolder, EntryUser(entry))) continue;
        holder = UpperCz(std::string(1, entry.Mode) + " " + code + " " + UserName(code));
        break;
    }
    CloseTable(table, "If volny ");
    return holder;
}

namespace {

bool TakeExclusive(const std::string& path) {
    tLockTarget target = PrepareLockPath(path);
    if (target.Off) return true;
    // The entry taken here must not look like a gone workstation's to the others.
    JoinSession(target);
    if (!gLockServerAddress.empty()) return ServerLockExclusive(target.Folder, target.Name, target.User);
    tHostFile table;
    if (!OpenTableForUpdate(target, table, "err cti FOT 7 ")) return false;
    for (tShareEntry& entry : gShareTable)
        if (SameName(entry, target) && EntryUser(entry) == target.User) entry = FreeShareEntry();
    // A workstation that is gone holds nothing: a crashed run's entries would refuse its own
    // recovery for ever.
    std::vector<tShareEntry> freed;
    if (FindConflict(target, true) >= 0) freed = FreeStaleEntries(target);
    for (const tShareEntry& entry : gShareTable) {
        if (SameName(entry, target)) {
            CloseTable(table, "premkni - nemuzu ");
            return false;
        }
    }
    bool result = false;
    if (int slot = FirstFree(); slot >= 0) {
        gShareTable[slot] = MakeShareEntry(target.Name, target.User, 'W');
        int error = WriteShareTable(table);
        if (error != 0) ShowTimedMessage("chyba 9 " + IntToStrW(error, 5), 1000);
        result = error == 0;
    }
    CloseTable(table, "Premkni - muzu ");
    if (result)
        for (const tShareEntry& entry : freed) NoteStaleLock(EntryName(entry), std::string(1, entry.Mode), EntryUser(entry));
    return result;
}

}  // namespace

bool LockExclusive(const std::string& path) {
    if (!TakeExclusive(path)) return false;
    // Finished while the caller holds the file: its lock was turned exclusive, not taken afresh,
    // and cannot be let go and taken back.
    if (gStoreChecksRunning || !CommittedSwitchNames(path)) return true;
    try {
        FinishSwitchesNaming(path);
    } catch (...) {
        UnlockFile(path);  // a wait left: nothing held, as with LockFile
        throw;
    }
    return true;
}

tUnskippableLock::tUnskippableLock(const std::string& path) : Path(path) {
    gLockEscapeBarred = true;
    try {
        LockFile(path, "W");
    } catch (...) {
        gLockEscapeBarred = false;
        throw;
    }
    gLockEscapeBarred = false;
    Held = true;
}

void tUnskippableLock::Release() {
    if (!Held) return;
    Held = false;
    UnlockFile(Path);
}

std::string UserName(const std::string& code) {
    const std::string blanks(24, ' ');
    std::string file = ProgPath("JMENA.tab");
    tHostFile names;
    int error = names.Open(file, O_RDONLY);
    if (error == kErrFileMissing) {
        // Created once with blank names; O_EXCL keeps a file another program just wrote.
        if (names.Open(file, O_WRONLY | O_CREAT | O_EXCL) == 0) {
            std::string blank(1, static_cast<char>(24));
            blank += blanks;
            std::string all;
            for (int i = 0; i < kNameRecords; ++i) all += blank;
            names.WriteAt(all.data(), all.size(), 0);
        }
        return blanks;
    }
    if (error != 0) return blanks;
    char record[kNameRecordBytes];
    std::size_t got = 0;
    int number = StrToInt0(code.substr(0, 2));
    if (names.ReadAt(record, sizeof record, static_cast<int64_t>(number) * kNameRecordBytes, got) != 0 ||
        got != sizeof record)
        return blanks;
    std::string name(record + 1, std::min<int>(static_cast<unsigned char>(record[0]), 24));
    return (name + blanks).substr(0, 24);
}
