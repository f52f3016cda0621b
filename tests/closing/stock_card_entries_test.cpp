#include "closing/stock_card_entries.h"

#include "closing/closing_reports.h"
#include "closing_fixture.h"
#include "framework/merge_sort.h"
#include "framework/shell_state.h"
#include "tests/wrong_length.h"

#include <filesystem>
#include <functional>

namespace {

struct tEntryView {
    std::string Key;  // warehouse, item, document, row number, kind
    double Quantity, Amount, Deviation;
};

std::vector<tEntryView> View(const std::vector<tStockCardEntry>& entries) {
    std::vector<tEntryView> view;
    for (const tStockCardEntry& e : entries)
        view.push_back({e.Warehouse.Get() + "/" + e.ItemNo.Get() + " " + e.DocNo.Get() + e.RowNo.Get() + " " +
                            e.MovementKind.Get() + " " + e.DocDate.Get(),
                        e.Quantity, e.Amount, e.PriceDeviation});
    return view;
}

std::vector<std::string> EntryKeys(const std::vector<tStockCardEntry>& entries) {
    std::vector<std::string> keys;
    for (const tEntryView& v : View(entries)) keys.push_back(v.Key);
    return keys;
}

class StockCardEntriesTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        // Item 1 with stock, item 2 with none and no rows, item 3 with none but rows.
        WriteLocal("sk03.uzv", ItemsBytes({ValuedItem("00001", "000000001", "A", 10, 1),
                                           ValuedItem("00001", "000000002", "B", 0, 1),
                                           ValuedItem("00001", "000000003", "C", 0, 1)}));
        WriteDocuments({
            {"00001", "00050", "100", "PR0002", "150124", " ", 1, {Row("000000001", 3, 0.333, 1.0), Row("000000003", 1, 1, 1)}},
            {"00001", "00050", "100", "PR0001", "150124", "U", 0.99, {Row("000000001", 3, 0.333, 0.99)}},
            {"00001", "00060", "200", "VY0001", "100124", " ", 2, {Row("000000003", 1, 1, 1), Row("000000001", 1, 1, 1)}},
            {"00001", "00060", "200", "VY0002", "200124", "V", 5, {Row("000000001", 5, 1, 5)}},
        });
    }
};

TEST_F(StockCardEntriesTest, RowsFollowTheirItemEntryByDateKindAndNumberAtStockPrices) {
    gPeriodDataReady = true;
    EXPECT_TRUE(BuildStockCardEntries(" "));
    EXPECT_TRUE(gPeriodDataReady);
    std::vector<tStockCardEntry> entries = Entries();
    EXPECT_EQ(EntryKeys(entries), (std::vector<std::string>{
                                 "00001/000000001 00000000 000 000000",
                                 "00001/000000001 VY0001 2 200 100124",
                                 "00001/000000001 PR0001 1 100 150124",
                                 "00001/000000001 PR0002 1 100 150124",
                                 "00001/000000003 VY0001 1 200 100124",
                                 "00001/000000003 PR0002 2 100 150124",
                             }));
    // 3 x 0.333 = 0.999 rounds to 1.00: no deviation from 1.00, 0.01 from 0.99.
    EXPECT_EQ(BytesOf(entries[3].PriceDeviation), BytesOf(Real6(0.0)));
    EXPECT_EQ(BytesOf(entries[2].PriceDeviation), BytesOf(Real6(0.01)));
    EXPECT_EQ(BytesOf(entries[1].PriceDeviation), BytesOf(Real6(0.0))) << "issues carry none";
    EXPECT_EQ(entries[2].CostCentre.Get(), "00050");
    EXPECT_EQ(BytesOf(entries[2].Price), BytesOf(Real6(0.333)));
}

TEST_F(StockCardEntriesTest, AtAveragePricesRowsKeepPostingOrder) {
    gAveragePrices = true;
    EXPECT_TRUE(BuildStockCardEntries(" "));
    std::vector<tStockCardEntry> entries = Entries();
    EXPECT_EQ(EntryKeys(entries), (std::vector<std::string>{
                                 "00001/000000001 00000000 000 000000",
                                 "00001/000000001 PR0002 1 100 150124",
                                 "00001/000000001 PR0001 1 100 150124",
                                 "00001/000000001 VY0001 2 200 100124",
                                 "00001/000000003 PR0002 2 100 150124",
                                 "00001/000000003 VY0001 1 200 100124",
                             }));
    for (const tStockCardEntry& e : entries) EXPECT_EQ(double(e.PriceDeviation), 0.0);
}

