#include "runtime/file_helpers.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "runtime/host_copy.h"
#include "runtime/host_file.h"
#include "runtime/outside_names.h"
#include "runtime/text_format.h"
#include "runtime/wait_window.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <linux/falloc.h>
#include <limits>
#include <memory>
#include <pthread.h>
#include <string_view>
#include <system_error>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A file in use is waited for, but not for ever: a file that stays busy this many tries is
// given up (the caller sees the error).
constexpr int kBusyTries = 100;

using tEntry = tFolderEntry;

std::string FolderPart(const std::string& mask) {
    std::size_t cut = mask.find_last_of("\\:");
    std::string folder = cut == std::string::npos ? std::string() : mask.substr(0, cut + 1);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::string NamePart(const std::string& mask) {
    std::size_t cut = mask.find_last_of("\\:");
    return cut == std::string::npos ? mask : mask.substr(cut + 1);
}

// Which names of a folder a listing wants: those that begin with Head (blind to case; plain
// ASCII, so that it is the same in UTF-8), and of them those that Takes takes (the name in code
// page 1250), when given. Only those are looked up: what is remembered of the folder gives the
// names with the head without going through the others, and a data folder holds thousands.
struct tNameFilter {
    std::string Head;
    std::function<bool(const std::string&)> Takes;
};

std::vector<tEntry> ReadFolder(const std::string& programFolder, const tNameFilter& filter = {}) {
    std::vector<tEntry> entries;
    std::string host = programFolder.empty() ? "" : MapHostPath(programFolder);
    if (!host.empty() && host.back() != '/') host += '/';
    tHostFolderNames names = HostFolderNames(host, filter.Head);
    if (!names) return entries;
    for (const std::string& hostName : *names) {
        std::string name;
        if (!NameInCodePage(hostName, name)) continue;  // no program path names it
        if (filter.Takes && !filter.Takes(name)) continue;
        struct stat info {};
        if (::stat((host.empty() ? hostName : host + hostName).c_str(), &info) != 0) continue;
        entries.push_back({std::move(name), S_ISDIR(info.st_mode), info.st_size, info.st_mtime});
    }
    return entries;
}

// The plain ASCII start of a name mask, before its first wildcard: every name it matches begins
// with it ("x.*" also matches "x").
std::string HeadOf(const std::string& pattern) {
    std::size_t size = pattern.ends_with(".*") ? pattern.size() - 2 : pattern.size();
    std::size_t end = 0;
    while (end < size && pattern[end] != '*' && pattern[end] != '?' && pattern[end] != '#' &&
           static_cast<unsigned char>(pattern[end]) < 0x80)
        ++end;
    return pattern.substr(0, end);
}

tNameFilter MaskFilter(const std::string& pattern) {
    return {HeadOf(pattern), [pattern](const std::string& name) { return MaskMatches(pattern, name); }};
}

bool IsPlainName(const std::string& pattern) { return pattern.find_first_of("*?") == std::string::npos; }

bool MatchFrom(const std::string& mask, std::size_t m, const std::string& name, std::size_t n) {
    while (m < mask.size()) {
        if (mask[m] == '*') {
            for (std::size_t k = n; k <= name.size(); ++k)
                if (MatchFrom(mask, m + 1, name, k)) return true;
            return false;
        }
        if (n >= name.size() || (mask[m] != '?' && mask[m] != name[n])) return false;
        ++m;
        ++n;
    }
    return n == name.size();
}

// A text that equals the beginning of another counts as equal to it.
bool SortsBefore(const std::string& a, const std::string& b) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return false;
}

// Straight insertion by the text nameOf gives, so equal entries keep the order the folder gave
// them.
template <class T, class NameOf>
void InsertionSort(std::vector<T>& items, NameOf nameOf) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        T item = std::move(items[i]);
        std::size_t j = i;
        while (j > 0 && SortsBefore(nameOf(item), nameOf(items[j - 1]))) {
            items[j] = std::move(items[j - 1]);
            --j;
        }
        items[j] = std::move(item);
    }
}

