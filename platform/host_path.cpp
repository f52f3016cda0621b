#include "platform/host_path.h"

#include "platform/codepage.h"
#include "platform/folder_names.h"
#include "platform/messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <pthread.h>
#include <unordered_map>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace {

struct tDriveTable {
    bool Loaded = false;
    bool InForce = false;  // read from a file: the drives it does not list do not exist
    std::string File;      // the file it was read from
    std::map<char, std::string> Roots;  // upper-case letter, or '\\'
    std::vector<std::string> Problems;
    std::set<char> Reported;  // unlisted drives the user was told of; '.' the start folder on none
};

// Where a drive that the table in force does not list leads: through a device file, so that
// every call on a path there fails as on a missing folder (error 3, as Windows answers for a
// drive that does not exist), and nothing can be created there, not even by root.
constexpr const char* kNoDriveRoot = "/dev/null/";

tDriveTable gDrives;
int gDriveTableVersion = 0;

const char* NamedDriveTable() {
    const char* file = std::getenv("RAVORO_DRIVES");
    return file && *file ? file : nullptr;
}

std::string DriveTableFile() {
    const char* file = NamedDriveTable();
    return file ? file : "/etc/ravoro/drives.conf";
}

std::string Trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One line of the drive table into the table; what is wrong with it otherwise.
std::string ReadDriveLine(const std::string& line) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) return "a line reads D=/host/folder";
    std::string drive = Trimmed(line.substr(0, equals)), folder = Trimmed(line.substr(equals + 1));
    if (drive.size() == 2 && drive[1] == ':') drive.pop_back();
    bool letter = drive.size() == 1 && std::isalpha(static_cast<unsigned char>(drive[0]));
    if (!letter && drive != "\\") return "the drive is a letter (D or D:) or \\";
    if (folder.empty() || folder[0] == '~') return "the host folder is written out from / (no ~)";
    if (folder[0] != '/') return "the host folder must be absolute (start with /)";
    gDrives.Roots[static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])))] = folder;
    return {};
}

void EnsureLoaded() {
    if (!gDrives.Loaded) LoadDriveTable(DriveTableFile());
}

// Whether the user is yet to be told of what (a drive letter, or '.'), and from now on told.
// Worker threads map paths too, so the note of who was told is kept under a lock.
bool FirstTold(char what) {
    static std::mutex reportedLock;
    std::lock_guard<std::mutex> hold(reportedLock);
    return gDrives.Reported.insert(what).second;
}

// The drive's first use tells the user why nothing can be read or written there.
std::string UnlistedDriveRoot(char drive) {
    if (FirstTold(drive))
        Messages().ShowWarning("Jednotka "_cp + std::string(1, drive) + ": není v tabulce jednotek"_cp);
    return kNoDriveRoot;
}

