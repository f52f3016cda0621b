#include "framework/sort_index_file.h"

#include "platform/io_error.h"
#include "runtime/codecs.h"

#include <fcntl.h>

namespace {
constexpr int64_t kEntrySize = 8;
}

int tSortIndexFile::Open(const std::string& programPath) {
    File.Close();
    return File.Open(programPath, O_RDWR);
}

int tSortIndexFile::Close() { return File.IsOpen() ? File.Close() : 0; }

int32_t tSortIndexFile::EntryCount() const {
    if (!File.IsOpen()) return 0;
    int64_t size = File.Size();
    return size > 0 ? static_cast<int32_t>(size / kEntrySize) : 0;
}

tSortIndexEntry tSortIndexFile::Entry(int32_t p) const {
    uint8_t bytes[kEntrySize];
    std::size_t got = 0;
    int error = File.ReadAt(bytes, sizeof bytes, (static_cast<int64_t>(p) - 1) * kEntrySize, got);
    if (error == 0 && got < sizeof bytes) error = kErrReadPastEnd;
    if (error != 0) throw tIoError(error, "sort index " + File.HostPath());
    return {GetLe<int32_t>(bytes), GetLe<int32_t>(bytes + 4)};
}

void tSortIndexFile::Append(const tSortIndexEntry& entry) {
    uint8_t bytes[kEntrySize];
    PutLe<int32_t>(bytes, entry.Record);
    PutLe<int32_t>(bytes + 4, entry.Second);
    int64_t end = static_cast<int64_t>(EntryCount()) * kEntrySize;
    int error = File.WriteAt(bytes, sizeof bytes, end);
    if (error != 0) throw tIoError(error, "sort index " + File.HostPath());
}
