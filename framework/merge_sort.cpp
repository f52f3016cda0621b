#include "framework/merge_sort.h"

#include "platform/clock.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t kGatherBytes = 256 * 1024;
// Room after the buffers that comparisons read: a counted key of a damaged record may claim up
// to 255 characters, more than the record holds.
constexpr std::size_t kCompareSlack = 256;

}  // namespace

// The sort's work file, in the current folder. Several workstations may sort in one shared
// folder at once, so the file is created exclusively under a fresh number and only the file
// this sort created is removed.
class tSortWorkFile {
public:
    ~tSortWorkFile() {
        if (!File.IsOpen()) return;
        std::string hostPath = File.HostPath();
        File.Close();
        unlink(hostPath.c_str());
    }

    // 0 or the program's error number.
    int Create(std::string& name) {
        static std::mt19937 generator(static_cast<uint32_t>(std::random_device{}()) ^
                                      static_cast<uint32_t>(TheClock().MonotonicMs()) ^
                                      static_cast<uint32_t>(getpid()));
        std::uniform_int_distribution<int> number(0, 9998);
        const int taken = ErrorNumberFromErrno(EEXIST);
        int error = taken;
        for (int attempt = 0; attempt < 100'000 && error == taken; ++attempt) {
            std::string candidate = "SORT" + FormatPic("@@@@", number(generator)) + ".WRK";
            error = File.Open(candidate, O_RDWR | O_CREAT | O_EXCL);
            if (error == 0) name = candidate;
        }
        return error;
    }

    // Appends bytes to the end of the runs; 0 or the error number.
    int Append(const char* from, int64_t bytes) {
        int error = File.WriteAt(from, static_cast<std::size_t>(bytes), AppendAt);
        if (error == 0) AppendAt += bytes;
        return error;
    }

    void Read(char* into, int64_t bytes, int64_t at) const {
        std::size_t got = 0;
        if (int error = File.ReadAt(into, static_cast<std::size_t>(bytes), at, got); error != 0)
            throw tIoError(error, File.HostPath());
        if (got != static_cast<std::size_t>(bytes)) throw tIoError(kErrReadPastEnd, File.HostPath());
    }

    void Write(const char* from, int64_t bytes, int64_t at) const {
        if (int error = File.WriteAt(from, static_cast<std::size_t>(bytes), at); error != 0)
            throw tIoError(error, File.HostPath());
    }

private:
    tHostFile File;
    int64_t AppendAt = 0;
};

// Reads count records from record first of the work file, front to back, through a buffer.
class tSortRecordReader {
public:
    tSortRecordReader(const tSortWorkFile& file, int32_t recordSize, int64_t first, int64_t count,
                      char* buffer, int64_t bufferRecords)
        : File(file), Size(recordSize), Next(first), Left(count), Buffer(buffer),
          Capacity(bufferRecords) {}

    bool Done() const { return Left == 0; }

    const char* Front() {
        if (Held == 0) Fill();
        return Buffer + Position * Size;
    }

    void Pop() {
        ++Position;
        --Held;
        --Left;
    }

private:
    void Fill() {
        int64_t n = std::min(Left, Capacity);
        File.Read(Buffer, n * Size, Next * Size);
        Next += n;
        Held = n;
        Position = 0;
    }

    const tSortWorkFile& File;
    int64_t Size, Next, Left;
    char* Buffer;
    int64_t Capacity;
    int64_t Held = 0, Position = 0;
};

namespace {

// Writes records one after another from record first of the work file, through a buffer.
class tSortRecordWriter {
public:
    tSortRecordWriter(const tSortWorkFile& file, int32_t recordSize, int64_t first, char* buffer,
                      int64_t bufferRecords)
        : File(file), Size(recordSize), Next(first), Buffer(buffer), Capacity(bufferRecords) {}

    void Put(const char* record) {
        if (Held == Capacity) Flush();
        std::memcpy(Buffer + Held * Size, record, static_cast<std::size_t>(Size));
        ++Held;
    }

