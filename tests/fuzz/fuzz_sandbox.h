#pragma once
// The folders a fuzz target's reader works in, fresh for every input, and the check that it
// wrote nothing outside them.
//
// The temporary folder lies a dozen folders deep in a sandbox of its own (in /dev/shm when
// there is one: every run syncs its files, which costs nothing there), so that a name that
// climbs out of it with ".." lands in a folder the check watches. In the temporary folder:
//   start/         the start folder and current folder (data.adr names D:\DATA\, prog.adr D:\PROG\)
//   A/ .. Z/       the drives of the drive table (no other drive exists), each made by what
//                  writes there; "\" is root/
//   D/DATA/        the data folder, D/PROG/ the program folder
// Beside the data folder only the restore's own folders (pred_obnovou.*, obnova.*) may appear.
// Every program global the readers share starts afresh with each input: the user is 01 and
// the installation settings file is the sandbox's own (the archiver /bin/false).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

class tFuzzSandbox {
public:
    tFuzzSandbox();
    ~tFuzzSandbox();
    tFuzzSandbox(const tFuzzSandbox&) = delete;
    tFuzzSandbox& operator=(const tFuzzSandbox&) = delete;

    // Fresh folders, caches and settings for the next input.
    void Reset();
    // A finding when anything outside the temporary folder changed or appeared.
    void CheckNothingWrittenOutside() const;

    fs::path Drive(char letter) const { return Temp / std::string(1, letter); }
    // Writes a file, making its folders.
    static void Write(const fs::path& file, const std::string& bytes);

    fs::path Root, Temp, Start, Data, Program;
    fs::path SettingsFile, DriveTable;  // outside the temporary folder: a reader may not change them

private:
    struct tEntry {
        bool Folder = false;
        std::uintmax_t Size = 0;
        int64_t ModifiedNs = 0;
        bool operator==(const tEntry&) const = default;
    };
    static tEntry Stamp(const fs::path& path);
    std::map<std::string, tEntry> Outside() const;
    std::map<std::string, tEntry> Untouchable;
    fs::path SavedFolder;
};

tFuzzSandbox& FuzzSandbox();
// Removes the sandbox of a process that is ending anyway (a crash, a hang).
void RemoveFuzzSandbox();