// Entries spread over several runs of the sort come out byte for byte as from one run: equal
// keys keep the order the reports rely on across the runs too.
TEST_F(StockCardEntriesTest, RunsOfFourRecordsGiveTheSameEntries) {
    for (bool average : {false, true}) {
        SCOPED_TRACE(average ? "average prices" : "stock prices");
        gAveragePrices = average;
        ASSERT_TRUE(BuildStockCardEntries(" "));
        std::string oneRun = Local("sk04.wrk");
        int32_t runs = 0;
        SetSortTestHooks(4, [&runs](int32_t written) { runs = written; });
        bool built = BuildStockCardEntries(" ");
        SetSortTestHooks(0, {});
        ASSERT_TRUE(built);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(Local("sk04.wrk"), oneRun);
    }
}

// Documents enough for several batches of rows, all with one key per item: equal keys come out
// in the reverse of the order the rows stand in the file, so every row must reach the sort once
// and in file order, whatever thread made its record. The selection keeps the row numbers, and
// runs that end inside a document give the same bytes as one run: a short item number after a
// long one keeps the long one's last characters in the entry.
TEST_F(StockCardEntriesTest, RowsOfManyDocumentsReachTheSortInFileOrder) {
    constexpr int kDocuments = 3000;
    std::vector<tTestDocument> documents;
    for (int d = 0; d < kDocuments; ++d) {
        tTestDocument document{"00001", "00050", "100", "PR0001", "150124", " ", 6, {}};
        // Row k of document d has the quantity 10 d + k: item 000000001 in the odd rows, 3 in the even.
        for (int k = 1; k <= 6; ++k) document.Rows.push_back(Row(k % 2 ? "000000001" : "3", 10.0 * d + k, 1, 1));
        documents.push_back(document);
    }
    WriteDocuments(documents);
    struct Case {
        std::string Source, Item;
        std::size_t ItemEntries;
    };
    for (const Case& c : std::vector<Case>{{" ", "000000001", 1}, {" ", "3", 0}, {"V", "3", 1}}) {
        SCOPED_TRACE(c.Source + c.Item);
        if (c.Source == "V") WriteLocal("sk03.uzv", ItemsBytes({ValuedItem("00001", "3", "C", 1, 1)}));
        ASSERT_TRUE(BuildStockCardEntries(c.Source));
        std::vector<double> quantities;
        std::size_t itemEntries = 0;
        for (const tStockCardEntry& e : Entries()) {
            if (e.ItemNo.Get() != c.Item) continue;
            if (e.DocNo.Get() == "000000") {
                ++itemEntries;
                continue;
            }
            int k = static_cast<int>(double(e.Quantity)) % 10;
            ASSERT_EQ(e.RowNo.Get(), " " + std::to_string(k));
            quantities.push_back(e.Quantity);
        }
        EXPECT_EQ(itemEntries, c.ItemEntries);
        std::vector<double> expected;
        for (int d = kDocuments - 1; d >= 0; --d)
            for (int k = 6; k >= 1; --k)
                if ((k % 2 == 1) == (c.Item == "000000001")) expected.push_back(10.0 * d + k);
        EXPECT_EQ(quantities, expected);

        // Runs of 4,999 records: each next run begins with an even row.
        std::string oneRun = Local("sk04.wrk");
        SetSortTestHooks(4999, {});
        bool built = BuildStockCardEntries(c.Source);
        SetSortTestHooks(0, {});
        ASSERT_TRUE(built);
        EXPECT_TRUE(Local("sk04.wrk") == oneRun);
    }
}

TEST_F(StockCardEntriesTest, AnItemSelectionSkipsRowsOfOtherItemsAndKeepsRowNumbers) {
    WriteLocal("sk03.uzv", ItemsBytes({ValuedItem("00001", "000000003", "C", 0, 1)}));
    gPeriodDataReady = true;
    EXPECT_TRUE(BuildStockCardEntries("V"));
    EXPECT_EQ(EntryKeys(Entries()), (std::vector<std::string>{
                                   "00001/000000003 VY0001 1 200 100124",
                                   "00001/000000003 PR0002 2 100 150124",
                               }));

    WriteLocal("sk03.uzv", ItemsBytes({ValuedItem("00001", "000000009", "X", 0, 1)}));
    EXPECT_FALSE(BuildStockCardEntries("V"));
    EXPECT_FALSE(gPeriodDataReady) << "no entry at all";
}

TEST_F(StockCardEntriesTest, APastClosingReadsItsArchive) {
    WriteDocuments({{"00002", "00050", "100", "PR0009", "010124", " ", 1, {Row("000000007", 1, 1, 1)}}}, "skn1h.004",
                   "skn1r.004");
    WriteItems({ValuedItem("00002", "000000008", "A", 1, 1)}, "skn3.004");
    EXPECT_TRUE(BuildStockCardEntries(" 004"));
    EXPECT_EQ(EntryKeys(Entries()), (std::vector<std::string>{
                                   "00002/000000007 PR0009 1 100 010124",
                                   "00002/000000008 00000000 000 000000",
                               }));
}

