#pragma once
// Faults of the sort's work file for the tests of the sort and its clients.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

// Turns the open work file of the sort (SORT####.WRK) into /dev/full: the disk is full from now
// on. For a hook the sort calls after a run is written (SetSortTestHooks).
inline void FillTheDiskUnderTheSortWorkFile() {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(fd.path(), error).filename().string();
        if (!target.starts_with("SORT") || !target.ends_with(".WRK")) continue;
        int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, std::stoi(fd.path().filename().string()));
        ::close(full);
    }
}
