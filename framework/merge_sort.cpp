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
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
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
int64_t gTestSampleRoom = 0;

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
        Written();
        std::string hostPath = File.HostPath();
        File.Close();
        RemoveHostName(hostPath);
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
            if (!Writer) Writer.emplace();
            error = Writer->Write(File, block, AppendAt);
        } else {
            error = File.WriteAt(block.data(), block.size(), AppendAt);
            block.clear();
        }
        AppendAt += size;
        return error;
    }

    // Once every block appended is in the file: 0 or the error number of writing one. The
    // writer's thread and the rooms of its blocks go until the next Append.
    int Written() {
        int error = Writer ? Writer->Wait() : 0;
        Writer.reset();
        return error;
    }

    // 0, or the error number of reading there with got the bytes read before it.
    int ReadInto(char* into, int64_t bytes, int64_t at, int64_t& got) const {
        std::size_t read = 0;
        int error = File.ReadAt(into, static_cast<std::size_t>(bytes), at, read);
        got = static_cast<int64_t>(read);
        return error == 0 && read != static_cast<std::size_t>(bytes) ? kErrReadPastEnd : error;
    }

    void Raise(int error) const {
        if (error != 0) throw tIoError(error, File.HostPath());
    }

private:
    tHostFile File;
    bool Behind = false;
    std::optional<tBackgroundWriter> Writer;  // after File: joined before it closes
    int64_t AppendAt = 0;
};

// The merge of spans of the written runs, handed out one record at a time. Runs 0+1, 2+3, ...
// are merged, then those results pairwise, an odd last one going up unmerged, until one stream
// is left; all levels run at once as a tree whose every node holds the run that gives its
// current front record. Taking a record moves that run on and decides again only the nodes
// above it, each between its two children's fronts, the left one going first only when it is
// less. Each span is read through its share of the buffer, a piece at a time; a read that
// fails is raised by the move past the last record it read. A merge may start at a key: each
// span's records below it are passed over before the first decision, as its first records
// would come out first.
class tSortMerge {
public:
    struct tSpan {
        int64_t First = 0, Count = 0;  // records of the work file
    };

