/*
 * Decides which data files a copy takes and records their sizes and dates. CopySetNames expands
 * masks into a list of names without repeats, and MeasureCopySet turns such names into the entries
 * that the copying code works from. TakeBuiltInSnapshots has to run before CopySetNames, because
 * the .dta snapshots it makes are picked up by the "*.dt*" mask like other data files.
 */
#include "backup/copy_set.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Files of at least one byte matching the mask, in ascending order of their names.
std::vector<std::string> ListSetMask(const std::string& mask) {
    std::vector<std::string> names;
    for (const tFolderEntry& entry : ListFileEntries(mask))
        if (!entry.IsFolder && entry.Size > 0) names.push_back(entry.Name);
    return names;
}

// Keeps the first place of a name that several masks match, so the order of the set follows the
// order of the masks.
void AddFileToCopySet(std::vector<std::string>& set, const std::string& name) {
    for (const std::string& present : set)
        if (present == name) return;
    set.push_back(name);
}

bool ReadListFile(const std::string& code, std::vector<std::string>& masks) {
    if (ReadTextLines(ProgPath("\\2\\" + code + ".bck"), masks) == 0) return true;
    ShowWarning("Chybí soubor "_cp + code + ".bck");
    return false;
}

}  // namespace

bool IsSetCode(const std::string& code) {
    if (code.empty() || code.size() > 8) return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

void TakeBuiltInSnapshots() {
    if (!gCashBookMode) {
        // AppendFile adds to what is there, so the old snapshot goes first; otherwise each run
        // would make it longer by the whole source.
        DeleteFiles(DataPath("protokol.dta"));
        AppendFile(DataPath("PROTOKOL.PRT"), DataPath("protokol.dta"));
    }
    DeleteFiles(DataPath("master.dta"));
    AppendFile(DataPath("master.job"), DataPath("master.dta"));
}

std::optional<std::vector<std::string>> CopySetNames(const std::string& code) {
    std::vector<std::string> set;
    if (code == kBuiltInSet) {
        // One mask lists a name once, so these names need no check; the later masks can overlap
        // this one and each other.
        set = ListSetMask(DataPath("*.dt*"));
        for (const char* mask : {"*.dch", "ucall.0*", "skn*.*", "sk02.*", "sa03.0*", "sa02.0*"})
            for (const std::string& name : ListSetMask(DataPath(mask))) AddFileToCopySet(set, name);
    } else {
        std::vector<std::string> masks;
        if (!ReadListFile(code, masks)) return std::nullopt;
        for (const std::string& mask : masks) {
            if (TrimRightBlanks(mask).empty()) continue;
            for (const std::string& name : ListSetMask(DataPath(TrimRightBlanks(mask)))) AddFileToCopySet(set, name);
        }
    }
    if (set.size() > kMaxCopySetNames) {
        ShowWarning("Souborů ke kopírování je víc než 5000, kopie nevznikla"_cp);
        return std::nullopt;
    }
    return set;
}

std::vector<tCopyEntry> MeasureCopySet(const std::vector<std::string>& names, std::vector<std::string>& dropped) {
    std::vector<tCopyEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        tHostFile file;
        // Size and date come from the open descriptor, so they belong to the very file that could
        // be opened.
        struct stat info {};
        if (file.Open(DataPath(names[i]), O_RDONLY) != 0 || ::fstat(file.Descriptor(), &info) != 0) {
            // The number is the file's place in the set, counted from 1 with the dropped files
            // included.
            WriteProtocol(IntToStrW(static_cast<int64_t>(i + 1), 4) + "  " + names[i] + " Ignorován"_cp);
            dropped.push_back(names[i]);
            continue;
        }
        entries.push_back({names[i], info.st_size, info.st_mtim, ""});
    }
    return entries;
}

int64_t TotalSize(const std::vector<tCopyEntry>& entries) {
    int64_t total = 0;
    for (const tCopyEntry& entry : entries) total += entry.Size;
    return total;
}
