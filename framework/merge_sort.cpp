#include "framework/merge_sort.h"

#include "platform/clock.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <cstdlib>
#include <deque>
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

template <class T>
T* AllocateOnHugePages(std::size_t count) {
    void* memory = nullptr;
    std::size_t bytes = count * sizeof(T);
    if (posix_memalign(&memory, kHugePage, bytes) != 0) throw std::bad_alloc();
    madvise(memory, (bytes + kHugePage - 1) / kHugePage * kHugePage, MADV_HUGEPAGE);
    return static_cast<T*>(memory);
}

}  // namespace

void tSrtRecord::tFreeBuffer::operator()(void* buffer) const { std::free(buffer); }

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

// The merges of one run, over its two index arrays: blocks of 2^level entries stand in RunIndex
// for odd levels, in MergeIndex for even ones. Merges of different blocks write different
// entries and only read the records, so with the inline key order they run on any thread.
struct tRunMerges {
    const char* Records = nullptr;
    int32_t* RunIndex = nullptr;
    int32_t* MergeIndex = nullptr;
    tSrtRecord::tOrder Order;

    int32_t* Level(int level) const { return level % 2 == 1 ? RunIndex : MergeIndex; }

    // Neighbours k and k + 1 swap unless the first is less.
    void SortPair(int32_t k) const {
        if (!Order(Records + RunIndex[k], Records + RunIndex[k + 1])) std::swap(RunIndex[k], RunIndex[k + 1]);
    }

    // Merges the two halves of the block of 2^level entries from start, each sorted, the second
    // cut at n.
    void MergeHalves(int32_t start, int level, int32_t n) const {
        tHalves h = Halves(start, level, n);
        MergeRanges(level, start, h.LeftEnd, h.LeftEnd, h.RightEnd, start);
    }

    // The piece of MergeHalves(start, level, n) that gives its outputs from total * piece /
    // pieces on. The sequential merge puts the left entry before the right one exactly when the
    // left is less (for a strict weak order, of which the inline key order is one, "not less"
    // is transitive, so with both halves sorted no other comparison changes that), so the
    // first d outputs are the i left entries and d - i right ones where the pairs at the cut
    // decide so; the cuts are found by bisection and the pieces are the sequential merge's.
    void MergePiece(int32_t start, int level, int32_t n, int piece, int pieces) const {
        tHalves h = Halves(start, level, n);
        int64_t total = h.RightEnd - start;
        auto first = static_cast<int32_t>(total * piece / pieces);
        auto last = static_cast<int32_t>(total * (piece + 1) / pieces);
        int32_t leftFirst = LeftAmongFirst(start, level, h, first);
        int32_t leftLast = LeftAmongFirst(start, level, h, last);
        MergeRanges(level, start + leftFirst, start + leftLast, h.LeftEnd + first - leftFirst,
                    h.LeftEnd + last - leftLast, start + first);
    }

    // Every merge of levels 1 .. levels inside the block from start that ends at end.
    void SortBlock(int32_t start, int levels, int32_t end) const {
        for (int32_t k = start; k + 1 < end; k += 2) SortPair(k);
        for (int level = 2; level <= levels; ++level)
            for (int32_t block = start; block < end; block += int32_t{1} << level) MergeHalves(block, level, end);
    }

private:
    struct tHalves {
        int32_t LeftEnd, RightEnd;
    };

    static tHalves Halves(int32_t start, int level, int32_t n) {
        int64_t half = int64_t{1} << (level - 1);
        return {static_cast<int32_t>(std::min<int64_t>(start + half, n)),
                static_cast<int32_t>(std::min<int64_t>(start + 2 * half, n))};
    }

