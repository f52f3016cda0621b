/*
 * Writes blocks to files on a second thread while the caller fills the next block. Write moves a
 * block into a bounded queue and hands back an emptied one from Rooms, so the buffers go round;
 * Run writes from the front of the queue. Lock guards the queue, the rooms and the error, and
 * Changed wakes both sides. A failed write is reported by a later Write or by Wait, so a caller
 * must finish with Wait to learn how the last blocks went.
 */
#include "runtime/background_writer.h"

#include "platform/io_error.h"

#include <sys/uio.h>

#include <cerrno>
#include <climits>
#include <utility>

std::size_t tWriteBlock::Size() const {
    std::size_t size = Text.size();
    for (const tInsert& insert : Inserts) size += insert.Size;
    return size;
}

void tWriteBlock::Clear() {
    Text.clear();
    Lent.clear();
    Inserts.clear();
}

namespace {

// The pieces of the block in file order.
std::vector<iovec> Pieces(const tWriteBlock& block) {
    std::vector<iovec> pieces;
    auto add = [&pieces](const std::string& text, std::size_t from, std::size_t size) {
        if (size > 0) pieces.push_back({const_cast<char*>(text.data() + from), size});
    };
    std::size_t at = 0;
    // Inserts must be ordered by At, a position in Text. With Text "abcdef" and an insert of 3
    // bytes at 2, the pieces are "ab", the 3 bytes from Lent and "cdef".
    for (const tWriteBlock::tInsert& insert : block.Inserts) {
        add(block.Text, at, insert.At - at);
        add(block.Lent, insert.From, insert.Size);
        at = insert.At;
    }
    add(block.Text, at, block.Text.size() - at);
    return pieces;
}

// Drops the first done bytes of pieces.
void Skip(std::vector<iovec>& pieces, std::size_t& first, std::size_t done) {
    while (done > 0 && done >= pieces[first].iov_len) done -= pieces[first++].iov_len;
    // The write ended on a border between pieces; first may now be past the last one, so it must
    // not be touched. With pieces of 2, 3 and 4 bytes and 4 done, the second piece keeps its last
    // byte.
    if (done == 0) return;
    pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + done;
    pieces[first].iov_len -= done;
}

}  // namespace

int WriteBlockAt(const tHostFile& file, const tWriteBlock& block, int64_t offset) {
    if (block.Inserts.empty()) return file.WriteAt(block.Text.data(), block.Text.size(), offset);
    std::vector<iovec> pieces = Pieces(block);
    std::size_t first = 0;
    while (first < pieces.size()) {
        // One call takes at most IOV_MAX pieces; the others follow in the next rounds.
        int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        ssize_t n = ::pwritev(file.Descriptor(), pieces.data() + first, count, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorNumberOfLastCall();
        }
        // Without progress the loop would never end.
        if (n == 0) return kErrWriteFailure;
        offset += n;
        Skip(pieces, first, static_cast<std::size_t>(n));
    }
    return 0;
}

tBackgroundWriter::~tBackgroundWriter() { StopThread(); }

int tBackgroundWriter::Write(const tHostFile& file, std::string& block, int64_t offset, int64_t writeBackFrom) {
    tWriteBlock whole;
    std::swap(whole.Text, block);
    int error = Write(file, whole, offset, writeBackFrom);
    // The caller gets back an empty string, usually with the memory of a block written earlier.
    std::swap(whole.Text, block);
    return error;
}

int tBackgroundWriter::Write(const tHostFile& file, tWriteBlock& block, int64_t offset, int64_t writeBackFrom) {
    if (!Thread.joinable()) Thread = std::thread(&tBackgroundWriter::Run, this);
    {
        std::unique_lock<std::mutex> guard(Lock);
        Changed.wait(guard, [this] { return Queue.size() < kBlocksQueued; });
        // The error is handed over once, and the block that came with this call is dropped
        // unwritten.
        if (int error = std::exchange(Error, 0); error != 0) {
            block.Clear();
            return error;
        }
        tWriteBlock room;
        if (!Rooms.empty()) {
            room = std::move(Rooms.back());
            Rooms.pop_back();
        }
        // Only the address of the file is queued, so the file must stay open and in place until
        // Wait returns.
        Queue.push_back({&file, std::move(block), offset, writeBackFrom});
        block = std::move(room);
    }
    Changed.notify_all();
    return 0;
}

int tBackgroundWriter::Wait() {
    StopThread();
    std::lock_guard<std::mutex> guard(Lock);
    return std::exchange(Error, 0);
}

// The thread writes the blocks in hand before it ends.
void tBackgroundWriter::StopThread() {
    if (!Thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Stop = true;
    }
    Changed.notify_all();
    Thread.join();
    // Reset after the join, when no thread reads it, so that the next Write can start a new one.
    Stop = false;
}

void tBackgroundWriter::Run() {
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        Changed.wait(guard, [this] { return !Queue.empty() || Stop; });
        if (Queue.empty()) return;
        // The caller only adds at the back, which leaves the front in place. Once a write has
        // failed, the blocks after it are dropped here without letting the lock go, so the
        // caller finds the queue empty when it takes the error.
        tJob& job = Queue.front();
        if (Error == 0) {
            // The lock is free during the write, so the caller can queue further blocks meanwhile.
            guard.unlock();
            int error = WriteBlockAt(*job.File, job.Block, job.Offset);
            // The range runs from WriteBackFrom to the end of this block: offset 1000, size 500
            // and start 800 give 700 bytes. A negative start asks for none.
            if (error == 0 && job.WriteBackFrom >= 0)
                job.File->StartWriteBack(job.WriteBackFrom, job.Offset + static_cast<int64_t>(job.Block.Size()) - job.WriteBackFrom);
            guard.lock();
            Error = error;
        }
        job.Block.Clear();
        Rooms.push_back(std::move(job.Block));
        Queue.pop_front();
        Changed.notify_all();
    }
}
