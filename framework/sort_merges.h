#pragma once
// The in-memory merges of a sort's run and the worker threads that run them for the inline key
// order. Only the merge sort uses them.
#include "framework/merge_sort.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// The smallest level whose block holds n entries (1 at least).
inline int TopLevel(int64_t n) {
    int top = 1;
    while ((int64_t{1} << top) < n) ++top;
    return top;
}

// The worker threads of one sort and the merge tree of its current run above blocks of
// 2^kLeafLevel entries, the leaves. A leaf goes to the workers as soon as its last record is put
// (the caller only appends after it), a block above as soon as its last record is put and both
// its halves are merged, a big merge in pieces that several workers take. At the run's end the
// caller hands over the blocks the end cuts and merges along until all are done, so the wait
// there is only the few top merges, split among all.
//
// A worker touches only the run's records and index entries of the block it was given (the
// first one, before its first merge, the run buffer's page tables too); the tree and the queue
// are under Lock. The threads start with the first leaf; the destructor drops the merges not
// begun and joins them.
class tSortWorkers {
public:
    static constexpr int kLeafLevel = 13;

    // The run buffer from buffer on, bytes long, is first touched by a worker (Prefault).
    tSortWorkers(int threads, int32_t capacity, const tRunMerges& merges, char* buffer, std::size_t bytes)
        : ThreadCount(threads), MaxLevel(std::max(kLeafLevel, TopLevel(capacity))), Merges(merges),
          PrefaultStart(buffer), PrefaultBytes(bytes) {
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
                Threads.emplace_back([this, first = k == 0] {
                    if (first) Prefault();
                    Work();
                });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    // The pages of the run buffer are faulted in here, ahead of the caller's puts: the first
    // touch of each page clears it (in a virtual machine slowly, some 2 ms a huge page), and the
    // caller would otherwise pay that throughout its first run. Only the page tables change; no
    // byte the caller writes is touched.
    void Prefault() {
        constexpr std::size_t kStep = std::size_t{2} << 20;
        for (std::size_t at = 0; at < PrefaultBytes; at += kStep) {
            {
                std::lock_guard lock(Lock);
                if (Stop) return;
            }
            madvise(PrefaultStart + at, std::min(kStep, PrefaultBytes - at), MADV_POPULATE_WRITE);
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
    char* const PrefaultStart;
    const std::size_t PrefaultBytes;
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