    // How many left entries the first d outputs of the merge of the halves hold: the fewest i
    // whose left entry i does not go before right entry d - 1 - i.
    int32_t LeftAmongFirst(int32_t start, int level, tHalves h, int32_t d) const {
        const int32_t* source = Level(level - 1);
        const int32_t* left = source + start;
        const int32_t* right = source + h.LeftEnd;
        int32_t low = std::max(0, d - (h.RightEnd - h.LeftEnd));
        int32_t high = std::min(d, h.LeftEnd - start);
        while (low < high) {
            int32_t i = low + (high - low) / 2;
            if (Order(Records + left[i], Records + right[d - 1 - i]))
                low = i + 1;
            else
                high = i;
        }
        return low;
    }

    void MergeRanges(int level, int32_t left, int32_t leftEnd, int32_t right, int32_t rightEnd, int32_t out) const {
        const int32_t* source = Level(level - 1);
        int32_t* target = Level(level);
        // Above the cache's size every comparison would wait for memory: fetch the records a few
        // places ahead on both sides while comparing, where the comparison reads them when known.
        constexpr int32_t kAhead = 8;
        const char* ahead = Records + (Order.Inline ? Order.Key.Offset : 0);
        // A key order is transitive: when the left block's last record goes before the right one's
        // first, all of them do (records put already in key order, as an item file's, come so).
        bool inOrder = Order.Inline && left < leftEnd && right < rightEnd &&
                       Order(Records + source[leftEnd - 1], Records + source[right]);
        while (!inOrder && left < leftEnd && right < rightEnd) {
            if (left + kAhead < leftEnd) __builtin_prefetch(ahead + source[left + kAhead]);
            if (right + kAhead < rightEnd) __builtin_prefetch(ahead + source[right + kAhead]);
            target[out++] = Order(Records + source[left], Records + source[right]) ? source[left++] : source[right++];
        }
        while (left < leftEnd) target[out++] = source[left++];
        while (right < rightEnd) target[out++] = source[right++];
    }
};

namespace {

// The smallest level whose block holds n entries (1 at least).
int TopLevel(int64_t n) {
    int top = 1;
    while ((int64_t{1} << top) < n) ++top;
    return top;
}

}  // namespace

// The worker threads of one sort and the merge tree of its current run above blocks of
// 2^kLeafLevel entries, the leaves. A leaf goes to the workers as soon as its last record is put
// (the caller only appends after it), a block above as soon as its last record is put and both
// its halves are merged, a big merge in pieces that several workers take. At the run's end the
// caller hands over the blocks the end cuts and merges along until all are done, so the wait
// there is only the few top merges, split among all.
//
// A worker touches only the run's records and index entries of the block it was given; the
// tree and the queue are under Lock. The threads start with the first leaf; the destructor drops
// the merges not begun and joins them.
class tSortWorkers {
public:
    static constexpr int kLeafLevel = 13;

    tSortWorkers(int threads, int32_t capacity, const tRunMerges& merges)
        : ThreadCount(threads), MaxLevel(std::max(kLeafLevel, TopLevel(capacity))), Merges(merges) {
        std::size_t tasks = 0;
        for (int level = kLeafLevel; level <= MaxLevel; ++level) {
            int32_t blocks = static_cast<int32_t>((int64_t{capacity} + (int64_t{1} << level) - 1) >> level);
            Nodes.emplace_back(static_cast<std::size_t>(blocks));
            for (int32_t k = 0; k < blocks; ++k)
                tasks += static_cast<std::size_t>(Pieces(level, std::min<int64_t>(int64_t{1} << level, capacity - (int64_t{k} << level))));
        }
        // Every block is handed over once a run, so the queue never grows past this.
        Queue.reserve(tasks);
        Reset();
    }

    ~tSortWorkers() {
        {
            std::lock_guard lock(Lock);
            Stop = true;
        }
        Changed.notify_all();
        for (std::thread& thread : Threads) thread.join();
    }

    tSortWorkers(const tSortWorkers&) = delete;
    tSortWorkers& operator=(const tSortWorkers&) = delete;

