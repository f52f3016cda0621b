// The overviews by job order, designation and movement kind and the job-order movements, on the
// report fixture, and the rules they share.
#include "report_fixture.h"

#include "framework/shell_state.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "tests/record_bytes.h"
#include "stockreports/document_line.h"
#include "stockreports/job_order_movements.h"
#include "stockreports/movement_kind_overview.h"
#include "stockreports/order_overview.h"
#include "stockreports/overview_rules.h"

#include <functional>

namespace {

TEST(OverviewRules, MaskedPartsAndJobKeys) {
    struct Case {
        std::string Text;
        int Position, Count;
        std::string Masked;
    };
    for (const Case& c : std::vector<Case>{
             {"ZAK0100001", 3, 2, "**K0******"},
             {"ZAK0100001", 1, 10, "ZAK0100001"},
             {"ZAK", 2, 5, "*AK   ****"},  // a short job order is read blank-padded
             {"ZAK0100001", 10, 1, "*********1"},
         })
        EXPECT_EQ(MaskedPart(c.Text, 10, c.Position, c.Count), c.Masked) << c.Text << " " << c.Position;
    EXPECT_EQ(JobKey("ZAK0100001"), "1ZAK0");
    EXPECT_EQ(JobKey("ZAK01"), "1ZAK0");
    EXPECT_EQ(JobKey("ZAK"), "ZAK");
}

TEST(OverviewRules, SalesPriceRevaluation) {
    struct Case {
        double Quantity, Amount, Deviation, SalesPrice;
        double NewAmount, NewDeviation;
    };
    for (const Case& c : std::vector<Case>{
             {10, 100.00, 0, 12.5, 125.00, 0},
             // unit price (4.00 + 0.01) / 1 = 4.01; 0.01 / 4.01 x 10 = 0.02
             {1, 4.00, 0.01, 10, 10.00, 0.02},
             {0, 7.00, 0.50, 10, 7.00, 0.50},        // quantity 0 keeps its amount
             {10, 0.03, 0.01, 121, 1210.00, 0.01},   // the unit price rounds to 0: the deviation stays
         }) {
        tDocumentLine line{};
        line.Quantity = c.Quantity;
        line.Amount = c.Amount;
        line.Deviation = c.Deviation;
        RevalueAtSalesPrice(line, c.SalesPrice);
        EXPECT_NEAR(double(line.Amount), c.NewAmount, 1e-9) << c.Quantity << " " << c.Amount;
        EXPECT_NEAR(double(line.Deviation), c.NewDeviation, 1e-9) << c.Quantity << " " << c.Amount;
    }
}

struct tOrderOverviewCase {
    const char* Golden;
    const char* Code;
    int Line;                                 // of PREHLPV
    std::function<void(tHeadless&)> Answers;  // from the first window the line opens
    bool AveragePrices = false;
    std::string Settings = "";
};

class OrderOverviewsTest : public tReportTest {
protected:
    void UseOpenPeriod(bool averagePrices = false, const std::string& settings = "") {
        UseFolder({averagePrices, settings});
        gCurrentClosingNo = gSelectedClosingNo = "007";
        gClosingRangeFrom = "";
    }
    std::string RunOverview(const tOrderOverviewCase& c) {
        UseOpenPeriod(c.AveragePrices, c.Settings);
        TakeLine("PREHLPV", c.Line);
        c.Answers(Ui());
        Ui().Key(vkEscape);  // the viewer
        LeaveAndRun();
        return ReportText(c.Code);
    }
};

// The documents' criteria as they are, the bounds as offered; the list of documents by job
// order answered.
auto Documents(bool list) {
    return [list](tHeadless& ui) {
        ui.Key(vkEscape).Key(vkEnter).Key(list ? 'A' : 'N');
    };
}
// The item selection shown first: every item, zero quantities too; then the documents.
void ItemsThenDocuments(tHeadless& ui) { ui.Key(vkEscape).Key(vkEnter).Key('A').Key(vkEscape).Key(vkEnter); }
tHeadless& Part(tHeadless& ui, const std::string& position, const std::string& count) {
    return ui.Key('A', ssCtrl).Text(position).Key(vkDown).Key('A', ssCtrl).Text(count).Key(vkEnter);
}
tHeadless& Choice(tHeadless& ui, int n) {
    for (int i = 1; i < n; ++i) ui.Key(vkDown);
    return ui.Key(vkEnter);
}
void Kg(tHeadless& ui) { ui.Key('A').Key('A', ssCtrl).Text("kg").Key(vkEnter); }

class OrderOverviewGoldens : public OrderOverviewsTest, public ::testing::WithParamInterface<tOrderOverviewCase> {};

TEST_P(OrderOverviewGoldens, PrintsItsGolden) {
    const tOrderOverviewCase& c = GetParam();
    ExpectGolden(RunOverview(c), c.Golden);
    EXPECT_FALSE(fs::exists(Start / "sk01.wrk"));
    EXPECT_FALSE(fs::exists(Start / "sk02.wrk"));
    EXPECT_EQ(GetJobParam("SKZAK"), "");
}

INSTANTIATE_TEST_SUITE_P(Overviews, OrderOverviewGoldens, ::testing::ValuesIn(std::vector<tOrderOverviewCase>{
        // SK17: issues of both job orders under one key, limited by all three contracts.
        {"sk17_issues_p3.txt", "SK17", 3, [](tHeadless& ui) { Documents(false)(ui); Choice(Part(ui, "3", "2"), 1).Key('N'); }},
        {"sk17_receipts_kg.txt", "SK17", 4, [](tHeadless& ui) { Documents(false)(ui); Choice(Part(ui, "1", "10"), 2); Kg(ui); }},
        {"sk17_issues_mode4.txt", "SK17", 3, [](tHeadless& ui) { Documents(false)(ui); Choice(Part(ui, "1", "5"), 4); }},
        {"sk17_issues_mode3_average.txt", "SK17", 3, [](tHeadless& ui) { Documents(false)(ui); Choice(Part(ui, "1", "10"), 3); }, true},
        // A yes to the list of documents prints one line a document.
        {"sk17_receipts_list.txt", "SK17", 4, [](tHeadless& ui) { Documents(true)(ui); Part(ui, "1", "10"); }},
        // SK17O: the items above 5 in quantity are left out of the selection, and their lines with them.
        {"sk17o_receipts.txt", "SK17O", 11, [](tHeadless& ui) {
             ui.Key(vkEscape).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown);
             ui.Key(vkDown).Key('A', ssCtrl).Text("5").Key(vkEnter).Key('A');
             ui.Key(vkEscape).Key(vkEnter).Key(vkDown).Key('A', ssCtrl).Text("4").Key(vkEnter);
             Choice(ui, 1).Key('N');
         }},
        {"sk17o_issues_mode3.txt", "SK17O", 10, [](tHeadless& ui) { ItemsThenDocuments(ui); ui.Key(vkEnter); Choice(ui, 3); }},
        // The sales-price variant of this installation, at average prices.
        {"sk17o_receipts_sales.txt", "SK17O", 11, [](tHeadless& ui) {
             ItemsThenDocuments(ui);
             ui.Key(vkEnter);
             Choice(ui, 1).Key('A').Key('N');
         }, true, "SalesPriceVariant=ravor\n"},
        // SK18 by movement kind.
        {"sk18_kinds.txt", "SK18", 8, [](tHeadless& ui) { ItemsThenDocuments(ui); Choice(ui, 1).Key('N'); }},
        {"sk18_kinds_totals.txt", "SK18", 8, [](tHeadless& ui) { ItemsThenDocuments(ui); Choice(ui, 3); }},
        {"sk18_kinds_average_kg.txt", "SK18", 8, [](tHeadless& ui) { ItemsThenDocuments(ui); Choice(ui, 2); Kg(ui); }, true},
        {"sk18_kinds_sales.txt", "SK18", 8, [](tHeadless& ui) {
             ItemsThenDocuments(ui);
             Choice(ui, 2).Key('A').Key('N');
         }, false, "SalesPriceVariant=RAVOR\n"},
        // The job-order movements.
        {"sk18_jobs.txt", "SK18", 9, [](tHeadless& ui) { ItemsThenDocuments(ui); Choice(ui, 1).Key('N'); }},
        {"sk18_jobs_mode3.txt", "SK18", 9, [](tHeadless& ui) { ItemsThenDocuments(ui); Choice(ui, 3); }},
}),
                         [](const ::testing::TestParamInfo<tOrderOverviewCase>& info) {
                             std::string name = info.param.Golden;
                             return name.substr(0, name.find('.'));
                         });