    // Each span is read through capacity records of buffer, the spans' shares one after another;
    // the records less than from (when given) are left out.
    tSortMerge(const tSortWorkFile& file, int32_t recordSize, const std::vector<tSpan>& spans, char* buffer,
               int64_t capacity, const tSrtRecord::tOrder& less, const char* from = nullptr)
        : File(file), Size(recordSize), Less(less) {
        for (std::size_t run = 0; run < spans.size(); ++run) {
            tRun r;
            r.Next = spans[run].First;
            r.Left = spans[run].Count;
            r.Buffer = buffer + static_cast<int64_t>(run) * capacity * Size;
            r.Capacity = capacity;
            Runs.push_back(r);
        }
        for (int32_t run = 0; run < static_cast<int32_t>(Runs.size()); ++run) {
            Fill(run);
            if (from) PassBelow(run, from);
            Nodes.push_back({-1, -1, -1, Runs[static_cast<std::size_t>(run)].At ? run : -1});
        }
        std::vector<int32_t> level(Runs.size());
        for (std::size_t k = 0; k < level.size(); ++k) level[k] = static_cast<int32_t>(k);
        while (level.size() > 1) {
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

    bool Done() const { return Root < 0 || Nodes[static_cast<std::size_t>(Root)].Winner < 0; }

    // The next record in order, unless Done; valid until Pop.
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
    // A span read front to back through its share of the buffer.
    struct tRun {
        int64_t Next = 0, Left = 0;  // in records of the work file
        char* Buffer = nullptr;
        int64_t Capacity = 0;       // records of a piece
        int Error = 0;              // of the read that gave the piece, raised once it is used up
        const char* At = nullptr;  // the front record; null once the span is used up
        const char* End = nullptr;
    };

    // A run (the first nodes, one per run) or the merge of two nodes.
    struct tNode {
        int32_t Left, Right, Parent;
        int32_t Winner;  // the run whose front record is this node's front; -1 when used up
    };

    void Fill(int32_t run) {
        tRun& r = Runs[static_cast<std::size_t>(run)];
        File.Raise(r.Error);
        if (r.Left == 0) {
            r.At = r.End = nullptr;
            return;
        }
        int64_t n = std::min(r.Left, r.Capacity), got = 0;
        r.Error = File.ReadInto(r.Buffer, n * Size, r.Next * Size, got);
        if (r.Error != 0) n = got / Size;
        if (n == 0) File.Raise(r.Error);
        r.Next += n;
        r.Left -= n;
        r.At = r.Buffer;
        r.End = r.Buffer + n * Size;
    }

    // The span is sorted: whole pieces below from go unread past, then the piece that holds
    // the first record at or above it is cut there by bisection.
    void PassBelow(int32_t run, const char* from) {
        tRun& r = Runs[static_cast<std::size_t>(run)];
        while (r.At && Less(r.End - Size, from)) Fill(run);
        if (!r.At) return;
        int64_t low = 0, high = (r.End - r.At) / Size;
        while (low < high) {
            int64_t middle = low + (high - low) / 2;
            if (Less(r.At + middle * Size, from))
                low = middle + 1;
            else
                high = middle;
        }
        r.At += low * Size;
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
    std::vector<tRun> Runs;
    std::vector<tNode> Nodes;
    int32_t Root = -1;
};

// Every Stride-th record of each run as it was written, from its first, as far as its key
// reaches: the places where the merge cuts the runs into chunks are found among them without
// reading the file. They keep to a room of kBytes however many records come, as the rest of the
// sort does: when it is full, every other sample of each run goes and the stride doubles. Each
// run keeps its first sample, which the room always holds for the most runs a sort can write.
struct tRunSamples {
    static constexpr int64_t kBytes = 1 << 20;

    tRunSamples(int64_t width, int64_t mostRuns, int64_t room)
        : Width(width), Room(std::max(room, (mostRuns + 1) * width)),
          Records(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(Room))) {}

    const char* Sample(int64_t k) const { return Records.get() + k * Width; }
    int64_t Count() const { return Filled / Width; }

    void StartRun() { RunStarts.push_back(Count()); }

    // Record k of the current run, taken when k falls on the stride.
    void Add(int64_t k, const char* record) {
        for (;;) {
            if (k % Stride != 0) return;
            if (Filled + Width <= Room) break;
            Thin();
        }
        std::memcpy(Records.get() + Filled, record, static_cast<std::size_t>(Width));
        Filled += Width;
    }

    const int64_t Width;  // of a sample: the bytes a comparison of the inline key order reads
    int64_t Stride = 64;
    std::vector<int64_t> RunStarts;  // of each run's samples, in samples; the total last

private:
    // Keeps samples 0, 2, 4 ... of each run, the current one's too.
    void Thin() {
        int64_t kept = 0, end = Count();
        for (std::size_t run = 0; run < RunStarts.size(); ++run) {
            int64_t first = RunStarts[run], last = run + 1 < RunStarts.size() ? RunStarts[run + 1] : end;
            RunStarts[run] = kept;
            for (int64_t k = first; k < last; k += 2, ++kept)
                std::memmove(Records.get() + kept * Width, Sample(k), static_cast<std::size_t>(Width));
        }
        Filled = kept * Width;
        Stride *= 2;
    }

    const int64_t Room;  // bytes
    std::unique_ptr<char[]> Records;
    int64_t Filled = 0;  // bytes
};

// The merge of the written runs on a few threads at once, ahead of SortGet, which then only
// takes the records out. The keys are cut into chunks at keys taken from the runs' samples;
// a chunk's records from every run, merged as the whole merge would merge them, are its stretch
// of the whole merge's order, since the order is a strict one (the inline key order alone goes
// here) and a tie goes the same way whatever else is merged. A thread merges the spans of the
// runs that hold a chunk's keys (a sample's stride more at each end, whose records it passes
// over), chunk after chunk, into a ring of blocks of its own; SortGet takes the chunks' blocks
// in order. A read error comes back with the record whose move it broke, and is raised by the
// SortGet that takes that record, as the single merge's Pop would have. The threads touch only
// the work file, the samples, their share of the buffer and their blocks; the destructor stops
// and joins them.
class tChunkMerge {
public:
    static constexpr int64_t kChunkBytes = 2 << 20;
    static constexpr int64_t kBlockBytes = 512 << 10;
    static constexpr int kBlocks = kChunkBytes / kBlockBytes;  // a worker may run a chunk ahead

    // Whether threads of the buffer's share each can merge runs of records of size.
    static bool Fits(int threads, int32_t recordSize, int32_t runs, int64_t bufferBytes) {
        int64_t share = bufferBytes / std::max(threads, 1);
        return threads > 0 && BlockRecords(recordSize) * recordSize * kBlocks + int64_t{runs} * recordSize <= share;
    }

    tChunkMerge(const tSortWorkFile& file, int32_t recordSize, std::vector<tSortMerge::tSpan> runs,
                const tRunSamples& samples, char* buffer, int64_t bufferBytes, const tSrtRecord::tOrder& less, int threads)
        : File(file), Size(recordSize), Runs(std::move(runs)), Samples(samples), Less(less),
          Records(BlockRecords(recordSize)) {
        ChooseCuts();
        int64_t share = bufferBytes / threads;
        for (int k = 0; k < threads; ++k) {
            auto worker = std::make_unique<tWorker>();
            worker->Blocks = buffer + k * share;
            worker->ReadBuffer = worker->Blocks + kBlocks * Records * Size;
            worker->ReadCapacity = (share - kBlocks * Records * Size) / Size / static_cast<int64_t>(Runs.size());
            Workers.push_back(std::move(worker));
        }
        // The merge needs every thread: one the system refuses stops those started.
        try {
            for (std::size_t k = 0; k < Workers.size(); ++k) Workers[k]->Thread = std::thread([this, k] { Work(k); });
        } catch (const std::system_error&) {
            StopThreads();
            throw;
        }
    }

    ~tChunkMerge() { StopThreads(); }

    tChunkMerge(const tChunkMerge&) = delete;
    tChunkMerge& operator=(const tChunkMerge&) = delete;

    // The next record of the merge, in its block until the next call.
    const char* Next() {
        while (At == End) NextBlock();
        const char* record = At;
        At += Size;
        if (At == End && Failure) std::rethrow_exception(Failure);
        return record;
    }

private:
    struct tWorker {
        std::thread Thread;
        char* Blocks = nullptr;
        char* ReadBuffer = nullptr;
        int64_t ReadCapacity = 0;  // records of each run's share of ReadBuffer
        int64_t Reading = -1;      // the caller's: the block it reads or read last
        // Under Lock: the blocks filled and those the caller let go, counted from the first.
        int64_t Filled = 0, Released = 0;
        int64_t Count[kBlocks] = {};
        bool EndsChunk[kBlocks] = {};
        std::exception_ptr Failures[kBlocks];
    };

    static int64_t BlockRecords(int32_t recordSize) { return std::max<int64_t>(1, kBlockBytes / recordSize); }

    const char* Sample(int64_t k) const { return Samples.Sample(k); }

    // The cuts between chunks: samples about a chunk's worth apart in the order of some sixteen
    // samples a chunk, each cut less than the next.
    void ChooseCuts() {
        int64_t total = Samples.RunStarts.back();
        int64_t records = 0;
        for (const tSortMerge::tSpan& run : Runs) records += run.Count;
        int64_t chunks = std::clamp<int64_t>(records * Size / kChunkBytes, 1, std::max<int64_t>(total, 1));
        int64_t step = std::max<int64_t>(1, total / (chunks * 16));
        std::vector<int64_t> order;
        for (int64_t k = 0; k < total; k += step) order.push_back(k);
        std::sort(order.begin(), order.end(), [this](int64_t a, int64_t b) { return Less(Sample(a), Sample(b)); });
        auto candidates = static_cast<int64_t>(order.size());
        for (int64_t chunk = 1; chunk < chunks; ++chunk) {
            const char* cut = Sample(order[static_cast<std::size_t>(chunk * candidates / chunks)]);
            if (Cuts.empty() || Less(Cuts.back(), cut)) Cuts.push_back(cut);
        }
    }

    // Where in run a span for the keys from the cut on may start (no cut: the run's start), or
    // where one for the keys below the cut may end (no cut: the run's end): a sample's stride at
    // most from the exact place, on the safe side.
    int64_t SpanStart(std::size_t run, const char* cut) const {
        if (!cut) return Runs[run].First;
        int64_t below = SamplesBelow(run, cut);
        return Runs[run].First + std::max<int64_t>(below - 1, 0) * Samples.Stride;
    }
    int64_t SpanEnd(std::size_t run, const char* cut) const {
        if (!cut) return Runs[run].First + Runs[run].Count;
        int64_t at = SamplesBelow(run, cut) * Samples.Stride;
        return Runs[run].First + std::min(at, Runs[run].Count);
    }
    // The run's samples less than the cut: they lead the run's samples, which are in order.
    int64_t SamplesBelow(std::size_t run, const char* cut) const {
        int64_t first = Samples.RunStarts[run], end = Samples.RunStarts[run + 1];
        while (first < end) {
            int64_t middle = first + (end - first) / 2;
            if (Less(Sample(middle), cut)) {
                first = middle + 1;
            } else {
                end = middle;
            }
        }
        return first - Samples.RunStarts[run];
    }

    int Threads() const { return static_cast<int>(Workers.size()); }
    int64_t Chunks() const { return static_cast<int64_t>(Cuts.size()) + 1; }

    void StopThreads() {
        {
            std::lock_guard lock(Lock);
            Stop = true;
        }
        Changed.notify_all();
        for (auto& worker : Workers)
            if (worker->Thread.joinable()) worker->Thread.join();
    }

    // Worker k's chunks, every Threads()-th from the k-th on, until one fails.
    void Work(std::size_t k) {
        tWorker& worker = *Workers[k];
        int64_t block = 0, n = 0;
        std::exception_ptr failure;
        // Hands the block over and waits for room for the next; false once the merge is stopped.
        auto handOver = [&](bool endsChunk) {
            std::unique_lock lock(Lock);
            worker.Count[block % kBlocks] = n;
            worker.EndsChunk[block % kBlocks] = endsChunk;
            worker.Failures[block % kBlocks] = failure;
            worker.Filled = ++block;
            n = 0;
            Changed.notify_all();
            Changed.wait(lock, [&] { return Stop || block - worker.Released < kBlocks; });
            return !Stop;
        };
        for (auto chunk = static_cast<int64_t>(k); chunk < Chunks() && !failure; chunk += Threads()) {
            const char* from = chunk > 0 ? Cuts[static_cast<std::size_t>(chunk - 1)] : nullptr;
            const char* to = chunk + 1 < Chunks() ? Cuts[static_cast<std::size_t>(chunk)] : nullptr;
            try {
                std::vector<tSortMerge::tSpan> spans;
                for (std::size_t run = 0; run < Runs.size(); ++run) {
                    int64_t start = SpanStart(run, from);
                    spans.push_back({start, std::max<int64_t>(SpanEnd(run, to) - start, 0)});
                }
                // The spans' records of the chunks before and after are passed over.
                tSortMerge merge(File, Size, spans, worker.ReadBuffer, worker.ReadCapacity, Less, from);
                while (!merge.Done() && (!to || Less(merge.Front(), to))) {
                    std::memcpy(worker.Blocks + (block % kBlocks * Records + n) * Size, merge.Front(),
                                static_cast<std::size_t>(Size));
                    ++n;
                    // A move that fails goes with the block that holds the record it moved past.
                    merge.Pop();
                    if (n == Records && !handOver(false)) return;
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (!handOver(true)) return;
        }
    }

    // The caller's: lets go of the block read, and waits for the next of its chunk, or of the
    // next chunk when the block ended its own.
    void NextBlock() {
        std::unique_lock lock(Lock);
        if (Current) {
            Current->Released = Current->Reading + 1;
            if (Current->EndsChunk[Current->Reading % kBlocks]) ++Chunk;
            Changed.notify_all();
        }
        Current = Workers[static_cast<std::size_t>(Chunk % Threads())].get();
        tWorker& worker = *Current;
        ++worker.Reading;
        Changed.wait(lock, [&] { return worker.Filled > worker.Reading; });
        At = worker.Blocks + worker.Reading % kBlocks * Records * Size;
        End = At + worker.Count[worker.Reading % kBlocks] * Size;
        Failure = worker.Failures[worker.Reading % kBlocks];
        if (At == End && Failure) std::rethrow_exception(Failure);
    }

    const tSortWorkFile& File;
    const int64_t Size;
    const std::vector<tSortMerge::tSpan> Runs;
    const tRunSamples& Samples;
    const tSrtRecord::tOrder& Less;
    const int64_t Records;  // of a block
    std::vector<const char*> Cuts;
    std::vector<std::unique_ptr<tWorker>> Workers;
    // The caller's: the chunk read, the worker of its block, and where in the block.
    int64_t Chunk = 0;
    tWorker* Current = nullptr;
    const char* At = nullptr;
    const char* End = nullptr;
    std::exception_ptr Failure;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Stop = false;  // under Lock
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
    // The merge of the written runs reads through the buffer the runs filled: a bigger one would
    // only add memory that the merge touches and no run does.
    BufferSize = static_cast<int32_t>(std::clamp<int64_t>(int64_t{RunCapacity} * RecordSize, kLeastBufferSize, BufferSize));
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
    Chunked.reset();  // before the buffer, the samples and the work file it merges from
    Merge.reset();
    Work.reset();
    RunBuffer.reset();
    RunIndex.reset();
    MergeIndex.reset();
    LeafBuffers.reset();
    Taken.reset();
    Gathered = {};
    Samples.reset();
}

// The merges go to workers only in the inline key order, which compares bytes and is safe on
// any thread, and only for keys that cannot reach past their record: a damaged one would read
// the records the caller puts meanwhile. Sorts that stay within a leaf never start a thread.
void tSrtRecord::StartWorkers() {
    int threads = gTestWorkerThreads >= 0
                      ? gTestWorkerThreads
                      : std::min(4, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    if (threads <= 0 || !Order.Inline || Order.Key.End() > RecordSize || RunCapacity < int32_t{2} << tSortWorkers::kLeafLevel)
        return;
    WorkerThreads = threads;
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
    if (ThreadsAllowed) {
        if (!Samples)
            Samples = std::make_unique<tRunSamples>(Order.Key.End(), MaxRecords / RunCapacity + 1,
                                                    gTestSampleRoom > 0 ? gTestSampleRoom : tRunSamples::kBytes);
        Samples->StartRun();
    }
    // The run's records lie scattered in the run buffer; they go out gathered in blocks.
    const int64_t gatherRecords = std::max<int64_t>(1, kGatherBytes / RecordSize);
    for (int32_t k = 0; k < RunFill;) {
        Gathered.reserve(static_cast<std::size_t>(gatherRecords * RecordSize));
        for (int64_t held = 0; held < gatherRecords && k < RunFill; ++held, ++k) {
            if (k + 8 < RunFill) __builtin_prefetch(RunBuffer.get() + RunIndex[k + 8]);
            const char* record = RunBuffer.get() + RunIndex[k];
            Gathered.append(record, static_cast<std::size_t>(RecordSize));
            if (Samples) Samples->Add(k, record);
        }
        if (int error = Work->Append(Gathered); error != 0) {
            FailWith(error);
            return;
        }
    }
    // Under a test's hook a run counts once it is in the file: a test that ends the process
    // here finds it there, and one whose write failed is not counted.
    if (gTestRunWritten) {
        if (int error = Work->Written(); error != 0) {
            FailWith(error);
            return;
        }
    }
    ++RunsWritten;
    if (gTestRunWritten) gTestRunWritten(RunsWritten);
}

// The runs fill the work file (records 0 .. n-1) and are merged while SortGet takes the
// records, so the result is never written back. The run buffer is free now and holds the
// merge's read buffers (and its blocks, when the merge runs on threads).
void tSrtRecord::MergeRunFile() {
    // The order of a run and its way out are done with; their memory goes before the merge
    // fills the buffer.
    RunIndex.reset();
    MergeIndex.reset();
    Gathered = {};
    int64_t n = PutCount;
    if (n == 0) return;
    std::vector<tSortMerge::tSpan> runs;
    for (int32_t run = 0; run < RunsWritten; ++run) {
        int64_t first = int64_t{run} * RunCapacity;
        runs.push_back({first, std::min<int64_t>(RunCapacity, n - first)});
    }
    for (int32_t streams = RunsWritten; streams > 1; streams = (streams + 1) / 2) ++MergePasses;
    if (ThreadsAllowed && tChunkMerge::Fits(WorkerThreads, RecordSize, RunsWritten, BufferSize)) {
        Samples->StartRun();
        // Without the threads the runs are merged on the caller's thread.
        try {
            Chunked = std::make_unique<tChunkMerge>(*Work, RecordSize, runs, *Samples, RunBuffer.get(), BufferSize,
                                                    Order, WorkerThreads);
            return;
        } catch (const std::system_error&) {
        }
    }
    char* base = RunBuffer.get();
    int64_t perRun = BufferSize / RunsWritten / RecordSize;
    if (perRun == 0) {
        perRun = 1;
        LeafBuffers = std::make_unique<char[]>(static_cast<std::size_t>(RunsWritten) * RecordSize + kCompareSlack);
        base = LeafBuffers.get();
    }
    Merge = std::make_unique<tSortMerge>(*Work, RecordSize, runs, base, perRun, Order);
}

void tSrtRecord::SortGet(void* record) {
    if (const void* taken = SortTake()) std::memcpy(record, taken, static_cast<std::size_t>(RecordSize));
}

const void* tSrtRecord::SortTake() {
    if (SortDone() || !RunBuffer) return nullptr;
    const char* record = nullptr;
    if (RunsWritten == 0) {
        record = RunBuffer.get() + RunIndex[TakenCount];
    } else if (Chunked) {
        record = Chunked->Next();
    } else {
        // The move past the front may read the next records over it.
        if (!Taken) Taken = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(RecordSize));
        std::memcpy(Taken.get(), Merge->Front(), static_cast<std::size_t>(RecordSize));
        Merge->Pop();
        record = Taken.get();
    }
    ++TakenCount;
    return record;
}

void SetSortTestHooks(int32_t runLimit, std::function<void(int32_t runs)> runWritten) {
    gTestRunLimit = runLimit;
    gTestRunWritten = std::move(runWritten);
}

void SetSortWorkerThreads(int32_t threads) { gTestWorkerThreads = threads; }

void SetSortSampleRoom(int64_t bytes) { gTestSampleRoom = bytes; }

bool SortKeyLess(const void* first, const void* second) {
    auto a = static_cast<const unsigned char*>(first);
    auto b = static_cast<const unsigned char*>(second);
    int common = std::min(a[0], b[0]);
    int order = std::memcmp(a + 1, b + 1, static_cast<std::size_t>(common));
    return order < 0 || (order == 0 && a[0] < b[0]);
}
