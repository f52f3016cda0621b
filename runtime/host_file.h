#pragma once
// One open host file, owned: the descriptor closes with the object. Opens take program paths
// (Windows-style, code page 1250) and return the program's error numbers, so the callers can
// show and test them as the suite does.
#include "runtime/whole_file_lock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tHostFile {
public:
    tHostFile() = default;
    ~tHostFile() { Close(); }
    tHostFile(tHostFile&& other) noexcept;
    tHostFile& operator=(tHostFile&& other) noexcept;
    tHostFile(const tHostFile&) = delete;
    tHostFile& operator=(const tHostFile&) = delete;

    // 0 or error number. A file that does not exist yet is created (O_CREAT) under its folder's
    // creation lock, its name looked up again, regardless of case, once the lock is held.
    int Open(const std::string& programPath, int flags, unsigned mode = 0666);
    int OpenHost(const std::string& hostPath, int flags, unsigned mode = 0666);
    int Close();                                                                 // 0 or error number
    bool IsOpen() const { return Fd >= 0; }
    int Descriptor() const { return Fd; }
    const std::string& HostPath() const { return Host; }

    int64_t Size() const;  // -1 when it cannot be told
    // Reads up to size bytes at offset; got receives the count. 0 or the error number.
    int ReadAt(void* buffer, std::size_t size, int64_t offset, std::size_t& got) const;
    int WriteAt(const void* buffer, std::size_t size, int64_t offset) const;  // short write = 101
    // Up to size bytes of source from offset from, written here at offset to, copied inside the
    // kernel where the file systems allow it; copied receives the count (less at the source's
    // end). 0 or the error number.
    int CopyRangeFrom(const tHostFile& source, int64_t from, int64_t size, int64_t to, int64_t& copied) const;
    int Truncate(int64_t size) const;
    // What was written into the file made durable (fsync). 0 or the error number.
    int Sync() const;
    // Starts the disk write of size bytes from offset and returns without waiting for it, so
    // that a later sync finds them on their way; size 0 runs to the file's end. Only a hint: a
    // failure shows at the sync.
    void StartWriteBack(int64_t offset, int64_t size) const;

    // Exclusive use between workstations: a write lock on the whole file, held by this open
    // file description until the close, so two opens in one process exclude each other and the
    // lock dies with a crashed process. Taken as whole_file_lock.h says: nothing waits while it
    // is held. TryLock gives 0 or 32 at once; WaitLock waits as for any lock, in the waiting
    // window after the reply time (left: tWaitLeft). Both give 33 where the lock server's locks
    // were lost meanwhile.
    int TryLock();
    int WaitLock();

private:
    int TakeLock(bool waitForOthers);
    int Fd = -1;
    std::string Host;
    tSharedLockMark LockMark;
};

int ErrorNumberOfLastCall(const std::string& hostPath = {});  // errno as the program's number
// Makes the names created, renamed or removed in a host folder durable: a rename is on the disk
// only once its folder is. 0 or the error number.
int SyncHostFolder(const std::string& hostFolder);
// Makes what was written into a host file in place durable. 0 or the error number.
int SyncHostFile(const std::string& hostPath);
// unlink and rename as the system calls (0, or -1 with errno), told to what MapHostPath
// remembers of the folders (tOwnNameChange): the program removes and renames its data and work
// files through them, so that no folder has to be read again after its own changes.
int RemoveHostName(const std::string& hostPath);
int RenameHostName(const std::string& fromHost, const std::string& toHost);
// Makes every content and every name of the file system that holds the open file or folder fd
// durable at once (syncfs): for many files, one wait for the disk instead of one each. 0 or the
// error number.
int SyncHostFileSystem(int fd, const std::string& hostPath);

// Every sync of the program goes through this layer, so that a test sees each one before it is
// made (the durable state a power cut would leave): a file's, a folder's (hostPath the folder)
// or a whole file system's. An empty function removes it.
enum class tSyncKind { File, Folder, FileSystem };
using tSyncHook = std::function<void(tSyncKind kind, int fd, const std::string& hostPath)>;
void SetSyncHook(tSyncHook hook);

