#pragma once
// master.job, the suite's key/value table: exactly 3600 bytes, 200 slots of 18 bytes
// (a counted key of 8, a counted value of 8; key length 0 marks a free slot). Keys are exact and
// case-sensitive. The older 1818-byte form (101 slots) is widened by the readers.
#include <array>
#include <cstdint>
#include <string>

constexpr int kJobSlots = 200;
constexpr int kJobTableBytes = 3600;
constexpr int kLegacyJobTableBytes = 1818;

#pragma pack(push, 1)
struct tJobEntry {  // one slot of master.job, 18 bytes
    uint8_t KeyLength;
    char Key[8];
    uint8_t ValueLength;
    char Value[8];
};
#pragma pack(pop)
static_assert(sizeof(tJobEntry) == 18);

using tJobTable = std::array<uint8_t, kJobTableBytes>;

extern tJobTable gJobTable;  // the copy GetJobParam/SetJobParam work on
// -1 at start; 1 after the first GetJobParam (the table is then read once for the run);
// 0 after the settings loader ran (every GetJobParam reads the file).
extern int gJobCacheMode;

std::string GetJobParam(const std::string& key);
void SetJobParam(const std::string& key, const std::string& value);
// The master.job of a given folder (with its trailing "\"), never cached.
std::string GetJobParamIn(const std::string& folder, const std::string& key);
// 0, or the error number of a file that could not be opened, read or written (the key is then
// as it was). A full table drops a new key without an error, as the suite does: a run that
// relies on its key (a crash marker) reads it back.
int SetJobParamIn(const std::string& folder, const std::string& key, const std::string& value);
// The slots of that master.job still free for new keys (all of them when it is missing).
int FreeJobSlotsIn(const std::string& folder);

std::string JobMasterFile();  // the start folder's master.job when it has 2 bytes, else the data folder's
