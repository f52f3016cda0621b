#include "platform/host_path.h"

#include "platform/codepage.h"
#include "platform/messages.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <sys/stat.h>
#include <vector>

namespace {

struct tDriveTable {
    bool Loaded = false;
    bool InForce = false;  // read from a file: the drives it does not list do not exist
    std::map<char, std::string> Roots;  // upper-case letter, or '\\'
    std::vector<std::string> Problems;
    std::set<char> Reported;  // unlisted drives the user was told of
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

// The drive's first use tells the user why nothing can be read or written there. Worker
// threads map paths too, so the note of who was told is kept under a lock.
std::string UnlistedDriveRoot(char drive) {
    static std::mutex reportedLock;
    bool first;
    {
        std::lock_guard<std::mutex> hold(reportedLock);
        first = gDrives.Reported.insert(drive).second;
    }
    if (first)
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

unsigned char FoldCp1250(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
    case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F: return c - 16;
    case 0xB3: return 0xA3;
    case 0xB9: return 0xA5;
    case 0xBA: return 0xAA;
    case 0xBF: return 0xAF;
    case 0xBE: return 0xBC;
    default: return c;
    }
}

std::string FoldName(const std::string& utf8) {
    std::string name = Utf8ToCp1250(utf8);
    for (char& c : name) c = static_cast<char>(FoldCp1250(static_cast<unsigned char>(c)));
    return name;
}

bool Exists(const std::string& hostPath) {
    struct stat info {};
    return lstat(hostPath.c_str(), &info) == 0;
}

// Names found under another case than the program spelt them, per host folder: folded name
// to the name on disk, as the folder held them when it was last read. Data folders hold
// thousands of files and the suite spells many of them in another case, so reading the
// folder for every such name would cost more than the work on the file. A name taken from
// here is used only when it still exists; any other answer, "no such name" included, comes
// from reading the folder again, because the folder may have changed since (modification
// times are coarse, and network file systems cache them). Worker threads map paths too.
class tNameCache {
public:
    std::string Find(const std::string& folder, const std::string& folded) const {
        std::string name = Known(folder, folded);
        return name.empty() || !Exists(folder + name) ? std::string() : name;
    }

    void Keep(const std::string& folder, std::unordered_map<std::string, std::string> names) {
        std::lock_guard<std::mutex> hold(Lock);
        if (Folders.size() >= kFolders) Folders.clear();
        Folders[folder] = std::move(names);
    }

    void Forget(const std::string& folder) {
        std::lock_guard<std::mutex> hold(Lock);
        Folders.erase(folder);
    }

private:
    std::string Known(const std::string& folder, const std::string& folded) const {
        std::lock_guard<std::mutex> hold(Lock);
        auto names = Folders.find(folder);
        if (names == Folders.end()) return {};
        auto found = names->second.find(folded);
        return found == names->second.end() ? std::string() : found->second;
    }

    static constexpr std::size_t kFolders = 64;
    mutable std::mutex Lock;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> Folders;
};

tNameCache gNameCache;

// Reads the folder and keeps its names; the entry whose name matches wanted (folded), or empty.
std::string ReadFolderFor(const std::string& folder, const std::string& wanted) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
    if (!dir) {
        gNameCache.Forget(folder);
        return {};
    }
    std::unordered_map<std::string, std::string> names;
    std::string match;
    while (dirent* entry = readdir(dir.get())) {
        std::string folded = FoldName(entry->d_name);
        if (match.empty() && folded == wanted) match = entry->d_name;
        names.emplace(std::move(folded), entry->d_name);  // the first of several spellings
    }
    gNameCache.Keep(folder, std::move(names));
    return match;
}

// The entry of folder whose name matches name but for case; empty when there is none.
std::string FindCaseVariant(const std::string& folder, const std::string& name) {
    std::string wanted = FoldName(name);
    if (std::string known = gNameCache.Find(folder, wanted); !known.empty()) return known;
    return ReadFolderFor(folder, wanted);
}

// Resolves each component of path below prefix (which already exists or is "").
std::string ResolveCase(const std::string& prefix, const std::string& rest) {
    std::string resolved = prefix;
    bool searching = true;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (searching && !part.empty() && part != "." && part != "..") {
            std::string candidate = resolved + part;
            if (!Exists(candidate)) {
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
    if (!prefix.empty()) path = ClampBelowRoot(path);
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

bool IsAbsoluteProgramPath(const std::string& programPath) {
    return (programPath.size() >= 2 && programPath[1] == ':') || (!programPath.empty() && programPath[0] == '\\');
}
