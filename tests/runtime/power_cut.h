#pragma once
// Power cuts, as a test makes them: what a process wrote is on the disk only as far as its syncs
// made it durable. Armed in a workstation process, the model takes every file under its roots as
// durable and follows each sync the program makes (the sync hook of runtime/host_file.h): a
// file keeps its content at its last sync, a folder the names it had at its last sync (a create,
// rename or unlink stands only once its folder is synced after it), and a sync of the file
// system makes all of it durable. Before the chosen sync is made the power goes: the process
// ends at once, all its threads with it, as the kill tests end at a hook point, and the test
// puts the roots back to the durable state the process left it. A variant keeps one file's
// latest content, as a system does that wrote the file back early, or one folder's latest names.
//
// Files are told by their inodes, each held open from the moment the model records it, so that
// the system cannot give a removed file's inode number to a new one.
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "tests/runtime/workstations.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

// The exit statuses of a workstation whose power was cut: before one of its syncs, or after its
// run ended (it made fewer syncs than the cut waited for).
constexpr int kCutAtSync = 9;
constexpr int kCutAtEnd = 10;

// The files and folders under a folder, each file's bytes by name.
struct tFolderTree {
    std::map<std::string, std::string> Files;
    std::map<std::string, tFolderTree> Folders;
};

inline tFolderTree SaveFolderTree(const fs::path& folder) {
    tFolderTree tree;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_directory()) tree.Folders[name] = SaveFolderTree(entry.path());
        else if (entry.is_regular_file()) tree.Files[name] = ReadBytes(entry.path());
    }
    return tree;
}

// The folder made to hold exactly the tree, in place: a folder that stays is not made anew, so a
// process that works in it (the test's own) keeps its working folder.
inline void PutFolderTree(const fs::path& folder, const tFolderTree& tree) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        bool stays = entry.is_directory() ? tree.Folders.count(name) > 0 : tree.Files.count(name) > 0;
        if (!stays) fs::remove_all(entry.path());
    }
    for (const auto& [name, bytes] : tree.Files) WriteBytes(folder / name, bytes);
    for (const auto& [name, sub] : tree.Folders) {
        fs::create_directories(folder / name);
        PutFolderTree(folder / name, sub);
    }
}

struct tPowerCutPlan {
    std::vector<fs::path> Roots;  // the folders whose files the cut takes back, with their subfolders
    int CutAt = 0;                // the sync (from 1) before which the power goes; 0: only at the end
    fs::path KeepLatest;          // the file written back early: its latest content stays; a folder: its names
    fs::path CutBeforeSyncOf;     // or the power goes before the first sync of this file
};

class tPowerCutModel {
public:
    static tPowerCutModel& Instance() {
        static tPowerCutModel model;
        return model;
    }

    void Arm(const tPowerCutPlan& plan) {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;  // an inode held for every file of the roots
        ::setrlimit(RLIMIT_NOFILE, &files);
        Plan = plan;
        Seen = 0;
        for (const fs::path& root : Plan.Roots) RecordTree(root);
        SetSyncHook([this](tSyncKind kind, int fd, const std::string& hostPath) { OnSync(kind, fd, hostPath); });
    }

    // The roots' durable state handed to the test that started this workstation, and the end of
    // the process with status; the test puts the roots back once every thread of it is gone.
    [[noreturn]] void Cut(int status) {
        std::lock_guard<std::recursive_mutex> guard(Lock);  // no other thread records meanwhile
        std::string trees;
        for (const fs::path& root : Plan.Roots) {
            trees += root.string() + '\0';
            PackTree(DurableTree(IdOf(root), root), trees);
        }
        WriteBytes(CutFileOf(::getppid()), trees);
        ::_exit(status);
    }

