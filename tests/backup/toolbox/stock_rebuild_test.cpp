// The stock rebuild: the opening balances of the previous closing and the documents posted
// again, at stock prices and at average prices, and the guards around it.
#include "backup/toolbox/stock_rebuild.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "stock_rebuild_fixture.h"
#include "tests/runtime/workstations.h"

#include <cmath>

using namespace std::string_literals;

namespace {

// 1 - 0.99995 as the item file holds it: about 0.00005.
const double kLeftOver = double(Real6(1.0 - double(Real6(0.99995))));

class StockRebuildTest : public RebuildTest {
protected:
    // Items 001 to 008 with balances the rebuild must forget, the archive of closing 004 (008
    // not in it, 050 not among the items) and the period's documents.
    void Period() {
        std::vector<tStockItem> items;
        for (const char* itemNo : {"000000001", "000000002", "000000003", "000000004", "000000005", "000000006",
                                   "000000007", "000000008"})
            items.push_back(RebuildItem(itemNo, 77, 7.7, 592.9));
        Items(items);
        Items({RebuildItem("000000001", 10, 5, 50), RebuildItem("000000002", 10, 10.005, 100.05),
               RebuildItem("000000003", 10, 2, 20), RebuildItem("000000004", 10, 3, 30),
               RebuildItem("000000005", 1, 4, 4), RebuildItem("000000006", 5, 2, 10),
               RebuildItem("000000007", 3, 1, 3), RebuildItem("000000050", 1, 1, 1)},
              "SKN3.004");
        Documents({
            {"100", "PR0001", "011209", "   ", {{"000000001", 3, 6.005, 18.02}, {"000000008", 1, 2, 2}}},
            {"100", "PR0002", "021209", "X  ", {{"000000001", 3, 7, 21}}},
            {"200", "VY0001", "031209", "   ",
             {{"000000002", 4, 10.1, 40.4}, {"000000003", 1, 2.005, 2.01}, {"000000004", 1, 3.02, 3.02},
              {"000000005", 0.99995, 4, 4}, {"000000099", 1, 1, 1}}},
            {"300", "PC0001", "041209", "V  ", {{"000000006", 0, 3, -5}}},
            {"200", "VY0002", "051209", "   ", {}},  // no rows, pointing at VY0001's
        }, 3);
    }
    struct Balance {
        const char* ItemNo;
        double Quantity, Price, Value;
    };
    void ExpectBalances(const std::vector<Balance>& expected) {
        for (const Balance& b : expected) {
            tStockItem item = ItemNow(b.ItemNo);
            EXPECT_EQ(double(item.Quantity), double(Real6(b.Quantity))) << b.ItemNo;
            EXPECT_EQ(double(item.Price), double(Real6(b.Price))) << b.ItemNo;
            EXPECT_EQ(double(item.Value), double(Real6(b.Value))) << b.ItemNo;
        }
    }
    // The last receipt and issue from what stands: the archive's, moved on by the receipts and
    // issues of the documents that stand (the excluded PR0002 does not), none for an item the
    // archive lacks; the state's likewise.
    void ExpectLastDates() {
        struct tDates {
            const char* ItemNo;
            std::string Receipt, Issue;
        };
        for (const tDates& d : {tDates{"000000001", "011209", "      "}, tDates{"000000002", "011209", "031209"},
                                tDates{"000000006", "011209", "      "}, tDates{"000000008", "011209", ""}}) {
            tStockItem item = ItemNow(d.ItemNo);
            EXPECT_EQ(item.LastReceipt.Get(), d.Receipt) << d.ItemNo;
            EXPECT_EQ(item.LastIssue.Get(), d.Issue) << d.ItemNo;
        }
        tWarehouseState state = Records<tWarehouseState>(ReadBytes(Data / "sk02.dta")).at(0);
        EXPECT_EQ(state.LastReceiptDate.Get(), "011209");
        EXPECT_EQ(state.LastIssueDate.Get(), "031209");
    }
    // Every byte but quantity, price, value and the last dates as it was.
    void ExpectOnlyBalancesChanged(const std::vector<tStockItem>& before) {
        std::vector<tStockItem> after = ItemsNow();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            tStockItem was = before[i], is = after[i];
            is.Quantity = was.Quantity;
            is.Price = was.Price;
            is.Value = was.Value;
            is.LastReceipt = was.LastReceipt;
            is.LastIssue = was.LastIssue;
            EXPECT_TRUE(SameBytes(Bytes(std::vector<tStockItem>{is}), Bytes(std::vector<tStockItem>{was}))) << i;
        }
    }
    void AllInOne() {
        Log.DefaultAnswer = true;
        fSOS().Button("bAllInOne").Click();
    }
};