int FillSlots(std::vector<std::string> texts, void* slots, int size) {
    InsertionSort(texts, [](const std::string& text) -> const std::string& { return text; });
    auto bytes = static_cast<unsigned char*>(slots);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        unsigned char* slot = bytes + i * static_cast<std::size_t>(size);
        std::size_t length = texts[i].size();
        slot[0] = static_cast<unsigned char>(length);
        std::copy(texts[i].begin(), texts[i].end(), slot + 1);
    }
    return static_cast<int>(texts.size());
}

std::string CutEntryText(std::string text, int size) {
    std::size_t limit = std::min<std::size_t>(100, static_cast<std::size_t>(std::max(size - 1, 0)));
    if (text.size() > limit) text.resize(limit);
    return text;
}

// The "#" places of a mask: an entry is taken only when its characters there are digits.
struct tDigitPlaces {
    std::size_t First = 0;
    std::size_t Count = 0;
    bool Accepts(const std::string& name) const {
        if (Count == 0) return true;
        if (name.size() < First + Count) return false;
        for (std::size_t i = First; i < First + Count; ++i)
            if (name[i] < '0' || name[i] > '9') return false;
        return true;
    }
};

tDigitPlaces FindDigitPlaces(const std::string& namePart) {
    tDigitPlaces places;
    std::string head = namePart.substr(0, 11);
    std::size_t first = head.find('#');
    if (first == std::string::npos) return places;
    places.First = first;
    for (std::size_t i = first; i < head.size(); ++i)
        if (head[i] == '#') ++places.Count;
    return places;
}

std::string HashesToQuestionMarks(std::string mask) {
    for (char& c : mask)
        if (c == '#') c = '?';
    return mask;
}

enum class tListed { Files, FilesAndEmptyOnes, Folders };

// The first max entries of the mask's folder that match it, digit places included: files (by
// default only non-empty ones), or folders other than "." and "..".
std::vector<tEntry> MatchingEntries(const std::string& mask, tListed listed, int max) {
    std::string pattern = NamePart(mask);
    tDigitPlaces digits = FindDigitPlaces(pattern);
    pattern = HashesToQuestionMarks(pattern);
    std::vector<tEntry> found;
    tNameFilter matches{HeadOf(pattern),
                        [&](const std::string& name) { return MaskMatches(pattern, name) && digits.Accepts(name); }};
    for (tEntry& entry : ReadFolder(FolderPart(mask), matches)) {
        if (static_cast<int>(found.size()) >= max) break;
        bool kindFits = listed == tListed::Folders ? entry.IsFolder && entry.Name != "." && entry.Name != ".."
                                                   : !entry.IsFolder && (entry.Size != 0 || listed == tListed::FilesAndEmptyOnes);
        if (kindFits) found.push_back(std::move(entry));
    }
    return found;
}

// Copies the open source into a new file beside dstHost and renames it over dstHost, so the
// target is either the old file or the whole new one. Source date kept when asked.
int CopyIntoPlace(const tHostFile& source, const std::string& dstHost, bool keepDate) {
    tReplacementFile target;
    if (int error = target.CreateForHost(dstHost)) return error;
    if (int error = target.AppendCopyOf(source)) return error;
    struct stat info {};
    if (keepDate && fstat(source.Descriptor(), &info) == 0) {
        if (int error = target.Flush()) return error;  // a later write would change the date again
        struct timespec times[2] = {info.st_atim, info.st_mtim};
        futimens(target.File().Descriptor(), times);
    }
    return target.Commit();
}

std::vector<pid_t> gHiddenChildren;