std::string RootOf(char drive) {
    EnsureLoaded();
    auto found = gDrives.Roots.find(drive);
    if (found == gDrives.Roots.end() && drive != '\\' && gDrives.InForce) return UnlistedDriveRoot(drive);
    std::string root = found == gDrives.Roots.end() ? "/" : found->second;
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

bool Exists(const std::string& hostPath) {
    struct stat info {};
    return lstat(hostPath.c_str(), &info) == 0;
}

using tFolderStamp = tHostFolderStamp;

bool StampFolder(const std::string& folder, tFolderStamp& stamp) {
    struct stat info {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    stamp = {info.st_dev, info.st_ino, int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
    return true;
}

// See ChangeSettled: file systems stamp changes with a clock that ticks in steps, on some by
// two seconds.
constexpr int64_t kSettledNs = 2'000'000'000;

// What the remembered names say of one name.
struct tKnownName {
    bool Sure = false;  // Name is the answer, empty for "no such name"
    std::string Name;   // otherwise a spelling the folder held, good while it still exists
    bool Several = false;  // the folder holds the name in more than one spelling
};

struct tFolderListing {
    tFolderStamp Stamp;  // taken before the folder was read, or after this process's last change
    bool Settled = false;  // its last change when it was read (ChangeSettled)
    int Watch = -1;  // the kernel's watch that tells the folder's changes; -1 where none does
    tFolderNames Names;
};

// File systems whose every change of a folder's names, by whichever process of the machine,
// reaches the kernel's change notification. A network file system tells only the changes made
// on this machine, and another machine is another workstation.
bool NotifiesEveryChange(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return false;
    switch (static_cast<uint32_t>(info.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
    case 0x794C7630:  // overlayfs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
    case 0x5346544E:  // ntfs
        return true;
    default:
        return false;
    }
}

constexpr uint32_t kWatchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The changes after which a watch no longer tells of the folder its path names.
constexpr uint32_t kWatchEnds = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// Reads the folder into listing; false when it cannot be read.
bool ReadFolderInto(const std::string& folder, tFolderListing& listing) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
    if (!dir) return false;
    struct stat info {};
    if (::fstat(dirfd(dir.get()), &info) == 0) listing.Names.Expect(static_cast<std::size_t>(info.st_size));
    while (dirent* entry = readdir(dir.get())) listing.Names.Append(entry->d_name);
    listing.Names.Sort();
    return true;
}

// The names of a folder as it was last read, per host folder: data folders hold thousands of
// files, the suite spells many of them in another case, and it asks for files that are not
// there (the redirect files "^name") at every turn, so reading the folder each time would cost
// more than the work on the file. Worker threads map paths too.
//
// On a local file system the kernel tells every change of a watched folder's names, this
// process's own and every other's, and the listing follows each one as it is told: before each
// answer the changes told so far are taken in, so that the listing answers as a fresh reading
// would, whatever the timing, and another workstation's change costs only itself. The watch is
// set before the folder is read, so that no change falls between the two.
//
// Where nothing tells the changes (a network file system, or no watch to be had), the listing
// holds while the folder's stamp is the one it had when the listing was read and its change had
// settled by then, "no such name" included; this process's own changes keep it so (they are told
// to it with the stamp the folder had before them), and a folder whose last change was this
// process's own is read as whole as a settled one, so that a run of many changes reads it once;
// another workstation's new, renamed or removed file changes the stamp, and the folder is read
// again. A listing of an unsettled or changed folder still offers the spelling it holds, used
// when that still exists.
class tNameCache {
public:
    using tAnswer = std::function<void(const tFolderNames&)>;

    tKnownName Find(const std::string& folder, const std::string& name, const tFolderStamp& now) {
        std::lock_guard<std::mutex> hold(Lock);
        CatchUp();
        auto listing = Folders.find(folder);
        if (listing == Folders.end()) return {};
        tSpelling spelling = listing->second.Names.Find(name);
        return {Current(listing->second, now), std::move(spelling.Name), spelling.Several};
    }

    bool Has(const std::string& folder) const {
        std::lock_guard<std::mutex> hold(Lock);
        return Folders.count(folder) > 0;
    }

    // Whether the folder's listing must be told this process's own changes: no watch tells them.
    bool FollowsOwnChanges(const std::string& folder) const {
        std::lock_guard<std::mutex> hold(Lock);
        auto listing = Folders.find(folder);
        return listing != Folders.end() && listing->second.Watch < 0;
    }

    // The folder's names that begin with head, when its listing holds or the folder is pinned;
    // else none.
    tHostFolderNames Beginning(const std::string& folder, std::string_view head, const tFolderStamp& now) {
        std::lock_guard<std::mutex> hold(Lock);
        CatchUp();
        auto listing = Folders.find(folder);
        if (listing == Folders.end() || !(Pinned.count(folder) || Current(listing->second, now))) return {};
        return listing->second.Names.Beginning(head);
    }

    // Reads the folder (its stamp now taken before) and keeps its names; answer is given them.
    // False when the folder cannot be read. A watched folder is read under the lock, so that no
    // change told meanwhile is taken in before the listing it belongs to is kept.
    bool Read(const std::string& folder, const tFolderStamp& stamp, const tAnswer& answer) {
        std::unique_lock<std::mutex> hold(Lock);
        tFolderListing listing;
        listing.Stamp = stamp;
        listing.Watch = Watch(folder);
        if (listing.Watch >= 0) {
            CatchUp();  // told before the reading: the reading shows it
            // A queue that overflowed in the catch-up was closed with every watch on it, this
            // one too: the listing is watched anew, or it would answer unchanged for ever.
            if (!Watched.count(listing.Watch)) listing.Watch = Watch(folder);
        }
        listing.Settled = listing.Watch >= 0 || ReadsWhole(folder, stamp);
        if (listing.Watch < 0) hold.unlock();
        bool read = ReadFolderInto(folder, listing);
        if (!hold.owns_lock()) hold.lock();
        if (!read) {
            Drop(folder);
            if (listing.Watch >= 0) Unwatch(listing.Watch, folder);
            return false;
        }
        answer(listing.Names);
        Keep(folder, std::move(listing));
        return true;
    }

    void Forget(const std::string& folder) {
        std::lock_guard<std::mutex> hold(Lock);
        Drop(folder);
    }

    // This process's change of names, where no watch tells it: the listing follows it when the
    // folder was as the listing knew it just before; a pinned one always, but then it no longer
    // answers once unpinned.
    void Change(const std::string& folder, const tFolderStamp& before, const tFolderStamp& after,
                const std::vector<std::pair<std::string, bool>>& names) {
        std::lock_guard<std::mutex> hold(Lock);
        OwnStamps[folder] = after;
        auto found = Folders.find(folder);
        if (found == Folders.end() || found->second.Watch >= 0) return;
        tFolderListing& listing = found->second;
        bool known = listing.Stamp == before;
        if (!known && !Pinned.count(folder)) return;
        for (const auto& [name, exists] : names) {
            if (exists) listing.Names.Add(name);
            else listing.Names.Remove(name);
        }
        listing.Stamp = after;
        if (!known) listing.Settled = false;  // another workstation's change came with it
    }

    void Pin(const std::string& folder) {
        std::lock_guard<std::mutex> hold(Lock);
        ++Pinned[folder];
    }

    void Unpin(const std::string& folder) {
        std::lock_guard<std::mutex> hold(Lock);
        if (--Pinned[folder] <= 0) Pinned.erase(folder);
    }

    // A forked child shares the parent's notifications: what one of them reads, the other never
    // sees. So before the fork, a notification of the child's own watches each folder watched,
    // and then what the parent was told so far is taken in: the child starts as true as the
    // parent and reads on from its own, the parent from its. The lock is held over the fork, so
    // that the child finds it free and the listings whole.
    void BeforeFork() {
        Lock.lock();
        if (Notes < 0) return;
        ChildNotes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const auto& [folder, listing] : Folders)
            if (listing.Watch >= 0)
                ChildWatches.emplace_back(folder, ChildNotes < 0 ? -1 : ::inotify_add_watch(ChildNotes, PathOf(folder), kWatchedChanges));
        CatchUp();
    }

    void AfterForkInParent() {
        if (ChildNotes >= 0) ::close(ChildNotes);
        ChildNotes = -1;
        ChildWatches.clear();
        Lock.unlock();
    }

    void AfterForkInChild() {
        if (Notes >= 0) ::close(Notes);
        Notes = std::exchange(ChildNotes, -1);
        Watched.clear();
        for (const auto& [folder, watch] : ChildWatches) {
            auto listing = Folders.find(folder);
            if (listing == Folders.end() || listing->second.Watch < 0) continue;
            if (watch < 0) {
                Folders.erase(listing);
                continue;
            }
            listing->second.Watch = watch;
            Watched[watch].push_back(folder);
        }
        ChildWatches.clear();
        Lock.unlock();
    }

private:
    static const char* PathOf(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

    // Whether a listing answers as the folder is now (under Lock, its changes taken in).
    static bool Current(const tFolderListing& listing, const tFolderStamp& now) {
        if (listing.Watch >= 0) return listing.Stamp.Device == now.Device && listing.Stamp.Inode == now.Inode;
        return listing.Settled && listing.Stamp == now;
    }

    // Whether a folder read with this stamp, and told no changes, is read whole, as a settled
    // one is: its last change was this process's own, whose stamp another workstation's later
    // change does not keep (under Lock).
    bool ReadsWhole(const std::string& folder, const tFolderStamp& stamp) const {
        if (ChangeSettled(stamp.ModifiedNs)) return true;
        auto own = OwnStamps.find(folder);
        return own != OwnStamps.end() && own->second == stamp;
    }

    void Keep(const std::string& folder, tFolderListing listing) {
        if (Folders.size() >= kFolders && !Folders.count(folder)) {
            for (auto kept = Folders.begin(); kept != Folders.end();)
                kept = Pinned.count(kept->first) ? std::next(kept) : Erase(kept);
            std::erase_if(OwnStamps, [this](const auto& kept) { return !Folders.count(kept.first); });
        }
        if (auto old = Folders.find(folder); old != Folders.end() && old->second.Watch != listing.Watch) Erase(old);
        Folders[folder] = std::move(listing);
    }

    void Drop(const std::string& folder) {
        if (auto listing = Folders.find(folder); listing != Folders.end()) Erase(listing);
    }

    std::unordered_map<std::string, tFolderListing>::iterator Erase(std::unordered_map<std::string, tFolderListing>::iterator listing) {
        if (listing->second.Watch >= 0) Unwatch(listing->second.Watch, listing->first);
        return Folders.erase(listing);
    }

    // A watch on the folder, set before it is read; -1 where none tells every change.
    int Watch(const std::string& folder) {
        if (!NotifiesEveryChange(folder)) return -1;
        if (Notes < 0) {
            Notes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (Notes < 0) return -1;
            static const bool forksTold = ::pthread_atfork(BeforeForkOfAll, AfterForkOfParent, AfterForkOfChild) == 0;
            if (!forksTold) {
                ::close(std::exchange(Notes, -1));
                return -1;
            }
        }
        int watch = ::inotify_add_watch(Notes, PathOf(folder), kWatchedChanges);
        if (watch < 0) return -1;
        std::vector<std::string>& folders = Watched[watch];
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        return watch;
    }

    // The folder no longer follows the watch; the watch goes with the last folder it told of
    // (one folder reached by two paths has one watch).
    void Unwatch(int watch, const std::string& folder) {
        auto found = Watched.find(watch);
        if (found == Watched.end()) return;
        std::erase(found->second, folder);
        if (!found->second.empty()) return;
        ::inotify_rm_watch(Notes, watch);
        Watched.erase(found);
    }

    // Takes in the changes told since the last time (under Lock). The system's error number
    // stays as the call before left it.
    void CatchUp() {
        if (Notes < 0 || Watched.empty()) return;
        int callError = errno;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            ssize_t got = ::read(Notes, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                Take(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            // A read that left room for another change took all there were.
            if (static_cast<std::size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) break;
        }
        errno = callError;
    }

    // One change told of a watched folder.
    void Take(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            ForgetWatched();  // changes were lost: every watched folder is read again
            return;
        }
        auto watched = Watched.find(event.wd);
        if (watched == Watched.end()) return;
        if (event.mask & kWatchEnds) {
            for (std::vector<std::string> folders = watched->second; const std::string& folder : folders) Drop(folder);
            return;
        }
        if (event.len == 0) return;
        const std::vector<std::string>& folders = watched->second;
        std::string name = event.name;
        // A name renamed away may be back at once: a swap of two names tells "from a, to b, from
        // b, to a", so what the name is now is looked up.
        bool exists = (event.mask & (IN_CREATE | IN_MOVED_TO)) ||
                      ((event.mask & IN_MOVED_FROM) && Exists(folders.front() + name));
        for (const std::string& folder : folders) {
            auto listing = Folders.find(folder);
            if (listing == Folders.end() || listing->second.Watch != event.wd) continue;
            if (exists) listing->second.Names.Add(name);
            else listing->second.Names.Remove(name);
        }
    }

    void ForgetWatched() {
        std::erase_if(Folders, [](const auto& kept) { return kept.second.Watch >= 0; });
        ::close(std::exchange(Notes, -1));
        Watched.clear();
    }

    static void BeforeForkOfAll();
    static void AfterForkOfParent();
    static void AfterForkOfChild();

    static constexpr std::size_t kFolders = 64;
    mutable std::mutex Lock;
    std::unordered_map<std::string, tFolderListing> Folders;
    std::unordered_map<std::string, int> Pinned;
    std::unordered_map<std::string, tFolderStamp> OwnStamps;  // after this process's last change
    int Notes = -1;  // the kernel's notification of changes in the watched folders
    std::unordered_map<int, std::vector<std::string>> Watched;  // the folders each watch tells of
    int ChildNotes = -1;  // over a fork: the child's own
    std::vector<std::pair<std::string, int>> ChildWatches;
};
// Never destroyed: the names of a folder of thousands of files, freed at the program's exit,
// would only hold the exit up.
tNameCache& gNameCache = *new tNameCache;

void tNameCache::BeforeForkOfAll() { gNameCache.BeforeFork(); }
void tNameCache::AfterForkOfParent() { gNameCache.AfterForkInParent(); }
void tNameCache::AfterForkOfChild() { gNameCache.AfterForkInChild(); }

// The entry of folder whose name matches name but for case; empty when there is none.
std::string FindCaseVariant(const std::string& folder, const std::string& name) {
    tFolderStamp stamp;
    if (!StampFolder(folder, stamp)) {
        gNameCache.Forget(folder);
        return {};
    }
    tKnownName known = gNameCache.Find(folder, name, stamp);
    if (known.Sure || (!known.Name.empty() && Exists(folder + known.Name))) return known.Name;
    std::string match;
    gNameCache.Read(folder, stamp, [&](const tFolderNames& names) { match = names.Find(name).Name; });
    return match;
}

// The name in a folder spelt as it exists, from a listing that still holds: true with the
// answer in resolved, without a look-up of the name itself.
bool ResolveFromSettledListing(const std::string& path, std::string& resolved) {
    std::string folder = HostFolderOf(path), name = path.substr(folder.size());
    tFolderStamp stamp;
    if (name.empty() || name == "." || name == ".." || !gNameCache.Has(folder) || !StampFolder(folder, stamp))
        return false;
    tKnownName known = gNameCache.Find(folder, name, stamp);
    if (!known.Sure || known.Several) return false;  // the spelling asked for may be one of them
    resolved = known.Name.empty() ? path : folder + known.Name;
    return true;
}

// Resolves each component of path below prefix (which already exists or is ""). The path as
// spelt is tried whole first: it is the usual case, and costs one look-up, of the name or of
// its folder when that was read before.
std::string ResolveCase(const std::string& prefix, const std::string& rest) {
    if (std::string resolved; ResolveFromSettledListing(prefix + rest, resolved)) return resolved;
    if (Exists(prefix + rest)) return prefix + rest;
    std::string resolved = prefix;
    bool searching = true, asSpelt = true;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (searching && !part.empty() && part != "." && part != "..") {
            std::string candidate = resolved + part;
            bool whole = asSpelt && slash == std::string::npos;  // known to be missing
            if (whole || !Exists(candidate)) {
                asSpelt = false;
                std::string variant = FindCaseVariant(resolved, part);
                if (variant.empty())
                    searching = false;  // nothing below a missing folder can exist
                else
                    part = variant;
            }
        }
        resolved += part;
        if (slash == std::string::npos) break;
        resolved += '/';
        start = slash + 1;
    }
    return resolved;
}

// Takes "." and ".." out of a path below a root, as the suite's home platform does: ".." at
// the root stays at the root, so no name climbs out of its drive.
std::string ClampBelowRoot(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != "." && (!part.empty() || slash == std::string::npos)) {
            parts.push_back(part);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string clamped;
    for (std::size_t i = 0; i < parts.size(); ++i) clamped += (i ? "/" : "") + parts[i];
    return clamped;
}

bool HasParentStep(const std::string& path) {
    for (std::size_t at = path.find(".."); at != std::string::npos; at = path.find("..", at + 1))
        if ((at == 0 || path[at - 1] == '/') && (at + 2 == path.size() || path[at + 2] == '/')) return true;
    return false;
}

// The host root of the drive that holds the folder, as the file system resolves both (the
// deepest when drives nest); none when no drive does.
std::optional<std::string> DriveRootHolding(const std::string& folder) {
    std::vector<std::string> roots;
    for (const auto& [drive, root] : gDrives.Roots) roots.push_back(root);
    if (!gDrives.InForce) roots.push_back("/");
    std::optional<std::string> holding;
    for (const std::string& root : roots) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(root.c_str(), nullptr), &std::free);
        if (!real) continue;
        std::string base = real.get();
        if (base == "/") base.clear();
        bool holds = folder.compare(0, base.size(), base) == 0 && (folder.size() == base.size() || folder[base.size()] == '/');
        if (holds && (!holding || base.size() >= holding->size())) holding = base;
    }
    return holding;
}

