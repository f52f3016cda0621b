#pragma once
// The whole records of a file a block at a time, in one buffer used for every block: a period's
// hundred thousand headers, and the list of those to mark, are looked at in their bytes, in
// memory that stays small.
#include "platform/io_error.h"
#include "runtime/host_file.h"

#include <fcntl.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

template <class tRecord>
class tRecordBlocks {
public:
    tRecordBlocks(const tHostFile& file, std::string name)
        : File(file), Name(std::move(name)), Buffer(kRecords * sizeof(tRecord), '\0') {}

    // The next block; false when no whole record is left.
    bool Next() {
        FirstRecord += Records;
        Records = 0;
        if (AtEnd) return false;
        std::size_t got = 0;
        int error = File.ReadAt(Buffer.data(), Buffer.size(), Offset(), got);
        if (error != 0) throw tIoError(error, Name);
        Records = got / sizeof(tRecord);
        AtEnd = got < Buffer.size();
        return Records > 0;
    }
    // Reads on to the block that holds record index (from 0); false past the file's end.
    bool MoveTo(std::size_t index, const std::function<void()>& leaving) {
        while (index >= FirstRecord + Records) {
            leaving();
            if (!Next()) return false;
        }
        return true;
    }
    std::size_t First() const { return FirstRecord; }  // the number of the block's first, from 0
    std::size_t Count() const { return Records; }
    // Made from the bytes alone: a record made first would fill its texts with blanks.
    tRecord At(std::size_t k) const {
        std::array<char, sizeof(tRecord)> bytes;
        std::memcpy(bytes.data(), Buffer.data() + k * sizeof(tRecord), sizeof bytes);
        return std::bit_cast<tRecord>(bytes);
    }
    // False when the record held these bytes already.
    bool Put(std::size_t k, const tRecord& record) {
        char* bytes = Buffer.data() + k * sizeof record;
        if (std::memcmp(bytes, &record, sizeof record) == 0) return false;
        std::memcpy(bytes, &record, sizeof record);
        return true;
    }
    // The block written back where it was read, and on its way to the disk: the sync that
    // follows the last finds little left to wait for.
    void WriteBack() const {
        std::size_t size = Records * sizeof(tRecord);
        if (int error = File.WriteAt(Buffer.data(), size, Offset())) throw tIoError(error, Name);
        File.StartWriteBack(Offset(), static_cast<int64_t>(size));
    }

private:
    static constexpr std::size_t kRecords = 2048;
    int64_t Offset() const { return static_cast<int64_t>(FirstRecord * sizeof(tRecord)); }

    const tHostFile& File;
    std::string Name;
    std::string Buffer;
    std::size_t FirstRecord = 0, Records = 0;
    bool AtEnd = false;
};
