#include "framework/merge_sort.h"

#include "framework/sort_merges.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "runtime/background_writer.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <random>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t kGatherBytes = 256 * 1024;
// Room after the buffers that comparisons read: a counted key of a damaged record may claim up
// to 255 characters, more than the record holds.
constexpr std::size_t kCompareSlack = 256;

int32_t gTestRunLimit = 0;
std::function<void(int32_t)> gTestRunWritten;
int32_t gTestWorkerThreads = -1;

// The sort's buffers go on huge pages where the system gives them: every first touch of a page
// is a fault, and 32 MB in pages of 4 KB are 8,000 of them (0.1 s in a virtual machine), in
// pages of 2 MB sixteen.
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

struct tFree {
    void operator()(void* memory) const { std::free(memory); }
};

template <class T>
T* AllocateOnHugePages(std::size_t count) {
    void* memory = nullptr;
    std::size_t bytes = count * sizeof(T);
    if (posix_memalign(&memory, kHugePage, bytes) != 0) throw std::bad_alloc();
    madvise(memory, (bytes + kHugePage - 1) / kHugePage * kHugePage, MADV_HUGEPAGE);
    return static_cast<T*>(memory);
}

}  // namespace

void tSrtRecord::tFreeBuffer::operator()(void* buffer) const { tFree()(buffer); }

// The sort's work file, in the current folder. Several workstations may sort in one shared
// folder at once, so the file is created exclusively under a fresh number and only the file
// this sort created is removed. Where the sort may use threads, the runs are written behind,
// while the next run comes in; the file is read only once all is written.
class tSortWorkFile {
public:
    ~tSortWorkFile() {
        if (!File.IsOpen()) return;
        Writer.Wait();
        std::string hostPath = File.HostPath();
        File.Close();
        unlink(hostPath.c_str());
    }

    // 0 or the program's error number.
    int Create(std::string& name, bool writeBehind) {
        Behind = writeBehind;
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

    // Hands the block over to be appended to the end of the runs; it comes back empty, with the
    // room of one written before. 0 or the error number of a write before.
    int Append(std::string& block) {
        auto size = static_cast<int64_t>(block.size());
        int error = 0;
        if (Behind) {
            error = Writer.Write(File, block, AppendAt);
        } else {
            error = File.WriteAt(block.data(), block.size(), AppendAt);
            block.clear();
        }
        AppendAt += size;
        return error;
    }

    // Once every block appended is in the file: 0 or the error number of writing one.
    int Written() { return Writer.Wait(); }

    void Read(char* into, int64_t bytes, int64_t at) const { Raise(ReadInto(into, bytes, at)); }

    // 0 or the error number of reading there.
    int ReadInto(char* into, int64_t bytes, int64_t at) const {
        std::size_t got = 0;
        if (int error = File.ReadAt(into, static_cast<std::size_t>(bytes), at, got); error != 0) return error;
        return got == static_cast<std::size_t>(bytes) ? 0 : kErrReadPastEnd;
    }

    void Raise(int error) const {
        if (error != 0) throw tIoError(error, File.HostPath());
    }

private:
    tHostFile File;
    bool Behind = false;
    tBackgroundWriter Writer;  // after File: joined before it closes
    int64_t AppendAt = 0;
};

// Reads the next chunk of each run of the work file ahead on a thread of its own, in the order
// asked, while the merge takes records from the chunk before. The thread touches only the
// file's descriptor and the chunk it was handed; the error of a read is kept for the caller, who
// raises it when the merge comes to the chunk, where its own read would have failed. The
// destructor drops the reads not begun and joins the thread.
class tReadAhead {
public:
    tReadAhead(const tSortWorkFile& file, std::size_t runs) : File(file), Runs(runs) {
        Thread = std::thread([this] { Work(); });
    }

    ~tReadAhead() {
        {
            std::lock_guard lock(Lock);
            Stop = true;
        }
        Changed.notify_all();
        Thread.join();
    }

    tReadAhead(const tReadAhead&) = delete;
    tReadAhead& operator=(const tReadAhead&) = delete;

    void Ask(std::size_t run, char* into, int64_t bytes, int64_t at) {
        {
            std::lock_guard lock(Lock);
            Queue.push_back({run, into, bytes, at});
            Runs[run] = {true, 0};
        }
        Changed.notify_all();
    }