    void Flush() {
        File.Write(Buffer, Held * Size, Next * Size);
        Next += Held;
        Held = 0;
    }

private:
    const tSortWorkFile& File;
    int64_t Size, Next;
    char* Buffer;
    int64_t Capacity;
    int64_t Held = 0;
};

// One stream of the merge tree: a run read from the work file, or the merge of two streams.
class tMergeStream {
public:
    explicit tMergeStream(int64_t count) : Left(count) {}
    virtual ~tMergeStream() = default;
    bool Done() const { return Left == 0; }
    virtual const char* Front() = 0;
    virtual void Pop() = 0;

protected:
    int64_t Left;  // records still to come
};

class tRunStream : public tMergeStream {
public:
    tRunStream(tSortRecordReader reader, int64_t count) : tMergeStream(count), Reader(reader) {}
    const char* Front() override { return Reader.Front(); }
    void Pop() override {
        Reader.Pop();
        --Left;
    }

private:
    tSortRecordReader Reader;
};

// Takes the left record only when it is less than the right one, the right one otherwise, and
// the rest of the other stream when one is used up.
class tMergedStream : public tMergeStream {
public:
    tMergedStream(tMergeStream& left, tMergeStream& right, int64_t count,
                  const std::function<bool(const void*, const void*)>& less)
        : tMergeStream(count), First(left), Second(right), Less(less) {}

    const char* Front() override {
        if (!Chosen) {
            if (First.Done())
                Chosen = &Second;
            else if (Second.Done())
                Chosen = &First;
            else
                Chosen = Less(First.Front(), Second.Front()) ? &First : &Second;
        }
        return Chosen->Front();
    }

    void Pop() override {
        Front();
        Chosen->Pop();
        Chosen = nullptr;
        --Left;
    }

private:
    tMergeStream& First;
    tMergeStream& Second;
    const std::function<bool(const void*, const void*)>& Less;
    tMergeStream* Chosen = nullptr;
};

}  // namespace

tSrtRecord::tSrtRecord() = default;
tSrtRecord::~tSrtRecord() = default;

int32_t tSrtRecord::RunSort(int32_t recordSize) {
    MaxRecords = kMaxRecords;
    BufferSize = kBufferSize;
    SortStatus = 8;
    PutCount = TakenCount = RunFill = RunsWritten = MergePasses = 0;
    WorkFileName.clear();
    // The merge writes its output through a quarter of the run buffer, so a record must fit.
    if (recordSize <= 1 || recordSize > BufferSize / 4) return SortStatus;

    RecordSize = recordSize;
    SortStatus = 0;
    RunCapacity = std::min(BufferSize / RecordSize, kMaxRunCapacity);
    // Whatever leaves this sort, by return or by an exception from the client or the merge,
    // frees the memory and removes the work file.
    struct tCleanup {
        tSrtRecord& Sort;
        ~tCleanup() { Sort.ReleaseMemory(); }
    } cleanup{*this};
    RunBuffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(BufferSize) + kCompareSlack);
    std::memset(RunBuffer.get() + BufferSize, 0, kCompareSlack);
    RunIndex = std::make_unique_for_overwrite<int32_t[]>(static_cast<std::size_t>(RunCapacity));
    MergeIndex = std::make_unique_for_overwrite<int32_t[]>(static_cast<std::size_t>(RunCapacity));

    if (SortInput) SortInput();
    if (RunFill > 0 && SortStatus == 0) SortRunInMemory(RunFill);
    if (RunsWritten > 0 && RunFill > 0 && SortStatus == 0) WriteSortRun();
    if (SortStatus != 0) return SortStatus;
    if (RunsWritten > 0) MergeRunFile();

    TakenCount = 0;
    if (SortOutput) SortOutput();
    return SortStatus;
}

void tSrtRecord::ReleaseMemory() {
    OutputReader.reset();
    Work.reset();
    RunBuffer.reset();
    RunIndex.reset();
    MergeIndex.reset();
    LeafBuffers.reset();
    GatherBuffer.reset();
}

