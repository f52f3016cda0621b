#pragma once
// Records appended to an open record file in blocks: the runs that write a work file front to
// back make a few calls a block instead of one a record. The caller flushes before it closes
// the file; what is not flushed is not written.
#include "runtime/record_file.h"

#include <cstdint>
#include <vector>

template <class tRecord>
class tBlockWriter {
public:
    explicit tBlockWriter(tRecFile& file) : File(file) { Block.reserve(kRecordsPerWrite); }
    void Add(const tRecord& record) {
        Block.push_back(record);
        if (Block.size() == kRecordsPerWrite) Flush();
    }
    void Flush() {
        if (!Block.empty()) WriteRecs(File, Block.data(), static_cast<int32_t>(Block.size()));
        Block.clear();
    }

private:
    static constexpr std::size_t kRecordsPerWrite = 4096;
    tRecFile& File;
    std::vector<tRecord> Block;
};