    // After the put that made fill records, fill a multiple of the leaf's size: the leaf and the
    // blocks above that it completes.
    void Filled(int32_t fill) {
        if (Threads.empty()) StartThreads();
        std::lock_guard lock(Lock);
        Release(kLeafLevel, fill, kLeafLevel, 1);
        for (int level = kLeafLevel + 1; level <= MaxLevel && fill % (int32_t{1} << level) == 0; ++level)
            Release(level, fill, 0, 1);
    }

    // The run ends with n records (n > 0) and is merged up to level top when this returns; the
    // tree is then empty for the next run.
    void Finish(int32_t n, int top) {
        std::unique_lock lock(Lock);
        for (int level = kLeafLevel; level <= std::max(top, kLeafLevel); ++level) {
            int64_t start = int64_t{(n - 1) >> level} << level;
            if (start + (int64_t{1} << level) <= n) continue;  // handed over when its last record came
            // A right half the end left empty is not waited for.
            bool rightHalf = level == kLeafLevel || start + (int64_t{1} << (level - 1)) < n;
            Release(level, n, std::min(top, kLeafLevel), rightHalf ? 1 : 2);
        }
        HelpUntilIdle(lock);
        Reset();
    }

    // A run dropped after a failure: the merges handed over end (nothing reads them) before its
    // buffer is filled again.
    void Abandon() {
        std::unique_lock lock(Lock);
        HelpUntilIdle(lock);
        Reset();
    }

private:
    // A block of the tree: its end, and what it waits for.
    struct tNode {
        int32_t End = 0;
        int32_t Missing = 0;  // halves not merged yet, and 1 until its last record is put
        int32_t PiecesLeft = 0;
        int Levels = 0;  // of a leaf: the levels merged inside it
    };
    struct tTask {
        int Level;
        int32_t Start, End;
        int Piece, Pieces, Levels;
    };

    static constexpr int64_t kPieceEntries = int64_t{1} << 14;

    static int Pieces(int level, int64_t entries) {
        return level == kLeafLevel || entries < 2 * kPieceEntries ? 1 : static_cast<int>(entries / kPieceEntries);
    }

    tNode& Node(int level, int64_t start) {
        return Nodes[static_cast<std::size_t>(level - kLeafLevel)][static_cast<std::size_t>(start >> level)];
    }