// ---- Lines written straight into =sk01.wrk ----

tDocumentLine Line(const std::string& job, const std::string& item, const std::string& kind, const std::string& doc,
                   double quantity, double amount, double deviation = 0) {
    tDocumentLine line{};
    line.Warehouse.Set("00001");
    line.ItemNo.Set(item);
    line.DocNo.Set(doc);
    line.RowNo.Set(" 1");
    line.CostCentre.Set("00010");
    line.DocDate.Set("050125");
    line.MovementKind.Set(kind);
    line.Text.Set("Doklad              ");
    line.Job.Set(job);
    line.OutsideDocNo.Set(Spaces(10));
    line.Designation.Set("OZN-" + item.substr(6) + "********");
    line.Quantity = quantity;
    line.Amount = amount;
    line.Deviation = deviation;
    return line;
}

class OverviewLinesTest : public OrderOverviewsTest {
protected:
    void SetUp() override {
        OrderOverviewsTest::SetUp();
        UseOpenPeriod();
        std::vector<tStockItem> items;
        for (const tStockItem& item : FixtureItems())
            if (item.Warehouse.Get() == "00001" && item.ItemNo.Get() != "000000125" && item.ItemNo.Get() != "000000050")
                items.push_back(item);
        WriteBytes(Start / "sk03v.wrk", Bytes(items));  // 120, 121, 130, 200, 210 in key order
    }
    // The report over these lines; keys answer its dialogs, the viewer is left.
    std::string Report(const std::vector<tDocumentLine>& lines, const std::function<void(const std::string&)>& print,
                       const std::string& argument, const std::string& code, const std::function<void()>& keys) {
        WriteBytes(Start / "sk01.wrk", Bytes(lines));
        keys();
        Ui().Key(vkEscape);
        print(argument);
        EXPECT_TRUE(Ui().ScriptDone());
        return ReportText(code);
    }
};

