/*
 * Tests the choosing of stock items by criteria, from the matching of one value up to the menu
 * lines that feed the listings. The first tests call the matching and compaction functions
 * directly. The later ones run the selection on the report fixture and read its result back from
 * sk03v.wrk in the start folder, either through Select without the window or through a script of
 * keys. Keys are queued before the code that consumes them runs, so their order must follow the
 * order of the dialogs.
 */
#include "report_fixture.h"

#include "framework/merge_sort.h"
#include "runtime/locks.h"
#include "tests/runtime/other_holder.h"
#include "tests/stock/lock_waits.h"
#include "stock/item_file_sort.h"
#include "stockreports/criteria_rows.h"
#include "stockreports/item_selection.h"

#include <algorithm>
#include <cstring>

namespace {

// Steps through whole records only, so a cut-off record at the end is left out instead of being
// read past the buffer.
std::vector<std::string> Keys(const std::string& bytes) {
    std::vector<std::string> keys;
    for (std::size_t at = 0; at + kStockItemSize <= bytes.size(); at += kStockItemSize)
        keys.push_back(StockKey(bytes.data() + at));
    return keys;
}

std::string ItemBytes(const std::vector<tStockItem>& items) {
    return std::string(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(tStockItem));
}

TEST(CriteriaRows, WildcardAndTextValuesMatchAsTheUserMeantThem) {
    struct Case {
        std::string Field, Value;
        bool Text, Expected;
    };
    // Wildcard rows compare by position over 9 characters: 12******* takes 120000000 but not
    // 130000000. Text rows ignore case, diacritics and extra blanks, and the value may be just the
    // start of the field.
    for (const Case& c : std::vector<Case>{
             {"120000000", "12*******", false, true},
             {"130000000", "12*******", false, false},
             {"120000000", "12", false, false},  // padded with blanks: a nine-digit number never
             {"12", "12", false, true},
             {"  A", "**A", false, true},
             {"  B", "**A", false, false},
             {"ŠROUB M 8 ZINK"_cp, "SROUB M8", true, true},
             {"Šroub M10"_cp, "SROUB M8", true, false},
             {"Kolík"_cp, "KOLIK", true, true},
             {"KS  ", "KS", true, true},
         }) {
        bool got = c.Text ? MatchesText(c.Field, c.Value) : MatchesWildcard(c.Field, c.Value, 9);
        EXPECT_EQ(got, c.Expected) << c.Field << " / " << c.Value;
    }
}

// Rows of two columns (a wildcard of 5 and a text of 4), as compacted.
TEST(CriteriaRows, CompactionMovesEachColumnsValuesUpOnItsOwn) {
    // Each value takes a length byte plus its width: the wildcard fills bytes 0 to 5 and the text
    // bytes 6 to 10, hence rows of 11 bytes.
    std::vector<tCriterionColumn> columns{{0, 5, tCriterionKind::Wildcard}, {6, 4, tCriterionKind::Text}};
    auto rows = [&](const std::vector<std::pair<std::string, std::string>>& values) {
        std::vector<std::string> r(values.size(), std::string(11, ' '));
        for (std::size_t i = 0; i < values.size(); ++i) {
            PutCountedString(r[i].data(), 5, values[i].first);
            PutCountedString(r[i].data() + 6, 4, values[i].second);
        }
        return r;
    };
    struct Case {
        std::vector<std::pair<std::string, std::string>> Before, After;
    };
    // In the second case the text stands in row 3 and the number in row 1. Each column closes its
    // own gaps, so both end in row 1, the text folded to KS. Emptied places become all stars or
    // four blanks.
    for (const Case& c : std::vector<Case>{
             {{{"*****", ""}, {"00001", ""}, {"*****", ""}, {"*****", ""}, {"00002", ""}},
              {{"00001", "    "}, {"00002", "    "}, {"*****", "    "}, {"*****", "    "}, {"*****", "    "}}},
             {{{"00001", ""}, {"*****", ""}, {"*****", "kš"_cp}},
              {{"00001", "KS"}, {"*****", "    "}, {"*****", "    "}}},
         }) {
        std::vector<std::string> r = rows(c.Before);
        CompactCriteria(columns, r);
        EXPECT_EQ(r, rows(c.After));
    }
}

class SelectionTest : public tReportTest {
protected:
    void SetUp() override {
        tReportTest::SetUp();
        UseFolder();
    }
    // A selection without the window: flags as the callers give them.
    std::string Select(const std::string& source, const std::string& flags) {
        TfSKVK& window = fSKVK();
        window.PrepareItemSelection(source, flags);
        window.CloseList();
        return ReadBytes(Start / "sk03v.wrk");
    }
};

TEST_F(SelectionTest, OrderFivePutsNegativeQuantitiesFirst) {
    std::vector<tStockItem> items;
    for (double q : {12.0, 0.0, -1.0, 3.0, -5.0}) {
        tStockItem item = FixtureItems()[0];
        item.Quantity = q;
        // The size is read before the item is added, so the numbers end in 0 to 4 and no two items
        // share a key.
        item.ItemNo.Set("00000000" + std::to_string(items.size()));
        items.push_back(item);
    }
    WriteBytes(Start / "items.wrk", ItemBytes(items));
    std::string bytes = Select("=items.wrk", "$0500");
    std::vector<double> order;
    for (std::size_t at = 0; at + kStockItemSize <= bytes.size(); at += kStockItemSize)
        order.push_back(StockItemFromBytes(bytes.data() + at).Quantity);
    EXPECT_EQ(order, (std::vector<double>{-5, -1, 0, 3, 12}));
}

TEST_F(SelectionTest, OrderOneOfAFileWithAppendedItemsSortsToTheBytesOfTheStraightCopy) {
    std::string sorted = Select("sk03.dta", "$0100");
    std::vector<tStockItem> items = FixtureItems();
    // A stable sort keeps items of equal key in their file order, which the byte comparison below
    // depends on.
    std::stable_sort(items.begin(), items.end(),
                     [](const tStockItem& a, const tStockItem& b) { return StockKey(&a) < StockKey(&b); });
    WriteBytes(Data / "sk03.dta", ItemBytes(items));
    // Empties the SK03 parameter after the file is replaced, so the second selection does not
    // start from a value left from before.
    SetJobParamIn(DataPath(""), "SK03", "");
    EXPECT_TRUE(SameBytes(Select("sk03.dta", "$0100"), sorted));
    // The key is the warehouse followed by the item number: 00001 and 000000050.
    EXPECT_EQ(Keys(sorted).front(), "00001000000050");
}

// Four answers are refused before the fifth is taken. Position 3 with length 14 would end at place
// 16, one too far; -3 is taken as 3.
TEST_F(SelectionTest, TheDesignationPartIsAskedUntilItFits) {
    Type("0").Key(vkDown).Key('A', ssCtrl).Text("5").Key(vkEnter);    // position 0
    Type("16").Key(vkDown).Key('A', ssCtrl).Text("5").Key(vkEnter);   // position 16
    Type("1").Key(vkDown).Key('A', ssCtrl).Text("0").Key(vkEnter);    // length 0
    Type("3").Key(vkDown).Key('A', ssCtrl).Text("14").Key(vkEnter);   // past the 15th place
    Type("-3").Key(vkDown).Key('A', ssCtrl).Text("5").Key(vkEnter);
    tDesignationPart part = AskDesignationPart();
    EXPECT_EQ(part.Position, 3);
    EXPECT_EQ(part.Length, 5);
    EXPECT_TRUE(Ui().ScriptDone());
}

// PREHLSKP 2: warehouse 00001, a name, order by names; then PREHLSKP 3 lists them.
TEST_F(SelectionTest, TheListingSelectionFromTheMenuFeedsTheListing) {
    TakeLine("PREHLSKP", 2);
    Ui().Key(vkSpace).Key('A', ssCtrl).Text("00001").Key(vkTab).Key(vkTab).Key(vkTab).Key(vkTab).Key(vkTab).Key(vkTab).Key(vkTab)
        .Key(vkTab).Key(vkTab).Key(vkTab).Key('A', ssCtrl).Text("sroub").Key(vkF2);
    Ui().Key(vkEscape);                            // leaves the criteria
    Ui().Key(vkEnter);                             // bounds as offered
    Ui().Key('A');                                 // zero quantities too
    Ui().Key(vkDown).Key(vkEnter);                 // "Skladů a názvů"
    // Runs as a step of the script between the two menu lines, so it sees what the selection left
    // before the listing starts.
    Ui().Do([&] {
        EXPECT_EQ(gListingItemFile, "=sk03v.wrk");
        EXPECT_EQ(gSelOrder, "2");
    });
    TakeLine("PREHLSKP", 3);
    Ui().Key(vkEnter).Key('N').Key(vkEscape);
    LeaveAndRun();
    EXPECT_EQ(Keys(ReadBytes(Start / "sk03v.wrk")), (std::vector<std::string>{"00001000000120", "00001000000121"}));
    ExpectGolden(ReadBytes(Start / "sk03v.wrk"), "selection_sroub.wrk");
    ExpectGolden(ReadBytes(Data / "skvk01.dta"), "criteria_sroub.dta");
    EXPECT_NE(ReportText("SK50").find("  (podle NÁZVU) "_cp), std::string::npos);
}

// Warehouse 00009 matches no item, so the listings must not be pointed at the empty result.
TEST_F(SelectionTest, NothingFoundLeavesAnEmptyFileAndTheListingsOnTheirFile) {
    TakeLine("PREHLSKP", 2);
    Ui().Key(vkSpace).Key('A', ssCtrl).Text("00009").Key(vkF2).Key(vkEscape).Key(vkEnter).Key('A').Key(vkEnter);
    LeaveAndRun();
    EXPECT_TRUE(Said("Podle zadaných kritérií nenalezeny žádné skladové položky"_cp)) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(ReadBytes(Start / "sk03v.wrk"), "");
    EXPECT_EQ(gListingItemFile, "sk03.dta");
}

TEST_F(SelectionTest, TheListingSelectionWaitsWhileAnotherHoldsTheStore) {
    tOtherHolder other("SKxxx.DTA", "W");
    ASSERT_TRUE(other.Held);
    // The closing keys are queued only once the lock is released and the waits are over; sent
    // earlier, they would reach the fErr window instead of the selection's dialogs.
    Ui().Wait(1100).Do([&] {
        EXPECT_EQ(Ui().ActiveFormName(), "fErr");
        other.Let();
        WhenLockWaitsEnd(Ui(), [&] { Ui().Key(vkEscape).Key(vkEnter).Key('A').Key(vkEnter); });
    });
    // The selection is called directly here, not from the menu, so the test sets the period and
    // the listing file itself.
    gCurrentClosingNo = gSelectedClosingNo = "007";
    gListingItemFile = "sk03.dta";
    SelectItemsForListings();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_EQ(gListingItemFile, "=sk03v.wrk");
    EXPECT_EQ(Keys(ReadBytes(Start / "sk03v.wrk")).size(), 10u);
}

}  // namespace