void ReapHiddenChildren() {
    std::erase_if(gHiddenChildren, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// The thread freeing a held content: started and joined by the program's one thread only, and
// touching nothing but the descriptor, the offsets and the outcome handed to it. A fork waits for
// it first (it only frees a step or closes a descriptor, a few milliseconds), so that no child
// inherits a handle to a thread it has not got: the child would wait for it in vain at its exit.
class tBackgroundReleaser {
public:
    ~tBackgroundReleaser() { Join(); }
    void Join() {
        if (Worker.joinable()) Worker.join();
    }
    template <typename Task>
    void Start(Task task) {
        Join();
        static const bool forksWait = ::pthread_atfork(JoinBeforeFork, nullptr, nullptr) == 0;
        if (!forksWait) throw std::system_error(ENOMEM, std::generic_category(), "pthread_atfork");
        Worker = std::thread(std::move(task));
    }

private:
    std::thread Worker;
    static void JoinBeforeFork();
};

tBackgroundReleaser& Releaser() {
    static tBackgroundReleaser releaser;
    return releaser;
}

void tBackgroundReleaser::JoinBeforeFork() { Releaser().Join(); }

}  // namespace

uint32_t DosDateTime(time_t moment) {
    struct tm local {};
    localtime_r(&moment, &local);
    int year = std::max(local.tm_year + 1900 - 1980, 0);
    uint32_t date = static_cast<uint32_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    uint32_t time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

int CopyHostFile(const std::string& srcHost, const std::string& dstHost) {
    tHostFile source;
    if (int error = source.OpenHost(srcHost, O_RDONLY | O_NOFOLLOW)) return error;
    return CopyIntoPlace(source, dstHost, true);
}

tHeldContent::tHeldContent(const tHostFile& open, int64_t step)
    : Fd(open.IsOpen() ? ::fcntl(open.Descriptor(), F_DUPFD_CLOEXEC, 0) : -1), Step(step), Host(open.HostPath()) {}

tHeldContent::~tHeldContent() {
    if (FreedUpTo > 0) {
        Releaser().Join();  // the last step's outcome, written into this object
        if (Punched) RemoveHostName(Host);
    }
    if (Fd >= 0) ::close(Fd);
}

// Each step on a descriptor of its own, which its thread closes: the file's pages stay while
// this one is open.
void tHeldContent::FreeBefore(int64_t offset) {
    int64_t end = offset / Step * Step;
    if (Fd < 0 || end <= FreedUpTo) return;
    Releaser().Join();  // the step before, and whether the file system took it
    if (Refused) return;
    int fd = ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    try {
        Releaser().Start([fd, from = FreedUpTo, size = end - FreedUpTo, punched = &Punched, refused = &Refused] {
            if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from, size) == 0) {
                *punched = true;
            } else {
                *refused = true;
            }
            ::close(fd);
        });
        FreedUpTo = end;
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to be had: the pages go with the release, as before
    }
}

// The close of a read-only descriptor has no error to tell, and the close of the reading owner
// never told one either: its result is left.
void tHeldContent::ReleaseInBackground() {
    FreedUpTo = 0;  // the name is gone already; Start joins the last step
    if (Fd < 0) return;
    try {
        Releaser().Start([fd = Fd] { ::close(fd); });
        Fd = -1;
    } catch (const std::system_error&) {
        // No thread to be had: the destructor closes it here.
    }
}

void tHeldContent::ReleaseInBackground(std::deque<tHeldContent>& contents) {
    std::vector<int> fds;
    for (tHeldContent& content : contents)
        if (content.Fd >= 0) fds.push_back(content.Fd);
    if (fds.empty()) return;
    try {
        Releaser().Start([fds] {
            for (int fd : fds) ::close(fd);
        });
        for (tHeldContent& content : contents) content.Fd = -1;
    } catch (const std::system_error&) {
        // No thread to be had: their destructors close them here.
    }
}

void WaitForBackgroundReleases() { Releaser().Join(); }

bool MaskMatches(const std::string& mask, const std::string& name) {
    std::string m = UpperCz(mask), n = UpperCz(name);
    if (MatchFrom(m, 0, n, 0)) return true;
    return m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0 && n.find('.') == std::string::npos &&
           MatchFrom(m.substr(0, m.size() - 2), 0, n, 0);
}

int64_t FileLength(const std::string& name) {
    for (int tries = 1;; ++tries) {
        tHostFile file;
        int error = file.Open(name, O_RDONLY);
        if (error == 0) return file.Size();
        if (error != kErrSharingViolation || tries >= kBusyTries) return -error;
        ShowTimedMessage("Err" + IntToStrW(error, 5) + " " + name, 100);
    }
}