// A start folder that no drive holds is its own root: a copied installation whose drive table
// still names the old folders, whose "..\data\" then leads nowhere. The first such path says
// what the administrator has to change.
std::string StartFolderAsRoot(const std::string& current) {
    if (FirstTold('.'))
        Messages().ShowWarning("Startovní složka "_cp + Utf8ToCp1250(current) +
                               " neleží na žádné jednotce tabulky jednotek "_cp + Utf8ToCp1250(gDrives.File));
    return current;
}

// A relative path names a file from the start folder, the current one, which lies on a drive:
// there ".." stops at that drive's root as it does in a path that names the drive, so that a
// pointer file such as data.adr cannot lead outside every drive.
void AnchorAtCurrentDrive(std::string& prefix, std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd) return;
    std::string current = cwd.get();
    std::optional<std::string> held = DriveRootHolding(current);
    std::string root = held ? *held : StartFolderAsRoot(current);
    std::string below = current.substr(std::min(current.size(), root.size() + 1));
    prefix = root + "/";
    path = ClampBelowRoot(below.empty() ? path : below + "/" + path);
}

}  // namespace

std::string MapHostPath(const std::string& programPath) {
    std::string path = Cp1250ToUtf8(programPath);
    for (char& c : path)
        if (c == '\\') c = '/';
    std::string prefix;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        prefix = RootOf(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
        path.erase(0, 2);
        while (!path.empty() && path[0] == '/') path.erase(0, 1);
    } else if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
        prefix = "/";  // a network share name: //server/share/... as a folder below /
        path.erase(0, 2);
    } else if (!path.empty() && path[0] == '/') {
        prefix = RootOf('\\');
        path.erase(0, 1);
    }
    if (!prefix.empty())
        path = ClampBelowRoot(path);
    else if (HasParentStep(path))
        AnchorAtCurrentDrive(prefix, path);
    return ResolveCase(prefix, path);
}