    // Where a workstation of the test process leaves the state its cut left.
    static fs::path CutFileOf(pid_t test) {
        return fs::temp_directory_path() / ("ravoro_power_cut_" + std::to_string(test));
    }
    // The roots put back to the state that a workstation's cut left, if one did.
    static void PutBackAfterCut() {
        fs::path file = CutFileOf(::getpid());
        if (!fs::exists(file)) return;
        std::string trees = ReadBytes(file);
        fs::remove(file);
        for (std::size_t at = 0; at < trees.size();) {
            std::size_t end = trees.find('\0', at);
            fs::path root = trees.substr(at, end - at);
            at = end + 1;
            PutFolderTree(root, UnpackTree(trees, at));
        }
    }

private:
    struct tId {
        dev_t Dev = 0;
        ino_t Ino = 0;
        auto operator<=>(const tId&) const = default;
    };
    struct tName {
        tId Id;
        bool Folder = false;
    };

    // A tree as bytes: per file "F", its name, NUL, its size in 8 bytes and its bytes; per
    // folder "D", its name, NUL and its tree; "E" at the end of each folder.
    static void PackTree(const tFolderTree& tree, std::string& out) {
        for (const auto& [name, bytes] : tree.Files) {
            uint64_t size = bytes.size();
            out += 'F' + name + '\0' + std::string(reinterpret_cast<const char*>(&size), sizeof size) + bytes;
        }
        for (const auto& [name, sub] : tree.Folders) {
            out += 'D' + name + '\0';
            PackTree(sub, out);
        }
        out += 'E';
    }
    static tFolderTree UnpackTree(const std::string& in, std::size_t& at) {
        tFolderTree tree;
        while (in.at(at) != 'E') {
            char kind = in[at];
            std::size_t end = in.find('\0', at);
            std::string name = in.substr(at + 1, end - at - 1);
            at = end + 1;
            if (kind == 'D') {
                tree.Folders[name] = UnpackTree(in, at);
                continue;
            }
            uint64_t size = 0;
            std::memcpy(&size, in.data() + at, sizeof size);
            tree.Files[name] = in.substr(at + sizeof size, size);
            at += sizeof size + size;
        }
        ++at;
        return tree;
    }

    static tId IdOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }
    static tId IdOf(const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return IdOf(info);
    }

    bool UnderRoots(const std::string& path) const {
        for (const fs::path& root : Plan.Roots)
            if (path == root.string() || path.rfind(root.string() + "/", 0) == 0) return true;
        return false;
    }

    // The inode at path held open for the rest of the run; its descriptor.
    int Hold(const fs::path& path, const tId& id, bool folder) {
        if (auto held = Held.find(id); held != Held.end()) return held->second;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : O_NONBLOCK));
        if (fd >= 0) Held[id] = fd;
        return fd;
    }

    static std::string ContentOf(int fd) {
        std::string bytes;
        char block[1 << 16];
        for (off_t at = 0;;) {
            ssize_t got = ::pread(fd, block, sizeof block, at);
            if (got <= 0) return bytes;
            bytes.append(block, static_cast<std::size_t>(got));
            at += got;
        }
    }

    void RecordFile(const fs::path& path, const tId& id) {
        int fd = Hold(path, id, false);
        if (fd >= 0) Content[id] = ContentOf(fd);
    }

    // The folder's names as they are now; with contents, every file and subfolder beneath too.
    void RecordFolder(const fs::path& folder, bool contents) {
        tId id = IdOf(folder);
        Hold(folder, id, true);
        std::map<std::string, tName>& names = Names[id];
        names.clear();
        for (const auto& entry : fs::directory_iterator(folder)) {
            struct stat info {};
            if (::lstat(entry.path().c_str(), &info) != 0) continue;
            bool isFolder = S_ISDIR(info.st_mode);
            if (!isFolder && !S_ISREG(info.st_mode)) continue;
            names[entry.path().filename().string()] = {IdOf(info), isFolder};
            if (isFolder && contents) RecordFolder(entry.path(), true);
            else if (!isFolder && contents) RecordFile(entry.path(), IdOf(info));
            else if (!isFolder) Hold(entry.path(), IdOf(info), false);
        }
    }

    void RecordTree(const fs::path& root) { RecordFolder(root, true); }

    void OnSync(tSyncKind kind, int fd, const std::string& hostPath) {
        std::lock_guard<std::recursive_mutex> guard(Lock);
        char linked[4096];
        ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), linked, sizeof linked - 1);
        std::string path = length > 0 ? std::string(linked, static_cast<std::size_t>(length)) : hostPath;
        if (++Seen == Plan.CutAt || (!Plan.CutBeforeSyncOf.empty() && path == Plan.CutBeforeSyncOf.string()))
            Cut(kCutAtSync);
        if (kind == tSyncKind::FileSystem) {
            for (const fs::path& root : Plan.Roots) RecordTree(root);
            return;
        }
        if (!UnderRoots(path)) return;
        struct stat info {};
        if (::fstat(fd, &info) != 0) return;
        if (kind == tSyncKind::Folder) return RecordFolder(path, false);
        // Through a descriptor of the model's own: the program's may be open for writing only.
        int own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
        if (own < 0) return;
        if (!Held.emplace(IdOf(info), own).second) ::close(own);
        Content[IdOf(info)] = ContentOf(Held[IdOf(info)]);
    }

    tFolderTree DurableTree(const tId& folder, const fs::path& path) {
        tFolderTree tree;
        if (!Plan.KeepLatest.empty() && path == Plan.KeepLatest) RecordFolder(path, false);  // its names written back
        auto names = Names.find(folder);
        if (names == Names.end()) return tree;  // named durably, but its own names never synced
        for (const auto& [name, entry] : names->second) {
            fs::path at = path / name;
            if (entry.Folder) {
                tree.Folders[name] = DurableTree(entry.Id, at);
            } else if (!Plan.KeepLatest.empty() && at == Plan.KeepLatest && Held.count(entry.Id)) {
                tree.Files[name] = ContentOf(Held[entry.Id]);
            } else {
                auto content = Content.find(entry.Id);
                tree.Files[name] = content == Content.end() ? std::string() : content->second;
            }
        }
        return tree;
    }

    tPowerCutPlan Plan;
    int Seen = 0;
    std::recursive_mutex Lock;
    std::map<tId, int> Held;
    std::map<tId, std::string> Content;
    std::map<tId, std::map<std::string, tName>> Names;
};

