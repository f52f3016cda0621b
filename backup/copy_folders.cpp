#include "backup/copy_folders.h"

#include "backup/archiver.h"
#include "backup/copy_marker.h"
#include "backup/scratch_folder.h"
#include "runtime/file_switch.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTempPrefix = "kopie.tmp.";
constexpr const char* kAsideSuffix = ".old";
constexpr const char* kPackPrefix = "kopie.wrk.";

void Check(int error, const std::string& what) {
    if (error != 0) throw tIoError(error, what);
}

void CheckCall(bool ok, const std::string& hostPath) {
    if (!ok) throw tIoError(ErrorNumberFromErrno(errno, hostPath), hostPath);
}

void SyncFile(const tHostFile& file) { Check(file.Sync(), file.HostPath()); }

std::string HostTarget(const std::string& hostFolder, const std::string& name) {
    return hostFolder + "/" + Cp1250ToUtf8(name);
}

// One data file into the folder under its own name, with the data file's date.
void CopyIntoFolder(const std::string& name, const std::string& hostFolder) {
    tHostFile source, target;
    Check(source.Open(DataPath(name), O_RDONLY), name);
    std::string targetPath = HostTarget(hostFolder, name);
    Check(target.OpenHost(targetPath, O_CREAT | O_EXCL | O_WRONLY), targetPath);
    int64_t copied = 0;
    Check(target.CopyRangeFrom(source, 0, std::numeric_limits<int64_t>::max(), 0, copied), targetPath);
    struct stat info {};
    CheckCall(::fstat(source.Descriptor(), &info) == 0, source.HostPath());
    timespec times[2] = {info.st_mtim, info.st_mtim};
    CheckCall(::futimens(target.Descriptor(), times) == 0, targetPath);
}

// A folder held open for a sync of its file system: the descriptor, opened before the files
// are written, reports a failed writing of any of them.
class tFileSystemSync {
public:
    explicit tFileSystemSync(const std::string& hostFolder)
        : Folder(hostFolder), Fd(::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        CheckCall(Fd >= 0, Folder);
    }
    ~tFileSystemSync() { ::close(Fd); }
    tFileSystemSync(const tFileSystemSync&) = delete;
    tFileSystemSync& operator=(const tFileSystemSync&) = delete;
    void Sync() const { Check(SyncHostFileSystem(Fd, Folder), Folder); }

private:
    std::string Folder;
    int Fd;
};

// The files copied, then their file system synced once: a sync of each file would wait for the
// disk to flush its cache each time, thousands of times for a data folder.
void CopyIntoFolder(const std::vector<tCopyEntry>& entries, const std::string& hostFolder) {
    tFileSystemSync fileSystem(hostFolder);
    for (const tCopyEntry& entry : entries) CopyIntoFolder(entry.Name, hostFolder);
    fileSystem.Sync();
}

void WriteHostText(const std::string& hostPath, const std::string& line) {
    tHostFile file;
    Check(file.OpenHost(hostPath, O_CREAT | O_TRUNC | O_WRONLY), hostPath);
    std::string bytes = line + "\r\n";
    Check(file.WriteAt(bytes.data(), bytes.size(), 0), hostPath);
    SyncFile(file);
}

// The set packed straight from the data files into the archive, which is synced; false, with
// no archive left, when the archiver fails.
bool PackDataFiles(const std::vector<tCopyEntry>& entries, const std::string& hostArchive) {
    std::vector<std::string> files;
    for (const tCopyEntry& entry : entries) files.push_back(MapHostPath(DataPath(entry.Name)));
    if (PackFiles(files, hostArchive) != 0) {
        std::error_code ignored;
        fs::remove(hostArchive, ignored);
        return false;
    }
    Check(SyncHostFile(hostArchive), hostArchive);
    return true;
}

// The new folder takes the slot's place; the old copy, if any, ends where the new one was.
void SwapIntoSlot(const std::string& hostTemp, const std::string& hostSlot) {
    if (::access(hostSlot.c_str(), F_OK) != 0) {
        CheckCall(::rename(hostTemp.c_str(), hostSlot.c_str()) == 0, hostSlot);
        return;
    }
    if (::renameat2(AT_FDCWD, hostTemp.c_str(), AT_FDCWD, hostSlot.c_str(), RENAME_EXCHANGE) == 0) return;
    CheckCall(errno == EINVAL || errno == ENOSYS, hostSlot);
    // A file system without the exchange: the slot is moved aside first, and put back by
    // RecoverCopyRoot when a crash comes between the two renames.
    std::string aside = hostSlot + kAsideSuffix;
    CheckCall(::rename(hostSlot.c_str(), aside.c_str()) == 0, hostSlot);
    CheckCall(::rename(hostTemp.c_str(), hostSlot.c_str()) == 0, hostSlot);
    CheckCall(::rename(aside.c_str(), hostTemp.c_str()) == 0, aside);
}

}  // namespace

std::string DataSubpath(const std::string& dataFolder) {
    std::size_t first = dataFolder.find('\\');
    std::size_t second = first == std::string::npos ? first : dataFolder.find('\\', first + 1);
    return second == std::string::npos ? "" : dataFolder.substr(second + 1);
}

std::string CopyRoot(char drive, const std::string& subpath, const std::string& code) {
    return std::string(1, drive) + ":\\qz3\\" + subpath + code + "\\";
}

std::string CopyFolderName(int number) { return "kopie." + PadStr(std::to_string(number), "P", "0", 3); }

