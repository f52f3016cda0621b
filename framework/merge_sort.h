#pragma once
// The external merge sort that every sorting unit of the program carries. The client binds its
// three routines to a context: SortInput hands the records over with SortPut, SortLess orders
// two records, SortOutput takes them back with SortGet until SortDone. Records are byte blocks
// of one size; runs of at most 250,000 records are sorted in a 32,000,000-byte buffer and, when
// there are more, spilled to a work file SORT####.WRK in the current folder and merged from
// there while SortOutput takes them (the work file holds each record once). Runs of small
// records fill only a part of the buffer, and the sort takes no more than that part (and at
// least 12,000,000 bytes, the room a merge on threads works in).
//
// Records that SortLess leaves unordered come out in the reverse of the order they were put,
// whatever the number of runs: reports throughout the program depend on that order, and
// SortLess need not be a strict weak order, so the merge pattern below is fixed.
//
// With the inline key order below, a run's merges go to a few worker threads while the input
// goes on, each the same merge of the same operands, so the order is the same; the work file
// is then written behind, and the runs are merged on those threads ahead of SortGet, each
// thread a stretch of the keys.
//
// A module keeps one context for its lifetime and sorts through it one sort at a time; a
// procedure may declare one for a single sort.
#include "runtime/codecs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

class tSortWorkFile;
class tSortMerge;
class tChunkMerge;
struct tRunSamples;
class tSortWorkers;
struct tRunMerges;

// The order of records by a counted-string key at a fixed place in the record (a length byte,
// then the characters): byte order of the characters (code page order, no accent folding), a
// proper prefix first; a length above MaxLength counts as MaxLength, bytes after the key do not
// count. Given as SortLess, the sort recognises it and compares the keys inline instead of
// calling the client for each of the millions of comparisons of a big sort.
struct tCountedKeyLess {
    int32_t Offset = 0;
    int32_t MaxLength = 255;

    bool operator()(const void* first, const void* second) const {
        const auto* a = static_cast<const unsigned char*>(first) + Offset;
        const auto* b = static_cast<const unsigned char*>(second) + Offset;
        std::size_t lengthA = a[0] < MaxLength ? a[0] : static_cast<std::size_t>(MaxLength);
        std::size_t lengthB = b[0] < MaxLength ? b[0] : static_cast<std::size_t>(MaxLength);
        std::size_t common = lengthA < lengthB ? lengthA : lengthB;
        // Eight characters at a time as big-endian numbers, the last eight overlapping those
        // already found equal; nothing past the shorter key is read.
        std::size_t k = 0;
        for (; k + 8 <= common; k += 8)
            if (uint64_t x = BigEndianAt(a + 1 + k), y = BigEndianAt(b + 1 + k); x != y) return x < y;
        if (k < common) {
            uint64_t x = 0, y = 0;
            if (common >= 8) {
                x = BigEndianAt(a + 1 + common - 8);
                y = BigEndianAt(b + 1 + common - 8);
            } else {
                for (std::size_t i = 0; i < common; ++i) {
                    x = x << 8 | a[1 + i];
                    y = y << 8 | b[1 + i];
                }
            }
            if (x != y) return x < y;
        }
        return lengthA < lengthB;
    }

    // Where the bytes of a record that a comparison may read end.
    int64_t End() const { return int64_t{Offset} + 1 + std::min(MaxLength, 255); }
};

class tSrtRecord {
public:
    std::function<void()> SortInput;
    // True when the first record must come before the second. The pointers lead into the sort's
    // own buffers: read the records during the call, keep no pointer.
    std::function<bool(const void* first, const void* second)> SortLess;
    std::function<void()> SortOutput;

    tSrtRecord();
    ~tSrtRecord();
    tSrtRecord(const tSrtRecord&) = delete;
    tSrtRecord& operator=(const tSrtRecord&) = delete;

    // Runs a whole sort of records of recordSize bytes. Returns 0, 8 for a record size the sort
    // refuses (1 or less, or above a quarter of the buffer) without calling the client, 9 when more
    // than 10,000,000 records were put, or the I/O error number of creating or writing the work
    // file; after 9 or an error SortOutput is not called. Failures while reading the work file
    // (in RunSort or SortGet) throw tIoError.
    int32_t RunSort(int32_t recordSize);