    // The run's read asked last, once done: 0 or its error number.
    int Take(std::size_t run) {
        std::unique_lock lock(Lock);
        Changed.wait(lock, [this, run] { return !Runs[run].Busy; });
        return Runs[run].Error;
    }

private:
    struct tRead {
        std::size_t Run;
        char* Into;
        int64_t Bytes, At;
    };
    struct tResult {
        bool Busy = false;
        int Error = 0;
    };

    void Work() {
        std::unique_lock lock(Lock);
        for (;;) {
            Changed.wait(lock, [this] { return Stop || !Queue.empty(); });
            if (Stop) return;
            tRead read = Queue.front();
            Queue.pop_front();
            lock.unlock();
            int error = File.ReadInto(read.Into, read.Bytes, read.At);
            lock.lock();
            Runs[read.Run] = {false, error};
            Changed.notify_all();
        }
    }

    const tSortWorkFile& File;
    std::thread Thread;
    std::mutex Lock;
    std::condition_variable Changed;
    // Under Lock:
    std::deque<tRead> Queue;
    std::vector<tResult> Runs;
    bool Stop = false;
};

// The merge of the written runs, handed out one record at a time. Runs 0+1, 2+3, ... are
// merged, then those results pairwise, an odd last one going up unmerged, until one stream is
// left; all levels run at once as a tree whose every node holds the run that gives its current
// front record. Taking a record moves that run on and decides again only the nodes above it,
// each between its two children's fronts, the left one going first only when it is less.
class tSortMerge {
public:
    // With readAhead each run's share of the buffer holds two chunks: the one the merge takes
    // from and the next, read meanwhile.
    tSortMerge(const tSortWorkFile& file, int32_t recordSize, int32_t runCapacity, int64_t count,
               int32_t runs, char* buffer, int64_t bufferRecords, const tSrtRecord::tOrder& less, bool readAhead)
        : File(file), Size(recordSize), Less(less) {
        if (readAhead && bufferRecords >= 2) {
            // Without a thread the chunks are read when needed.
            try {
                Ahead = std::make_unique<tReadAhead>(file, static_cast<std::size_t>(runs));
            } catch (const std::system_error&) {
            }
        }
        for (int32_t run = 0; run < runs; ++run) {
            int64_t first = int64_t{run} * runCapacity;
            tRun r;
            r.Next = first;
            r.Left = std::min<int64_t>(runCapacity, count - first);
            r.Buffer = buffer + run * bufferRecords * Size;
            r.Capacity = Ahead ? bufferRecords / 2 : bufferRecords;
            r.Spare = r.Buffer + r.Capacity * Size;
            Runs.push_back(r);
            if (Ahead) AskNext(run);
        }
        for (int32_t run = 0; run < runs; ++run) {
            Fill(run);
            Nodes.push_back({-1, -1, -1, run});
        }
        std::vector<int32_t> level(Runs.size());
        for (std::size_t k = 0; k < level.size(); ++k) level[k] = static_cast<int32_t>(k);
        for (Levels = 0; level.size() > 1; ++Levels) {
            std::vector<int32_t> next;
            for (std::size_t k = 0; k < level.size(); k += 2) {
                if (k + 1 == level.size()) {
                    next.push_back(level[k]);
                    continue;
                }
                auto node = static_cast<int32_t>(Nodes.size());
                Nodes.push_back({level[k], level[k + 1], -1, -1});
                Nodes[static_cast<std::size_t>(level[k])].Parent = node;
                Nodes[static_cast<std::size_t>(level[k + 1])].Parent = node;
                Decide(Nodes.back());
                next.push_back(node);
            }
            level = std::move(next);
        }
        Root = level.empty() ? -1 : level.front();
    }

    int Passes() const { return Levels; }

    // The next record in order; valid until Pop.
    const char* Front() const { return Runs[static_cast<std::size_t>(Nodes[static_cast<std::size_t>(Root)].Winner)].At; }

    void Pop() {
        int32_t run = Nodes[static_cast<std::size_t>(Root)].Winner;
        tRun& r = Runs[static_cast<std::size_t>(run)];
        r.At += Size;
        if (r.At == r.End) Fill(run);
        if (!r.At) Nodes[static_cast<std::size_t>(run)].Winner = -1;
        for (int32_t node = Nodes[static_cast<std::size_t>(run)].Parent; node >= 0;
             node = Nodes[static_cast<std::size_t>(node)].Parent)
            Decide(Nodes[static_cast<std::size_t>(node)]);
    }

private:
    // A run read front to back through its share of the buffer.
    struct tRun {
        int64_t Next = 0, Left = 0;  // in records of the work file
        char* Buffer = nullptr;
        int64_t Capacity = 0;       // records of a chunk
        char* Spare = nullptr;      // the chunk read ahead
        int64_t Asked = 0;          // records asked into Spare
        const char* At = nullptr;  // the front record; null once the run is used up
        const char* End = nullptr;
    };

