#pragma once
// The rest of a stream as one string. A character iterator would take seconds for the files of
// tens of megabytes some tests read back, as test code is compiled unoptimised.
#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>

inline std::string StreamBytes(std::istream& in) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// A file's bytes; '' when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return StreamBytes(in);
}