void SetDriveRoot(char drive, const std::string& hostFolder) {
    EnsureLoaded();
    gDrives.Roots[static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))] = hostFolder;
    ++gDriveTableVersion;
}

void LoadDriveTable(const std::string& settingsFile) {
    gDrives = {};
    gDrives.Loaded = true;
    ++gDriveTableVersion;
    std::ifstream in(settingsFile);
    if (!in) {
        if (NamedDriveTable() && settingsFile == NamedDriveTable())
            gDrives.Problems.push_back("the drive table " + settingsFile + " (RAVORO_DRIVES) cannot be read: " +
                                       std::strerror(errno));
        return;
    }
    gDrives.InForce = true;
    gDrives.File = settingsFile;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string text = Trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        if (std::string problem = ReadDriveLine(text); !problem.empty())
            gDrives.Problems.push_back(settingsFile + " line " + std::to_string(number) + ": " + problem + ": " + text);
    }
}

std::vector<std::string> DriveTableProblems() {
    EnsureLoaded();
    return gDrives.Problems;
}

std::string DriveTableLetters() {
    EnsureLoaded();
    std::string letters;
    for (const auto& [drive, root] : gDrives.Roots)
        if (drive >= 'A' && drive <= 'Z') letters += drive;
    return letters;
}

void ResetDriveTable() { LoadDriveTable(DriveTableFile()); }