    void SortPut(const void* record);  // only from SortInput
    // Records made in place, e.g. on threads of the client's own, put as SortPut would put them,
    // only from SortInput and with no SortPut while some are reserved. SortRoom ends a full run
    // (sorted and written, as the next SortPut would) and gives the records the run takes still,
    // those reserved not counted; SortReserve(count), count at most that room, gives the place of
    // the next count records, after those reserved before; SortPutPlaced(count) puts the next
    // count reserved records once they are made there, in the order reserved.
    int32_t SortRoom();
    char* SortReserve(int32_t count);
    void SortPutPlaced(int32_t count);
    void SortGet(void* record);        // only from SortOutput; nothing once SortDone
    // The record SortGet would copy, in the sort's own memory until the next SortTake or
    // SortGet, for a client that keeps only a part of it; null once SortDone.
    const void* SortTake();
    bool SortDone() const { return TakenCount >= PutCount || SortStatus != 0; }

    // The state of the running sort, for clients and diagnostics.
    int32_t Status() const { return SortStatus; }
    int32_t Count() const { return PutCount; }
    int32_t Capacity() const { return RunCapacity; }
    int32_t Runs() const { return RunsWritten; }
    int32_t Passes() const { return MergePasses; }  // merge levels over the written runs
    const std::string& WorkFile() const { return WorkFileName; }

    static constexpr int32_t kMaxRecords = 10'000'000;
    static constexpr int32_t kBufferSize = 32'000'000;
    static constexpr int32_t kLeastBufferSize = 12'000'000;
    static constexpr int32_t kMaxRunCapacity = 250'000;

    // The comparison the sort's loops make: the client's SortLess, or its counted key inline.
    struct tOrder {
        const std::function<bool(const void*, const void*)>* Client = nullptr;
        tCountedKeyLess Key;
        bool Inline = false;
        bool operator()(const char* first, const char* second) const {
            return Inline ? Key(first, second) : (*Client)(first, second);
        }
    };

private:
    struct tFreeBuffer {
        void operator()(void* buffer) const;
    };
    template <class T>
    using tBuffer = std::unique_ptr<T[], tFreeBuffer>;

    void StartWorkers();
    void EndFullRun();
    void CountPut();
    tRunMerges RunMerges() const;
    void SortRunInMemory(int32_t n);
    void MergeFilledBlocks();
    void MergeBlock(int32_t start, int level, int32_t n);
    void WriteSortRun();
    void MergeRunFile();
    void FailWith(int32_t status);
    void ReleaseMemory();

    int32_t PutCount = 0;
    int32_t MaxRecords = 0;
    int32_t RunCapacity = 0;
    int32_t RunFill = 0;
    int32_t ReservedFill = 0;  // RunFill and the records reserved after it
    int32_t TakenCount = 0;
    int32_t RecordSize = 0;
    int32_t SortStatus = 0;
    int32_t BufferSize = 0;
    int32_t RunsWritten = 0;
    int32_t MergePasses = 0;
    bool ThreadsAllowed = false;  // the merges on workers, the work file written behind and merged on them
    std::string WorkFileName;
    tOrder Order;
    tBuffer<char> RunBuffer;
    tBuffer<int32_t> RunIndex;   // the run's order, as byte offsets into RunBuffer
    tBuffer<int32_t> MergeIndex;  // target of each in-memory merge pass
    std::unique_ptr<tSortWorkers> Workers;  // for the inline key order; none: the merges run here
    std::unique_ptr<tSortWorkFile> Work;
    int32_t WorkerThreads = 0;  // of Workers, who merge the written runs too
    std::unique_ptr<tRunSamples> Samples;  // of the runs written, for cutting their merge
    std::unique_ptr<tSortMerge> Merge;    // the runs merged as SortGet takes them
    std::unique_ptr<tChunkMerge> Chunked;  // or merged on threads, ahead of SortGet
    std::unique_ptr<char[]> LeafBuffers;   // only for runs too many for the run buffer
    std::unique_ptr<char[]> Taken;         // the record SortTake took from the single merge
    std::string Gathered;  // a sorted run on its way to the work file
};

// For tests of the sorting clients: every sort started afterwards holds at most runLimit records
// a run (0: as many as the buffer takes), so a handful of records already spills to the work
// file, and calls runWritten with the number of runs written after each run, once it is in the
// file (a crash test ends the process there). SetSortTestHooks(0, {}) restores the normal sort.
void SetSortTestHooks(int32_t runLimit, std::function<void(int32_t runs)> runWritten);

// For tests: the number of worker threads of every sort started afterwards (0: all merges on
// the caller's thread); -1 restores the machine's own number.
void SetSortWorkerThreads(int32_t threads);

// For tests: the bytes the samples of the runs (where a merge on threads cuts them) keep to in
// every sort started afterwards, so that few records already thin them; 0 restores the normal
// room.
void SetSortSampleRoom(int64_t bytes);

// For records that begin with a counted-string key: byte order of the key characters (code
// page order, no accent folding), a proper prefix first; bytes after the key do not count.
// The sort compares it inline as tCountedKeyLess{0, 255}.
bool SortKeyLess(const void* first, const void* second);
