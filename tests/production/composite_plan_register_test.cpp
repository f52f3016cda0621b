// The composite-plan register and its rows: the bulk pick of marked plans into the free rows,
// and the rows that a save drops.
#include "production/composite_plan_register.h"
#include "production/composite_plan_rows.h"
#include "tests/production/register_fixture.h"

namespace {

// Drives the composite-plan register with scripted keys and checks the rows being edited and the
// records left in plsh.dta and plsr.dta. A test queues its whole script first and calls Run last,
// because the keys are played only once the form is shown. File checks follow Run, while values
// that exist only during editing are copied out by a step queued with Do.
class CompositePlanRegisterTest : public PlanningRegisterTest {
protected:
    void SetUp() override {
        PlanningRegisterTest::SetUp();
        WritePlans();
    }
    void Run() {
        fPLSH().OpenCompositePlanRegister();
        ShowAndClose(fPLSH());
    }
};

// The empty braces give the fields not set here a fixed value, which the byte-for-byte comparisons
// of rows rely on.
tCompositePlanRow CompositeRow(const std::string& plan, double count) {
    tCompositePlanRow row{};
    row.PlanNo.Set(plan);
    row.Count = count;
    return row;
}

// Five plans marked, three rows free: the first marked plans in file order take them, and the
// plan already present uses none.
TEST_F(CompositePlanRegisterTest, TheBulkPickFillsTheFreeRowsInFileOrder) {
    std::vector<tCompositePlanRow> rows = {CompositeRow("P00002", 2)};
    // With P00002 these make 197 rows, so three of the 200 stay free. The zero padding keeps the
    // numbers in text order: 1 gives X00001 and 196 gives X00196.
    for (int k = 1; k <= 196; ++k) {
        std::string number = std::to_string(k);
        rows.push_back(CompositeRow("X" + std::string(5 - number.size(), '0') + number, 1));
    }
    tCompositePlanHeader header{};
    header.PlanNo.Set("S00001");
    header.Name.Set(Padded("Zima", 20));
    header.RowCount = 197;
    header.FirstRow = 0;
    WriteBytes("plsh.dta", Bytes(std::vector{header}));
    WriteBytes("plsr.dta", Bytes(rows));

    ui->Key(vkSpace).Key(vkF2).Key(vkF6);
    for (int k = 0; k < 5; ++k) ui->Key(vkInsert);
    ui->Key(vkEscape);
    int count = 0;
    std::vector<std::string> firstRows;
    // Runs in mid-script, while the rows are still open. The captured locals stay alive because
    // Run returns within this test.
    ui->Do([&] {
        count = fPLSH().EditedRows;
        for (int n = 1; n <= 5; ++n) firstRows.push_back(fPLSR().RecordKey(n));
    });
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(count, 200);
    EXPECT_EQ(firstRows, (std::vector<std::string>{"P00001", "P00002", "P00003", "P00004", "X00001"}));
    std::vector<tCompositePlanRow> saved = Records<tCompositePlanRow>(ReadBytes("plsr.dta"));
    // The 200 edited rows are appended behind the 197 old ones, so the new block starts at record
    // 197. P00002 keeps its count of 2 and the picked plans get 1.
    ASSERT_EQ(saved.size(), 397u);
    EXPECT_EQ(Bytes(std::vector(saved.begin() + 197, saved.begin() + 201)),
              Bytes(std::vector{CompositeRow("P00001", 1), CompositeRow("P00002", 2), CompositeRow("P00003", 1),
                                CompositeRow("P00004", 1)}));
    EXPECT_EQ(Job("PL20"), "A");
    EXPECT_EQ(Job("PLS20"), "A");
}

TEST_F(CompositePlanRegisterTest, RowsWithoutACountAreNotSaved) {
    ui->Key(vkF4);
    Type(*ui, "S00002").Key(vkTab);
    Type(*ui, "Jaro").Key(vkF2);
    // P00003 with count 0 is dropped, so two typed rows leave one record and a RowCount of 1.
    for (auto [plan, count] : {std::pair{"P00003", "0"}, {"P00001", "4"}}) {
        ui->Key(vkSpace);
        Type(*ui, plan).Key(vkTab);
        Type(*ui, count).Key(vkTab);
    }
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
    EXPECT_EQ(ReadBytes("plsr.dta"), Bytes(std::vector{CompositeRow("P00001", 4)}));
    std::vector<tCompositePlanHeader> headers = Records<tCompositePlanHeader>(ReadBytes("plsh.dta"));
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(int{headers[0].RowCount}, 1);
}

}  // namespace