namespace {
// When the copy of slot n was made: the time its marker was written, the copy's last step
// before its swap; none for a slot without a marker (no copy, or a folder of something else).
std::optional<int64_t> CopyMadeNs(const std::string& hostRoot, int n) {
    struct stat info {};
    std::string marker = hostRoot + "/" + CopyFolderName(n) + "/" + kMarkerName;
    if (::stat(marker.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

int NextSlot(int n) { return n % kCopySlots + 1; }
}  // namespace

int LastCopyNumber(const std::string& copyRoot) {
    int number = StrToInt0(ReadFirstLine(copyRoot + "CISLO.TXT"));
    bool counted = number >= 1 && number <= kCopySlots;
    std::string hostRoot = MapHostPath(copyRoot);
    if (counted) {
        // A counter behind the ring (its new number lost in a power cut after the swap): the
        // copies after its own that are newer still are followed to the newest. One whose copy
        // was deleted goes on from its number.
        std::optional<int64_t> made = CopyMadeNs(hostRoot, number);
        for (int step = 1; made && step < kCopySlots; ++step) {
            std::optional<int64_t> after = CopyMadeNs(hostRoot, NextSlot(number));
            if (!after || *after <= *made) break;
            number = NextSlot(number);
            made = after;
        }
        return number;
    }
    // No counter to go by: the newest copy of the ring is the last.
    int newest = 0;
    int64_t newestNs = 0;
    for (int n = 1; n <= kCopySlots; ++n) {
        std::optional<int64_t> copy = CopyMadeNs(hostRoot, n);
        if (copy && (newest == 0 || *copy > newestNs)) {
            newest = n;
            newestNs = *copy;
        }
    }
    return newest;
}

int64_t FreeBytes(const std::string& hostFolder) {
    struct statvfs info {};
    if (::statvfs(hostFolder.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

std::string HostDataFolder() {
    std::string hostData = MapHostPath(DataPath(""));
    while (hostData.size() > 1 && hostData.back() == '/') hostData.pop_back();
    return hostData;
}

void RemovePackLeftovers() {
    std::string hostData = HostDataFolder();
    std::error_code error;
    std::vector<fs::path> leftovers;
    for (const auto& entry : fs::directory_iterator(hostData, error))
        if (entry.path().filename().string().rfind(kPackPrefix, 0) == 0) leftovers.push_back(entry.path());
    for (const fs::path& path : leftovers) fs::remove_all(path, error);
}

std::optional<tCopyEntry> PackCopySet(const std::vector<tCopyEntry>& entries, tScratchFolder& work) {
    std::string pattern = HostDataFolder() + "/" + kPackPrefix + "XXXXXX";
    CheckCall(::mkdtemp(pattern.data()) != nullptr, pattern);
    work.Path = pattern;
    std::string archive = work.Path + "/" + kArchiveName;
    if (!PackDataFiles(entries, archive)) {
        ShowWarning("Komprese skončila chybou"_cp);
        return std::nullopt;
    }
    struct stat info {};
    CheckCall(::stat(archive.c_str(), &info) == 0, archive);
    return tCopyEntry{kArchiveName, info.st_size, info.st_mtim, archive};
}

void RecoverCopyRoot(const std::string& copyRoot) {
    std::string hostRoot = MapHostPath(copyRoot);
    std::error_code error;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(hostRoot, error)) entries.push_back(entry.path());
    for (const fs::path& path : entries) {
        std::string name = path.filename().string();
        if (name.rfind(kTempPrefix, 0) == 0) {
            fs::remove_all(path, error);
        } else if (name.size() > 4 && name.ends_with(kAsideSuffix)) {
            fs::path slot = path.parent_path() / name.substr(0, name.size() - 4);
            if (fs::exists(slot)) fs::remove_all(path, error);
            else fs::rename(path, slot, error);
        }
    }
}

tFolderCopyResult CopyToFolder(const std::string& copyRoot, const std::string& code,
                               const std::vector<tCopyEntry>& entries, bool compress) {
    tFolderCopyResult result;
    std::string hostRoot = MapHostPath(copyRoot);
    tScratchFolder temp{hostRoot + "/" + kTempPrefix + std::to_string(::getpid())};
    try {
        CheckCall(::mkdir(temp.Path.c_str(), 0777) == 0, temp.Path);
        bool packed = compress && !entries.empty() && PackDataFiles(entries, temp.Path + "/" + kArchiveName);
        if (compress && !entries.empty() && !packed) {
            result.ArchiverFailed = true;
            ShowWarning("Komprese skončila chybou"_cp);
        }
        if (!packed) CopyIntoFolder(entries, temp.Path);
        std::string coverNote = WaitingCoverNote();
        WriteHostText(temp.Path + "/" + kMarkerName, MarkerLine(NewSeries(), true, code, coverNote));
        Check(SyncHostFolder(temp.Path), temp.Path);
    } catch (const tIoError& error) {
        if (error.Code == kErrWriteFailure) ShowWarning("Na disku došlo místo, kopie nevznikla"_cp);
        else ShowWarning("Kopírování skončilo chybou "_cp + IntToStrW(error.Code, 5));
        return result;
    }
    ReachSwitchPoint(tSwitchPoint::RunStep, kCopyFilled);
    int number = LastCopyNumber(copyRoot) + 1;
    if (number > kCopySlots) number = 1;
    result.Number = PadStr(std::to_string(number), "P", "0", 3);
    SwapIntoSlot(temp.Path, hostRoot + "/" + CopyFolderName(number));
    Check(SyncHostFolder(hostRoot), hostRoot);
    ReachSwitchPoint(tSwitchPoint::RunStep, kCopySwapped);
    fs::remove_all(temp.Path);
    ReachSwitchPoint(tSwitchPoint::RunStep, kCopyBeforeNumber);
    Check(WriteFileAtomically(copyRoot + "CISLO.TXT", result.Number + "\r\n"), "CISLO.TXT");
    DeleteFiles(DataPath(kCoverNoteFile));
    result.Made = true;
    return result;
}