void tSrtRecord::FailWith(int32_t status) {
    // The first failure is the one reported; later successes do not clear it.
    if (SortStatus == 0) SortStatus = status;
}

void tSrtRecord::SortPut(const void* record) {
    if (!RunBuffer) return;  // not inside a sort
    if (RunFill == RunCapacity) {
        // Once the sort has failed nothing of it will be handed out, so full runs are no
        // longer sorted or written.
        if (SortStatus == 0) {
            SortRunInMemory(RunFill);
            WriteSortRun();
        }
        RunFill = 0;
    }
    std::memcpy(RunBuffer.get() + static_cast<int64_t>(RunFill) * RecordSize, record,
                static_cast<std::size_t>(RecordSize));
    ++RunFill;
    if (PutCount < MaxRecords)
        ++PutCount;
    else
        FailWith(9);
}

// A bottom-up merge sort of offsets: neighbours swap unless the first is less, then blocks of
// 2, 4, 8 ... entries are merged pairwise, the right-hand entry going first unless the left one
// is less. The merges are done depth first, so that small blocks are merged while their
// records are still in the processor's cache; each merge has the same operands as in a pass
// over the whole run, so the order is the same.
void tSrtRecord::SortRunInMemory(int32_t n) {
    int32_t* index = RunIndex.get();
    for (int32_t k = 0; k < n; ++k) index[k] = k * RecordSize;
    const char* records = RunBuffer.get();
    for (int32_t k = 0; k + 1 < n; k += 2)
        if (!SortLess(records + index[k], records + index[k + 1])) std::swap(index[k], index[k + 1]);
    int top = 1;
    while ((int64_t{1} << top) < n) ++top;
    MergeBlock(0, top, n);
    // Blocks of 2^level entries stand in RunIndex for odd levels, in MergeIndex for even ones.
    if (top % 2 == 0) std::memcpy(index, MergeIndex.get(), sizeof(int32_t) * static_cast<std::size_t>(n));
}

void tSrtRecord::MergeBlock(int32_t start, int level, int32_t n) {
    if (level <= 1 || start >= n) return;
    int32_t half = int32_t{1} << (level - 1);
    MergeBlock(start, level - 1, n);
    MergeBlock(start + half, level - 1, n);
    const int32_t* source = (level - 1) % 2 == 1 ? RunIndex.get() : MergeIndex.get();
    int32_t* target = level % 2 == 1 ? RunIndex.get() : MergeIndex.get();
    const char* records = RunBuffer.get();
    int32_t left = start;
    int32_t leftEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{start} + half, n));
    int32_t right = leftEnd;
    int32_t rightEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{start} + 2 * int64_t{half}, n));
    int32_t out = start;
    // Above the cache's size every comparison would wait for memory: fetch the records a few
    // places ahead on both sides while comparing.
    constexpr int32_t kAhead = 8;
    while (left < leftEnd && right < rightEnd) {
        if (left + kAhead < leftEnd) __builtin_prefetch(records + source[left + kAhead]);
        if (right + kAhead < rightEnd) __builtin_prefetch(records + source[right + kAhead]);
        target[out++] = SortLess(records + source[left], records + source[right]) ? source[left++] : source[right++];
    }
    while (left < leftEnd) target[out++] = source[left++];
    while (right < rightEnd) target[out++] = source[right++];
}

// Appends the run, in its sorted order, to the work file, which the first run creates.
void tSrtRecord::WriteSortRun() {
    if (RunsWritten == 0) {
        Work = std::make_unique<tSortWorkFile>();
        if (int error = Work->Create(WorkFileName); error != 0) {
            Work.reset();
            FailWith(error);
            return;
        }
    }
    // The run's records lie scattered in the run buffer; they go out gathered in blocks.
    const int64_t gatherRecords = std::max<int64_t>(1, kGatherBytes / RecordSize);
    if (!GatherBuffer)
        GatherBuffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(gatherRecords * RecordSize));
    for (int32_t k = 0; k < RunFill;) {
        char* to = GatherBuffer.get();
        for (int64_t held = 0; held < gatherRecords && k < RunFill; ++held, ++k, to += RecordSize)
            std::memcpy(to, RunBuffer.get() + RunIndex[k], static_cast<std::size_t>(RecordSize));
        if (int error = Work->Append(GatherBuffer.get(), to - GatherBuffer.get()); error != 0) {
            FailWith(error);
            return;
        }
    }
    ++RunsWritten;
}

