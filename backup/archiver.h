#pragma once
// The outside archiver ARJ that packs a copy into one arch.arj and unpacks it again. It runs
// from the installation setting ArchiverPath (default /usr/bin/arj) with an argument vector,
// and every run is awaited: an archive is used only once the archiver has ended well and its
// test of the archive passed.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kArchiveName = "arch.arj";

struct tArchiveMember {
    std::string Name;  // as stored
    int64_t Size = 0;  // unpacked
};

// Packs the files (host paths or masks, no paths kept) into the archive. The archiver's exit
// status, or 128 + a start error; 0 only when the archive was also tested good.
int PackFiles(const std::vector<std::string>& hostFiles, const std::string& hostArchive);
bool ArchiveTestsGood(const std::string& hostArchive);
// The members as the archiver lists them; false when it cannot list them.
bool ListArchive(const std::string& hostArchive, std::vector<tArchiveMember>& members);
// The members named by the archiver's listing ("arj v"); false when a member's size is missing.
bool ReadArchiveListing(const std::string& listing, std::vector<tArchiveMember>& members);
// Unpacks every member into hostFolder, which exists; true when the archiver ended well.
bool UnpackArchive(const std::string& hostArchive, const std::string& hostFolder);
