#include "runtime/background_writer.h"

#include "platform/io_error.h"
#include "runtime_fixture.h"

#include <fcntl.h>

#include <set>
#include <stdexcept>

namespace {

class BackgroundWriterTest : public RuntimeTest {
protected:
    std::string HostPath() const { return (Data / "out.bin").string(); }
};

// A block of its own bytes, so that a block written twice, out of order or at a wrong offset
// shows in the file.
std::string NumberedBlock(int number, std::size_t size) {
    std::string block(size, static_cast<char>('a' + number % 26));
    std::string mark = "<" + std::to_string(number) + ">";
    block.replace(0, std::min(size, mark.size()), mark, 0, std::min(size, mark.size()));
    return block;
}

// Blocks of several sizes, the writer used again after a Wait (as for the next report): the
// file holds every byte once, in order, and only the rooms of the queue ever circulate.
TEST_F(BackgroundWriterTest, BlocksReachTheFileInOrderAndWholeThroughAFewRooms) {
    tHostFile file;
    ASSERT_EQ(file.OpenHost(HostPath(), O_WRONLY | O_CREAT | O_TRUNC), 0);
    tBackgroundWriter writer;
    std::string expected, block;
    std::set<const char*> buffers;
    int64_t offset = 0;
    for (int round = 0; round < 2; ++round) {
        for (int number = 0; number < 40; ++number) {
            block.reserve(3000);  // no new room once the queue's blocks have it
            std::string bytes = NumberedBlock(number + 40 * round, 1000 + 37 * static_cast<std::size_t>(number));
            block.append(bytes);
            expected += block;
            std::size_t size = block.size();
            ASSERT_EQ(writer.Write(file, block, offset), 0);
            offset += static_cast<int64_t>(size);
            EXPECT_TRUE(block.empty());
            if (block.capacity() >= 3000) buffers.insert(block.data());
        }
        ASSERT_EQ(writer.Wait(), 0);
        EXPECT_TRUE(SameBytes(ReadBytes(Data / "out.bin"), expected));
    }
    EXPECT_LE(buffers.size(), tBackgroundWriter::kBlocksQueued + 1);
}

// A file that a size limit cuts in its third block, and a fourth block for its start handed
// over at once: the failure is told once, at the fourth hand-over or at the Wait, never before;
// the fourth block is dropped either way, as a direct write would not have reached it. Once
// told, the writer works again.
TEST_F(BackgroundWriterTest, AFailedWriteIsToldOnceAndTheBlocksAfterItAreDropped) {
    constexpr std::size_t kBlock = 4096, kLimit = 2 * kBlock + 1000;
    std::string stream;
    tHostFile file;
    ASSERT_EQ(file.OpenHost(HostPath(), O_WRONLY | O_CREAT | O_TRUNC), 0);
    std::vector<int> results;
    tBackgroundWriter writer;
    {
        tFileSizeLimit limit(kLimit);
        for (int number = 0; number < 3; ++number) {
            std::string block = NumberedBlock(number, kBlock);
            stream += block;
            results.push_back(writer.Write(file, block, number * int64_t{kBlock}));
        }
        std::string overStart = NumberedBlock(7, 100);
        results.push_back(writer.Write(file, overStart, 0));
        results.push_back(writer.Wait());
    }

    std::vector<int> toldAtTheHandOver = {0, 0, 0, kErrWriteFailure, 0};
    std::vector<int> toldAtTheWait = {0, 0, 0, 0, kErrWriteFailure};
    EXPECT_TRUE(results == toldAtTheHandOver || results == toldAtTheWait) << ::testing::PrintToString(results);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "out.bin"), stream.substr(0, kLimit)));

    std::string block = NumberedBlock(9, 100);
    std::string expected = block + stream.substr(100, kLimit - 100);
    ASSERT_EQ(writer.Write(file, block, 0), 0);
    ASSERT_EQ(writer.Wait(), 0);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "out.bin"), expected));
}

// The owner left by an exception with blocks in hand: the destructor waits until they are
// written, before the file can close.
TEST_F(BackgroundWriterTest, TheDestructorWaitsForTheBlockInHand) {
    std::string expected = NumberedBlock(1, 8 << 20);
    tHostFile file;
    ASSERT_EQ(file.OpenHost(HostPath(), O_WRONLY | O_CREAT | O_TRUNC), 0);
    try {
        tBackgroundWriter writer;
        std::string block = expected;
        ASSERT_EQ(writer.Write(file, block, 0), 0);
        throw std::runtime_error("formatting failed");
    } catch (const std::runtime_error&) {
    }
    file.Close();
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "out.bin"), expected));
}

// Pieces of a lent text put in before places of the text: the file holds them in file order,
// whether they stand first, side by side or last, whether the text around them is empty, and
// when there are more of them than one system call takes. Written behind and directly alike.
TEST_F(BackgroundWriterTest, LentPiecesAreWrittenWhereTheyArePutIn) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<tWriteBlock::tInsert> Inserts;  // Lent is "0123456789"
        std::string Expected;
    };
    std::vector<Case> cases = {
        {"none", "abc", {}, "abc"},
        {"first and last", "abc", {{0, 0, 2}, {3, 8, 2}}, "01abc89"},
        {"side by side", "abc", {{1, 0, 1}, {1, 5, 3}, {2, 9, 1}}, "a0567b9c"},
        {"no text", "", {{0, 2, 3}, {0, 0, 1}}, "2340"},
    };
    Case manyCase{"more pieces than one call takes", "", {}, ""};
    for (std::size_t k = 0; k < 3000; ++k) {
        manyCase.Text += static_cast<char>('a' + k % 26);
        manyCase.Inserts.push_back({k + 1, k % 10, 1});
        manyCase.Expected += manyCase.Text.back();
        manyCase.Expected += static_cast<char>('0' + k % 10);
    }
    cases.push_back(manyCase);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        for (bool behind : {false, true}) {
            tHostFile file;
            ASSERT_EQ(file.OpenHost(HostPath(), O_WRONLY | O_CREAT | O_TRUNC), 0);
            tWriteBlock block{test.Text, "0123456789", test.Inserts};
            EXPECT_EQ(block.Size(), test.Expected.size());
            ASSERT_EQ(file.WriteAt("<", 1, 0), 0);
            if (behind) {
                tBackgroundWriter writer;
                ASSERT_EQ(writer.Write(file, block, 1), 0);
                EXPECT_EQ(block.Size(), 0u);
                ASSERT_EQ(writer.Wait(), 0);
            } else {
                ASSERT_EQ(WriteBlockAt(file, block, 1), 0);
            }
            file.Close();
            EXPECT_TRUE(SameBytes(ReadBytes(Data / "out.bin"), "<" + test.Expected));
        }
    }
}

}  // namespace
