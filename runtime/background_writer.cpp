#include "runtime/background_writer.h"

#include <utility>

tBackgroundWriter::~tBackgroundWriter() { StopThread(); }

int tBackgroundWriter::Write(const tHostFile& file, std::string& block, int64_t offset) {
    if (!Thread.joinable()) Thread = std::thread(&tBackgroundWriter::Run, this);
    {
        std::unique_lock<std::mutex> guard(Lock);
        Changed.wait(guard, [this] { return !Busy; });
        if (int error = std::exchange(Error, 0); error != 0) {
            block.clear();
            return error;
        }
        std::swap(Block, block);
        File = &file;
        Offset = offset;
        Busy = true;
    }
    block.clear();
    Changed.notify_all();
    return 0;
}

int tBackgroundWriter::Wait() {
    StopThread();
    return std::exchange(Error, 0);
}

// The thread writes the block in hand before it ends.
void tBackgroundWriter::StopThread() {
    if (!Thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Stop = true;
    }
    Changed.notify_all();
    Thread.join();
    Stop = false;
}

void tBackgroundWriter::Run() {
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        Changed.wait(guard, [this] { return Busy || Stop; });
        if (!Busy) return;
        // The caller does not touch the block, the file or the offset while Busy.
        guard.unlock();
        int error = File->WriteAt(Block.data(), Block.size(), Offset);
        guard.lock();
        if (Error == 0) Error = error;
        Busy = false;
        Changed.notify_all();
    }
}
