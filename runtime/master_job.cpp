#include "runtime/master_job.h"

#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>

tJobTable gJobTable{};
int gJobCacheMode = -1;

namespace {

tJobEntry EntryAt(const tJobTable& table, int slot) {
    tJobEntry entry;
    std::memcpy(&entry, table.data() + slot * sizeof(tJobEntry), sizeof entry);
    return entry;
}

void PutEntry(tJobTable& table, int slot, const tJobEntry& entry) {
    std::memcpy(table.data() + slot * sizeof(tJobEntry), &entry, sizeof entry);
}

std::string KeyOf(const tJobEntry& entry) { return std::string(entry.Key, std::min<int>(entry.KeyLength, 8)); }

std::string ValueOf(const tJobEntry& entry) {
    return std::string(entry.Value, std::min<int>(entry.ValueLength, 8));
}

int FindSlot(const tJobTable& table, const std::string& key) {
    for (int slot = 0; slot < kJobSlots; ++slot) {
        tJobEntry entry = EntryAt(table, slot);
        if (entry.KeyLength != 0 && KeyOf(entry) == key) return slot;
    }
    return -1;
}

std::string LookUp(const tJobTable& table, const std::string& key) {
    int slot = FindSlot(table, key);
    return slot < 0 ? std::string() : TrimRightBlanks(ValueOf(EntryAt(table, slot)));
}

// Stores key = value (both at most 8 characters, '' frees the slot); false when nothing changed.
bool Store(tJobTable& table, const std::string& key, const std::string& value) {
    int slot = FindSlot(table, key);
    if (slot >= 0) {
        tJobEntry entry = EntryAt(table, slot);
        if (value.empty()) {
            entry.KeyLength = 0;
        } else {
            entry.ValueLength = static_cast<uint8_t>(value.size());
            std::memcpy(entry.Value, value.data(), value.size());
        }
        PutEntry(table, slot, entry);
        return true;
    }
    if (value.empty()) return false;
    for (slot = 0; slot < kJobSlots; ++slot) {
        tJobEntry entry = EntryAt(table, slot);
        if (entry.KeyLength != 0) continue;
        std::string trimmed = TrimRightBlanks(value);
        entry.KeyLength = static_cast<uint8_t>(key.size());
        std::memset(entry.Key, ' ', 8);
        std::memcpy(entry.Key, key.data(), key.size());
        entry.ValueLength = static_cast<uint8_t>(trimmed.size());
        std::memset(entry.Value, ' ', 8);
        std::memcpy(entry.Value, trimmed.data(), trimmed.size());
        PutEntry(table, slot, entry);
        return true;
    }
    return false;
}

std::string CutTo8(const std::string& text) { return text.substr(0, 8); }

std::string ValueToStore(const std::string& value) {
    return value.find_first_not_of(' ') == std::string::npos ? std::string() : CutTo8(value);
}

void WidenLegacy(const std::string& file) {
    if (FileLength(file) != kLegacyJobTableBytes) return;
    tHostFile job;
    if (job.Open(file, O_RDWR) != 0) return;
    std::string zeros(kJobTableBytes - kLegacyJobTableBytes, '\0');
    job.WriteAt(zeros.data(), zeros.size(), kLegacyJobTableBytes);
}

// Reads a table; a missing or unreadable file reads as an empty table.
void ReadTable(const std::string& file, tJobTable& table) {
    table.fill(0);
    tHostFile job;
    if (job.Open(file, O_RDONLY) != 0) return;
    std::size_t got = 0;
    job.ReadAt(table.data(), table.size(), 0, got);
}

// One read-modify-write of a master.job. The whole-file lock keeps two of our workstations
// from losing each other's change; the suite's other programs do not take it. Nothing under it
// waits (whole_file_lock.h): a write refused for a lease that ran out under it is made again
// from a new read, after the lock was let go.
int UpdateTable(const std::string& file, tJobTable& table, const std::string& key, const std::string& value,
                bool reportBusy) {
    for (;;) {
        tHostFile job;
        // Opened without truncation, so a workstation that creates the file at the same moment
        // cannot wipe what another one just stored.
        int error = job.Open(file, O_RDWR | O_CREAT);
        if (error == kErrSharingViolation && reportBusy)
            Messages().ShowMessage(UserPrefix() + "Soub: " + "Master.job" + " err " + IntToStrW(error, 6));
        if (error != 0) return error;
        job.WaitLock();  // a file system without locks is written unguarded, a lost lock refuses the write
        table.fill(0);
        std::size_t got = 0;
        if ((error = job.ReadAt(table.data(), table.size(), 0, got)) != 0) return error;
        bool created = got == 0;
        tJobTable before = table;
        if (!Store(table, CutTo8(key), ValueToStore(value)) && !created) return 0;
        error = job.WriteAt(table.data(), table.size(), 0);
        if (error == kErrLeaseLapsed) continue;  // nothing was written
        if (error != 0) {
            // A write cut short (a full disk) must not leave part of the new table, a key the
            // caller is told was not stored among it: the bytes read go back, which needs no room.
            job.WriteAt(before.data(), got, 0);
            job.Truncate(static_cast<int64_t>(got));
            table = before;
        }
        return error;
    }
}

}  // namespace

std::string JobMasterFile() {
    return FileLength("master.job") >= 2 ? std::string("master.job") : DataPath("master.job");
}

std::string GetJobParam(const std::string& key) {
    if (gJobCacheMode != 1) {
        if (gJobCacheMode == -1) gJobCacheMode = 1;
        std::string file = JobMasterFile();
        WidenLegacy(file);
        ReadTable(file, gJobTable);
    }
    return LookUp(gJobTable, key);
}

void SetJobParam(const std::string& key, const std::string& value) {
    if (int error = UpdateTable(JobMasterFile(), gJobTable, key, value, true))
        throw tIoError(error, "master.job");
}

std::string GetJobParamIn(const std::string& folder, const std::string& key) {
    std::string file = folder + "master.job";
    if (FileLength(file) < 2) return {};
    WidenLegacy(file);
    tJobTable table;
    ReadTable(file, table);
    return LookUp(table, CutTo8(key));
}

int SetJobParamIn(const std::string& folder, const std::string& key, const std::string& value) {
    tJobTable table;
    // Cut first: a value whose first 8 characters are blank frees the slot.
    return UpdateTable(folder + "master.job", table, key, CutTo8(value), false);
}

int FreeJobSlotsIn(const std::string& folder) {
    std::string file = folder + "master.job";
    tJobTable table;
    ReadTable(file, table);
    int free = 0;
    for (int slot = 0; slot < kJobSlots; ++slot) free += EntryAt(table, slot).KeyLength == 0 ? 1 : 0;
    return free;
}