    // A run (the first nodes, one per run) or the merge of two nodes.
    struct tNode {
        int32_t Left, Right, Parent;
        int32_t Winner;  // the run whose front record is this node's front; -1 when used up
    };

    void Fill(int32_t run) {
        tRun& r = Runs[static_cast<std::size_t>(run)];
        if (Ahead) {
            TakeAhead(run);
            return;
        }
        if (r.Left == 0) {
            r.At = r.End = nullptr;
            return;
        }
        int64_t n = std::min(r.Left, r.Capacity);
        File.Read(r.Buffer, n * Size, r.Next * Size);
        r.Next += n;
        r.Left -= n;
        r.At = r.Buffer;
        r.End = r.Buffer + n * Size;
    }

    // The chunk read ahead becomes the run's front, and the next one is asked into the other.
    void TakeAhead(int32_t run) {
        tRun& r = Runs[static_cast<std::size_t>(run)];
        if (r.Asked == 0) {
            r.At = r.End = nullptr;
            return;
        }
        File.Raise(Ahead->Take(static_cast<std::size_t>(run)));
        std::swap(r.Buffer, r.Spare);
        r.At = r.Buffer;
        r.End = r.Buffer + r.Asked * Size;
        r.Asked = 0;
        AskNext(run);
    }

    void AskNext(int32_t run) {
        tRun& r = Runs[static_cast<std::size_t>(run)];
        if (r.Left == 0) return;
        r.Asked = std::min(r.Left, r.Capacity);
        Ahead->Ask(static_cast<std::size_t>(run), r.Spare, r.Asked * Size, r.Next * Size);
        r.Next += r.Asked;
        r.Left -= r.Asked;
    }

    void Decide(tNode& node) {
        int32_t left = Nodes[static_cast<std::size_t>(node.Left)].Winner;
        int32_t right = Nodes[static_cast<std::size_t>(node.Right)].Winner;
        if (left < 0 || right < 0)
            node.Winner = left < 0 ? right : left;
        else
            node.Winner = Less(Runs[static_cast<std::size_t>(left)].At, Runs[static_cast<std::size_t>(right)].At) ? left : right;
    }

    const tSortWorkFile& File;
    int64_t Size;
    const tSrtRecord::tOrder& Less;
    std::unique_ptr<tReadAhead> Ahead;
    std::vector<tRun> Runs;
    std::vector<tNode> Nodes;
    int32_t Root = -1;
    int Levels = 0;
};

// Takes the merge of the runs on a thread of its own, a few blocks ahead of SortGet, which then
// only copies the records out: the merge is the same merge, in the same order, and the client's
// work on each record goes on meanwhile. Only for the inline key order, whose comparisons are
// safe on any thread. The thread touches only the merge (with its work file and read-ahead)
// and the blocks. A read error of the merge comes back with the record whose move it broke,
// and SortGet raises it once it has copied that record, as its own Pop would have. The
// destructor stops the merge and joins the thread.
class tMergeAhead {
public:
    tMergeAhead(tSortMerge& merge, int32_t recordSize, int64_t count)
        : Merge(merge), Size(recordSize), Count(count),
          BlockRecords(std::max<int64_t>(1, kBlockBytes / recordSize)),
          Blocks(AllocateOnHugePages<char>(static_cast<std::size_t>(kBlocks * BlockRecords * Size))) {
        Thread = std::thread([this] { Work(); });
    }

    ~tMergeAhead() {
        {
            std::lock_guard lock(Lock);
            Stop = true;
        }
        Changed.notify_all();
        Thread.join();
    }

    tMergeAhead(const tMergeAhead&) = delete;
    tMergeAhead& operator=(const tMergeAhead&) = delete;

    // The next record of the merge into record.
    void Take(void* record) {
        if (At == End) NextBlock();
        std::memcpy(record, At, static_cast<std::size_t>(Size));
        At += Size;
        if (At == End && Failure) std::rethrow_exception(Failure);
    }

private:
    static constexpr int64_t kBlocks = 4;
    static constexpr int64_t kBlockBytes = 1 << 20;

