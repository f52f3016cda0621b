#pragma once
// A whole file read into memory the caller owns: the length at the open sizes the buffer once,
// so a data file of tens of megabytes is neither copied block by block nor copied again into
// its records.
#include "platform/io_error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// room(n) makes the caller's buffer hold n bytes and returns its start; size is the length
// read, also after an error. 0 or the error number of the open or the read.
int ReadWholeFileInto(const std::string& programPath, const std::function<char*(std::size_t)>& room, std::size_t& size);

// Whether a file of size bytes, the last of them lastByte, holds whole records of recSize. One
// byte 0x1A after the records, the end-of-file mark DOS-era copies of the suite's files carry,
// belongs to no record and is accepted; any other remainder is a file cut short, filled past
// its last record or of another layout.
bool IsWholeRecordLength(int64_t size, int64_t recSize, unsigned char lastByte);

// The whole file as records; size is the length read in bytes. kErrRecordLength, with the whole
// records read, when the length is no whole number of records.
template <class tRecord>
int ReadWholeRecords(const std::string& programPath, std::vector<tRecord>& records, std::size_t& size) {
    auto room = [&](std::size_t bytes) {
        records.resize((bytes + sizeof(tRecord) - 1) / sizeof(tRecord));
        return reinterpret_cast<char*>(records.data());
    };
    int error = ReadWholeFileInto(programPath, room, size);
    unsigned char last = size > 0 ? reinterpret_cast<const unsigned char*>(records.data())[size - 1] : 0;
    records.resize(size / sizeof(tRecord));
    if (error == 0 && !IsWholeRecordLength(static_cast<int64_t>(size), sizeof(tRecord), last)) return kErrRecordLength;
    return error;
}
