#include "runtime/share_table.h"

#include "platform/clock.h"
#include "platform/host_path.h"
#include "platform/io_error.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>

tShareTable gShareTable{};

namespace {

// The table's bytes as this workstation last read them under its exclusive use: what a failed
// write puts back.
std::string gShareTableOnDisk;

constexpr int kBusyRetryMs = 500;
// Another workstation holds the table for one read and write, some microseconds: it is asked
// for again after a few microseconds, then less and less often while it stays busy.
constexpr int64_t kFirstPauseUs = 5;
constexpr int64_t kLongestPauseUs = 200;

// Where each folder's table lies on the host, found once: resolving the name again for every
// lock would cost more system calls than the lock itself. A table that is no longer there
// (removed, renamed, or the drive mapped anew) is looked for again, and created when missing.
struct tKnownTable {
    std::string HostPath;
    int DriveTableVersion = 0;
};
std::map<std::string, tKnownTable> gKnownTables;  // by the program's folder

int OpenTableFile(tHostFile& table, const std::string& folder) {
    auto known = gKnownTables.find(folder);
    if (known != gKnownTables.end() && known->second.DriveTableVersion == DriveTableVersion() &&
        table.OpenHost(known->second.HostPath, O_RDWR) == 0)
        return 0;
    if (int error = table.Open(folder + "FOT.tab", O_RDWR | O_CREAT)) return error;
    // A folder named from the current folder may name another one the next time.
    if (IsAbsoluteProgramPath(folder)) gKnownTables[folder] = {table.HostPath(), DriveTableVersion()};
    return 0;
}

}  // namespace

tShareEntry FreeShareEntry() { return MakeShareEntry("            ", "    ", ' '); }

tShareEntry MakeShareEntry(const std::string& name12, const std::string& user4, char mode) {
    tShareEntry entry;
    entry.NameLength = 12;
    std::memset(entry.Name, ' ', 12);
    std::memcpy(entry.Name, name12.data(), std::min<std::size_t>(name12.size(), 12));
    entry.UserLength = 4;
    std::memset(entry.User, ' ', 4);
    std::memcpy(entry.User, user4.data(), std::min<std::size_t>(user4.size(), 4));
    entry.ModeLength = 1;
    entry.Mode = mode;
    return entry;
}

bool IsFree(const tShareEntry& entry) { return entry.Name[0] == ' '; }

std::string EntryName(const tShareEntry& entry) { return std::string(entry.Name, 12); }

std::string EntryUser(const tShareEntry& entry) { return std::string(entry.User, 4); }

int OpenShareTable(tHostFile& table, const std::string& folder) {
    if (int error = OpenTableFile(table, folder)) return error;
    int64_t deadline = TheClock().MonotonicMs() + kBusyRetryMs;
    for (int64_t pauseUs = kFirstPauseUs;; pauseUs = std::min(2 * pauseUs, kLongestPauseUs)) {
        int error = table.TryLock();
        if (error != kErrSharingViolation || TheClock().MonotonicMs() >= deadline) {
            if (error != 0) table.Close();
            return error;
        }
        TheClock().SleepUs(pauseUs);
    }
}

namespace {

// Whether the bytes can be a share table's entry: a free one, or one of a lock.
bool Readable(const tShareEntry& entry) {
    if (IsFree(entry)) return true;
    return entry.NameLength == 12 && entry.UserLength == 4 && entry.ModeLength == 1 &&
           (entry.Mode == 'R' || entry.Mode == 'W');
}

}  // namespace

int ReadShareTable(const tHostFile& table, bool& usable) {
    usable = false;
    tShareTable read;
    std::size_t got = 0;
    if (int error = table.ReadAt(read.data(), sizeof read, 0, got)) return error;
    gShareTableOnDisk.assign(reinterpret_cast<const char*>(read.data()), got);
    if (got == 0) {
        // A table that did not exist yet: it starts blank. A write that fails leaves none, and
        // the next lock creates it again.
        gShareTable.fill(FreeShareEntry());
        int error = WriteShareTable(table);
        usable = error == 0;
        return error;
    }
    // A short table is read as the older 23-entry form is: the entries it holds, the rest
    // free; the next write stores all 99. A part of an entry at its end counts as free.
    std::size_t entries = got / sizeof(tShareEntry);
    for (std::size_t i = entries; i < read.size(); ++i) read[i] = FreeShareEntry();
    if (!std::all_of(read.begin(), read.end(), Readable)) return kErrShareTableDamaged;
    gShareTable = read;
    usable = true;
    return got == sizeof read ? 0 : kErrReadPastEnd;
}

int WriteShareTable(const tHostFile& table) {
    int error = table.WriteAt(gShareTable.data(), sizeof gShareTable, 0);
    if (error == 0) {
        gShareTableOnDisk.assign(reinterpret_cast<const char*>(gShareTable.data()), sizeof gShareTable);
        return 0;
    }
    // A write cut short (a full disk) may have left part of the new table: an entry that was
    // never granted, or a blank table's start. The bytes read go back over it, which needs no
    // room, and only what the write added past them is cut: no entry that stood is lost.
    table.WriteAt(gShareTableOnDisk.data(), gShareTableOnDisk.size(), 0);
    table.Truncate(static_cast<int64_t>(gShareTableOnDisk.size()));
    return error;
}
