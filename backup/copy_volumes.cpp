/*
 * Writes a set of files across numbered volumes and puts such a series back together. In writing,
 * CopyToVolumes sends each entry through WriteFileToVolumes, which calls PrepareVolume for the
 * first volume and whenever one is full. In reading, RestoreFromVolumes alternates CheckVolume and
 * GatherVolume until a marker says the volume is the last, then hands the joined folder to the
 * restore code. The tVolumeRun carries drive, series and Counter through all of this, and Counter
 * also names the marker of the current volume. Steps mostly return 0 or an error number; the
 * marker writers throw tIoError, which both entry points turn back into a number.
 */
#include "backup/copy_volumes.h"

#include "backup/archiver.h"
#include "backup/copy_folders.h"
#include "backup/copy_marker.h"
#include "backup/restore.h"
#include "backup/scratch_folder.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWriteProtected = 19;
constexpr int kNoMedium = 21;
// Also the result when a named folder is not empty, and in reading when the user gives up on a
// volume of another set or series.
constexpr int kTooSmall = 77;
constexpr int64_t kKeptFree = 5000;     // a volume counts as full with this left
// Larger than kKeptFree, so that a volume accepted as new can take some data before it counts as
// full.
constexpr int64_t kNewVolumeFree = 10000;
constexpr int64_t kPiece = 100000;      // one read or write at most

tVolumeSpace& SpaceHook() {
    static tVolumeSpace hook;
    return hook;
}

bool CopyVolumesIsDiskette(char drive) { return drive == 'A' || drive == 'B'; }

std::string Number(int counter) { return PadStr(std::to_string(counter), "P", "0", 3); }

std::string HostRoot(const tVolumeRun& run) {
    std::string host = MapHostPath(run.VolumeRoot());
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
}

std::string MarkerHost(const tVolumeRun& run) { return HostRoot(run) + "/__ORVENA." + Number(run.Counter); }

int ErrorOfMedium(int error) {
    if (error == EROFS) return kWriteProtected;
    if (error == ENOENT || error == ENODEV || error == ENOMEDIUM) return kNoMedium;
    return ErrorNumberFromErrno(error);
}

// A diskette's question after a medium error: true to try again.
bool AskAgain(int error) {
    if (error == kWriteProtected) {
        ShowWarning("Disketa má zablokován zápis"_cp);
        return AskYesNo(10, 10, "Odblokovali jste ji");
    }
    ShowWarning("V mechanice není disketa"_cp);
    return AskYesNo(10, 10, "Chcete ji vložit"_cp);
}

// Every file of the diskette removed: 0, or the medium's error.
int ClearVolume(const std::string& hostRoot) {
    // Asked before deleting, because a negative answer is how a protected or missing medium shows
    // itself.
    int64_t free = VolumeFreeBytes(hostRoot);
    if (free < 0) return static_cast<int>(-free);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(hostRoot, error))
        if (entry.is_regular_file()) fs::remove(entry.path(), error);
    return 0;
}

void WriteLine(const std::string& path, const std::string& text) {
    tHostFile file;
    if (int error = file.OpenHost(path, O_CREAT | O_TRUNC | O_WRONLY); error != 0) throw tIoError(error, path);
    std::string line = text + "\r\n";
    if (int error = file.WriteAt(line.data(), line.size(), 0); error != 0) throw tIoError(error, path);
}

void WriteMarker(const tVolumeRun& run, bool last, const std::string& coverNote) {
    WriteLine(MarkerHost(run), MarkerLine(run.Series, last, run.Code, coverNote));
}

// The cover note leaves the data folder once the volume's marker holds it: the marker, its name
// and the names of the folders up to the volume root are on the disk first.
void KeepMarkerThroughPowerCut(const tVolumeRun& run) {
    std::string root = run.VolumeRoot();
    int error = SyncHostFile(MarkerHost(run));
    if (error == 0) error = SyncHostFolder(HostRoot(run));
    if (error == 0 && root.size() > 3) error = MakeDurableDirPath(root);
    if (error != 0) throw tIoError(error, MarkerHost(run));
}

// A folder given as the volume takes a series only while empty: what lies there would be read
// back as part of the copy.
bool EmptyOrMissing(const std::string& hostRoot) {
    std::error_code error;
    return !fs::exists(hostRoot, error) || fs::is_empty(hostRoot, error);
}

