#pragma once
// A whole file read into memory the caller owns: the length at the open sizes the buffer once,
// so a data file of tens of megabytes is neither copied block by block nor copied again into
// its records.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// room(n) makes the caller's buffer hold n bytes and returns its start; size is the length
// read, also after an error. 0 or the error number of the open or the read.
int ReadWholeFileInto(const std::string& programPath, const std::function<char*(std::size_t)>& room, std::size_t& size);

// The whole file as records; size is the length read in bytes (a partial last record is left
// out of records).
template <class tRecord>
int ReadWholeRecords(const std::string& programPath, std::vector<tRecord>& records, std::size_t& size) {
    auto room = [&](std::size_t bytes) {
        records.resize((bytes + sizeof(tRecord) - 1) / sizeof(tRecord));
        return reinterpret_cast<char*>(records.data());
    };
    int error = ReadWholeFileInto(programPath, room, size);
    records.resize(size / sizeof(tRecord));
    return error;
}