// Runs body as a workstation of user with the power cut of the plan: kCutAtSync when the power
// went before its sync plan.CutAt, kCutAtEnd when body finished first (the power then goes at
// once); 1 when body failed.
template <class Body>
int RunWithPowerCut(const std::string& user, const tPowerCutPlan& plan, Body body, int realMs = 60000) {
    int status = ExitStatusOf(StartWorkstation(user, [&] {
                                  tPowerCutModel::Instance().Arm(plan);
                                  if constexpr (std::is_same_v<decltype(body()), bool>) {
                                      if (!body()) return false;
                                  } else {
                                      body();
                                  }
                                  tPowerCutModel::Instance().Cut(kCutAtEnd);
                              }),
                              realMs);
    tPowerCutModel::PutBackAfterCut();
    return status;
}

// A sweep of power cuts over one run, each trial from the files under root as they are now: the
// run cut before its sync 1, 2, ... and after its end (or, for a long run, before each sync of a
// table), then afterCut, which starts the recovery and judges what it finds; it may sweep the
// recovery's own cuts the same way. The files are put back at the end. The number of trials.
inline int SweepPowerCuts(const fs::path& root, const std::vector<int>& table, const std::function<int(int cut)>& cutRun,
                          const std::function<void(int cut)>& afterCut) {
    tFolderTree start = SaveFolderTree(root);
    int trials = 0;
    auto trial = [&](int cut) {
        SCOPED_TRACE("cut at sync " + std::to_string(cut));
        PutFolderTree(root, start);
        int status = cutRun(cut);
        EXPECT_TRUE(status == kCutAtSync || status == kCutAtEnd) << status;
        ++trials;
        afterCut(cut);
        return status;
    };
    if (table.empty()) {
        for (int cut = 1; trial(cut) == kCutAtSync; ++cut) {
        }
    } else {
        for (int cut : table) trial(cut);
    }
    PutFolderTree(root, start);
    return trials;
}