TEST_F(StockRebuildTest, AllInOneAtStockPrices) {
    Period();
    std::vector<tStockItem> before = ItemsNow();
    AllInOne();
    ExpectBalances({
        {"000000001", 16, 7, 89.02},      // the later receipt's price; 50 + 18.02 (18.015) + 21
        {"000000002", 6, 10.1, 60.6},     // issued at another price: valued at it
        {"000000003", 9, 2.005, 18.05},   // 18.045
        {"000000004", 9, 3.02, 27.18},
        {"000000005", kLeftOver, 4, 0},
        {"000000006", 5, 3, 15},          // revalued
        {"000000007", 3, 1, 3},           // its document has no rows: the archive's balances
        {"000000008", 1, 2, 2},           // not archived: from zero
    });
    ExpectOnlyBalancesChanged(before);
    ExpectLastDates();
    std::string report = Report();
    EXPECT_EQ(report.find("PR0002/"), std::string::npos) << "a line for a receipt";
    EXPECT_NE(report.find("00100 000000099"), std::string::npos);
    ExpectRebuildGolden(ReadBytes(Data / "sk03.dta"), "rebuild_stock_prices.dta");
    ExpectRebuildGolden(report, "rebuild_stock_prices.TXT");
}

TEST_F(StockRebuildTest, AllInOneAtAveragePrices) {
    Period();
    Valuation("A");
    gAveragePrices = true;
    std::vector<tStockItem> before = ItemsNow();
    AllInOne();
    ExpectBalances({
        {"000000001", 16, 5.56, 89.02},
        {"000000002", 6, 9.94, 59.65},
        {"000000003", 9, 2, 17.99},       // 0.005 from the stock price: no line
        {"000000004", 9, 3, 26.98},       // 0.02: a line
        {"000000005", kLeftOver, 0, 0},   // value 0 below 0.00009, then price 0 / 0.00005
        {"000000006", 5, 2, 10},          // revaluations are not posted at average prices
        {"000000007", 3, 1, 3},
        {"000000008", 1, 2, 2},
    });
    ExpectOnlyBalancesChanged(before);
    std::string report = Report();
    EXPECT_EQ(report.find("000000003:"), std::string::npos);
    EXPECT_NE(report.find("000000004:"), std::string::npos);
    ExpectRebuildGolden(ReadBytes(Data / "sk03.dta"), "rebuild_average_prices.dta");
    ExpectRebuildGolden(report, "rebuild_average_prices.TXT");
}

TEST_F(StockRebuildTest, DifferencesThatCancelOutPrintNoTotal) {
    Items({RebuildItem("000000001", 0, 5, 0), RebuildItem("000000002", 0, 5, 0)});
    Items({RebuildItem("000000001", 10, 5, 50), RebuildItem("000000002", 10, 5, 50)}, "SKN3.004");
    Documents({{"200", "VY0001", "031209", "   ", {{"000000001", 1, 5.5, 5.5}, {"000000002", 1, 4.5, 4.5}}}});
    AllInOne();
    std::string report = Report();
    EXPECT_NE(report.find("000000001: Rozdil cen"), std::string::npos);
    EXPECT_NE(report.find("000000002: Rozdil cen"), std::string::npos);
    EXPECT_EQ(report.find("---"), std::string::npos);
}

TEST_F(StockRebuildTest, WithoutHeadersNoReportButAveragePricesFollowTheValues) {
    Valuation("A");
    gAveragePrices = true;
    Items({RebuildItem("000000001", 0, 0, 0)});
    Items({RebuildItem("000000001", 3, 1, 10)}, "SKN3.004");
    Documents({});
    AllInOne();
    EXPECT_FALSE(fs::exists(Start / "sk03.TXT"));
    ExpectBalances({{"000000001", 3, 3.33, 10}});
}

TEST_F(StockRebuildTest, AMissingArchiveChangesNothing) {
    Period();
    fs::remove(Data / "SKN3.004");
    WriteBytes(Data / "SKN3.003", ReadBytes(Data / "sk03.dta"));
    gSelectedClosingNo = "003";  // a past closing chosen: the open period's predecessor counts
    std::string before = ReadBytes(Data / "sk03.dta");
    AllInOne();
    EXPECT_EQ(Log.Log.back(), "warning: "s + "Chybí archiv SKN3.004"_cp);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), before));
    fSOS().Button("bPrenos").Click();
    EXPECT_EQ(Log.Log.back(), "warning: "s + "Chybí archiv SKN3.004"_cp);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), before));
}

