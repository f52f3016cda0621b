// An export that does not hold together, and a sort that fails: the requests and the report are
// not touched and the export stays for a new attempt.
#include "tests/production/order_import_fixture.h"

#include "framework/merge_sort.h"
#include "platform/ui/application.h"
#include "production/plan_vs_stock.h"
#include "production/order_requests.h"
#include "production/plan_vs_orders.h"
#include "tests/framework/sort_faults.h"
#include "tests/production/request_fixture.h"
#include "tests/wrong_length.h"

namespace {

// Sets up one stored request and a shortage list with one item. The tests then make a run fail and
// use ExpectNothingDone to compare the files with what they held before it.
class OrderImportFaultsTest : public OrderImportTest {
protected:
    void SetUp() override {
        OrderImportTest::SetUp();
        Stored = Bytes(std::vector{Request({.Indicator = "   "})});
        WriteBytes(kRequestFile, Stored);
        tStockItem flour = Item("000000001", "Mouka", 2.5);
        flour.Quantity = 10;
        WriteStart("rmpl.wrk", ItemsBytes({flour}));
    }
    // Takes the export bytes the run started with and compares the requests with Stored, so a test
    // that alters the request file has to update Stored as well.
    void ExpectNothingDone(const std::string& headers, const std::string& rows) {
        EXPECT_EQ(ReadBytes(kRequestFile), Stored);
        EXPECT_EQ(ReadStart("dlh.rrr"), headers);
        EXPECT_EQ(ReadStart("dlr.rrr"), rows);
        EXPECT_FALSE(StartHas("RM20.TXT"));
    }
    std::string Stored;
};

TEST_F(OrderImportFaultsTest, ABrokenExportIsRefusedByTheImportAndTheReport) {
    auto [headers, rows] = OrderExportBytes({{.Rows = {tTestOrderRow{}, tTestOrderRow{}}}, {.Number = "0000002", .Rows = {tTestOrderRow{}}}});
    struct Case {
        const char* what;
        std::string headers, rows;
    };
    // The intact export has three rows, 0 to 2. Two rows from address 2 would need row 3, and two
    // rows from -1 would start before row 0, so one case breaks each end of the range.
    tTestOrder beyond{.Number = "0000003", .Rows = {tTestOrderRow{}, tTestOrderRow{}}};
    // Two rows of one product, whose sum no quantity can hold.
    auto [hugeHeaders, hugeRows] = OrderExportBytes({{.Rows = {{.Quantity = 1e38}, {.Quantity = 1e38}}}});
    std::vector<Case> cases = {
        {"rows cut short", headers, rows.substr(0, rows.size() - 1)},
        {"a quantity the program cannot hold", hugeHeaders, hugeRows},
        {"headers cut short", headers.substr(0, headers.size() - 10), rows},
        {"rows beyond the file", headers + OrderExportBytesOf(beyond, 2), rows},
        {"rows before the file", headers + OrderExportBytesOf(beyond, -1), rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written again for each run, so every run starts from the same broken
        // export whatever the one before it did.
        for (auto run : {RequestsFromOrders, RequestsFromOrdersNewFirst, PrintPlanVsOrdersReport}) {
            log.Log.clear();
            WriteStart("dlh.rrr", c.headers);
            WriteStart("dlr.rrr", c.rows);
            run();
            EXPECT_EQ(Warnings(), std::vector<std::string>{"Chybný export objednávek"_cp});
            ExpectNothingDone(c.headers, c.rows);
            // The refusal comes before the work file is made, unlike a failed sort, which leaves
            // it behind.
            EXPECT_FALSE(StartHas("dlpnv.wrk"));
        }
    }
}

// The requests or the shortage list of a wrong length: the error box names the file, and the
// requests, the export and the report stay as they were.
TEST_F(OrderImportFaultsTest, ARecordFileOfAWrongLengthIsNamedAndNothingIsDone) {
    WriteExport({{.Rows = {tTestOrderRow{}}}});
    auto [headers, rows] = OrderExportBytes({{.Rows = {tTestOrderRow{}}}});
    // Whole copies, kept to put both files back after each case.
    std::string requests = Stored, shortages = ReadStart("rmpl.wrk");
    struct Case {
        void (*run)();
        std::string file;  // as the user reads it
        std::function<void()> spoil;
    };
    // Each spoil step for the requests also assigns the damaged bytes to Stored, so
    // ExpectNothingDone checks that the damaged file was left as it was, not that it was mended.
    std::vector<Case> cases = {
        {RequestsFromOrders, "skpnv.dta", [&] { WriteBytes(kRequestFile, Stored = LastByteCut(requests)); }},
        {RequestsFromOrdersNewFirst, "skpnv.dta", [&] { WriteBytes(kRequestFile, Stored = BytesInserted(requests)); }},
        {PrintPlanVsOrdersReport, "rmpl.wrk", [&] { WriteStart("rmpl.wrk", ByteAdded(shortages)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        c.spoil();
        // Read after the spoiling, so the comparison below is with the list as the run found it.
        std::string shortagesBefore = ReadStart("rmpl.wrk");
        ui->Log.clear();
        ui->ErrorsExpected = true;
        // The key is queued before the run because the box waits for it while the run is still
        // going.
        ui->Key(vkEnter);  // the error box
        RunHandler(c.run);
        EXPECT_EQ(std::count(ui->Log.begin(), ui->Log.end(), "error: " + "Chybná délka souboru "_cp + c.file), 1)
            << ::testing::PrintToString(ui->Log);
        ExpectNothingDone(headers, rows);
        EXPECT_EQ(ReadStart("rmpl.wrk"), shortagesBefore);
        // Restored only after the checks, which need the damaged bytes still in Stored and on
        // disk.
        WriteBytes(kRequestFile, Stored = requests);
        WriteStart("rmpl.wrk", shortages);
    }
}

TEST_F(OrderImportFaultsTest, AFailedSortKeepsTheRequestsAndTheExport) {
    std::vector<tTestOrderRow> rows;
    // Even rows take item 200 and odd rows 100, so the rows start out of key order and the sort
    // has real work to do.
    for (int k = 0; k < 6; ++k) rows.push_back({.Item = k % 2 ? "000000100" : "000000200", .Warehouse = "00001"});
    WriteExport({{.Rows = rows}});
    auto [headers, rowBytes] = OrderExportBytes({{.Rows = rows}});
    for (auto run : {RequestsFromOrders, PrintPlanVsOrdersReport}) {
        log.Log.clear();
        // Only the report asks this question, so the key is queued for it alone.
        if (run == PrintPlanVsOrdersReport) ui->Key('N');  // no page per warehouse
        // The disk is filled when the hook reports one run, so the sort fails part of the way
        // through and not at its start.
        SetSortTestHooks(2, [](int32_t runs) {
            if (runs == 1) FillTheDiskUnderTheSortWorkFile();
        });
        run();
        // The hooks are cleared before the checks, because a failed ASSERT leaves the test at once
        // and would keep them set for later sorts.
        SetSortTestHooks(0, {});
        ASSERT_EQ(Warnings().size(), 1u);
        // The message is checked by its start and end only, which leaves the error text between
        // them open.
        EXPECT_TRUE(Warnings()[0].starts_with("Havárie - chyba "_cp)) << Warnings()[0];
        EXPECT_TRUE(Warnings()[0].ends_with(" při třízení"_cp)) << Warnings()[0];
        ExpectNothingDone(headers, rowBytes);
    }
    // The work file is still there after the failure, which shows that the runs got past the check
    // of the export before they stopped.
    EXPECT_TRUE(StartHas("dlpnv.wrk"));
}

}  // namespace