// Two job orders that differ after their 5th character share a key; item 120 comes in two runs,
// and a revaluation is listed under issues but counted nowhere.
TEST_F(OverviewLinesTest, JobOrdersSharingAKeyMakeOneTotal) {
    std::string text = Report({Line("ZAK0100001", "000000120", "200", "VY0001", 1, 2.5),
                               Line("ZAK0100001", "000000130", "200", "VY0001", 2, 2),
                               Line("ZAK0100002", "000000120", "200", "VY0002", 3, 7.5),
                               Line("ZAK0100002", "000000120", "300", "PC0001", 4, 1)},
                              PrintMovementsByJobOrder, "", "SK18", [this] { Choice(Ui(), 1).Key('N'); });
    ExpectGolden(text, "sk18_jobs_runs.txt");
    EXPECT_FALSE(fs::exists(Start / "sk03v.wrk"));
}

// Receipts carry their deviation on the warehouse, order and grand totals and on the document
// lines, not on item lines.
TEST_F(OverviewLinesTest, ReceiptDeviationsSumAboveTheItems) {
    std::vector<tDocumentLine> lines = {Line("ZAK0100001", "000000120", "100", "PR0001", 10, 25, 0.5),
                                        Line("ZAK0100001", "000000130", "100", "PR0001", 2, 2, 0.01),
                                        Line("ZAK0100002", "000000120", "100", "PR0002", 1, 2.5, 0.25)};
    std::string items = Report(lines, PrintOverviewByOrder, "P", "SK17", [this] { Choice(Part(Ui(), "1", "10"), 2).Key('N'); });
    ExpectGolden(items, "sk17_receipt_deviations.txt");
    SetJobParam("SKZAK", "A");
    std::string documents = Report(lines, PrintOverviewByOrder, "P", "SK17", [this] { Part(Ui(), "1", "10"); });
    ExpectGolden(documents, "sk17_receipt_deviations_list.txt");
    EXPECT_EQ(GetJobParam("SKZAK"), "");
}

// A page that fills within the totals of a group: SK17 heads it with the next job order, whose
// line is being read, SK17O with the designation still being closed.
TEST_F(OverviewLinesTest, APageBreakInsideTheTotalsNamesItsGroup) {
    gPageLines = 15;
    std::vector<tDocumentLine> lines = {Line("ZAK0100001", "000000120", "200", "VY0001", 1, 2.5),
                                        Line("ZAK0100002", "000000130", "200", "VY0002", 2, 2)};
    std::string order = Report(lines, PrintOverviewByOrder, "V", "SK17", [this] { Choice(Part(Ui(), "1", "10"), 1).Key('N'); });
    ExpectGolden(order, "sk17_totals_page.txt");
    EXPECT_LT(order.find("Zakázka: ZAK0100002"_cp), order.find("Celkem Zak. :   ZAK0100001"_cp));
    std::string designation =
        Report(lines, PrintOverviewByDesignation, "V", "SK17O", [this] { Choice(Ui(), 1).Key('N'); });
    ExpectGolden(designation, "sk17o_totals_page.txt");
    std::size_t total = designation.find("Celkem Ozn. :   OZN-120"_cp);
    EXPECT_LT(designation.rfind("Označení: OZN-120"_cp, total), total);
}