int DriveTableVersion() { return gDriveTableVersion; }

bool ChangeSettled(int64_t modifiedNs) {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return modifiedNs < int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec - kSettledNs;
}

bool IsAbsoluteProgramPath(const std::string& programPath) {
    return (programPath.size() >= 2 && programPath[1] == ':') || (!programPath.empty() && programPath[0] == '\\');
}

namespace {

// The folder as the cache names it: with its "/", '' for the current one.
std::string CachedFolderName(const std::string& hostFolder) {
    std::string folder = hostFolder == "." ? std::string() : hostFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The folder's names that begin with head: from what is remembered while that holds, else
// from the folder read again and remembered.
tHostFolderNames NamesBeginning(const std::string& folder, std::string_view head) {
    tFolderStamp stamp;
    if (!StampFolder(folder, stamp)) {
        gNameCache.Forget(folder);
        return {};
    }
    if (tHostFolderNames names = gNameCache.Beginning(folder, head, stamp)) return names;
    tHostFolderNames names;
    gNameCache.Read(folder, stamp, [&](const tFolderNames& held) { names = held.Beginning(head); });
    return names;
}

}  // namespace

std::string HostFolderOf(const std::string& hostPath) {
    std::size_t cut = hostPath.find_last_of('/');
    return cut == std::string::npos ? std::string() : hostPath.substr(0, cut + 1);
}

tHostFolderNames HostFolderNames(const std::string& hostFolder, std::string_view head) {
    return NamesBeginning(CachedFolderName(hostFolder), head);
}

// Nothing remembered of the folder, nothing to keep, and no stamp taken: a listing read
// meanwhile carries the stamp of its own reading, so that this change, if it came later, shows
// as a change of the folder.
tOwnNameChange::tOwnNameChange(const std::string& hostPath) : Folder(HostFolderOf(hostPath)) {
    Stamped = gNameCache.FollowsOwnChanges(Folder) && StampFolder(Folder, Before);
}

void tOwnNameChange::Note(const std::string& hostPath, bool exists) {
    Names.emplace_back(hostPath.substr(HostFolderOf(hostPath).size()), exists);
}

// Keeps the error number of the call it follows: the stamp taken here must not change it.
tOwnNameChange::~tOwnNameChange() {
    int callError = errno;
    tFolderStamp after;
    if (Stamped && !Names.empty() && StampFolder(Folder, after)) gNameCache.Change(Folder, Before, after, Names);
    errno = callError;
}

tPinnedFolderNames::tPinnedFolderNames(const std::string& hostFolder) : Folder(CachedFolderName(hostFolder)) {
    NamesBeginning(Folder, "/");  // read now unless what is remembered holds; no name begins with "/"
    gNameCache.Pin(Folder);
}

tPinnedFolderNames::~tPinnedFolderNames() { gNameCache.Unpin(Folder); }
