// Production requests from the exported sales orders: which rows make requests, how the plain
// merge sets them against the stored requests, the order-first merge, and the norms the look-up
// finds in the unsorted tail of rm01h.dta.
#include "tests/production/order_import_fixture.h"

#include "runtime/file_switch.h"
#include "production/order_requests.h"
#include "tests/production/request_fixture.h"

namespace {

tProductionRequest Stored(const tRequestSpec& spec, const std::string& order) {
    tProductionRequest request = Request(spec);
    request.Order.Set(order);
    return request;
}

TEST_F(OrderImportTest, OrderRowsBecomeRequestsThatReplaceOpenStoredOnesOnly) {
    using R = tTestOrderRow;
    WriteExport({
        {.Number = "0000001", .Rows = {R{.Quantity = 9}}, .Customer = "ZRUSENO \x01 Pekárna"},
        {.Number = "0000002", .Rows = {R{.Quantity = 9}}, .Kind = "xxxS "},
        {.Number = "0000003"},
        // Not a stock item; bread; flour without a norm; an item not on stock; bread again
        // (not adjacent); dough in two adjacent rows.
        {.Number = "0000004",
         .Rows = {R{.Item = "000000001", .Warehouse = "....."}, R{.Quantity = 2}, R{.Item = "000000001"},
                  R{.Item = "000000555"}, R{.Quantity = 3}, R{.Item = "000000200", .Quantity = 4},
                  R{.Item = "000000200", .Quantity = 1}}},
        // Three groups of bread, the dough between them.
        {.Number = "0000005",
         .Rows = {R{.Quantity = 1}, R{.Item = "000000200"}, R{.Quantity = 2}, R{.Item = "000000200"}, R{.Quantity = 3}}},
        {.Number = "0000006", .Rows = {R{.Quantity = 7}}},
    });
    tProductionRequest open = Stored({.Product = "000000200", .Quantity = 8, .Delivery = "250201", .Into = "",
                                      .Centre = "00900"},
                                     "0000004001");
    open.Note.Set(Padded("Poznámka uživatele"_cp, 30));
    tProductionRequest produced = Stored({.Quantity = 6, .Delivery = "250110", .Indicator = " V ", .Produced = "250110"},
                                         "0000006001");
    tProductionRequest other = Stored({.Delivery = "250301"}, "        Z1");
    WriteBytes(kRequestFile, Bytes(std::vector{open, produced, other}));
    std::string made;
    SetFileSwitchHook([&](tSwitchPoint point, int step) {
        if (point == tSwitchPoint::RunStep && step == 0) made = ReadStart("dlpnv.wrk");
    });
    RequestsFromOrders();
    SetFileSwitchHook({});

    auto order = [](const std::string& product, double quantity, int number) {
        return OrderRequest(product, quantity, "250120", "000000" + std::to_string(number) + "001");
    };
    const std::string bread = "000000100", dough = "000000200";
    EXPECT_EQ(made, Bytes(std::vector{order(bread, 2, 4), order(bread, 3, 4), order(dough, 5, 4), order(bread, 1, 5),
                                      order(dough, 1, 5), order(bread, 2, 5), order(dough, 1, 5), order(bread, 3, 5),
                                      order(bread, 7, 6)}));
    // Bread: two production days back from Monday 20.01.25, dough three.
    auto breadMade = [&](double quantity, int number) { return FinishedByMerge(order(bread, quantity, number), "250116"); };
    tProductionRequest doughOfFive = FinishedByMerge(order(dough, 1, 5), "250115");
    // The open request gave way to the order's, which keeps its note and centre.
    tProductionRequest doughOfFour = FinishedByMerge(order(dough, 5, 4), "250115");
    doughOfFour.Note = open.Note;
    doughOfFour.CostCentre = open.CostCentre;
    // Of order 4's bread the later row's quantity survives; of order 5's three groups the
    // second and the third (the merge sets them against each other in pairs); the produced
    // request of order 6 stays and the order's fresh one is dropped. The register sorted the
    // result by delivery, product and centre.
    EXPECT_EQ(Bytes(StoredRequests()), Bytes(std::vector{produced, breadMade(3, 4), breadMade(2, 5), breadMade(3, 5),
                                                         doughOfFive, doughOfFour, other}));
    EXPECT_EQ(Job(kRequestCountKey), "");
    for (const char* file : {"dlh.rrr", "dlr.rrr", "dlpnv.wrk"}) EXPECT_FALSE(StartHas(file)) << file;
    EXPECT_TRUE(Warnings().empty());
}

// The norms appended since the last sort are searched one by one after the sorted part.
TEST_F(OrderImportTest, ANormInTheUnsortedTailIsFound) {
    std::vector<tNormHeader> norms = {NormHeader("000000010", "A", 0, 0), NormHeader("000000020", "B", 0, 0)};
    for (int k = 1; k <= 12; ++k)
        norms.push_back(k == 5 ? NormHeader("000000100", "Chléb"_cp, 0, 0) : NormHeader("00000090" + std::to_string(k % 10), "C", 0, 0));
    norms[6].ProductionDays = 2;
    WriteBytes("rm01h.dta", Bytes(norms));
    SetJob("RM01H", "   12");
    WriteExport({{.Rows = {tTestOrderRow{.Quantity = 4}}}});
    RequestsFromOrders();
    std::vector<tProductionRequest> stored = StoredRequests();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Bytes(stored), Bytes(std::vector{FinishedByMerge(OrderRequest("000000100", 4, "250120"), "250116")}));
}

