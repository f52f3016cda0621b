#pragma once
// Jobs run on a few threads of their own while the caller goes on, and their results come back
// to the caller in the order the jobs were handed in. A report formats its lines this way
// ahead of the one thread that pages and prints them: the lines of a million movements are
// laid out on several processors, and the report's bytes stay as one thread would write them.
//
// A job fills one result room and touches nothing else the caller owns; the rooms are kept and
// handed to later jobs, so a room that holds a string keeps its capacity. What a job throws is
// raised on the caller's thread when its result's turn comes, as if the caller had run it there.
// With no threads every job runs at its hand-in, on the caller's thread.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

template <class tResult>
class tOrderedWork {
public:
    using tJob = std::function<void(tResult&)>;
    using tTake = std::function<void(tResult&)>;

    // rooms: results alive at most, waiting or taken in hand (at least 1).
    tOrderedWork(int threads, std::size_t rooms, tTake take)
        : Slots(std::max<std::size_t>(rooms, 1)), Take(std::move(take)) {
        // A thread the system refuses leaves the work to those started, or to the caller alone.
        try {
            for (int k = 0; k < threads; ++k) Threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }
    // The jobs not yet run are dropped; a running one is waited for, since its room is ours.
    ~tOrderedWork() {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Stopping = true;
        }
        WorkCame.notify_all();
        for (std::thread& thread : Threads) thread.join();
    }
    tOrderedWork(const tOrderedWork&) = delete;
    tOrderedWork& operator=(const tOrderedWork&) = delete;

    // Hands the job in. The results already done at the head are taken first, and when every
    // room is in use the oldest is waited for and taken.
    void Submit(tJob job) {
        TakeDone();
        if (Used == Slots.size()) TakeOldest();
        tSlot& slot = Slots[(Head + Used) % Slots.size()];
        ++Used;
        if (Threads.empty()) {
            Run(slot, job);
            slot.State = tState::Done;
            TakeDone();
            return;
        }
        {
            std::lock_guard<std::mutex> hold(Lock);
            slot.Job = std::move(job);
            slot.State = tState::Queued;
            ++Queued;
        }
        WorkCame.notify_one();
    }

    // Takes every result still to come, in order.
    void Finish() {
        while (Used > 0) TakeOldest();
    }

private:
    enum class tState { Free, Queued, Running, Done };
    struct tSlot {
        tResult Result{};
        tJob Job;
        std::exception_ptr Failure;
        tState State = tState::Free;
    };

    static void Run(tSlot& slot, const tJob& job) {
        slot.Failure = nullptr;
        try {
            job(slot.Result);
        } catch (...) {
            slot.Failure = std::current_exception();
        }
    }

    void Work() {
        std::unique_lock<std::mutex> hold(Lock);
        for (;;) {
            WorkCame.wait(hold, [this] { return Stopping || Queued > 0; });
            if (Stopping) return;
            RunNext(hold);
            DoneCame.notify_all();
        }
    }

    // Runs the next job waiting for a thread on this one, the lock let go meanwhile.
    void RunNext(std::unique_lock<std::mutex>& hold) {
        tSlot& slot = Slots[NextToRun];
        NextToRun = (NextToRun + 1) % Slots.size();
        --Queued;
        slot.State = tState::Running;
        tJob job = std::move(slot.Job);
        hold.unlock();
        Run(slot, job);
        hold.lock();  // Done under the lock publishes the room to the caller
        slot.State = tState::Done;
    }

    bool OldestDone() {
        std::lock_guard<std::mutex> hold(Lock);
        return Used > 0 && Slots[Head].State == tState::Done;
    }

    void TakeDone() {
        while (OldestDone()) TakeHead();
    }

    // Waiting for the oldest, the caller runs the jobs no thread has begun: on a machine whose
    // processors are all busy the threads may not run for a while, and the work then goes on
    // at the speed of the caller alone rather than stalling.
    void TakeOldest() {
        {
            std::unique_lock<std::mutex> hold(Lock);
            while (Slots[Head].State != tState::Done) {
                if (Queued > 0) {
                    RunNext(hold);
                } else {
                    DoneCame.wait(hold);
                }
            }
        }
        TakeHead();
    }

    // The head is done: its result is taken (or its failure raised) and its room freed.
    void TakeHead() {
        tSlot& slot = Slots[Head];
        Head = (Head + 1) % Slots.size();
        --Used;
        slot.State = tState::Free;
        if (slot.Failure) std::rethrow_exception(std::exchange(slot.Failure, nullptr));
        Take(slot.Result);
    }

    std::vector<tSlot> Slots;  // a ring: Used rooms from Head on, in the order handed in
    tTake Take;
    std::size_t Head = 0, Used = 0;  // the caller's alone
    std::mutex Lock;
    std::condition_variable WorkCame, DoneCame;
    // Under Lock: the jobs waiting for a thread, from NextToRun on, and the slots' states.
    std::size_t Queued = 0, NextToRun = 0;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};

// Threads for formatting ahead beside the caller: one less than the processors, at most three.
inline int FormattingThreads() {
    unsigned processors = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(processors, 1u, 4u)) - 1;
}
