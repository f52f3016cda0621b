// Receipts chosen for the comparison with the plan, and report RM24.
#include "tests/production/plan_evaluation_fixture.h"

#include "documents/document_records.h"
#include "documents/generated_posting.h"
#include "production/production_vs_plan.h"
#include "production/receipt_selection.h"
#include "stock/stock_groups.h"
#include "runtime/text_format.h"

#include <sstream>

namespace {

// Puts receipts on disk as stored records and reads back what the choice and the report leave
// behind: the marks as record numbers, the report as UTF-8 lines.
class ProductionVsPlanTest : public PlanEvaluationTest {
protected:
    // Each receipt has exactly one row, so firstRow is the zero-based index of that row in
    // sk01r.dta. The date is passed as stored, DDMMYY, and may hold letters in place of digits.
    static tDocHeader Receipt(const std::string& number, const std::string& date, int32_t firstRow) {
        tDocHeader header{};
        header.Warehouse.Set("00001");
        header.CostCentre.Set("00100");
        header.MovementKind.Set("101");
        header.DocNo.Set(number);
        header.DocDate.Set(date);
        header.Indicator.Set("   ");
        header.FirstRow = firstRow;
        header.RowCount = 1;
        return header;
    }
    // Warehouse and movement kind repeat those set by Receipt, so that a row agrees with its
    // header.
    static tDocRow ReceiptRow(const std::string& item, double quantity) {
        tDocRow row{};
        row.Warehouse.Set("00001");
        row.MovementKind.Set("101");
        row.ItemNo.Set(item);
        row.Quantity = quantity;
        return row;
    }
    // Gives the record numbers in file order. They count from 1: the first receipt in sk01h.dta is
    // 1.
    std::vector<int32_t> MarkedReceipts() const {
        std::vector<int32_t> numbers;
        std::string bytes = ReadLocal("rmukpr.wrk");
        // The bound admits whole records only; a shorter remainder at the end would be left out of
        // the list.
        for (std::size_t at = 0; at + sizeof(tReceiptMark) <= bytes.size(); at += sizeof(tReceiptMark)) {
            tReceiptMark mark;
            // The bytes of a string have no guaranteed alignment for the record, so they are
            // copied into one instead of being read through a cast pointer.
            std::memcpy(static_cast<void*>(&mark), bytes.data() + at, sizeof mark);
            int32_t recNo = mark.RecNo;
            numbers.push_back(recNo);
        }
        return numbers;
    }
    // Line ends and trailing blanks are removed and the text converted from CP1250, so the
    // expected lines can be plain UTF-8 literals. A difference in trailing blanks alone therefore
    // goes unnoticed.
    std::vector<std::string> ReportLines(const std::string& name) const {
        std::vector<std::string> lines;
        std::istringstream text(ReadLocal(name));
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(Cp1250ToUtf8(TrimRightBlanks(line)));
        }
        return lines;
    }
};

