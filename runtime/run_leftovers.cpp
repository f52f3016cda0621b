/*
 * Clears the temporaries of unfinished replacements, and only under the exclusive lock of the file
 * they belong to. The mask pass reduces the leftover names it finds to a set of target files and
 * skips each whose lock is refused. LockExclusiveForRewrite does the same for one file but keeps
 * the lock, which its caller must release.
 */
#include "runtime/run_leftovers.h"

#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"

#include <set>

namespace {

constexpr std::string_view kLeftoverStart = ".ravoro-";
constexpr std::string_view kLeftoverEnd = ".tmp";

// The name of the file a temporary was written for: what stands between ".ravoro-" and
// "-<pid>-<n>.tmp".
std::string TargetOf(const std::string& leftover) {
    // From ".ravoro-org.dta-412-3.tmp" this leaves "org.dta-412-3", and cutting at the second
    // hyphen from the end gives "org.dta"; hyphens within the file's own name survive. Fewer than
    // two hyphens give an empty name, which the caller passes over.
    std::string middle = leftover.substr(kLeftoverStart.size(), leftover.size() - kLeftoverStart.size() - kLeftoverEnd.size());
    std::size_t counter = middle.rfind('-');
    std::size_t pid = counter == std::string::npos || counter == 0 ? std::string::npos : middle.rfind('-', counter - 1);
    return pid == std::string::npos ? std::string() : middle.substr(0, pid);
}

}  // namespace

void RemoveLeftoversOfFreeFiles(const std::string& mask) { RemoveLeftoversOfFreeFiles(mask, {}); }

void RemoveLeftoversOfFreeFiles(const std::string& mask, const std::function<std::string(const std::string&)>& heldWith) {
    std::string path = DataPath(mask);
    std::size_t cut = path.find_last_of("\\:");
    std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string names = path.substr(folder.size());
    std::set<std::string> targets;
    for (const tFolderEntry& entry : FolderEntries(folder, ReplacementLeftoverMask(names)))
        if (!entry.IsFolder)
            if (std::string target = TargetOf(entry.Name); !target.empty()) targets.insert(target);
    for (const std::string& target : targets) {
        std::string file = folder + target;
        std::string with = heldWith ? heldWith(target) : target;
        if (with.empty()) continue;
        std::string holder = folder + with;
        bool both = holder != file;
        // The holder's lock is taken first and let go last, even when the file's own lock is
        // refused.
        if (both && !LockExclusive(holder)) continue;
        if (LockExclusive(file)) {
            RemoveReplacementLeftovers(file);
            UnlockFile(file);
        }
        if (both) UnlockFile(holder);
    }
}

bool LockExclusiveForRewrite(const std::string& path) {
    if (!LockExclusive(path)) return false;
    RemoveReplacementLeftovers(path);
    return true;
}
