#pragma once
// A private folder of one run (a copy built beside its slot, an archive unpacked, volumes
// gathered), removed with everything in it when the run ends, however it ends.
#include <filesystem>
#include <string>

struct tScratchFolder {
    std::string Path;  // host path, '' while none
    tScratchFolder() = default;
    explicit tScratchFolder(std::string path) : Path(std::move(path)) {}
    ~tScratchFolder() {
        std::error_code ignored;
        if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
    }
    tScratchFolder(const tScratchFolder&) = delete;
    tScratchFolder& operator=(const tScratchFolder&) = delete;
};