    char* Block(int64_t block) const { return Blocks.get() + block % kBlocks * BlockRecords * Size; }

    // Hands the block read back to the merge and waits for the next.
    void NextBlock() {
        std::unique_lock lock(Lock);
        if (Reading >= 0) Released = Reading + 1;
        Changed.notify_all();
        ++Reading;
        Changed.wait(lock, [this] { return Filled > Reading || Ended; });
        if (Filled <= Reading) std::rethrow_exception(Failure);  // taken past a failure
        At = Block(Reading);
        End = At + Records[Reading % kBlocks] * Size;
        Failure = Failures[Reading % kBlocks];
    }

    void Work() {
        int64_t made = 0;
        for (int64_t block = 0; made < Count; ++block) {
            {
                std::unique_lock lock(Lock);
                Changed.wait(lock, [this, block] { return Stop || block - Released < kBlocks; });
                if (Stop) break;
            }
            char* to = Block(block);
            int64_t n = 0;
            std::exception_ptr failure;
            try {
                while (n < BlockRecords && made < Count) {
                    std::memcpy(to, Merge.Front(), static_cast<std::size_t>(Size));
                    to += Size;
                    ++n;
                    ++made;
                    Merge.Pop();
                }
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(Lock);
            Records[block % kBlocks] = n;
            Failures[block % kBlocks] = failure;
            Filled = block + 1;
            Changed.notify_all();
            if (failure) break;
        }
        std::lock_guard lock(Lock);
        Ended = true;
        Changed.notify_all();
    }

    tSortMerge& Merge;
    const int64_t Size, Count, BlockRecords;
    const std::unique_ptr<char[], tFree> Blocks;
    // The caller's: the block read and where in it.
    int64_t Reading = -1;
    const char* At = nullptr;
    const char* End = nullptr;
    std::exception_ptr Failure;  // of the block read, raised after its last record
    std::thread Thread;
    std::mutex Lock;
    std::condition_variable Changed;
    // Under Lock:
    int64_t Records[kBlocks] = {};
    std::exception_ptr Failures[kBlocks];
    int64_t Filled = 0, Released = 0;
    bool Ended = false, Stop = false;
};

tSrtRecord::tSrtRecord() = default;
tSrtRecord::~tSrtRecord() = default;

int32_t tSrtRecord::RunSort(int32_t recordSize) {
    MaxRecords = kMaxRecords;
    BufferSize = kBufferSize;
    SortStatus = 8;
    PutCount = TakenCount = RunFill = ReservedFill = RunsWritten = MergePasses = 0;
    ThreadsAllowed = false;
    WorkFileName.clear();
    // A run holds at least four records.
    if (recordSize <= 1 || recordSize > BufferSize / 4) return SortStatus;

    RecordSize = recordSize;
    SortStatus = 0;
    RunCapacity = std::min(BufferSize / RecordSize, kMaxRunCapacity);
    if (gTestRunLimit > 0) RunCapacity = std::min(RunCapacity, gTestRunLimit);
    // Whatever leaves this sort, by return or by an exception from the client or the merge,
    // frees the memory and removes the work file.
    struct tCleanup {
        tSrtRecord& Sort;
        ~tCleanup() { Sort.ReleaseMemory(); }
    } cleanup{*this};
    Order = {&SortLess, {}, false};
    if (const auto* key = SortLess.target<tCountedKeyLess>()) {
        Order.Key = *key;
        Order.Inline = true;
    } else if (const auto* function = SortLess.target<bool (*)(const void*, const void*)>();
               function && *function == SortKeyLess) {
        Order.Inline = true;
    }
    RunBuffer.reset(AllocateOnHugePages<char>(static_cast<std::size_t>(BufferSize) + kCompareSlack));
    std::memset(RunBuffer.get() + BufferSize, 0, kCompareSlack);
    RunIndex.reset(AllocateOnHugePages<int32_t>(static_cast<std::size_t>(RunCapacity)));
    MergeIndex.reset(AllocateOnHugePages<int32_t>(static_cast<std::size_t>(RunCapacity)));
    StartWorkers();

    if (SortInput) SortInput();
    if (RunFill > 0 && SortStatus == 0) SortRunInMemory(RunFill);
    Workers.reset();  // the output needs no merges of runs in memory
    if (RunsWritten > 0 && RunFill > 0 && SortStatus == 0) WriteSortRun();
    if (Work && SortStatus == 0)
        if (int error = Work->Written(); error != 0) FailWith(error);
    if (SortStatus != 0) return SortStatus;
    if (RunsWritten > 0) MergeRunFile();

    TakenCount = 0;
    if (SortOutput) SortOutput();
    return SortStatus;
}

void tSrtRecord::ReleaseMemory() {
    Workers.reset();  // before the buffers they merge in
    MergeAhead.reset();  // before the merge it runs
    Merge.reset();
    Work.reset();
    RunBuffer.reset();
    RunIndex.reset();
    MergeIndex.reset();
    LeafBuffers.reset();
    Gathered = {};
}

// The merges go to workers only in the inline key order, which compares bytes and is safe on
// any thread, and only for keys that cannot reach past their record: a damaged one would read
// the records the caller puts meanwhile. Sorts that stay within a leaf never start a thread.
void tSrtRecord::StartWorkers() {
    int threads = gTestWorkerThreads >= 0
                      ? gTestWorkerThreads
                      : std::min(4, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    int64_t keyEnd = int64_t{Order.Key.Offset} + 1 + std::min(Order.Key.MaxLength, 255);
    if (threads <= 0 || !Order.Inline || keyEnd > RecordSize || RunCapacity < int32_t{2} << tSortWorkers::kLeafLevel)
        return;
    Workers = std::make_unique<tSortWorkers>(threads, RunCapacity, RunMerges(), RunBuffer.get(),
                                             static_cast<std::size_t>(RunCapacity) * static_cast<std::size_t>(RecordSize));
    ThreadsAllowed = true;
}

tRunMerges tSrtRecord::RunMerges() const { return {RunBuffer.get(), RunIndex.get(), MergeIndex.get(), Order}; }

void tSrtRecord::FailWith(int32_t status) {
    // The first failure is the one reported; later successes do not clear it.
    if (SortStatus == 0) SortStatus = status;
}

void tSrtRecord::SortPut(const void* record) {
    if (!RunBuffer) return;  // not inside a sort
    if (RunFill == RunCapacity) EndFullRun();
    std::memcpy(SortReserve(1), record, static_cast<std::size_t>(RecordSize));
    CountPut();
}

int32_t tSrtRecord::SortRoom() {
    if (!RunBuffer) return 0;  // not inside a sort
    if (RunFill == RunCapacity) EndFullRun();
    return RunCapacity - ReservedFill;
}

char* tSrtRecord::SortReserve(int32_t count) {
    char* place = RunBuffer.get() + static_cast<int64_t>(ReservedFill) * RecordSize;
    ReservedFill += count;
    return place;
}

void tSrtRecord::SortPutPlaced(int32_t count) {
    for (int32_t k = 0; k < count; ++k) CountPut();
}

void tSrtRecord::EndFullRun() {
    // Once the sort has failed nothing of it will be handed out, so full runs are no longer
    // sorted or written.
    if (SortStatus == 0) {
        SortRunInMemory(RunFill);
        WriteSortRun();
    } else if (Workers) {
        Workers->Abandon();
    }
    RunFill = ReservedFill = 0;
}

// The record at RunFill is in place: it joins the run.
void tSrtRecord::CountPut() {
    RunIndex[RunFill] = RunFill * RecordSize;
    ++RunFill;
    if (PutCount < MaxRecords)
        ++PutCount;
    else
        FailWith(9);
    if (SortStatus == 0) MergeFilledBlocks();
}

// A bottom-up merge sort of offsets: neighbours swap unless the first is less, then blocks of
// 2, 4, 8 ... entries are merged pairwise, the right-hand entry going first unless the left one
// is less. Each merge has the same operands as in a pass over the whole run, so the order is
// the same, but the merges are done depth first: every aligned block is merged as soon as its
// last record is put (MergeFilledBlocks), here while its records are still in the processor's
// cache and while the client's input goes on, or on the workers, so that at the run's end only
// the blocks the end cuts are left to merge.
void tSrtRecord::SortRunInMemory(int32_t n) {
    int top = TopLevel(n);
    if (Workers)
        Workers->Finish(n, top);
    else
        MergeBlock(0, top, n);
    // The run's order is where its top level stands.
    if (top % 2 == 0) std::memcpy(RunIndex.get(), MergeIndex.get(), sizeof(int32_t) * static_cast<std::size_t>(n));
}

// After the put of record RunFill - 1: the pair and the blocks it completes.
void tSrtRecord::MergeFilledBlocks() {
    int32_t n = RunFill;
    if (Workers) {
        if (n % (int32_t{1} << tSortWorkers::kLeafLevel) == 0) Workers->Filled(n);
        return;
    }
    if (n % 2 != 0) return;
    tRunMerges merges = RunMerges();
    merges.SortPair(n - 2);
    for (int level = 2; n % (int32_t{1} << level) == 0; ++level) merges.MergeHalves(n - (int32_t{1} << level), level, n);
}

// The merges of a block cut by the run's end n; the blocks below n were merged as they filled.
void tSrtRecord::MergeBlock(int32_t start, int level, int32_t n) {
    if (level <= 1 || start >= n || int64_t{start} + (int64_t{1} << level) <= n) return;
    int32_t half = int32_t{1} << (level - 1);
    MergeBlock(start, level - 1, n);
    MergeBlock(start + half, level - 1, n);
    RunMerges().MergeHalves(start, level, n);
}

// Appends the run, in its sorted order, to the work file, which the first run creates.
void tSrtRecord::WriteSortRun() {
    if (RunsWritten == 0) {
        Work = std::make_unique<tSortWorkFile>();
        if (int error = Work->Create(WorkFileName, ThreadsAllowed); error != 0) {
            Work.reset();
            FailWith(error);
            return;
        }
    }
    // The run's records lie scattered in the run buffer; they go out gathered in blocks.
    const int64_t gatherRecords = std::max<int64_t>(1, kGatherBytes / RecordSize);
    for (int32_t k = 0; k < RunFill;) {
        Gathered.reserve(static_cast<std::size_t>(gatherRecords * RecordSize));
        for (int64_t held = 0; held < gatherRecords && k < RunFill; ++held, ++k) {
            if (k + 8 < RunFill) __builtin_prefetch(RunBuffer.get() + RunIndex[k + 8]);
            Gathered.append(RunBuffer.get() + RunIndex[k], static_cast<std::size_t>(RecordSize));
        }
        if (int error = Work->Append(Gathered); error != 0) {
            FailWith(error);
            return;
        }
    }
    ++RunsWritten;
    // A test that ends the process here finds the run in the file.
    if (gTestRunWritten) {
        if (int error = Work->Written(); error != 0) FailWith(error);
        gTestRunWritten(RunsWritten);
    }
}

// The runs fill the work file (records 0 .. n-1) and are merged while SortGet takes the
// records, so the result is never written back. The run buffer is free now and is shared by
// the runs as their read buffers.
void tSrtRecord::MergeRunFile() {
    int64_t n = PutCount;
    if (n == 0) return;
    char* base = RunBuffer.get();
    int64_t perRun = BufferSize / RunsWritten / RecordSize;
    if (perRun == 0) {
        perRun = 1;
        LeafBuffers = std::make_unique<char[]>(static_cast<std::size_t>(RunsWritten) * RecordSize + kCompareSlack);
        base = LeafBuffers.get();
    }
    Merge = std::make_unique<tSortMerge>(*Work, RecordSize, RunCapacity, n, RunsWritten, base, perRun, Order,
                                         ThreadsAllowed);
    MergePasses = Merge->Passes();
    if (!ThreadsAllowed) return;
    // Without a thread SortGet merges on the caller's thread.
    try {
        MergeAhead = std::make_unique<tMergeAhead>(*Merge, RecordSize, n);
    } catch (const std::system_error&) {
    }
}

void tSrtRecord::SortGet(void* record) {
    if (SortDone() || !RunBuffer) return;
    if (RunsWritten == 0) {
        std::memcpy(record, RunBuffer.get() + RunIndex[TakenCount], static_cast<std::size_t>(RecordSize));
    } else if (MergeAhead) {
        MergeAhead->Take(record);
    } else {
        std::memcpy(record, Merge->Front(), static_cast<std::size_t>(RecordSize));
        Merge->Pop();
    }
    ++TakenCount;
}

void SetSortTestHooks(int32_t runLimit, std::function<void(int32_t runs)> runWritten) {
    gTestRunLimit = runLimit;
    gTestRunWritten = std::move(runWritten);
}

void SetSortWorkerThreads(int32_t threads) { gTestWorkerThreads = threads; }

bool SortKeyLess(const void* first, const void* second) {
    auto a = static_cast<const unsigned char*>(first);
    auto b = static_cast<const unsigned char*>(second);
    int common = std::min(a[0], b[0]);
    int order = std::memcmp(a + 1, b + 1, static_cast<std::size_t>(common));
    return order < 0 || (order == 0 && a[0] < b[0]);
}
