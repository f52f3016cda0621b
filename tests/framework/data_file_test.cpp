/*
 * Checks the data file helpers against real files in the fixture's temporary folder, which they
 * reach through D: paths: shared opening and creating, the append counter kept as a job parameter,
 * and the order table with its index file. Results are compared both in memory and as the bytes
 * left on disk.
 */
#include "framework/data_file.h"
#include "framework/order_table.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "runtime/codecs.h"
#include "runtime/master_job.h"

#include <gtest/gtest.h>

namespace {

using DataFileTest = tDataFolderTest;

TEST_F(DataFileTest, CreatesOnlyAMissingFileAndNeverEmptiesOne) {
    tHostFile file;
    bool created = false;
    ASSERT_EQ(OpenDataFileShared(file, "D:\\DATA\\NEW.DTA", created), 0);
    EXPECT_TRUE(created);
    EXPECT_TRUE(std::filesystem::exists(Data("NEW.DTA")));

    WriteBytes("ONE.DTA", "x");  // shorter than a record, as a file being written elsewhere
    ASSERT_EQ(OpenDataFileShared(file, "D:\\DATA\\ONE.DTA", created), 0);
    EXPECT_FALSE(created);
    file.Close();
    EXPECT_EQ(ReadBytes("ONE.DTA"), "x");

    std::filesystem::create_directories(Data("DIR.DTA"));  // cannot be opened as a file
    EXPECT_NE(OpenDataFileShared(file, "D:\\DATA\\DIR.DTA", created), 0);
    EXPECT_FALSE(created);
    EXPECT_TRUE(std::filesystem::is_directory(Data("DIR.DTA")));
}

TEST_F(DataFileTest, AppendCounterKeyAndValue) {
    // The extension is dropped, letters go to upper case, accented ones too, and the rest is cut
    // to eight characters.
    EXPECT_EQ(AppendCounterKey("sk03.dta"), "SK03");
    EXPECT_EQ(AppendCounterKey("čísla123.dta"_cp), "ČÍSLA123"_cp);
    EXPECT_EQ(AppendCounterKey("dlouhejmeno.dta"), "DLOUHEJM");
    EXPECT_EQ(ReadAppendCounter("SK03"), 0);
    RaiseAppendCounter("SK03");
    EXPECT_EQ(RaiseAppendCounter("SK03"), 2);
    // The stored text is the number padded with blanks to five characters.
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "SK03"), "    2");
    ClearAppendCounter("SK03");
    EXPECT_EQ(ReadAppendCounter("SK03"), 0);
}

TEST_F(DataFileTest, OrderTableStaysWithinItsTenThousandBytes) {
    EXPECT_EQ(OrderFileNameOf("CI30.DTA"), "CI30.idx");

    std::string bytes(6, '\0');
    PutLe<uint16_t>(bytes.data(), 3);
    PutLe<uint16_t>(bytes.data() + 2, 1);
    PutLe<uint16_t>(bytes.data() + 4, 900);  // beyond the file's records
    WriteBytes("CI30.idx", bytes);
    tOrderTable order;
    order.Load("D:\\DATA\\CI30.idx");
    struct tCase {
        int Position, Expected;
    };
    // Position 3 holds 900, more than the 10 records passed in, so it gives itself; so do position
    // 4, which the six loaded bytes don't cover, and positions past 5000.
    for (tCase c : std::vector<tCase>{{1, 3}, {2, 1}, {3, 3}, {4, 4}, {5000, 5000}, {5001, 5001}, {70000, 70000}})
        EXPECT_EQ(order.Record(c.Position, 10), c.Expected) << c.Position;

    order.Set(5001, 7);  // nothing past the table
    order.Set(5000, 2);
    // The 3 from position 1 goes to position 3, and the 1 behind it moves up to position 1.
    order.Move(1, 3);
    EXPECT_EQ(order.Record(1, 10), 1);
    EXPECT_EQ(order.Record(3, 10), 3);
    ASSERT_EQ(order.Save("D:\\DATA\\CI30.idx"), 0);
    std::string saved = ReadBytes("CI30.idx");
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(kOrderFileBytes));
    EXPECT_EQ(GetLe<uint16_t>(saved.data() + 2 * 4999), 2);
    EXPECT_EQ(GetLe<uint16_t>(saved.data() + 2 * 2), 3);

    WriteBytes("CI30.idx", "\x05\x00");  // 2 bytes or less: the identity order
    tOrderTable fresh;
    fresh.Load("D:\\DATA\\CI30.idx");
    EXPECT_EQ(fresh.Record(1, 10), 1);
}

}  // namespace