// The order part is asked again for a position of 0 or 11, a count of 0 or past 11 - p; a sign
// is dropped.
TEST_F(OverviewLinesTest, TheOrderPartIsAskedUntilItFits) {
    std::string text = Report({Line("ZAK0100001", "000000120", "200", "VY0001", 1, 2.5)}, PrintOverviewByOrder, "V", "SK17",
                              [this] {
                                  Part(Part(Part(Part(Part(Ui(), "0", "5"), "11", "1"), "3", "0"), "3", "9"), "-3", "2");
                                  Choice(Ui(), 4);
                              });
    EXPECT_NE(text.find("Celkem Zak. :   **K0******"), std::string::npos);
}

// Groups are told apart by their fields' bytes first; the bytes past a field's length are no
// part of its key, so lines that differ only there stay in one group, also where the item level
// only rolls up (modes 3 and 4).
TEST_F(OverviewLinesTest, BytesPastAKeysLengthLeaveItsGroupWhole) {
    auto occurrences = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    std::vector<tDocumentLine> lines = {Line("ZAK01", "0000001", "200", "VY0001", 1, 2.5),
                                        Line("ZAK01", "0000001", "200", "VY0001", 2, 2.5),
                                        Line("ZAK01", "000000130", "200", "VY0002", 5, 2)};
    lines[1].ItemNo.Data[8] = 'X';
    lines[1].Job.Data[7] = 'Y';
    lines[2].Job.Data[9] = 'Z';
    std::string items = Report(lines, PrintOverviewByOrder, "V", "SK17", [this] { Choice(Part(Ui(), "1", "10"), 2).Key('N'); });
    EXPECT_EQ(occurrences(items, "NENÍ POLOŽKA"_cp), 1u) << items;  // item 0000001 is in no item file
    EXPECT_EQ(occurrences(items, "Celkem sklad:"), 1u) << items;
    EXPECT_EQ(occurrences(items, "Celkem Zak. :   ZAK01     "), 1u) << items;
    for (const char* answer : {"3", "4"}) {
        std::string totals =
            Report(lines, PrintOverviewByOrder, "V", "SK17", [this, answer] { Choice(Part(Ui(), "1", "10"), answer[0] - '0'); });
        std::size_t total = totals.find("Celkem Zak. :   ZAK01     ");
        ASSERT_NE(total, std::string::npos) << totals;
        EXPECT_EQ(occurrences(totals, "Celkem Zak."), 1u) << totals;
        EXPECT_NE(totals.find("8.00", total), std::string::npos) << totals;  // quantity 1 + 2 + 5
        EXPECT_NE(totals.find("7.00", total), std::string::npos) << totals;  // amount 2.5 + 2.5 + 2
    }
}

TEST_F(OverviewLinesTest, ProtectedOutputIsScrambled) {
    gScrambleOutput = true;
    std::string text = Report({Line("ZAK0100001", "000000120", "200", "VY0001", 1, 2.5)}, PrintOverviewByOrder, "V", "SK17",
                              [this] { Choice(Part(Ui(), "1", "10"), 3); });
    gScrambleOutput = false;
    ExpectGolden(text, "sk17_scrambled.txt");
}

// No line of a selected item: the message, no report, and the work files stay for another try.
// A printed report takes the selection away, and the listings go back to the period's items.
TEST_F(OverviewLinesTest, TheMovementKindsNeedASelectedItemAndTakeTheSelectionAway) {
    WriteBytes(Start / "sk01.wrk", Bytes(std::vector<tDocumentLine>{Line("", "000000050", "100", "PR0001", 1, 1)}));
    Choice(Ui(), 3);
    PrintMovementKindOverview("");
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_TRUE(Said("Podle zadaného výběru nenalezeny záznamy"_cp));
    EXPECT_FALSE(fs::exists(Start / "SK18.TXT"));
    for (const char* file : {"sk01.wrk", "sk02.wrk", "sk03v.wrk"}) EXPECT_TRUE(fs::exists(Start / file)) << file;
    gListingItemFile = "=sk03v.wrk";
    std::string text = Report({Line("", "000000120", "100", "PR0001", 0, 5, 0.01)}, PrintMovementKindOverview, "", "SK18",
                              [this] { Choice(Ui(), 2).Key('N'); });
    EXPECT_NE(text.find("5.00"), std::string::npos);
    for (const char* file : {"sk01.wrk", "sk02.wrk", "sk03v.wrk"}) EXPECT_FALSE(fs::exists(Start / file)) << file;
    EXPECT_EQ(gListingItemFile, "sk03.dta");
}

}  // namespace
