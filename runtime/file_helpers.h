#pragma once
// File operations of the whole program on the shared data folder, where another workstation may
// hold a file for a moment. Names are program paths (Windows-style, code page 1250); results
// are the program's error numbers (2 missing file, 3 missing folder, 5 access denied, 32 in use).
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

class tHostFile;

// Size in bytes, or -(error number); the program's usual test whether a file exists.
int64_t FileLength(const std::string& name);
// The length and modification time of a file, to notice that another workstation wrote it; a
// missing file has the length -1.
struct tFileStamp {
    int64_t Length = -1;
    int64_t ModifiedNs = 0;
    bool operator==(const tFileStamp&) const = default;
};
tFileStamp FileStamp(const std::string& name);
int CopyFile(const std::string& src, const std::string& dst);    // dst gets src's bytes and date
int AppendFile(const std::string& src, const std::string& dst);
int ReplaceFile(const std::string& src, const std::string& dst);  // src takes dst's place
void DeleteFiles(const std::string& mask);

// The content of an open file kept past the file's deletion, for a large work file that a report
// reads and then deletes: the system frees a file's pages when its last descriptor closes, tens
// of milliseconds for a hundred megabytes, and that need not hold the user up. Made before the
// owner closes the file and DeleteFiles takes its name; ReleaseInBackground then hands the
// duplicate descriptor to a thread of its own, which only closes it. One such thread at a time:
// the next release, a fork and the program's exit wait for it (WaitForBackgroundReleases).
class tHeldContent {
public:
    // Nothing is held when the duplicate fails. step: see FreeBefore.
    explicit tHeldContent(const tHostFile& open, int64_t step = kFreeStep);
    // Not handed on (an exception left the owner): closed here, as before. A file with pages
    // already freed has lost those bytes, so its name goes too, as the finished run removes it.
    ~tHeldContent();
    tHeldContent(const tHeldContent&) = delete;
    tHeldContent& operator=(const tHeldContent&) = delete;
    // For a file read once from its start and deleted after: the pages before offset, which the
    // reader is done with, are freed on the same thread (a hole punched into the file, whole
    // steps at a time) while the reader goes on, so that little is left for the release. Those
    // bytes read as zeros from then on. A file system that cannot punch holes keeps them all.
    void FreeBefore(int64_t offset);
    void ReleaseInBackground();
    // Several contents, such as the files a switch of many renames replaced, closed in turn by
    // one thread.
    static void ReleaseInBackground(std::deque<tHeldContent>& contents);

    // The steps FreeBefore hands over, a multiple of the page size: large enough that a thread
    // per step costs nothing worth counting, small enough that the last, left to the release,
    // is soon freed.
    static constexpr int64_t kFreeStep = int64_t{16} << 20;

private:
    int Fd = -1;
    int64_t Step;
    std::string Host;
    int64_t FreedUpTo = 0;      // the pages before it are handed over to be freed
    // Set by the step's thread, read once it is joined: a hole was punched, or refused.
    bool Punched = false;
    bool Refused = false;
};
void WaitForBackgroundReleases();

// Every folder of the path (the last part is a file), each one made durable in its parent.
void MakeDirPath(const std::string& path);
// The same for a folder that is to keep a file through a power cut (the copy a run takes before
// it drops the records from their own file): the names of the folders that stood already are
// synced too, since one made earlier by the same run may not be on the disk yet, and a synced
// file whose folder's name is lost is lost with it. 0 or the error number.
int MakeDurableDirPath(const std::string& path);

// Sorted listings into the caller's fixed slots: max blocks of size bytes, each a length byte and
// at most size - 1 characters. sizeAndKind = kind * 10000 + size; kind 1 adds "|" and the
// last-write time as a 12-digit packed DOS date and time. "#" in the mask's name stands for a
// digit. The result is the number of slots filled.
int ListFiles(const std::string& mask, void* slots, int sizeAndKind, int max);
int ListDirs(const std::string& mask, void* slots, int size, int max);

// Every entry of a folder, "." and ".." included, in the order the system gives them; none when
// the folder cannot be read. '' is the current folder. A name that is no valid UTF-8 of the code
// page's characters is left out of this and every listing: no program path names it.
struct tFolderEntry {
    std::string Name;  // code page 1250
    bool IsFolder = false;
    int64_t Size = 0;
    time_t Modified = 0;
};
std::vector<tFolderEntry> FolderEntries(const std::string& programFolder);
// Only the entries whose names match the mask (a name mask as MaskMatches takes it, without a
// folder): only those are looked up.
std::vector<tFolderEntry> FolderEntries(const std::string& programFolder, const std::string& mask);
// Every file that matches the mask, empty ones too, in the order ListFiles gives their names: a
// fixed order, whatever order the system lists the folder in.
std::vector<tFolderEntry> ListFileEntries(const std::string& mask);

std::string DriveLetters();
std::string ReadFirstLine(const std::string& name);

// Starts an outside program without a window (no shell; the arguments go as they are), then
// pauses 500 ms. 0, or the error number of the start.
int RunHidden(const std::string& program, const std::vector<std::string>& arguments);
void BeepInfo();

// Windows-style name masks: "*" any run, "?" one character, case-blind; "x.*" also matches "x".
bool MaskMatches(const std::string& mask, const std::string& name);