    void StartThreads() {
        for (int k = 0; k < ThreadCount; ++k) {
            // Without a thread the merges are done at the run's end by the caller.
            try {
                Threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void Reset() {
        for (std::size_t level = 0; level < Nodes.size(); ++level)
            for (tNode& node : Nodes[level]) node = {0, level == 0 ? 1 : 3, 0, 0};
        Queue.clear();
        Head = 0;
    }

    // Under Lock: the block of level that holds entry end - 1 has its last record; done stands
    // for the reasons it no longer waits for.
    void Release(int level, int32_t end, int levels, int32_t done) {
        int64_t start = int64_t{(end - 1) >> level} << level;
        tNode& node = Node(level, start);
        node.End = end;
        node.Levels = levels;
        node.Missing -= done;
        if (node.Missing == 0) Enqueue(level, start);
    }

    void Enqueue(int level, int64_t start) {
        tNode& node = Node(level, start);
        node.PiecesLeft = Pieces(level, node.End - start);
        for (int piece = 0; piece < node.PiecesLeft; ++piece)
            Queue.push_back({level, static_cast<int32_t>(start), node.End, piece, node.PiecesLeft, node.Levels});
        Changed.notify_all();
    }

    void Work() {
        std::unique_lock lock(Lock);
        for (;;) {
            Changed.wait(lock, [this] { return Stop || Head < Queue.size(); });
            if (Stop) return;
            RunOne(lock);
        }
    }

    void HelpUntilIdle(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            if (Head < Queue.size())
                RunOne(lock);
            else if (Running == 0)
                return;
            else
                Changed.wait(lock);
        }
    }

    void RunOne(std::unique_lock<std::mutex>& lock) {
        tTask task = Queue[Head++];
        ++Running;
        lock.unlock();
        if (task.Level == kLeafLevel)
            Merges.SortBlock(task.Start, task.Levels, task.End);
        else if (task.Pieces == 1)
            Merges.MergeHalves(task.Start, task.Level, task.End);
        else
            Merges.MergePiece(task.Start, task.Level, task.End, task.Piece, task.Pieces);
        lock.lock();
        --Running;
        Done(task);
        if (Head == Queue.size() && Running == 0) Changed.notify_all();
    }

    // Under Lock: a task ended; the block above learns of its half once all pieces are merged.
    void Done(const tTask& task) {
        if (--Node(task.Level, task.Start).PiecesLeft > 0 || task.Level == MaxLevel) return;
        int64_t above = int64_t{task.Start} >> (task.Level + 1) << (task.Level + 1);
        tNode& parent = Node(task.Level + 1, above);
        if (--parent.Missing == 0) Enqueue(task.Level + 1, above);
    }

    const int ThreadCount;
    const int MaxLevel;
    const tRunMerges Merges;
    std::vector<std::thread> Threads;
    std::mutex Lock;
    std::condition_variable Changed;
    // Under Lock:
    std::vector<std::vector<tNode>> Nodes;  // by level from kLeafLevel, then block
    std::vector<tTask> Queue;               // the tasks of the run, from Head on not begun
    std::size_t Head = 0;
    int Running = 0;
    bool Stop = false;
};

tSrtRecord::tSrtRecord() = default;
tSrtRecord::~tSrtRecord() = default;

int32_t tSrtRecord::RunSort(int32_t recordSize) {
    MaxRecords = kMaxRecords;
    BufferSize = kBufferSize;
    SortStatus = 8;
    PutCount = TakenCount = RunFill = RunsWritten = MergePasses = 0;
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
    if (SortStatus != 0) return SortStatus;
    if (RunsWritten > 0) MergeRunFile();

    TakenCount = 0;
    if (SortOutput) SortOutput();
    return SortStatus;
}

void tSrtRecord::ReleaseMemory() {
    Workers.reset();  // before the buffers they merge in
    Merge.reset();
    Work.reset();
    RunBuffer.reset();
    RunIndex.reset();
    MergeIndex.reset();
    LeafBuffers.reset();
    GatherBuffer.reset();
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
    Workers = std::make_unique<tSortWorkers>(threads, RunCapacity, RunMerges());
    ThreadsAllowed = true;
}

tRunMerges tSrtRecord::RunMerges() const { return {RunBuffer.get(), RunIndex.get(), MergeIndex.get(), Order}; }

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
        } else if (Workers) {
            Workers->Abandon();
        }
        RunFill = 0;
    }
    std::memcpy(RunBuffer.get() + static_cast<int64_t>(RunFill) * RecordSize, record,
                static_cast<std::size_t>(RecordSize));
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
        for (int64_t held = 0; held < gatherRecords && k < RunFill; ++held, ++k, to += RecordSize) {
            if (k + 8 < RunFill) __builtin_prefetch(RunBuffer.get() + RunIndex[k + 8]);
            std::memcpy(to, RunBuffer.get() + RunIndex[k], static_cast<std::size_t>(RecordSize));
        }
        if (int error = Work->Append(GatherBuffer.get(), to - GatherBuffer.get()); error != 0) {
            FailWith(error);
            return;
        }
    }
    ++RunsWritten;
    if (gTestRunWritten) gTestRunWritten(RunsWritten);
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
}

void tSrtRecord::SortGet(void* record) {
    if (SortDone() || !RunBuffer) return;
    if (RunsWritten == 0) {
        std::memcpy(record, RunBuffer.get() + RunIndex[TakenCount], static_cast<std::size_t>(RecordSize));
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
