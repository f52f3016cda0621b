#include "framework/merge_sort.h"

#include "platform/clock.h"
#include "platform/host_path.h"
#include "platform/io_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/uio.h>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowIoError(int error, const std::string& path, int fallback) {
    throw tIoError(error ? ErrorNumberFromErrno(error, path) : fallback, path);
}

}  // namespace

// The sort's work file, in the current folder. Several workstations may sort in one shared
// folder at once, so the file is created exclusively under a fresh number and only the file
// this sort created is removed.
class tSortWorkFile {
public:
    ~tSortWorkFile() {
        if (Fd < 0) return;
        close(Fd);
        unlink(HostPath.c_str());
    }

    // 0 or the program's error number.
    int Create(std::string& name) {
        static std::mt19937 generator(static_cast<uint32_t>(std::random_device{}()) ^
                                      static_cast<uint32_t>(TheClock().MonotonicMs()) ^
                                      static_cast<uint32_t>(getpid()));
        std::uniform_int_distribution<int> number(0, 9998);
        for (int attempt = 0; attempt < 100'000; ++attempt) {
            char candidate[16];
            std::snprintf(candidate, sizeof candidate, "SORT%04d.WRK", number(generator));
            std::string hostPath = MapHostPath(candidate);
            Fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (Fd >= 0) {
                name = candidate;
                HostPath = hostPath;
                return 0;
            }
            if (errno != EEXIST) return ErrorNumberFromErrno(errno, hostPath);
        }
        return ErrorNumberFromErrno(EEXIST);
    }

    // Appends records to the end of the runs; 0 or the error number.
    int Append(const iovec* pieces, int count, int64_t bytes) {
        ssize_t written = pwritev(Fd, pieces, count, AppendAt);
        if (written != bytes) return written < 0 ? ErrorNumberFromErrno(errno, HostPath) : kErrWriteFailure;
        AppendAt += bytes;
        return 0;
    }

    void Read(char* into, int64_t bytes, int64_t at) const {
        while (bytes > 0) {
            ssize_t got = pread(Fd, into, static_cast<std::size_t>(bytes), at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ThrowIoError(errno, HostPath, kErrReadPastEnd);
            if (got == 0) throw tIoError(kErrReadPastEnd, HostPath);
            into += got;
            bytes -= got;
            at += got;
        }
    }

    void Write(const char* from, int64_t bytes, int64_t at) const {
        while (bytes > 0) {
            ssize_t put = pwrite(Fd, from, static_cast<std::size_t>(bytes), at);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) ThrowIoError(put < 0 ? errno : 0, HostPath, kErrWriteFailure);
            from += put;
            bytes -= put;
            at += put;
        }
    }

private:
    int Fd = -1;
    std::string HostPath;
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

}  // namespace

tSrtRecord::tSrtRecord() = default;
tSrtRecord::~tSrtRecord() = default;

int32_t tSrtRecord::RunSort(int32_t recordSize) {
    MaxRecords = kMaxRecords;
    BufferSize = kBufferSize;
    SortStatus = 8;
    PutCount = TakenCount = RunFill = RunsWritten = 0;
    SourceBase = TargetBase = 0;
    WorkFileName.clear();
    // The merge reads two blocks and writes a third through the run buffer, so a record must
    // fit into a third of it.
    if (recordSize <= 1 || recordSize > BufferSize / 3) return SortStatus;

    RecordSize = recordSize;
    SortStatus = 0;
    RunCapacity = std::min(BufferSize / RecordSize, kMaxRunCapacity);
    // Whatever leaves this sort, by return or by an exception from the client or the merge,
    // frees the memory and removes the work file.
    struct tCleanup {
        tSrtRecord& Sort;
        ~tCleanup() { Sort.ReleaseMemory(); }
    } cleanup{*this};
    RunBuffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(BufferSize));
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