class tBackgroundWriter;

// A new content for a file, streamed into a temporary beside it and put in its place at once,
// so a reader sees the old or the whole new content, never a part, and a crash leaves the old
// one. The temporary is created exclusively under a name of its own (two writers, or two
// processes of one pid namespace, never share one), synced and renamed over the target by
// Commit, which then syncs the folder, so that a power cut cannot take the rename back while
// the writes that followed it stay. An object destroyed without Commit removes its temporary
// and leaves the target as it was. Every whole-file rewrite of the program goes through it.
// The written bytes are sent on to the disk every few megabytes while the rest is still being
// written, so that the disk works alongside the writer and Commit's sync waits for the last
// few only.
class tReplacementFile {
public:
    tReplacementFile();
    ~tReplacementFile();
    tReplacementFile(const tReplacementFile&) = delete;
    tReplacementFile& operator=(const tReplacementFile&) = delete;

    int Create(const std::string& programPath);  // 0 or the error number
    int CreateForHost(const std::string& targetHost);
    // For a large file whose content is computed as it goes: the gathered blocks are written
    // on a thread of their own (tBackgroundWriter) while Append gathers the next. An Append
    // then returns the error of the block before; Flush and Commit wait for the last.
    void WriteBehind();
    // Appends at the end; bytes are gathered and written in large blocks.
    int Append(const void* bytes, std::size_t size);
    int Append(const std::string& bytes) { return Append(bytes.data(), bytes.size()); }
    int Flush();  // writes what Append gathered
    int AppendCopyOf(const tHostFile& source);  // the source's whole content at the end
    // size bytes of the source from offset from at the end, copied by the kernel where it can;
    // kErrReadPastEnd when the source ends before them.
    int AppendRange(const tHostFile& source, int64_t from, int64_t size);
    const tHostFile& File() const { return Temp; }  // the temporary, e.g. to set its date
    // 0 or the error number; on an error the target is untouched, but for one of the folder's
    // sync: the new content is then in place, and may not outlive a power cut.
    int Commit();
    // Commit without the sync, for a work file that every run builds afresh before reading it:
    // readers see the old or the whole new content all the same, but after a crash of the
    // system it may be short. Spares the wait for tens of megabytes to reach the disk.
    int CommitWorkFile();
    void Discard();

private:
    int WriteBlock();
    void StartWriteBack();
    int AppendFrom(const tHostFile& source, int64_t from, int64_t size, int64_t& copied);
    int PutInPlace(bool sync);
    tHostFile Temp;
    std::unique_ptr<tBackgroundWriter> Behind;  // after Temp: joined before it closes
    std::string TargetHost;
    std::string Pending;
    int64_t Written = 0;
    int64_t WriteBackFrom = 0;  // the bytes before it are on their way to the disk
};

// The temporaries a replacement of the file left when its process was killed before the rename:
// named after the file, so that the run that writes it removes them in its recovery, under the
// locks that keep any other writer of the file out, and nobody else's.
void RemoveReplacementLeftovers(const std::string& programPath);
// The names of those temporaries as a mask of file names (for a folder listing).
std::string ReplacementLeftoverMask(const std::string& fileName);
// The point at which a test stops a replacement: its temporary written, synced and closed, just
// before the rename over the target (host path). An empty function removes it.
using tReplacementHook = std::function<void(const std::string& targetHost)>;
void SetReplacementHook(tReplacementHook hook);

// Replaces the file's whole content at once through tReplacementFile. 0 or the error number.
int WriteFileAtomically(const std::string& programPath, const std::string& bytes);
// The whole content of a file; 0 or the error number of the open or the read.
int ReadWholeFile(const std::string& programPath, std::string& bytes);
// The lines of a text file, ended by CR LF or LF (the end marks dropped); 0 or the error number.
int ReadTextLines(const std::string& programPath, std::vector<std::string>& lines);
