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
// file holds every byte once, in order, and only two blocks ever circulate.
TEST_F(BackgroundWriterTest, BlocksReachTheFileInOrderAndWholeThroughTwoBuffers) {
    tHostFile file;
    ASSERT_EQ(file.OpenHost(HostPath(), O_WRONLY | O_CREAT | O_TRUNC), 0);
    tBackgroundWriter writer;
    std::string expected, block;
    std::set<const char*> buffers;
    int64_t offset = 0;
    for (int round = 0; round < 2; ++round) {
        for (int number = 0; number < 40; ++number) {
            block.reserve(3000);  // no new room once the two blocks have it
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
    EXPECT_EQ(buffers.size(), 2u);
}

// A device that fails every write: the error of a block is told at the next hand-over, or at
// the Wait when it was the last; once told it is not told again.
TEST_F(BackgroundWriterTest, AFailedWriteIsToldOnceAtTheNextHandOverOrAtTheWait) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    int full = ErrorNumberFromErrno(ENOSPC);
    struct Case {
        int Blocks;
        std::vector<int> Expected;  // each hand-over's result, then the Wait's
    };
    std::vector<Case> cases = {
        {1, {0, full}},
        {2, {0, full, 0}},
        {3, {0, full, 0, full}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Blocks);
        tHostFile file;
        ASSERT_EQ(file.OpenHost("/dev/full", O_WRONLY), 0);
        tBackgroundWriter writer;
        std::vector<int> results;
        for (int number = 0; number < test.Blocks; ++number) {
            std::string block = NumberedBlock(number, 4096);
            results.push_back(writer.Write(file, block, 0));
        }
        results.push_back(writer.Wait());
        EXPECT_EQ(results, test.Expected);
    }
}

// The owner left by an exception with a block in hand: the destructor waits until the block
// is written, before the file can close.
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