// Bottom-up merge sort of offsets: neighbours swap unless the first is less, and every merge
// takes the right-hand entry when neither is less.
void tSrtRecord::SortRunInMemory(int32_t n) {
    const char* records = RunBuffer.get();
    auto less = [&](int32_t a, int32_t b) { return SortLess(records + a, records + b); };
    int32_t* source = RunIndex.get();
    int32_t* target = MergeIndex.get();
    for (int32_t k = 0; k < n; ++k) source[k] = k * RecordSize;
    for (int32_t k = 0; k + 1 < n; k += 2)
        if (!less(source[k], source[k + 1])) std::swap(source[k], source[k + 1]);
    for (int64_t width = 2; width < n; width *= 2) {
        int32_t out = 0;
        for (int64_t start = 0; start < n; start += 2 * width) {
            int32_t left = static_cast<int32_t>(start);
            int32_t leftEnd = static_cast<int32_t>(std::min<int64_t>(start + width, n));
            int32_t right = leftEnd;
            int32_t rightEnd = static_cast<int32_t>(std::min<int64_t>(start + 2 * width, n));
            while (left < leftEnd && right < rightEnd)
                target[out++] = less(source[left], source[right]) ? source[left++] : source[right++];
            while (left < leftEnd) target[out++] = source[left++];
            while (right < rightEnd) target[out++] = source[right++];
        }
        std::swap(source, target);
    }
    if (source != RunIndex.get()) std::memcpy(RunIndex.get(), source, sizeof(int32_t) * n);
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
    constexpr int kPieces = 1024;
    iovec pieces[kPieces];
    for (int32_t k = 0; k < RunFill;) {
        int count = 0;
        for (; count < kPieces && k < RunFill; ++count, ++k)
            pieces[count] = {RunBuffer.get() + RunIndex[k], static_cast<std::size_t>(RecordSize)};
        if (int error = Work->Append(pieces, count, static_cast<int64_t>(count) * RecordSize); error != 0) {
            FailWith(error);
            return;
        }
    }
    ++RunsWritten;
}

// Merges neighbouring runs pass by pass between the two halves of the work file: records
// 0 .. n-1 and n .. 2n-1, which swap roles after every pass.
void tSrtRecord::MergeRunFile() {
    int64_t n = PutCount;
    if (n == 0) return;
    SourceBase = 0;
    TargetBase = static_cast<int32_t>(n);
    // The run buffer is free now: a third for each block being read, a third for the output.
    int64_t third = (BufferSize / 3) / RecordSize;
    char* leftBuffer = RunBuffer.get();
    char* rightBuffer = leftBuffer + third * RecordSize;
    char* outBuffer = rightBuffer + third * RecordSize;
    for (int64_t width = RunCapacity; width < n; width *= 2) {
        tSortRecordWriter out(*Work, RecordSize, TargetBase, outBuffer, third);
        for (int64_t start = 0; start < n; start += 2 * width) {
            int64_t leftCount = std::min(width, n - start);
            int64_t rightCount = std::clamp<int64_t>(n - start - width, 0, width);
            tSortRecordReader left(*Work, RecordSize, SourceBase + start, leftCount, leftBuffer, third);
            tSortRecordReader right(*Work, RecordSize, SourceBase + start + leftCount, rightCount,
                                    rightBuffer, third);
            while (!left.Done() && !right.Done()) {
                if (SortLess(left.Front(), right.Front())) {
                    out.Put(left.Front());
                    left.Pop();
                } else {
                    out.Put(right.Front());
                    right.Pop();
                }
            }
            for (; !left.Done(); left.Pop()) out.Put(left.Front());
            for (; !right.Done(); right.Pop()) out.Put(right.Front());
        }
        out.Flush();
        SourceBase = static_cast<int32_t>(n - SourceBase);
        TargetBase = static_cast<int32_t>(n - TargetBase);
    }
}

void tSrtRecord::SortGet(void* record) {
    if (SortDone() || !RunBuffer) return;
    if (RunsWritten == 0) {
        std::memcpy(record, RunBuffer.get() + RunIndex[TakenCount], static_cast<std::size_t>(RecordSize));
    } else {
        if (!OutputReader)
            OutputReader = std::make_unique<tSortRecordReader>(*Work, RecordSize, SourceBase, PutCount,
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
