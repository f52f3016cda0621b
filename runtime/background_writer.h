#pragma once
// Writes the blocks of one file on a thread of its own, so that the copy into the page cache
// (and the file system's block allocation) is not added to the time of the code that formats
// them: the caller fills one block while the thread writes those before. A few blocks wait in
// a queue, so that neither side stops for the other's wake-up after each block (in a virtual
// machine some tenths of a millisecond, as long as the write of a block); at most
// kBlocksQueued + 1 blocks of the caller's size are alive.
//
// The thread touches nothing but the blocks it was handed and the file's descriptor. A failed
// write is kept, and the caller learns its error number at a later hand-over or at Wait, on its
// own thread, to raise it as a direct write would have; the blocks handed over after the failed
// one are dropped until then, as a direct write would not have reached them. The thread starts
// with the first block and is joined by Wait, or by the destructor when the owner is left by an
// exception; a file that never fills a block starts no thread.
#include "runtime/host_file.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The bytes of one write, gathered in two rooms: Text, with pieces of Lent put in before given
// places of it. Lines laid out elsewhere are so written where they belong without a copy into
// the text around them.
struct tWriteBlock {
    struct tInsert {
        std::size_t At;    // in Text: the piece goes before this byte (Text's size: at the end)
        std::size_t From;  // in Lent
        std::size_t Size;
    };
    std::string Text;
    std::string Lent;
    std::vector<tInsert> Inserts;  // in file order, At never falling

    std::size_t Size() const;  // the bytes written: Text and the pieces put in
    void Clear();  // keeps the rooms
};

// The block's bytes at offset, in one call where the system allows: 0 or the error number.
int WriteBlockAt(const tHostFile& file, const tWriteBlock& block, int64_t offset);

class tBackgroundWriter {
public:
    static constexpr std::size_t kBlocksQueued = 4;

    tBackgroundWriter() = default;
    ~tBackgroundWriter();  // waits for the blocks in hand; an error not yet taken is dropped
    tBackgroundWriter(const tBackgroundWriter&) = delete;
    tBackgroundWriter& operator=(const tBackgroundWriter&) = delete;

    // Hands over block, to be written to file at offset; the file must stay open until Wait.
    // block comes back empty, with the room of a block written before when there is one. 0, or
    // the error number of an earlier write not yet taken: then this block is dropped, as the
    // bytes of a failed direct write are gone. With writeBackFrom not negative, the disk write
    // of the file from there to the block's end is started once the block is written.
    int Write(const tHostFile& file, std::string& block, int64_t offset, int64_t writeBackFrom = -1);
    // The same for a block of two rooms; both come back empty with the rooms of one before.
    int Write(const tHostFile& file, tWriteBlock& block, int64_t offset, int64_t writeBackFrom = -1);
    // Once every block handed over is written and the thread has ended: 0 or the error number
    // not yet taken.
    int Wait();

private:
    struct tJob {
        const tHostFile* File;
        tWriteBlock Block;
        int64_t Offset;
        int64_t WriteBackFrom;
    };

    void Run();
    void StopThread();

    std::mutex Lock;
    std::condition_variable Changed;
    std::thread Thread;
    // Under Lock: what the thread is to write (the front while it writes), the rooms of the
    // blocks written, and the first error not yet taken.
    std::deque<tJob> Queue;
    std::vector<tWriteBlock> Rooms;
    bool Stop = false;
    int Error = 0;
};
