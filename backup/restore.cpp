/*
 * Puts a verified copy back into the data folder through one file switch. VerifyCopyFolder fills a
 * tRestorePlan; RestoreVerifiedCopy takes the store and posting locks, unpacks a packed copy
 * beside the data folder and hands the files to SwitchInCopy. That stages them, queues removals,
 * dates and master keys to follow the renames, keeps the old files and commits. KOPW is "A" while
 * the switch is under way. A switch cut off after its commit record is finished under the same
 * locks, by the failed run itself or by the check that InstallRestoreRecovery adds to the store
 * lock.
 */
#include "backup/restore.h"

#include "backup/archiver.h"
#include "backup/copy_folders.h"
#include "backup/copy_marker.h"
#include "backup/copy_set.h"
#include "backup/scratch_folder.h"
#include "runtime/file_switch.h"
#include "framework/data_file.h"
#include "framework/prompt_window.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/outside_names.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRestoreStoreLock = "SKxxx.DTA";
constexpr const char* kRestorePostingLock = "ZAPIS P-V";
// Recorded with each staged file's date. A run that finishes a switch must have registered its
// handler under the same name.
constexpr const char* kDateAction = "OBDATE";
// True while this process takes or holds the restore locks, so that the store lock check does not
// start a recovery inside a restore.
bool gRestoreUnderWay = false;

std::string RestoreDataFolder() { return DataPath(""); }

// The result is false in each case, so a check can warn and refuse in one return statement.
bool Damaged(const std::string& name) {
    ShowWarning("Kopie je poškozená "_cp + name);
    return false;
}

// Only regular files directly in the folder: a link or a folder could put a file elsewhere. The
// live tables of the running workstations are never restored.
bool ListRegularFiles(const std::string& hostFolder, std::vector<std::string>& files, int64_t& bytes) {
    std::error_code error;
    // One object for the whole listing: two host names that are equal in capitals, such as "a.dta"
    // and "A.DTA", refuse the copy, as both would become one data file.
    tCopiedNames names;
    for (const auto& entry : fs::directory_iterator(hostFolder, error)) {
        std::string name;
        if (!names.Accept(entry.path().filename().string(), name)) return false;
        struct stat info {};
        // lstat looks at the entry itself, so a link does not pass as the file it points to. One
        // such entry refuses the whole copy; it is not just left out.
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Damaged(name);
        if (UpperCz(name) == UpperCz(kMarkerName) || LiveTableName(name)) continue;
        // Both results are added to, so callers start with an empty list and 0.
        files.push_back(name);
        bytes += info.st_size;
    }
    // A folder that cannot be opened makes the loop run zero times, so the error is looked at only
    // after it.
    if (error) return Damaged(Utf8ToCp1250(hostFolder));
    std::sort(files.begin(), files.end());
    return true;
}

bool VerifyArchive(const std::string& hostArchive, tRestorePlan& plan) {
    std::vector<tArchiveMember> members;
    if (!ListArchive(hostArchive, members)) return Damaged(kArchiveName);
    // Until here this held the size of the archive file itself. What counts for the space check is
    // the sum of the unpacked sizes.
    plan.StagedBytes = 0;
    tCopiedNames names;
    for (const tArchiveMember& member : members) {
        std::string name;
        if (!names.Accept(member.Name, name)) return false;
        plan.StagedBytes += member.Size;
    }
    // The member list can be readable while the packed data is broken, so the content is tested as
    // well.
    if (!ArchiveTestsGood(hostArchive)) return Damaged(kArchiveName);
    return true;
}

// A key of a master.job-shaped file (the copy's master.dta); '' when absent.
std::string JobValueInFile(const std::string& hostPath, const std::string& key) {
    std::string bytes;
    tHostFile file;
    if (file.OpenHost(hostPath, O_RDONLY) != 0) return "";
    int64_t size = file.Size();
    bytes.resize(static_cast<std::size_t>(std::max<int64_t>(size, 0)));
    std::size_t got = 0;
    if (file.ReadAt(bytes.data(), bytes.size(), 0, got) != 0) return "";
    // Only whole records that were really read are looked at; a cut-off record at the end is
    // ignored.
    for (std::size_t at = 0; at + sizeof(tJobEntry) <= got; at += sizeof(tJobEntry)) {
        tJobEntry entry;
        std::memcpy(&entry, bytes.data() + at, sizeof entry);
        // The stored length is cut to 8, so a damaged length byte does not read past the field. A
        // length of 0 is passed over, and the first record with the key wins.
        if (entry.KeyLength == 0 || std::string(entry.Key, std::min<int>(entry.KeyLength, 8)) != key) continue;
        return std::string(entry.Value, std::min<int>(entry.ValueLength, 8));
    }
    return "";
}

