/*
 * Searches a stock item file whose sorted head may be followed by an unsorted tail, and sorts it.
 * The tests write raw item records, put the tail's length into job SK03 where there is a tail,
 * then open the file through fSK3(), search or sort it, and finish with CloseList. FindItem
 * answers with a record number counted from 1, or with -1, and leaves the record in lookup.Item.
 * Two tests change the file between searches, because an answer must fit the file as it stands and
 * not keys read earlier.
 */
#include "stock/item_lookup.h"

#include "tests/runtime/workstations.h"
#include "tests/runtime/other_holder.h"
#include "platform/ui/headless.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace {

class ItemLookupTest : public tStockTest {
protected:
    // Three sorted items and two appended since the last sort (SK03 "2").
    void WriteFileWithTail() {
        tStockItem priced = TestItem("00100", "000000005", "Cihla");
        priced.SalesPrice1 = 11.5;
        priced.SalesPrice2 = 22.25;
        priced.Price = 7.0;
        // Record 5 belongs between records 1 and 2. A binary search over all five would turn left
        // at record 3 for 00100000000003 and miss it, so the tail needs a search of its own.
        WriteItems({TestItem("00100", "000000001", "Hora"), priced, TestItem("00200", "000000001", "Chata"),
                    TestItem("00300", "000000009", "Tail B"), TestItem("00100", "000000003", "Tail A")});
        SetJob("SK03", "    2");
    }
};

TEST_F(ItemLookupTest, FindItemSearchesTheSortedPartAndTheTail) {
    WriteFileWithTail();
    tHeadless ui;
    SetMessageSink(&log);
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile("sk03.dta");
    struct Case {
        std::string key;
        int record;
        std::string name;
    };
    // A key is the five-character warehouse followed by the nine-character item number. The two
    // absent keys fall between existing ones and behind the last.
    for (const Case& c : std::vector<Case>{{"00100000000001", 1, "Hora"},
                                           {"00200000000001", 3, "Chata"},
                                           {"00100000000003", 5, "Tail A"},
                                           {"00300000000009", 4, "Tail B"},
                                           {"00100000000002", -1, ""},
                                           {"99999000000000", -1, ""}}) {
        EXPECT_EQ(lookup.FindItem(c.key), c.record) << c.key;
        std::string name = c.name;
        // Name1 comes back padded to its full width, so "Hora" has to be compared with 16 spaces
        // after it.
        name.resize(20, ' ');
        if (c.record > 0) EXPECT_EQ(lookup.Item.Name1.Get(), name) << c.key;
        else EXPECT_EQ(ItemBytes(lookup.Item), ItemBytes(lookup.Blank)) << "an absent item leaves the blank record";
    }
    struct PriceCase {
        std::string code;
        double price;
    };
    // Spaces around a code are ignored, and an unknown code gives 0. An absent item gives 0 as
    // well, so the result alone does not tell these cases apart.
    for (const PriceCase& c : std::vector<PriceCase>{{"P1", 11.5}, {" P2 ", 22.25}, {"S", 7.0}, {"X", 0}})
        EXPECT_DOUBLE_EQ(lookup.FindItemPrice("00100000000005", c.code), c.price) << c.code;
    EXPECT_DOUBLE_EQ(lookup.FindItemPrice("00100000000004", "P1"), 0) << "absent";
    lookup.CloseList();
}

TEST_F(ItemLookupTest, FindItemSeesWhatAnotherWorkstationAppendsAndRewrites) {
    WriteFileWithTail();
    tHeadless ui;
    SetMessageSink(&log);
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile("sk03.dta");
    // This miss comes before the append, so the hit on record 6 below shows that an earlier "not
    // found" is not kept.
    EXPECT_EQ(lookup.FindItem("00500000000001"), -1);
    pid_t other = StartWorkstation("02", [&] {
        std::string bytes = ReadBytes("sk03.dta") + ItemBytes(TestItem("00500", "000000001", "Nova"));
        WriteBytes("sk03.dta", bytes);
        // The sixth record lengthens the tail from 2 to 3; the count has to grow with the file.
        SetJob("SK03", "    3");
    });
    ASSERT_TRUE(Finished(other));
    EXPECT_EQ(lookup.FindItem("00500000000001"), 6);
    // Renamed in place: the cached keys of the sorted part must not hide the change. The pause
    // puts the rewrite on a later tick of the file-system clock than the search before it.
    ::usleep(20000);
    std::string bytes = ReadBytes("sk03.dta");
    tStockItem moved = TestItem("00200", "000000002", "Chata");
    // The offset of two records is record 3, the last of the sorted part. Its new key still sorts
    // behind record 2, so the part stays in order and SK03 stays true.
    bytes.replace(2 * sizeof(tStockItem), sizeof(tStockItem), ItemBytes(moved));
    WriteBytes("sk03.dta", bytes);
    EXPECT_EQ(lookup.FindItem("00200000000002"), 3);
    EXPECT_EQ(lookup.FindItem("00200000000001"), -1);
    lookup.CloseList();
}

