#include "runtime/whole_file.h"

#include "runtime/host_file.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

bool IsWholeRecordLength(int64_t size, int64_t recSize, unsigned char lastByte) {
    constexpr unsigned char kEndOfFileMark = 0x1A;
    if (recSize <= 0 || size <= 0 || size % recSize == 0) return true;
    return size % recSize == 1 && lastByte == kEndOfFileMark;
}

int ReadWholeFileInto(const std::string& programPath, const std::function<char*(std::size_t)>& room, std::size_t& size) {
    size = 0;
    tHostFile file;
    if (int error = file.Open(programPath, O_RDONLY)) return error;
    // Room asked once for the length at the open; a file that grows meanwhile is read on to its
    // end.
    constexpr std::size_t kBlock = 65536;
    struct stat st {};
    std::size_t capacity = ::fstat(file.Descriptor(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 0;
    for (;;) {
        if (capacity < size + kBlock) capacity = std::max(size + kBlock, capacity);
        char* buffer = room(capacity);
        std::size_t wanted = capacity - size, got = 0;
        int error = file.ReadAt(buffer + size, wanted, static_cast<int64_t>(size), got);
        size += got;
        if (error != 0 || got < wanted) return error;  // short only at the end
        capacity += kBlock;
    }
}