std::vector<std::string> DeleteMasks(const std::string& code) {
    if (code == kBuiltInSet)
        return {"*.dta", "*.dt1", "*.dt2", "*.dt3", "*.dti", "*.w*", "ucall.0*", "skn*.*", "sk02.*", "sa02.0*", "sa03.0*", "*.idx"};
    std::vector<std::string> masks;
    ReadTextLines(ProgPath("\\2\\" + code + ".del"), masks);
    // A line of blanks becomes '' here, and FilesToRemove passes over empty masks.
    for (std::string& mask : masks) mask = TrimRightBlanks(mask);
    return masks;
}

// The data files the masks take that the copy does not replace, by their exact names now: the
// tail runs after the renames, where a mask would also take restored files.
std::vector<std::string> FilesToRemove(const std::string& code, const std::set<std::string>& restored) {
    std::vector<std::string> names;
    std::vector<std::string> masks = DeleteMasks(code);
    for (const tFolderEntry& entry : FolderEntries(RestoreDataFolder())) {
        // A copy never holds empty files, so they are none of its business.
        if (entry.IsFolder || entry.Size == 0 || entry.Name.empty() || entry.Name[0] == '~' ||
            LiveTableName(entry.Name) || restored.count(UpperCz(entry.Name)))
            continue;
        for (const std::string& mask : masks) {
            if (mask.empty() || !MaskMatches(mask, entry.Name)) continue;
            names.push_back(entry.Name);
            // One match is enough: sk02.dta fits both "*.dta" and "sk02.*" but must be listed
            // once.
            break;
        }
    }
    return names;
}

std::string KeptFolderName() {
    tDateTime now = TheClock().Now();
    char stamp[16];
    // 5 March 2024 at 07:09 gives pred_obnovou.2403050709. Two restores within one minute share
    // the folder.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d", now.Year % 100, now.Month, now.Day, now.Hour, now.Minute);
    return std::string("pred_obnovou.") + stamp;
}

// Each data file that the restore replaces or removes, linked (copied where a link cannot be
// made) into the folder kept for the user. Durable before the commit, or a power cut could take
// the kept files back while the restore that replaced them stays: a copy's content (a link's is
// the data file's own), the kept folder's names and the folder's own name in its parent.
void KeepOldFiles(const std::vector<std::string>& names) {
    std::string parent = fs::path(HostDataFolder()).parent_path().string();
    std::string kept = parent + "/" + KeptFolderName();
    auto raise = [](int error, const std::string& path) {
        if (error != 0) throw tIoError(error, path);
    };
    std::error_code error;
    fs::create_directories(kept, error);
    for (const std::string& name : names) {
        std::string source = MapHostPath(DataPath(name));
        // A file that the copy brings but the data folder does not have leaves nothing to keep.
        if (::access(source.c_str(), F_OK) != 0) continue;
        std::string target = kept + "/" + Cp1250ToUtf8(name);
        // A link keeps the old content under a second name when the switch puts a new file in
        // place of the first. A file already kept under this name stays as it is; another link
        // error, such as a different file system, leads to the copy below.
        if (::link(source.c_str(), target.c_str()) == 0 || errno == EEXIST) continue;
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
        if (error) throw tIoError(ErrorNumberFromErrno(error.value(), target), target);
        raise(SyncHostFile(target), target);
    }
    raise(SyncHostFolder(kept), kept);
    raise(SyncHostFolder(parent), parent);
}