// The runs (records 0 .. n-1 of the work file) are merged pairwise, level by level: runs 0+1,
// 2+3, ..., then those results pairwise, an odd last one going up unmerged. All levels run at
// once as a tree of streams, and the result is written after the runs (records n .. 2n-1).
void tSrtRecord::MergeRunFile() {
    int64_t n = PutCount;
    if (n == 0) return;
    // The run buffer is free now: a quarter for the output, the rest shared by the runs.
    int64_t outRecords = (BufferSize / 4) / RecordSize;
    char* outBuffer = RunBuffer.get();
    char* leafBase = outBuffer + outRecords * RecordSize;
    int64_t leafRecords = (BufferSize - outRecords * RecordSize) / RunsWritten / RecordSize;
    if (leafRecords == 0) {
        leafRecords = 1;
        LeafBuffers = std::make_unique<char[]>(static_cast<std::size_t>(RunsWritten) * RecordSize + kCompareSlack);
        leafBase = LeafBuffers.get();
    }

    std::vector<std::unique_ptr<tMergeStream>> streams;
    std::vector<tMergeStream*> level;
    std::vector<int64_t> counts;
    for (int32_t run = 0; run < RunsWritten; ++run) {
        int64_t first = int64_t{run} * RunCapacity;
        tSortRecordReader reader(*Work, RecordSize, first, std::min<int64_t>(RunCapacity, n - first),
                                 leafBase + run * leafRecords * RecordSize, leafRecords);
        streams.push_back(std::make_unique<tRunStream>(reader, std::min<int64_t>(RunCapacity, n - first)));
        level.push_back(streams.back().get());
        counts.push_back(std::min<int64_t>(RunCapacity, n - first));
    }
    for (MergePasses = 0; level.size() > 1; ++MergePasses) {
        std::vector<tMergeStream*> next;
        std::vector<int64_t> nextCounts;
        for (std::size_t k = 0; k < level.size(); k += 2) {
            if (k + 1 == level.size()) {
                next.push_back(level[k]);
                nextCounts.push_back(counts[k]);
                continue;
            }
            int64_t count = counts[k] + counts[k + 1];
            streams.push_back(std::make_unique<tMergedStream>(*level[k], *level[k + 1], count, SortLess));
            next.push_back(streams.back().get());
            nextCounts.push_back(count);
        }
        level = std::move(next);
        counts = std::move(nextCounts);
    }

    tSortRecordWriter out(*Work, RecordSize, n, outBuffer, outRecords);
    for (tMergeStream& merged = *level.front(); !merged.Done(); merged.Pop()) out.Put(merged.Front());
    out.Flush();
}

void tSrtRecord::SortGet(void* record) {
    if (SortDone() || !RunBuffer) return;
    if (RunsWritten == 0) {
        std::memcpy(record, RunBuffer.get() + RunIndex[TakenCount], static_cast<std::size_t>(RecordSize));
    } else {
        if (!OutputReader)
            OutputReader = std::make_unique<tSortRecordReader>(*Work, RecordSize, PutCount, PutCount,
                                                               RunBuffer.get(), BufferSize / RecordSize);
        std::memcpy(record, OutputReader->Front(), static_cast<std::size_t>(RecordSize));
        OutputReader->Pop();
    }
    ++TakenCount;
}

bool SortKeyLess(const void* first, const void* second) {
    auto a = static_cast<const unsigned char*>(first);
    auto b = static_cast<const unsigned char*>(second);
    int common = std::min(a[0], b[0]);
    int order = std::memcmp(a + 1, b + 1, static_cast<std::size_t>(common));
    return order < 0 || (order == 0 && a[0] < b[0]);
}