// Counter goes up once, before the loop, so a retry asks for the same volume number. The marker is
// written at once without the last flag; a series cut off in the middle therefore has no volume
// that claims to be its end.
int PrepareVolume(tVolumeRun& run) {
    ++run.Counter;
    for (;;) {
        if (!(run.Counter == 1 && run.CallerRun) && run.Folder.empty())
            ShowWarning("Vložte do mechaniky "_cp + std::string(1, run.Drive) + ":" + " disketu " + Number(run.Counter));
        std::string host = HostRoot(run);
        if (CopyVolumesIsDiskette(run.Drive)) {
            if (int error = ClearVolume(host); error != 0) {
                if (AskAgain(error)) continue;
                return error;
            }
        }
        // Only drives A and B are cleared above; another place must be empty already, or the run
        // ends without writing to it.
        if (!CopyVolumesIsDiskette(run.Drive) && !EmptyOrMissing(host)) {
            ShowWarning("Složka "_cp + run.VolumeRoot() + " není prázdná, kopie nevznikla"_cp);
            return kTooSmall;
        }
        if (VolumeFreeBytes(host) < kNewVolumeFree) {
            if (AskYesNo(10, 10, "Tato disketa má malou kapacitu, vložit novou"_cp)) continue;
            return kTooSmall;
        }
        std::error_code error;
        fs::create_directories(host, error);
        // Volume 1 takes the cover note here, where GatherVolume looks for it, even when the
        // series grows longer.
        WriteMarker(run, false, run.Counter == 1 ? WaitingCoverNote() : "");
        return 0;
    }
}

void SetDate(const tHostFile& file, const timespec& date) {
    timespec times[2] = {date, date};
    ::futimens(file.Descriptor(), times);
}

int WriteFileToVolumes(tVolumeRun& run, const tCopyEntry& entry) {
    // The first volume is prepared with the first file, so an empty set touches no medium.
    if (run.Counter == 0)
        if (int result = PrepareVolume(run); result != 0) return result;
    tHostFile source;
    int opened = entry.HostSource.empty() ? source.Open(DataPath(entry.Name), O_RDONLY)
                                          : source.OpenHost(entry.HostSource, O_RDONLY);
    if (opened != 0) return opened;
    int64_t written = 0;
    // Each pass writes one volume's piece of the file. With 300000 bytes to write and 205000 free,
    // 200000 may be used: two chunks of 100000 go out, the free space less kKeptFree reaches 0 if
    // it falls by just the bytes written, and the next volume gets the rest, read from offset
    // 200000 and written at offset 0. On a volume already full the piece is empty, which adds
    // nothing when the series is joined.
    for (;;) {
        tHostFile target;
        std::string path = HostRoot(run) + "/" + Cp1250ToUtf8(entry.Name);
        if (int error = target.OpenHost(path, O_CREAT | O_TRUNC | O_WRONLY); error != 0) return error;
        int64_t onVolume = 0;
        while (written < entry.Size) {
            int64_t free = VolumeFreeBytes(HostRoot(run)) - kKeptFree;
            if (free <= 0) break;
            int64_t chunk = std::min({entry.Size - written, free, kPiece}), copied = 0;
            if (int error = target.CopyRangeFrom(source, written, chunk, onVolume, copied); error != 0) return error;
            // The source ended before the size measured for it; without this check the loop would
            // go round without progress.
            if (copied == 0) return kErrReadPastEnd;
            written += copied;
            onVolume += copied;
        }
        // Each piece gets the date of the whole file, so the joined file ends up with it whichever
        // volume came last.
        SetDate(target, entry.Modified);
        if (written >= entry.Size) return 0;
        ShowWarning("Vyjměte z mechaniky "_cp + std::string(1, run.Drive) + ":" + " disketu serie " + run.Series + " " +
                    Number(run.Counter));
        if (int result = PrepareVolume(run); result != 0) return result;
    }
}

// The volume's marker checked against the series: 0, or 2 / 21 / 77 after the user gave up.
int CheckVolume(tVolumeRun& run, bool& last) {
    ++run.Counter;
    for (;;) {
        if (!(run.Counter == 1 && run.CallerRun) && run.Folder.empty())
            ShowWarning("Vložte do mechaniky "_cp + std::string(1, run.Drive) + ":" + " disketu číslo "_cp + Number(run.Counter));
        int64_t free = VolumeFreeBytes(HostRoot(run));
        // A write-protected diskette gives -19 and can still be read, so just the missing medium
        // stops this step.
        if (free == -kNoMedium) {
            if (AskAgain(kNoMedium)) continue;
            return kNoMedium;
        }
        // The marker's name carries the number, so volume 2 put in for volume 3 has no
        // __ORVENA.003 and is turned down here.
        std::optional<tMarker> marker = ReadMarker(MarkerHost(run));
        if (!marker) {
            ShowWarning("Toto není disketa "_cp + Number(run.Counter));
            if (AskYesNo(10, 10, "Spletli jste se")) continue;
            return kErrFileMissing;
        }
        if (marker->Code != run.Code) {
            ShowWarning("Toto je disketa z dávky "_cp + marker->Code);
            if (AskYesNo(10, 10, "Spletli jste se")) continue;
            return kTooSmall;
        }
        // The first volume sets the series for the run; the comparison below can fail from volume
        // 2 on.
        if (run.Counter == 1) run.Series = marker->Series;
        if (marker->Series != run.Series) {
            ShowWarning("Toto je disketa serie "_cp + marker->Series);
            if (AskYesNo(10, 10, "Spletli jste se")) continue;
            return kTooSmall;
        }
        last = marker->Last;
        return 0;
    }
}

