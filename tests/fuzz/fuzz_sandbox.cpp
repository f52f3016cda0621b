/*
 * Builds one deep folder tree per process, empties its inner part before each input and afterwards
 * compares the rest with a snapshot. The constructor lays out the tree and takes the snapshot
 * last; Reset then refills only Temp and puts the program's globals back;
 * CheckNothingWrittenOutside compares stamps and looks for unexpected names in Temp and on drive
 * D. The single instance is made on first use and removed at exit, or earlier by a runner whose
 * process is ending.
 */
#include "tests/fuzz/fuzz_sandbox.h"

#include "platform/host_path.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/session.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "runtime/wait_window.h"
#include "tests/fuzz/fuzz_target.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temp is the folder "box" below twelve nested "o" folders. From Start, "..\..\x.dta" reaches the
// x.dta of the innermost one, and fourteen ".." are needed to reach Root.
constexpr int kDepth = 12;  // folders between the sandbox and the temporary folder

std::unique_ptr<tFuzzSandbox> gSandbox;

fs::path SandboxBase() {
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

// Drive folders count only as single capital letters, so a folder "d" made beside "D" is reported.
bool AllowedOnTop(const std::string& name) {
    return name == "start" || name == "root" || (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z');
}

bool AllowedBesideData(const std::string& name) {
    return name == "DATA" || name == "PROG" || name.starts_with("pred_obnovou.") || name.starts_with("obnova.");
}

// Returns the names that are not allowed, each with a space before it, or an empty string. A
// folder that can't be opened gives an empty string too, as when the reader removed drive D.
std::string Names(const fs::path& folder, bool (*allowed)(const std::string&)) {
    std::string unexpected;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (!allowed(entry.path().filename().string())) unexpected += " " + entry.path().filename().string();
    return unexpected;
}

}  // namespace

// The order matters: Temp has to be set before Drive() is used, and everything outside Temp has to
// exist before the snapshot in the last line.
tFuzzSandbox::tFuzzSandbox() : SavedFolder(fs::current_path()) {
    std::string pattern = (SandboxBase() / "ravoro_fuzz_XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name from
    // here on.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no sandbox folder in " + pattern);
    Root = pattern;
    SettingsFile = Root / "etc" / "ravoro.conf";
    DriveTable = Root / "etc" / "drives.conf";
    fs::path level = Root;
    for (int k = 0; k < kDepth; ++k) {
        level /= "o";
        Write(level / "x.dta", "x");  // what a name that climbs out would overwrite
    }
    Temp = level / "box";
    Start = Temp / "start";
    Data = Drive('D') / "DATA";
    Program = Drive('D') / "PROG";
    std::string drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) drives += std::string(1, letter) + "=" + Drive(letter).string() + "\n";
    Write(DriveTable, drives + "\\=" + (Temp / "root").string() + "\n");
    Write(SettingsFile, "ArchiverPath=/bin/false\n");
    ::setenv("RAVORO_DRIVES", DriveTable.c_str(), 1);
    ::setenv("RAVORO_SETTINGS", SettingsFile.c_str(), 1);
    // Making Temp changes the time of its parent folder, so it has to come before the snapshot.
    fs::create_directories(Temp);
    Untouchable = Outside();
}

// Leaves the tree before deleting it. The error codes keep a failure from throwing out of a
// destructor.
tFuzzSandbox::~tFuzzSandbox() {
    std::error_code error;
    fs::current_path(SavedFolder, error);
    fs::remove_all(Root, error);
}

void tFuzzSandbox::Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Steps out of Start, the current folder since the last input, before it is deleted. Temp itself
// is emptied and not remade, because removing it would change its parent's stamp and
// CheckNothingWrittenOutside would report that.
void tFuzzSandbox::Reset() {
    fs::current_path(Root);
    for (const auto& entry : fs::directory_iterator(Temp)) fs::remove_all(entry.path());
    // The other drives' folders are made by what writes there, as a reader's run or the target.
    fs::create_directory(Temp / "root");
    fs::create_directory(Start);
    // Makes drive D as well, which the single-level create_directory for Program below relies on.
    fs::create_directories(Data);
    fs::create_directory(Program);
    Write(Start / "data.adr", "D:\\DATA\\\r\n");
    Write(Start / "prog.adr", "D:\\PROG\\\r\n");
    fs::current_path(Start);
    ResetDriveTable();
    ResetFolderCaches();
    ResetGlobalSettings();
    gUserCode = "01";
    gUserNo = 1;
    gWorkstation = "PC01";
    gJobCacheMode = -1;
    gJobTable.fill(0);
    gProtocolOn = true;
    gIgnoreFileLocks = false;
    gSessionPinFirst.clear();
}

// Stamps by path relative to Root, the form in which the check joins them to Root again.
std::map<std::string, tFuzzSandbox::tEntry> tFuzzSandbox::Outside() const {
    std::map<std::string, tEntry> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(Root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Neither Temp nor its contents are recorded, as the reader may change them freely.
        if (it->path() == Temp) {
            it.disable_recursion_pending();
            continue;
        }
        entries[it->path().lexically_relative(Root).string()] = Stamp(it->path());
    }
    return entries;
}

// A folder's time changes with every name made, renamed or removed in it, a file's with every
// write: outside the temporary folder only the sandbox's own folders and files exist, so their
// stamps tell of any write there without a listing.
tFuzzSandbox::tEntry tFuzzSandbox::Stamp(const fs::path& path) {
    // lstat stamps a link itself, not what it points to. A path that is gone gives an empty entry,
    // which differs from its recorded stamp and so counts as a change.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return {S_ISDIR(info.st_mode), static_cast<std::uintmax_t>(info.st_size),
            info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

void tFuzzSandbox::CheckNothingWrittenOutside() const {
    // The stamps of what was there before it, the temporary folder's neighbours included in its
    // parent folder's; the listing only to name what changed.
    bool same = true;
    // After the first difference the && skips the remaining lstat calls.
    for (const auto& [name, entry] : Untouchable) same = same && Stamp(Root / name) == entry;
    if (!same) {
        std::map<std::string, tEntry> now = Outside();
        std::string changed;
        // A file made in a watched folder is named together with that folder, whose time it
        // changed.
        for (const auto& [name, entry] : now)
            if (!Untouchable.count(name) || !(Untouchable.at(name) == entry)) changed += " " + name;
        for (const auto& [name, entry] : Untouchable)
            if (!now.count(name)) changed += " " + name + " (removed)";
        FuzzFinding("written outside the temporary folder:" + changed);
    }
    if (std::string names = Names(Temp, AllowedOnTop); !names.empty())
        FuzzFinding("written beside the drives and the start folder:" + names);
    if (std::string names = Names(Drive('D'), AllowedBesideData); !names.empty())
        FuzzFinding("written beside the data folder:" + names);
}

// A call after RemoveFuzzSandbox would build a new tree under another name, so references kept
// from before are invalid by then.
tFuzzSandbox& FuzzSandbox() {
    if (!gSandbox) {
        gSandbox = std::make_unique<tFuzzSandbox>();
        std::atexit(RemoveFuzzSandbox);
    }
    return *gSandbox;
}

// A second call, such as the one at exit after a runner's own, finds the pointer empty and does
// nothing.
void RemoveFuzzSandbox() { gSandbox.reset(); }