// Each row of an order comes with its own delivery date; a new export of the order replaces the
// requests the last one made of it.
TEST_F(OrderImportTest, OrderFirstRequestsCarryTheOrderNoteAndAreReplacedByTheNextExport) {
    tProductionRequest keep = Stored({.Delivery = "250301", .Indicator = "   "}, "        Z1");
    WriteBytes(kRequestFile, Bytes(std::vector{keep}));
    WriteExport({{.Rows = {tTestOrderRow{.Quantity = 2, .Delivery = "27.01.25"}, tTestOrderRow{.Quantity = 1}}, .Note = "AB"}});
    RequestsFromOrdersNewFirst();
    auto made = [](double quantity, const std::string& delivery, const std::string& into) {
        tProductionRequest request = FinishedByMerge(OrderRequest("000000100", quantity, delivery), into);
        request.Note.Set(Padded("AB", 30));
        return request;
    };
    EXPECT_EQ(Bytes(StoredRequests()), Bytes(std::vector{made(1, "250120", "250116"), made(2, "250127", "250123"), keep}));

    WriteExport({{.Rows = {tTestOrderRow{.Quantity = 5}}, .Note = "AB"}});
    RequestsFromOrdersNewFirst();
    EXPECT_EQ(Bytes(StoredRequests()), Bytes(std::vector{made(5, "250120", "250116"), keep}));
    EXPECT_FALSE(StartHas("dlh.rrr"));
}

// Without any usable row nothing is merged, and the export is gone all the same.
TEST_F(OrderImportTest, AnExportWithoutUsableRowsLeavesTheRequestsAlone) {
    std::string stored = Bytes(std::vector{Request({.Indicator = "   "})});
    WriteBytes(kRequestFile, stored);
    SetJob(kRequestCountKey, "   1");
    WriteExport({{.Rows = {tTestOrderRow{.Item = "000000001"}}}});
    RequestsFromOrders();
    EXPECT_EQ(ReadBytes(kRequestFile), stored);
    EXPECT_EQ(Job(kRequestCountKey), "   1");
    for (const char* file : {"dlh.rrr", "dlr.rrr", "dlpnv.wrk"}) EXPECT_FALSE(StartHas(file)) << file;
}

}  // namespace