// Dates of both forms are compared with their century; a blank date-from and the date-to as
// offered set no bound.
TEST_F(ProductionVsPlanTest, ReceiptsAreChosenByTheirDatesInEveryForm) {
    // The years cover both centuries and two forms with letters. By the lists expected below, 99
    // lies before 2000, O5 between 2000 and 2010, and l5 between 2015 and 2025.
    std::vector<tDocHeader> receipts = {Receipt("PR0001", "150699", 0), Receipt("PR0002", "150605", 1),
                                        Receipt("PR0003", "150615", 2), Receipt("PR0004", "150624", 3),
                                        Receipt("PR0005", "1506O5", 4), Receipt("PR0006", "1506l5", 5)};
    WriteBytes("sk01h.dta", Bytes(receipts));
    std::vector<tDocRow> rows;
    // All six rows are of one product and differ in quantity, 1 to 6; row k belongs to the receipt
    // whose FirstRow is k.
    for (int k = 0; k < 6; ++k) rows.push_back(ReceiptRow("000000100", k + 1));
    WriteBytes("sk01r.dta", Bytes(rows));
    // The first case runs from 1 January 2015 to 31 December 2025 and takes records 3 (2015), 4
    // (2024) and 6 (l5). In the third, 3112l5 still lets 2024 through, because that text is the
    // offered date-to and no bound.
    struct Case {
        const char* from;
        const char* to;
        std::vector<int32_t> chosen;
    } cases[] = {
        {"010115", "311225", {3, 4, 6}},
        {"", "3112l5", {1, 2, 3, 4, 5, 6}},
        {"010100", "3112l5", {2, 3, 4, 5, 6}},
        {"", "311210", {1, 2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        // The keys are only queued here; SelectReceiptsForEvaluation below works through them, so
        // the whole script has to stand before the call.
        ui->Key(vkHome).Key('Z', ssCtrl).Key(vkEnd).Key('K', ssCtrl).Key(vkEscape);
        ui->ExpectTop("fDotazy").Do([&] {
            EXPECT_TRUE(ui->ScreenContains(" Středisko            XXXXX nebo 00000"_cp)) << ui->Dump();
        });
        // Three Tabs pass the earlier fields unchanged and reach the date-from. An empty text
        // types nothing and leaves that field blank.
        ui->Key(vkTab).Key(vkTab).Key(vkTab);
        Type(*ui, c.from).Key(vkTab);
        Type(*ui, c.to).Key(vkEnter);
        SelectReceiptsForEvaluation("P");
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
        EXPECT_EQ(MarkedReceipts(), c.chosen);
        std::string planRows = ReadLocal("plrpr.wrk");
        // One plan row is expected for each chosen receipt: rows of the same product are not added
        // together at this stage.
        EXPECT_EQ(planRows.size(), c.chosen.size() * sizeof(tPlanRow));
    }
}

// A header or row file whose length is no whole number of records is named before the
// documents are shown: the marks and the plan of the earlier choice stay as they were.
TEST_F(ProductionVsPlanTest, ADocumentFileOfAWrongLengthIsNamedBeforeTheChoice) {
    WriteBytes("sk01h.dta", Bytes(std::vector{Receipt("PR0001", "150624", 0)}));
    WriteBytes("sk01r.dta", Bytes(std::vector{ReceiptRow("000000100", 1)}));
    for (const char* file : {"sk01h.dta", "sk01r.dta"}) {
        SCOPED_TRACE(file);
        std::string good = ReadBytes(file);
        // One byte less is enough to make the length no whole number of records.
        WriteBytes(file, good.substr(0, good.size() - 1));
        // A text that is no record at all stands for the earlier result, so that any rewriting of
        // these files shows.
        for (const char* earlier : {"rmukpr.wrk", "plhpr.wrk", "plrpr.wrk"}) WriteLocal(earlier, "earlier");
        // Both passes share one log, and the warnings are compared as a complete list.
        log.Log.clear();
        SelectReceiptsForEvaluation("");
        EXPECT_TRUE(ui->ScriptDone());
        EXPECT_EQ(Warnings(), std::vector<std::string>{"Chybná délka souboru "_cp + file});
        for (const char* earlier : {"rmukpr.wrk", "plhpr.wrk", "plrpr.wrk"}) EXPECT_EQ(ReadLocal(earlier), "earlier");
        // The whole file is put back so that the next pass meets only its own damaged file.
        WriteBytes(file, good);
    }
}

TEST_F(ProductionVsPlanTest, PlannedAndProducedProductsAreComparedPerProduct) {
    // Plan 000001: 50 bread and 4 dough; produced: 30 bread and 7 of the salt, which is not planned.
    WriteLocal("plhpr.wrk", Bytes(std::vector{Plan("######", "", 2, 0)}));
    WriteLocal("plrpr.wrk", Bytes(std::vector{PlanRow("00001", "000000100", 30), PlanRow("00001", "000000002", 7)}));
    Type(*ui, "1").Key(vkEnter);
    PrintProductionVsPlanReport();
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    std::vector<std::string> lines = ReportLines("RM24.TXT");
    // Stops the test before begin() + 6 could pass the end of a short report. The first six lines
    // are not compared.
    ASSERT_GT(lines.size(), 6u);
    // The last column is produced less planned with the sign behind: bread 30 - 50 gives 20.000-.
    // The totals are 50 + 4 = 54 and 30 + 7 = 37, so 17.000-. A product missing on one side leaves
    // that column blank but still counts.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.end()), (std::vector<std::string>{
        "00001         2 Sůl                                kg                                7.000         7.000",
        "00001        60 NENÍ POLOŽKA                                         4.000                         4.000-",
        "00001       100 Chléb                              kg               50.000          30.000        20.000-",
        std::string(104, '='),
        "Celkem:                                                             54.000          37.000        17.000-"}));
    EXPECT_FALSE(LocalExists("rm24.wrk"));
}

// A group that counts 12 of the bread's units in a carton: 120 planned print as 10 cartons, and
// the totals add the figures as printed.
TEST_F(ProductionVsPlanTest, QuantitiesAreConvertedToTheTrackedUnitOfTheProductsGroup) {
    tStockItem bread = Item("000000100", "Chléb"_cp, 30);
    bread.Group.Set("G12");
    WriteItems({bread});
    tStockGroup group{};
    group.Code.Set("G12");
    group.Units[0].Unit.Set("KRT");
    // Twelve stock units make one KRT, so quantities are divided by it: 60 produced print as 5,
    // and 5 - 10 gives 5.000-.
    group.Units[0].Factor = 12.0;
    WriteBytes("DlSkup.DTA", Bytes(std::vector{group}));
    WriteBytes("pl01r.dta", Bytes(std::vector{PlanRow("00001", "000000100", 120)}));
    WriteBytes("pl01h.dta", Bytes(std::vector{Plan("000001", "Týden 1"_cp, 1, 0)}));
    WriteLocal("plhpr.wrk", Bytes(std::vector{Plan("######", "", 1, 0)}));
    WriteLocal("plrpr.wrk", Bytes(std::vector{PlanRow("00001", "000000100", 60)}));
    Type(*ui, "1").Key(vkEnter).ExpectTop("fDotaz").Key('A');
    // The unit is typed in small letters and still has to find the group's KRT.
    Type(*ui, "krt").Key(vkEnter);
    PrintProductionVsPlanReport();
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    std::vector<std::string> lines = ReportLines("RM24.TXT");
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.end()), (std::vector<std::string>{
        "00001       100 Chléb                          G12 KRT              10.000           5.000         5.000-",
        std::string(104, '='),
        "Celkem:                                                             10.000           5.000         5.000-"}));
}

}  // namespace