// The volume's files appended to those of the work folder, so that the pieces of a split file
// join; only regular files of plain names count (tCopiedNames), anything else refuses the series.
int GatherVolume(const tVolumeRun& run, const std::string& work, std::string& coverNote) {
    std::optional<tMarker> marker = ReadMarker(MarkerHost(run));
    if (run.Counter == 1 && marker) coverNote = marker->CoverNote;
    std::error_code error;
    tCopiedNames names;
    for (const auto& entry : fs::directory_iterator(HostRoot(run), error)) {
        std::string name = entry.path().filename().string(), programName;
        if (!names.Accept(name, programName)) return kVolumesRefused;
        if (UpperCz(name.substr(0, 8)) == "__ORVENA") continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            ShowWarning("Kopie je poškozená "_cp + programName);
            return kVolumesRefused;
        }
        tHostFile source, target;
        if (int e = source.OpenHost(entry.path().string(), O_RDONLY); e != 0) return e;
        // Opened without O_TRUNC, since the file may already hold pieces from earlier volumes. The
        // new piece starts at the present end: after 200000 bytes from volume 1, the rest goes in
        // at offset 200000.
        if (int e = target.OpenHost(work + "/" + name, O_CREAT | O_WRONLY); e != 0) return e;
        int64_t end = target.Size(), copied = 0;
        if (int e = target.CopyRangeFrom(source, 0, info.st_size, end, copied); e != 0) return e;
        SetDate(target, info.st_mtim);
    }
    // A volume folder that could not be opened gives an empty listing, so the error is looked at
    // after the loop.
    return error ? ErrorOfMedium(error.value()) : 0;
}

}  // namespace

void SetVolumeSpace(tVolumeSpace space) { SpaceHook() = std::move(space); }

int64_t VolumeFreeBytes(const std::string& hostRoot) {
    if (SpaceHook()) return SpaceHook()(hostRoot);
    struct statvfs info {};
    if (::statvfs(hostRoot.c_str(), &info) != 0) return -ErrorOfMedium(errno);
    if (info.f_flag & ST_RDONLY) return -kWriteProtected;
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

std::string tVolumeRun::VolumeRoot() const {
    std::string folder = Folder.empty() ? "\\" : Folder;
    if (folder.back() != '\\') folder += '\\';
    return std::string(1, Drive) + ":" + folder;
}

int CopyToVolumes(tVolumeRun& run, const std::vector<tCopyEntry>& entries) {
    run.Counter = 0;
    try {
        for (const tCopyEntry& entry : entries)
            if (int result = WriteFileToVolumes(run, entry); result != 0) return result;
        if (run.Counter == 0) return 0;
        // The cover note goes with a series of one volume only; a longer one leaves it waiting.
        std::string coverNote = run.Counter == 1 ? WaitingCoverNote() : "";
        WriteMarker(run, true, coverNote);
        if (!coverNote.empty()) {
            KeepMarkerThroughPowerCut(run);
            DeleteFiles(DataPath(kCoverNoteFile));
        }
    } catch (const tIoError& error) {
        return error.Code;
    }
    return 0;
}

int RestoreFromVolumes(tVolumeRun& run) {
    tRestoreLocks locks;  // before the work folder: every restore's folder lies there only under them
    tScratchFolder work{fs::path(HostDataFolder()).parent_path().string() + "/" + kWorkPrefix + "XXXXXX"};
    // mkdtemp fills in the XXXXXX inside work.Path itself, so Path names the real folder from here
    // on.
    if (::mkdtemp(work.Path.data()) == nullptr) return ErrorNumberFromErrno(errno);
    run.Counter = 0;
    std::string coverNote;
    for (bool last = false; !last;) {
        if (int result = CheckVolume(run, last); result != 0) return result;
        if (int result = GatherVolume(run, work.Path, coverNote); result != 0) return result;
    }
    try {
        // The joined files now form one copy folder, so it gets the single marker such a folder
        // has: number 001, the last flag and the note of volume 1.
        WriteLine(work.Path + "/" + kMarkerName, MarkerLine(run.Series, true, run.Code, coverNote));
    } catch (const tIoError& error) {
        return error.Code;
    }
    tRestorePlan plan;
    // The restore runs only after the check has accepted the joined folder, because || stops at
    // the first failure.
    if (!VerifyCopyFolder(work.Path, run.Code, plan) || !RestoreVerifiedCopyUnderLocks(plan)) return kVolumesRefused;
    return 0;
}
