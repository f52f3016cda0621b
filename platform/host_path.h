#pragma once
// The program keeps Windows-style paths ("par\okna2.par", "D:\DATA\sk03.dta"); they become host
// paths only here, at the system call. A drive letter goes through the drive table, "\" becomes
// "/", and each existing name is found regardless of case (the exact spelling first), because
// the suite spells one file as sk03.dta in one place and SK03.DTA in another. A name that does
// not exist keeps the spelling the program gave, so new files are created as named. What a
// folder holds is remembered, so that a folder of thousands of files is not read at each name.
// On a local file system the kernel tells every change of the folder's names, by this process
// or any other, and the remembered names take each in before they answer: a name another
// workstation creates, renames or removes counts at once, whatever the timing, and costs only
// itself. Elsewhere (a network file system, which tells only this machine's changes) the names
// are read again once the folder's modification time changes, and this process's own changes
// are told to them instead (tOwnNameChange).
//
// The drive table is read from the file named by RAVORO_DRIVES (default /etc/ravoro/drives.conf):
// lines "D=/srv/orvena" (or "D:=/srv/orvena", the letter in either case, blanks around "=" and at
// the end ignored) map a drive letter to a host folder, "\=/srv/root" maps paths that begin
// with "\" but name no drive; lines starting with # are comments. Host folders are absolute:
// a relative one or "~" is refused, not guessed at. A drive the table does not list does not
// exist: every call on a path there fails (error 3) and its first use is reported by name. Only
// without a table file (the default one missing) does every drive map to "/".
// A file named by RAVORO_DRIVES that does not exist, and each line that cannot be used, is a
// problem the program reports at its start (DriveTableProblems) before it touches any file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

std::string MapHostPath(const std::string& programPath);   // code page 1250 in, UTF-8 out

void SetDriveRoot(char drive, const std::string& hostFolder);  // drive '\\' for drive-less roots
void LoadDriveTable(const std::string& settingsFile);
std::vector<std::string> DriveTableProblems();  // of the table in use; empty when it is sound
std::string DriveTableLetters();  // the drive letters the table names, A to Z in order
void ResetDriveTable();                                       // back to the settings file's table
// Changes with every change of the drive table: a host path kept from before may name a file
// of another folder.
int DriveTableVersion();
// Whether a file or folder whose modification time is modifiedNs (from the epoch), as just
// read, changed long enough ago that its next change, by any workstation, gets another
// modification time. File systems stamp changes with a clock that ticks in steps, so a change
// within the step of the one before leaves the time as it was: what is read of a file once its
// time has settled may be kept while the time stays, what was read before may not.
bool ChangeSettled(int64_t modifiedNs);
// Whether a program path names the same file whatever the current folder (a drive or "\").
bool IsAbsoluteProgramPath(const std::string& programPath);
// The folder of a host path with its "/", '' for a bare name.
std::string HostFolderOf(const std::string& hostPath);

// A folder's identity and last change, as the system tells them.
struct tHostFolderStamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t ModifiedNs = 0;
    bool operator==(const tHostFolderStamp&) const = default;
};

// The names a host folder holds (UTF-8, "." and ".." among them, in no order) that begin with
// head, its ASCII letters in either case: from what MapHostPath remembers of the folder while
// that still holds, else read again; none when the folder cannot be read. hostFolder ends with
// "/", or is '' for the current folder. Only the names asked for are copied out, so that a look
// for a few in a folder of thousands costs little.
using tHostFolderNames = std::optional<std::vector<std::string>>;
tHostFolderNames HostFolderNames(const std::string& hostFolder, std::string_view head = {});

// A change that this process makes to the names of a folder (a create, rename or removal),
// told to what MapHostPath remembers of a folder whose changes the kernel does not tell, so that
// it stays good without reading the folder again: a data folder of thousands of files would
// otherwise be read at each new name. Made just before the call: the folder's stamp then still
// being the remembered one shows that nobody else changed it meanwhile; after the call
// succeeded, Note each name it made or took away. A change of another workstation before the
// stamp shows in it, and the folder is read again; one that lands between the stamp and the
// folder's time after the call is taken for part of this change and goes unseen until the
// folder changes again (a name then created in another spelling makes a twin). Measured on
// ext4 without watches: 3 to 5 % of another process's creates within 20 us of an own change.
// Where the kernel tells the changes, it tells this process's own too, and this costs nothing.
class tOwnNameChange {
public:
    explicit tOwnNameChange(const std::string& hostPath);  // the folder of the path
    ~tOwnNameChange();
    tOwnNameChange(const tOwnNameChange&) = delete;
    tOwnNameChange& operator=(const tOwnNameChange&) = delete;
    void Note(const std::string& hostPath, bool exists);  // a name of that folder, after the call

private:
    std::string Folder;
    tHostFolderStamp Before;
    bool Stamped = false;
    std::vector<std::pair<std::string, bool>> Names;
};

// While it lives, the names of one folder are read once and HostFolderNames answers from them:
// for a run of several steps that each look for what a run cut off by a crash left, which
// exists before the run starts, so none of them need read the folder again. Where the kernel
// tells the folder's changes, the names follow every change as at any other time; elsewhere
// they follow only this process's own (tOwnNameChange), whatever other workstations do
// meanwhile: names of others that arrive then belong to their running work, which the steps
// must leave alone.
class tPinnedFolderNames {
public:
    explicit tPinnedFolderNames(const std::string& hostFolder);
    ~tPinnedFolderNames();
    tPinnedFolderNames(const tPinnedFolderNames&) = delete;
    tPinnedFolderNames& operator=(const tPinnedFolderNames&) = delete;

private:
    std::string Folder;
};