// The tail's keys are kept while the file stays as it was an hour after its last change. A
// change of a tail record is seen at the next look-up; and an item found among the kept keys
// is read from the file, so a change the file's time stamp does not tell of (here the time set
// back) never yields another item's record.
TEST_F(ItemLookupTest, TheTailsKeptKeysNeverYieldAStaleItem) {
    WriteFileWithTail();
    tHeadless ui;
    SetMessageSink(&log);
    // Rewrites one record in place and then sets the file's times by hand. With keepTime the
    // modification time from before the write is put back, so neither the size nor that time shows
    // the change; otherwise the file looks an hour old. A failed ASSERT leaves only this lambda,
    // not the test.
    auto rewriteTail = [&](int record, const std::string& itemNo, bool keepTime) {
        struct stat before {};
        ASSERT_EQ(stat(Data("sk03.dta").c_str(), &before), 0);
        std::string bytes = ReadBytes("sk03.dta");
        bytes.replace((record - 1) * sizeof(tStockItem), sizeof(tStockItem),
                      ItemBytes(TestItem("00300", itemNo, "Tail " + itemNo)));
        WriteBytes("sk03.dta", bytes);
        timespec hourAgo = {time(nullptr) - 3600, 0};
        timespec times[2] = {hourAgo, keepTime ? before.st_mtim : hourAgo};
        ASSERT_EQ(utimensat(AT_FDCWD, Data("sk03.dta").c_str(), times, 0), 0);
    };
    // Record 4 keeps its key here; the call is made to age the file before the first search.
    rewriteTail(4, "000000009", false);
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile("sk03.dta");
    EXPECT_EQ(lookup.FindItem("00300000000009"), 4);
    EXPECT_EQ(lookup.FindItem("00300000000008"), -1);

    // The times are not set back here, so the write leaves a fresh time stamp.
    pid_t other = StartWorkstation("02", [&] {
        std::string bytes = ReadBytes("sk03.dta");
        bytes.replace(3 * sizeof(tStockItem), sizeof(tStockItem), ItemBytes(TestItem("00300", "000000008", "Tail C")));
        WriteBytes("sk03.dta", bytes);
    });
    ASSERT_TRUE(Finished(other));
    EXPECT_EQ(lookup.FindItem("00300000000008"), 4);
    EXPECT_EQ(lookup.FindItem("00300000000009"), -1);

    rewriteTail(4, "000000009", false);
    EXPECT_EQ(lookup.FindItem("00300000000009"), 4);
    // The search just above saw number 9 at record 4. Now that record holds number 7 under the
    // same time stamp, so a position remembered for 9 leads to another item and must end as -1
    // with the blank record.
    rewriteTail(4, "000000007", true);
    EXPECT_EQ(lookup.FindItem("00300000000009"), -1);
    EXPECT_EQ(ItemBytes(lookup.Item), ItemBytes(lookup.Blank));
    EXPECT_EQ(lookup.FindItem("00300000000007"), 4);
    EXPECT_EQ(lookup.Item.Name1.Get().substr(0, 14), "Tail 000000007");
    lookup.CloseList();
}

TEST_F(ItemLookupTest, NameSortDropsCancelledItemsAndKeepsTiesInFileOrder) {
    // Number 7 stands before number 2 under the same name, so file order and key order disagree
    // and the result shows which one breaks the tie.
    tStockItem first = TestItem("00100", "000000007", "Cihla");
    tStockItem second = TestItem("00100", "000000002", "Cihla");
    WriteItems({TestItem("00100", "000000001", "Hora"), first, TestItem("00100", "000000003", "Zrusena", 0, "Z"),
                second, TestItem("00100", "000000004", "Chata")});
    WriteBytes("sk03.dt1", std::string(40, '\0'));
    WriteBytes("sk04.dt1", std::string(40, '\0'));
    tHeadless ui;
    SetMessageSink(&log);
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile("sk03.dta");
    lookup.SortOrder = 2;
    EXPECT_TRUE(lookup.SortItemFile());
    // Five records less the one marked "Z".
    EXPECT_EQ(lookup.RecordCount, 4);
    lookup.CloseList();
    // Chata stands before Cihla, so this sort does not place "Ch" behind "H" as the Czech alphabet
    // does.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"00100000000004", "00100000000007", "00100000000002",
                                                "00100000000001"}));
    EXPECT_LT(FileLength(DataPath("sk03.dt1")), 0) << "the indexes of the sorted sk03.dta are gone";
    EXPECT_GT(FileLength(DataPath("sk04.dt1")), 0) << "another file's are not";
}

TEST_F(ItemLookupTest, SortIsRefusedWhileTheFileIsHeldOrAClosingIsUnfinished) {
    // Written in descending key order, so a sort that ran in spite of a refusal would change the
    // bytes.
    WriteItems({TestItem("00200", "000000001", "B"), TestItem("00100", "000000001", "A")});
    std::string before = ReadBytes("sk03.dta");
    tHeadless ui;
    SetMessageSink(&log);
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile("sk03.dta");

    SetJob("SKUZ", "A");
    EXPECT_FALSE(lookup.SortItemFile());
    EXPECT_TRUE(Logged("Nedokončena uzávěrka skladů -> nelze třídit"_cp));
    // Cleared so that the next refusal can only come from the other holder.
    SetJob("SKUZ", "");

    tOtherHolder other;
    ASSERT_TRUE(other.Held);
    EXPECT_FALSE(lookup.SortItemFile());
    EXPECT_TRUE(Logged("Se souborem se pracuje"));
    EXPECT_EQ(ReadBytes("sk03.dta"), before);
    ASSERT_TRUE(other.Let());

    EXPECT_TRUE(lookup.SortItemFile());
    // This item was record 2 before the sort; the open window has to search the new order.
    EXPECT_EQ(lookup.FindItem("00100000000001"), 1);
    lookup.CloseList();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"00100000000001", "00200000000001"}));
}

}  // namespace