void SetRestoredDate(const std::string& argument) {
    // name|seconds|nanoseconds
    std::size_t second = argument.rfind('|');
    // Split from the right, so a "|" inside the file name does no harm: "A|B.dta|1700000000|5"
    // gives the name "A|B.dta".
    std::size_t first = second == std::string::npos || second == 0 ? std::string::npos : argument.rfind('|', second - 1);
    if (first == std::string::npos) return;
    timespec times[2];
    // The first element is the access time and the second the modification time; both get the
    // stored value.
    times[0].tv_sec = times[1].tv_sec = std::atoll(argument.substr(first + 1, second - first - 1).c_str());
    times[0].tv_nsec = times[1].tv_nsec = std::atol(argument.substr(second + 1).c_str());
    ::utimensat(AT_FDCWD, MapHostPath(DataPath(argument.substr(0, first))).c_str(), times, 0);
}

// Must be called before Commit and before RecoverFileSwitch, as both may have recorded date steps
// to carry out.
void RegisterRestoreActions() { RegisterSwitchAction(kDateAction, SetRestoredDate); }

// KOPW stays "A" only for a switch that wrote its commit record: its tail, or the recovery
// that finishes it, clears it then.
struct tRestoreMark {
    bool Set = false;
    ~tRestoreMark() {
        // Clears KOPW after a failure before the commit record as well as after a finished switch.
        // While leftovers exist the mark stays for the recovery.
        if (Set && !SwitchLeftovers(kRestoreSwitch)) SetJobParamIn(RestoreDataFolder(), "KOPW", "");
    }
};

void StageFiles(tFileSwitch& files, const std::string& hostSource, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        tHostFile source;
        std::string path = hostSource + "/" + Cp1250ToUtf8(name);
        if (int error = source.OpenHost(path, O_RDONLY); error != 0) throw tIoError(error, path);
        struct stat info {};
        // Asked of the open file, so the size and the date belong to the very file whose bytes are
        // staged.
        if (::fstat(source.Descriptor(), &info) != 0) throw tIoError(ErrorNumberFromErrno(errno, path), path);
        files.Stage(name).AppendRange(source, 0, info.st_size);
        // The date is queued as a step for after the renames, when the file has its final name.
        files.RunAfter(kDateAction, name + "|" + std::to_string(info.st_mtim.tv_sec) + "|" +
                                        std::to_string(info.st_mtim.tv_nsec));
    }
}

void SetKeysAfter(tFileSwitch& files, const tRestorePlan& plan, const std::string& hostSource,
                  const std::vector<std::string>& names) {
    std::string copyMaster = hostSource + "/master.dta";
    std::set<std::string> keys;
    for (const std::string& name : names) {
        std::string key = AppendCounterKey(name);
        // Several files may share one counter key, which is queued once.
        if (key.empty() || !keys.insert(key).second) continue;
        std::string value = JobValueInFile(copyMaster, key);
        // A key missing in the copy but set in the data folder is emptied, so an old counter does
        // not stay beside restored files. Missing in both, it needs no write.
        if (!value.empty() || !GetJobParamIn(RestoreDataFolder(), key).empty()) files.SetDataKeyAfter(key, value);
    }
    for (const char* label : {"Obd", "Rok"}) {
        std::string value = CoverNotePart(plan.CoverNote, label);
        // A part missing from the cover note leaves its key as it is.
        if (!value.empty()) files.SetDataKeyAfter(std::string(label) == "Obd" ? "UCDAT" : "UCROK", value);
    }
    for (const char* key : {"PV-ZAPIS", "SKUZ", "KOPW"}) files.SetDataKeyAfter(key, "");
}

bool EnoughSpace(int64_t needed) {
    int64_t free = FreeBytes(HostDataFolder());
    if (free >= needed + 10000) return true;
    // The reserve of 10000 bytes is part of the shortage: with 50000 needed and 55000 free, the
    // message says 5000.
    ShowWarning("Na vašem disku chybí "_cp + FormatPic("### ### ###", static_cast<double>(needed + 10000 - free)) + " byte");
    return false;
}