TEST_F(StockCardEntriesTest, RowIndexesPastAMillionKeepPostingOrder) {
    gAveragePrices = true;
    // A sparse rows file of 1,000,002 records: the two documents' rows at its end.
    std::vector<tTestDocument> documents = {
        {"00001", "00050", "100", "PR0001", "150124", " ", 1, {Row("000000001", 1, 1, 1)}},
        {"00001", "00060", "200", "VY0001", "100124", " ", 1, {Row("000000001", 1, 1, 1)}},
    };
    WriteDocuments(documents);
    std::vector<tDocHeader> headers = Headers();
    std::vector<tDocRow> rows = Rows();
    headers[0].FirstRow = 999'999;
    headers[1].FirstRow = 1'000'000;
    WriteBytes("sk01h.dta", BytesOf(headers));
    std::filesystem::resize_file(Data("sk01r.dta"), 999'999LL * 40);
    std::ofstream(Data("sk01r.dta"), std::ios::binary | std::ios::app) << BytesOf(rows);
    EXPECT_TRUE(BuildStockCardEntries(" "));
    EXPECT_EQ(EntryKeys(Entries()), (std::vector<std::string>{
                                   "00001/000000001 00000000 000 000000",
                                   "00001/000000001 PR0001 1 100 150124",
                                   "00001/000000001 VY0001 1 200 100124",
                               }));
}

TEST_F(StockCardEntriesTest, AHeaderWithRowsOutsideTheRowFileBuildsNothing) {
    for (int32_t firstRow : {5, -1}) {
        std::vector<tDocHeader> headers = Headers();
        headers[2].FirstRow = firstRow;
        WriteBytes("sk01h.dta", BytesOf(headers));
        WriteLocal("sk04.wrk", "previous");
        gPeriodDataReady = true;
        EXPECT_FALSE(BuildStockCardEntries(" "));
        EXPECT_TRUE(Logged("Soubor sk01h.dta, věta 3: řádky mimo soubor řádků"_cp));
        EXPECT_FALSE(gPeriodDataReady);
        EXPECT_FALSE(LocalExists("sk04.wrk"));
    }
}

// A document or item file whose length is no whole number of records is named and builds no
// entries: the entries of an earlier run are gone, so no report takes them for this period's,
// and the stock cards of a past closing keep their previous report. One end-of-file byte 0x1A
// after the records is no damage.
TEST_F(StockCardEntriesTest, AFileOfAWrongLengthIsNamedAndBuildsNothing) {
    WriteDocuments({{"00002", "00050", "100", "PR0009", "010124", " ", 1, {Row("000000007", 1, 1, 1)}}}, "skn1h.004",
                   "skn1r.004");
    WriteItems({ValuedItem("00002", "000000008", "A", 1, 1)}, "skn3.004");
    struct Case {
        std::string Closing, File;
        std::function<std::string(std::string)> Spoil;
        bool Built;
    };
    for (const Case& c : std::vector<Case>{
             {"005", "sk01h.dta", LastByteCut, false},
             {"005", "sk01r.dta", ByteAdded, false},
             {"005", "sk03.uzv", BytesInserted, false},
             {"004", "skn1h.004", BytesInserted, false},
             {"004", "skn1r.004", LastByteCut, false},
             {"004", "skn3.004", ByteAdded, false},
             {"004", "skn1r.004", EndMarkAdded, true},
         }) {
        SCOPED_TRACE(c.File + (c.Built ? " with its end mark" : ""));
        bool local = c.File == "sk03.uzv";
        std::string good = local ? Local(c.File) : ReadBytes(c.File);
        local ? WriteLocal(c.File, c.Spoil(good)) : WriteBytes(c.File, c.Spoil(good));
        WriteLocal("sk04.wrk", "previous");
        WriteLocal("SK42.TXT", "old");
        log.Log.clear();
        gPeriodDataReady = true;
        EXPECT_EQ(BuildStockCardEntries(c.Closing == "004" ? " 004" : " "), c.Built);
        EXPECT_EQ(Logged("Chybná délka souboru "_cp + c.File), !c.Built) << ::testing::PrintToString(log.Log);
        if (!c.Built) {
            EXPECT_FALSE(gPeriodDataReady);
            EXPECT_FALSE(LocalExists("sk04.wrk"));
        }
        if (!c.Built && c.Closing == "004") {
            gSelectedClosingNo = "004";
            RunStockCards();
            gSelectedClosingNo = "005";
            EXPECT_EQ(Local("SK42.TXT"), "old");
        }
        local ? WriteLocal(c.File, good) : WriteBytes(c.File, good);
    }
}

}  // namespace
