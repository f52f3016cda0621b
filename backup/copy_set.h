#pragma once
// The files one copy takes from the data folder: the built-in set "ORVENA", or the masks of the
// list file "\2\<code>.bck" of the program folder. Set codes become parts of paths (the list
// files, the copy root), so only plain codes are taken.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kBuiltInSet = "ORVENA";
// More names than this stop the copy with a message: a copy that leaves files out unnoticed is
// worse than none.
inline constexpr std::size_t kMaxCopySetNames = 5000;

struct tCopyEntry {
    std::string Name;  // in the data folder, as listed
    int64_t Size = 0;
    timespec Modified{};
    std::string HostSource;  // where the bytes are read when not from the data file of that name
};

// [A-Z0-9_]{1,8}
bool IsSetCode(const std::string& code);
// The snapshots that travel with the built-in set: master.dta of master.job and, unless the
// cash-book mode is on, protokol.dta of PROTOKOL.PRT.
void TakeBuiltInSnapshots();
// The names of the set in their order, each once, files of at least one byte only. Nothing,
// with the message shown, when the list file is missing or the set has too many names.
std::optional<std::vector<std::string>> CopySetNames(const std::string& code);
// Each name opened read-only for its size and date; one that cannot be opened is left out with
// the protocol line "... Ignorován" and its name goes to dropped.
std::vector<tCopyEntry> MeasureCopySet(const std::vector<std::string>& names, std::vector<std::string>& dropped);
int64_t TotalSize(const std::vector<tCopyEntry>& entries);
