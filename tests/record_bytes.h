#pragma once
// Packed records as the files hold them, and back; texts padded to their field width.
#include <cstring>
#include <string>
#include <vector>

template <typename T>
std::string Bytes(const std::vector<T>& records) {
    std::string bytes;
    for (const T& record : records) bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

template <typename T>
std::vector<T> Records(const std::string& bytes) {
    std::vector<T> records(bytes.size() / sizeof(T));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(T));
    return records;
}

inline std::string Padded(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }
