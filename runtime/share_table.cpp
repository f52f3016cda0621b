#include "runtime/share_table.h"

#include "platform/clock.h"
#include "platform/io_error.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>

tShareTable gShareTable{};

namespace {

constexpr int kBusyRetryMs = 500;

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
    if (int error = table.Open(folder + "FOT.tab", O_RDWR | O_CREAT)) return error;
    int64_t deadline = TheClock().MonotonicMs() + kBusyRetryMs;
    for (;;) {
        int error = table.TryLock();
        if (error != kErrSharingViolation || TheClock().MonotonicMs() >= deadline) {
            if (error != 0) table.Close();
            return error;
        }
        TheClock().SleepMs(1);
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
    if (got == 0) {
        // A table that did not exist yet: it starts blank.
        gShareTable.fill(FreeShareEntry());
        int error = WriteShareTable(table);
        usable = error == 0;
        // A part of a table would stop every later lock: the next one creates it again.
        if (!usable) table.Truncate(0);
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

int WriteShareTable(const tHostFile& table) { return table.WriteAt(gShareTable.data(), sizeof gShareTable, 0); }
