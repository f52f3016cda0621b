#pragma once
// Archives of the outside archiver built for the tests of the restore: one packed by the
// archiver itself, with the names of its members patched afterwards, so that it holds names the
// archiver would never store and still reads as sound to it.
#include "backup/archiver.h"
#include "tests/runtime/runtime_fixture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

inline uint32_t ArchiveCrc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Every header of an ARJ archive (0x60 0xEA, its 16-bit size, the header, its CRC-32) given
// its checksum anew: a name patched into a header stays readable to the archiver.
inline std::string WithHeaderChecksums(std::string bytes) {
    for (std::size_t at = bytes.find("\x60\xEA"); at != std::string::npos && at + 4 <= bytes.size();
         at = bytes.find("\x60\xEA", at + 2)) {
        std::size_t size = static_cast<unsigned char>(bytes[at + 2]) | static_cast<unsigned char>(bytes[at + 3]) << 8;
        if (size == 0 || at + 8 + size > bytes.size()) continue;
        uint32_t crc = ArchiveCrc32(bytes.substr(at + 4, size));
        for (int i = 0; i < 4; ++i) bytes[at + 4 + size + i] = static_cast<char>(crc >> (8 * i));
    }
    return bytes;
}

// The bytes of an archive of the files (name -> bytes), packed from a work folder under work,
// each name patched in over a placeholder of its length: any bytes may stand in a stored name.
inline std::string ArchiveOf(const fs::path& work, const std::map<std::string, std::string>& files) {
    fs::path folder = work / "packed";
    fs::create_directories(folder);
    std::map<std::string, std::string> placeholders;
    int n = 0;
    for (const auto& [name, bytes] : files) {
        // A placeholder of the name's length that no other byte of the archive holds.
        std::string placeholder = std::string(1, static_cast<char>('A' + n++)) + std::string(name.size() - 1, 'q');
        WriteBytes(folder / placeholder, bytes);
        placeholders[placeholder] = name;
    }
    fs::path archive = work / "patched.arj";
    EXPECT_EQ(PackFiles({folder.string() + "/*"}, archive.string()), 0);
    std::string packed = ReadBytes(archive);
    for (const auto& [placeholder, name] : placeholders)
        for (std::size_t at = packed.find(placeholder); at != std::string::npos; at = packed.find(placeholder, at + 1))
            packed.replace(at, placeholder.size(), name);
    fs::remove_all(folder);
    fs::remove(archive);
    return WithHeaderChecksums(packed);
}