tFileStamp FileStamp(const std::string& name) {
    struct stat status {};
    if (::stat(MapHostPath(name).c_str(), &status) != 0) return {};
    return {status.st_size, int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

int CopyFile(const std::string& src, const std::string& dst) {
    if (FileLength(src) < 0) return 0;
    tHostFile source;
    if (int error = source.Open(src, O_RDONLY)) return error;
    std::string dstHost = MapHostPath(dst);
    int error = CopyIntoPlace(source, dstHost, true);
    if (error == kErrFolderMissing) {
        MakeDirPath(dst);
        error = CopyIntoPlace(source, MapHostPath(dst), true);
    }
    return error;
}

int AppendFile(const std::string& src, const std::string& dst) {
    if (FileLength(src) <= 0) return 0;
    int result = 0;
    {
        tHostFile source, target;
        result = source.Open(src, O_RDONLY);
        if (result == 0)
            result = FileLength(dst) > 0 ? target.Open(dst, O_WRONLY | O_APPEND)
                                         : target.Open(dst, O_WRONLY | O_CREAT | O_TRUNC);
        int64_t copied = 0;
        if (result == 0) result = target.CopyRangeFrom(source, 0, std::numeric_limits<int64_t>::max(), target.Size(), copied);
        if (int closeError = target.Close(); result == 0) result = closeError;
    }
    // The suite clears the source's attributes after an append; here: it is writable again.
    std::string srcHost = MapHostPath(src);
    struct stat info {};
    if (::stat(srcHost.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR)) ::chmod(srcHost.c_str(), info.st_mode | S_IWUSR);
    return result;
}

int ReplaceFile(const std::string& src, const std::string& dst) {
    if (src.find('?') != std::string::npos) return 0;
    std::string srcHost = MapHostPath(src);
    for (int tries = 1;; ++tries) {
        std::string dstHost = MapHostPath(dst);
        bool renamed = RenameHostName(srcHost, dstHost) == 0;
        bool otherFileSystem = !renamed && errno == EXDEV;
        int error = renamed ? 0 : ErrorNumberOfLastCall(dstHost);
        if (otherFileSystem) {
            // Another file system: the copy lands beside the target and takes its place at once.
            tHostFile source;
            error = source.Open(src, O_RDONLY);
            if (error == 0) error = CopyIntoPlace(source, dstHost, true);
            if (error == 0) RemoveHostName(srcHost);
        }
        if (error == 0) return 0;
        if (error != kErrSharingViolation) {
            Messages().ShowWarning("Err. " + IntToStrW(error, 5) + " při přejmenování na souboru "_cp + dst);
            return error;
        }
        if (tries >= 11) {
            Messages().ShowWarning("Soubor "_cp + dst + " nelze zrušit "_cp + IntToStrW(error, 4));
            return error;
        }
        ShowTimedMessage("Soubor "_cp + dst + " není volný - err "_cp + IntToStrW(error, 4), 1000);
    }
}

namespace {

// A folder is no file to delete: left as a missing file is.
void DeleteOneFile(const std::string& name) {
    for (int tries = 1;; ++tries) {
        std::string host = MapHostPath(name);
        int error = RemoveHostName(host) == 0 ? 0 : errno == EISDIR ? kErrFileMissing : ErrorNumberOfLastCall(host);
        if (error == 0 || error == kErrFileMissing || error == kErrFolderMissing) break;
        ShowTimedMessage("Soubor "_cp + name + " není volný při errasse - err "_cp + IntToStrW(error, 4), 100);
        if (error != kErrSharingViolation || tries >= kBusyTries) break;
    }
}

}  // namespace

void DeleteFiles(const std::string& mask) {
    std::string folder = FolderPart(mask);
    std::string pattern = NamePart(mask);
    // A hidden name (a run's own temporary) is never taken, by its name or by a mask. A plain
    // name is removed as it stands: the folder may hold thousands of other files.
    if (pattern.empty() || pattern[0] == '.') return;
    if (IsPlainName(pattern)) return DeleteOneFile(mask);
    for (const tEntry& entry : ReadFolder(folder, MaskFilter(pattern)))
        if (!entry.IsFolder && entry.Name[0] != '.') DeleteOneFile(folder + entry.Name);
}

void MakeDirPath(const std::string& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\' || i <= 2) continue;
        std::string folder = MapHostPath(path.substr(0, i));
        // A folder made for a copy is durable with it: a power cut would take the folder, and the
        // copy in it, while the run that made the copy goes on to drop what it holds.
        if (::mkdir(folder.c_str(), 0777) == 0) SyncHostFolder(HostFolderOf(folder));
    }
}

int MakeDurableDirPath(const std::string& path) {
    MakeDirPath(path);
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\' || i <= 2) continue;
        std::string host = MapHostPath(path.substr(0, i));
        while (!host.empty() && host.back() == '/') host.pop_back();
        if (int error = SyncHostFolder(HostFolderOf(host))) return error;
    }
    return 0;
}