bool SwitchInCopy(const tRestorePlan& plan, const std::string& hostSource, const std::vector<std::string>& names) {
    std::set<std::string> restored;
    for (const std::string& name : names) restored.insert(UpperCz(name));
    // Declared before the switch object, so its destructor runs after that object is gone and then
    // asks for leftovers.
    tRestoreMark mark;
    tFileSwitch files(kRestoreSwitch);
    StageFiles(files, hostSource, names);
    ReachSwitchPoint(tSwitchPoint::RunStep, kRestoreStaged);
    std::vector<std::string> removed = FilesToRemove(plan.Code, restored);
    for (const std::string& name : removed) files.RemoveAfter(name);
    SetKeysAfter(files, plan, hostSource, names);
    files.SyncStagedNames();
    // Set before the write, so KOPW is cleared even when the write itself fails halfway.
    mark.Set = true;
    SetJobParamIn(RestoreDataFolder(), "KOPW", "A");
    std::vector<std::string> kept = names;
    kept.insert(kept.end(), removed.begin(), removed.end());
    // Keeping the old files comes before the commit: if it fails, the exception leaves the data
    // files unchanged.
    KeepOldFiles(kept);
    ReachSwitchPoint(tSwitchPoint::RunStep, kRestoreKept);
    RegisterRestoreActions();
    files.Commit();
    return true;
}

void CompleteRestoreUnderStoreLock(const std::string& path, const std::string& mode) {
    // Most lock calls end here: either a restore of this process is at work, or there is no switch
    // to finish.
    if (gRestoreUnderWay || !SwitchLeftovers(kRestoreSwitch)) return;
    WithStoreExclusive(path, mode, [] {
        // Taken after the store lock, the same order as in tRestoreLocks.
        tUnskippableLock posting(DataPath(kRestorePostingLock));
        RegisterRestoreActions();
        // When no switch was finished, no tail has cleared KOPW, so it is cleared here.
        if (!RecoverFileSwitch(kRestoreSwitch)) SetJobParamIn(RestoreDataFolder(), "KOPW", "");
    });
}

// The work folders of restores beside the data folder, all but the one a restore reads ('' for
// none).
std::vector<fs::path> WorkFolders(const std::string& ownFolder) {
    std::error_code error;
    std::vector<fs::path> folders;
    // With '' the comparison fails and gives false, so each folder with the work prefix is listed.
    for (const auto& entry : fs::directory_iterator(fs::path(HostDataFolder()).parent_path(), error))
        if (std::error_code other; entry.path().filename().string().rfind(kWorkPrefix, 0) == 0 &&
                                   !fs::equivalent(entry.path(), ownFolder, other))
            folders.push_back(entry.path());
    return folders;
}

// Work folders of restores cut off before their switch: under the store lock, no other restore
// runs.
void RemoveUnpackLeftovers(const std::string& ownFolder) {
    // Errors are ignored: a folder that cannot be removed does not stop the restore.
    std::error_code error;
    for (const fs::path& path : WorkFolders(ownFolder)) fs::remove_all(path, error);
}

}  // namespace

bool tCopiedNames::Accept(const std::string& hostName, std::string& name) {
    // The order matters: the name is converted first, then checked as one plain part, and only
    // then entered in Seen, in capitals.
    if (!NameInCodePage(hostName, name) || !PlainFileName(name) || !Seen.insert(UpperCz(name)).second)
        return Damaged(name);
    return true;
}

tRestoreLocks::tRestoreLocks() {
    // Set before the store lock is taken, because taking it runs the check that looks at this
    // flag.
    gRestoreUnderWay = true;
    try {
        Store.emplace(DataPath(kRestoreStoreLock), "W");
        Posting.emplace(DataPath(kRestorePostingLock));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the flag is put back by hand. A
        // store lock already taken is released with its member.
        gRestoreUnderWay = false;
        throw;
    }
}

tRestoreLocks::~tRestoreLocks() {
    // Released in reverse order, and the flag drops only after both locks are gone.
    Posting.reset();
    Store.reset();
    gRestoreUnderWay = false;
}

bool VerifyCopyFolder(const std::string& hostFolder, const std::string& code, tRestorePlan& plan) {
    plan = {};
    plan.HostFolder = hostFolder;
    plan.Code = code;
    std::string folderName = Utf8ToCp1250(fs::path(hostFolder).filename().string());
    std::optional<tMarker> marker = ReadMarker(hostFolder + "/" + kMarkerName);
    // The copy needs a readable marker with Last set and the code that was asked for; otherwise it
    // is refused before its files are listed.
    if (!marker || !marker->Last || marker->Code != code) return Damaged(folderName);
    plan.CoverNote = marker->CoverNote;
    if (!ListRegularFiles(hostFolder, plan.Files, plan.StagedBytes)) return false;
    // The marker is not in the list, so a packed copy is a folder whose only listed file is the
    // archive.
    plan.Packed = plan.Files.size() == 1 && UpperCz(plan.Files[0]) == "ARCH.ARJ";
    if (plan.Packed) return VerifyArchive(hostFolder + "/" + plan.Files[0], plan);
    return true;
}

