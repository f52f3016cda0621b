#pragma once
// FOT.tab, the share table of one folder: the named locks of every workstation working in that
// folder. 1980 bytes, 99 entries of 20 bytes, no header; an older form holds 23 entries
// (460 bytes) and is widened at the next write. Each update opens the table for exclusive use,
// reads it whole, changes it in memory, writes it whole in place and closes it.
#include <array>
#include <cstdint>
#include <string>

#include "runtime/host_file.h"

constexpr int kShareEntries = 99;
constexpr int kShareTableBytes = 1980;
// ReadShareTable's result for bytes that are no share table: the table cannot be used until
// it is deleted while nobody works.
constexpr int kErrShareTableDamaged = 1001;

#pragma pack(push, 1)
struct tShareEntry {    // one lock, 20 bytes
    uint8_t NameLength;  // 12
    char Name[12];       // file name, Czech upper case, blank-padded; blanks in a free entry
    uint8_t UserLength;  // 4
    char User[4];        // user code and 2 blanks
    uint8_t ModeLength;  // 1
    char Mode;           // 'R' shared, 'W' exclusive
};
#pragma pack(pop)
static_assert(sizeof(tShareEntry) == 20);

using tShareTable = std::array<tShareEntry, kShareEntries>;
static_assert(sizeof(tShareTable) == kShareTableBytes);

extern tShareTable gShareTable;  // the table as last read

tShareEntry FreeShareEntry();
tShareEntry MakeShareEntry(const std::string& name12, const std::string& user4, char mode);
bool IsFree(const tShareEntry& entry);
std::string EntryName(const tShareEntry& entry);  // the 12-character field
std::string EntryUser(const tShareEntry& entry);  // the 4-character field

// Opens folder + "FOT.tab" (created when missing) and takes it for exclusive use. Another
// workstation holds it only for one update, so a busy table is retried for a moment before
// the result is 32. 0, 3 (no such folder), 32 or another error number.
int OpenShareTable(tHostFile& table, const std::string& folder);
// Reads the table into gShareTable; a new (empty) table is written blank, a short one gives 100
// with the entries it holds. usable tells whether gShareTable may be written back: a damaged
// table or a failed read must not be, as that would erase the locks of other workstations.
int ReadShareTable(const tHostFile& table, bool& usable);
// All 99 entries at offset 0. On an error the table is put back as it was read: a write cut
// short never leaves part of it.
int WriteShareTable(const tHostFile& table);