int ListFiles(const std::string& mask, void* slots, int sizeAndKind, int max) {
    int kind = sizeAndKind / 10000;
    int size = sizeAndKind % 10000;
    std::vector<std::string> texts;
    for (const tEntry& entry : MatchingEntries(mask, tListed::Files, max)) {
        std::string text = entry.Name;
        if (kind == 1) {
            text += '|';
            text += FormatPic("@@@@@@@@@@@@", DosDateTime(entry.Modified));
        }
        texts.push_back(CutEntryText(text, size));
    }
    return FillSlots(std::move(texts), slots, size);
}

int ListDirs(const std::string& mask, void* slots, int size, int max) {
    std::vector<std::string> texts;
    for (const tEntry& entry : MatchingEntries(mask, tListed::Folders, max)) texts.push_back(CutEntryText(entry.Name, size));
    return FillSlots(std::move(texts), slots, size);
}

std::vector<tFolderEntry> ListFileEntries(const std::string& mask) {
    std::vector<tEntry> entries = MatchingEntries(mask, tListed::FilesAndEmptyOnes, std::numeric_limits<int>::max());
    InsertionSort(entries, [](const tEntry& entry) -> const std::string& { return entry.Name; });
    return entries;
}

std::vector<tFolderEntry> FolderEntries(const std::string& programFolder) { return ReadFolder(programFolder); }

std::vector<tFolderEntry> FolderEntries(const std::string& programFolder, const std::string& mask) {
    return ReadFolder(programFolder, MaskFilter(mask));
}

std::string DriveLetters() { return DriveTableLetters(); }

std::string ReadFirstLine(const std::string& name) {
    tHostFile file;
    int error = file.Open(name, O_RDONLY);
    std::string line;
    // Read up to the line end, however far: a pointer file names a folder, which is never cut.
    for (int64_t offset = 0; error == 0;) {
        char buffer[256];
        std::size_t got = 0;
        error = file.ReadAt(buffer, sizeof buffer, offset, got);
        std::string_view block(buffer, got);
        std::size_t end = block.find_first_of("\r\n");
        line.append(block.substr(0, end));
        if (error == 0 && (end != std::string_view::npos || got < sizeof buffer)) return line;
        offset += static_cast<int64_t>(got);
    }
    if (error == kErrSharingViolation) Messages().ShowMessage("Err" + IntToStrW(error, 5) + " " + name);
    return {};
}

int RunHidden(const std::string& program, const std::vector<std::string>& arguments) {
    ReapHiddenChildren();
    std::string file = program.find('\\') != std::string::npos ? MapHostPath(program) : Cp1250ToUtf8(program);
    std::vector<std::string> argv{file};
    for (const std::string& argument : arguments) argv.push_back(Cp1250ToUtf8(argument));
    pid_t pid = 0;
    int status = SpawnProgram(argv, pid);
    if (status != 0) return ErrorNumberFromErrno(status);
    gHiddenChildren.push_back(pid);
    TheClock().SleepMs(500);
    return 0;
}

void BeepInfo() { Messages().Beep(); }