bool RestoreVerifiedCopy(const tRestorePlan& plan) {
    // The locks are held until the return, so a switch that fails after its record is also
    // finished under them.
    tRestoreLocks locks;
    return RestoreVerifiedCopyUnderLocks(plan);
}

bool RestoreVerifiedCopyUnderLocks(const tRestorePlan& plan) {
    // Done before the space is measured, so the bytes of old work folders count as free. The
    // plan's own folder is spared, as it may be a work folder itself.
    RemoveUnpackLeftovers(plan.HostFolder);
    // Unpacked beside the data folder, then staged into it: both must fit.
    if (!EnoughSpace(plan.Packed ? 2 * plan.StagedBytes : plan.StagedBytes)) return false;
    tScratchFolder unpacked;
    std::string source = plan.HostFolder;
    std::vector<std::string> names = plan.Files;
    try {
        if (plan.Packed) {
            std::string pattern = fs::path(HostDataFolder()).parent_path().string() + "/" + kWorkPrefix + "XXXXXX";
            // mkdtemp writes the name it chose over the X's in pattern, which is then the folder's
            // real path.
            if (::mkdtemp(pattern.data()) == nullptr) throw tIoError(ErrorNumberFromErrno(errno, pattern), pattern);
            unpacked.Path = source = pattern;
            if (!UnpackArchive(plan.HostFolder + "/" + plan.Files[0], source)) return Damaged(kArchiveName);
            names.clear();
            int64_t bytes = 0;
            // Unpacked files pass the same checks as those of a plain copy, so a link or a
            // subfolder from the archive refuses the restore before staging.
            if (!ListRegularFiles(source, names, bytes)) return false;
            ReachSwitchPoint(tSwitchPoint::RunStep, kRestoreUnpacked);
        }
        return SwitchInCopy(plan, source, names);
    } catch (const tIoError& error) {
        // A switch that failed after its record is finished at once, under the locks held.
        if (SwitchLeftovers(kRestoreSwitch)) {
            ShowWarning("Kopírování skončilo chybou "_cp + IntToStrW(error.Code, 5));
            // The result is that of the recovery, so the call can still give true after the
            // warning.
            return RecoverFileSwitch(kRestoreSwitch);
        }
        // No commit record exists here, so the data files are as before. A write failure is told
        // to the user as a full disk.
        if (error.Code == kErrWriteFailure) ShowWarning("Na disku došlo místo, nic nebylo změněno"_cp);
        else ShowWarning("Kopírování skončilo chybou "_cp + IntToStrW(error.Code, 5));
        return false;
    }
}

void RecoverInterruptedRestore() {
    RemoveUnpackLeftoversOfFreeStore();
    if (!SwitchLeftovers(kRestoreSwitch)) return;
    // Must come before the lock below: taking that lock runs the check added here, and the check
    // finishes the switch. The lock is released on return.
    InstallRestoreRecovery();
    tFileLock store(DataPath(kRestoreStoreLock), "W");
}

void RemoveUnpackLeftoversOfFreeStore() {
    // Without work folders no lock is touched.
    if (WorkFolders("").empty()) return;
    std::string store = DataPath(kRestoreStoreLock), posting = DataPath(kRestorePostingLock);
    // A lock that cannot be had may belong to a running restore, whose work folder must stay; the
    // leftovers then wait for a later call.
    if (LockExclusive(store)) {
        if (LockExclusive(posting)) {
            RemoveUnpackLeftovers("");
            UnlockFile(posting);
        }
        UnlockFile(store);
    }
}

void InstallRestoreRecovery() {
    // Its tail's actions at once: a lock of any file the switch names may finish it here.
    RegisterRestoreActions();
    // From here on taking the store lock first finishes a committed restore that was cut off.
    AddStoreLockCheck("restore", CompleteRestoreUnderStoreLock);
}