TEST_F(StockRebuildTest, TheFirstClosingAsksToStartFromZero) {
    Period();
    gCurrentClosingNo = gSelectedClosingNo = "001";
    EXPECT_EQ(OpeningArchiveName("001"), "SKN3.999");
    Log.Answers = {false};
    std::string before = ReadBytes(Data / "sk03.dta");
    AllInOne();
    EXPECT_EQ(Log.Log.back(), "ask: "s + "Chybí archiv SKN3.999, začít od nulových stavů ?"_cp);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), before));
    AllInOne();  // yes: the items hold only the documents' movements
    ExpectBalances({{"000000001", 6, 7, 39.02}, {"000000007", 0, 7.7, 0}});
}

TEST_F(StockRebuildTest, SingleStepsKeepABackupAndEndWithOk) {
    Period();
    std::string before = ReadBytes(Data / "sk03.dta");
    Log.DefaultAnswer = true;
    fSOS().Button("bNuluj").Click();
    EXPECT_EQ(Log.Log.front(), "ask: "s + "Opravdu provést: Nuluj skladové položky ?"_cp);
    EXPECT_TRUE(SameBytes(ReadBytes(Start / "2612140905" / "sk03.dta"), before));
    ExpectBalances({{"000000001", 0, 7.7, 0}});  // at stock prices the price stays
    fSOS().Button("bPrenos").Click();
    ExpectBalances({{"000000001", 10, 5, 50}, {"000000008", 0, 7.7, 0}});
    fSOS().Button("bPV").Click();
    ExpectBalances({{"000000001", 16, 7, 89.02}});
    EXPECT_TRUE(fs::exists(Start / "sk03.TXT"));
    EXPECT_TRUE(fs::exists(Start / "2612140905-3" / "sk03.dta"));
}

}  // namespace

namespace {

// A posting on another workstation while the rebuild starts: the rebuild waits for it and
// counts its document, so nothing the posting wrote is lost.
TEST_F(StockRebuildTest, APostingElsewhereIsWaitedForAndKept) {
    Items({RebuildItem("000000001", 10, 5, 50)});
    Items({RebuildItem("000000001", 20, 5, 100)}, "SKN3.004");  // balances the posting knows nothing of
    Documents({});
    tSignal posting;
    pid_t other = StartWorkstation("02", [&] {
        tUnskippableLock postingLock(DataPath("ZAPIS P-V"));
        posting.Raise();
        ::usleep(300000);
        Documents({{"100", "PR0001", "011209", "   ", {{"000000001", 2, 5, 10}}}});
        Items({RebuildItem("000000001", 12, 5, 60)});
        return true;
    });
    ASSERT_TRUE(posting.Wait(10000));
    AllInOne();
    EXPECT_TRUE(Finished(other));
    ExpectBalances({{"000000001", 22, 5, 110}});  // the archive and the posted document, after the posting
    EXPECT_GT(TimedMessages(Log), 0);  // the waiting window named the holder
}

TEST_F(StockRebuildTest, NoBackupNoChange) {
    Period();
    WriteBytes(Start / "2612140905", "a file where the backup folder would go");
    std::string before = ReadBytes(Data / "sk03.dta");
    AllInOne();
    EXPECT_EQ(Log.Log.back().rfind("warning: "s + "Záloha souboru sk03.dta"_cp, 0), 0u);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), before));
}

// The backup is synced and named while the rebuild works: when it cannot be put in place, the
// items stay as they were and nothing follows the warning.
TEST_F(StockRebuildTest, ABackupNotPutInPlaceKeepsTheItems) {
    Period();
    SetReplacementHook([](const std::string& target) {
        if (target.ends_with("2612140905/sk03.dta")) fs::create_directories(target);
    });
    std::string before = ReadBytes(Data / "sk03.dta");
    AllInOne();
    SetReplacementHook({});
    EXPECT_EQ(Log.Log.back().rfind("warning: "s + "Záloha souboru sk03.dta"_cp, 0), 0u) << Log.Log.back();
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), before));
    EXPECT_FALSE(fs::exists(Start / "sk03.TXT"));
}

}  // namespace
