// The settlement of a stock-taking into issue lines and on into the waiting set.
#include "stock_taking_fixture.h"

#include "closing/inventory_settlement.h"
#include "documents/document_records.h"
#include "documents/issue_line.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "tests/runtime/power_cut.h"

#include <gtest/gtest.h>

namespace {

// Settles a stock-taking into issue lines in rm09.wrk and follows them into the waiting set. Kind
// 1 issues the substitution t itself; kinds 2 and 3 take the surpluses and shortages that remain,
// as -(d + t). The tests queue the answers for job, centre, date and kind, then either run the
// menu chain to its end or call CreateInventoryIssueLines directly. The job parameter SKINVE holds
// the settled kind between the two steps, so it is checked together with the lines.
tIssueLine ExpectedLine(const std::string& item, double quantity) {
    tIssueLine line;
    line.Warehouse.Set("00001");
    line.ItemNo.Set(item);
    // The typed answers appear in stored form: centre "12" is filled up to 12000, job "Z1" to ten
    // characters, and "1.2.24" becomes 010224.
    line.CostCentre.Set("12000");
    line.Job.Set("Z1        ");
    line.OutsideDocNo.Set(Padded("", 10));
    line.Text.Set(Padded("", 20));
    line.Date.Set("010224");
    line.Indicator.Set("I");
    line.Quantity = quantity;
    line.ReferenceItem.Set("000000000");
    line.KindOverride.Set("000000000");
    line.Reference.Set("000000");
    return line;
}

// Rows d -5 / t +2, d +4 / t -1 and d 0 / t 0.
class InventorySettlementTest : public StockTakingTest {
protected:
    void SetUp() override {
        StockTakingTest::SetUp();
        // For A, d + t = -5 + 2 = -3, a shortage issued as 3. For B it is 4 - 1 = 3, a surplus
        // issued as -3. D yields no line under any kind.
        WriteRows({InventoryRow("00001", "000000001", "A", 10, 5, 2), InventoryRow("00001", "000000002", "B", 0, 4, -1),
                   InventoryRow("00001", "000000004", "D", 4, 4)});
        InstallReportFiles();
        InstallReportViewer();
    }
    void TearDown() override {
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        StockTakingTest::TearDown();
    }
    // The length is the width of the field, so whatever is offered there is erased before the text
    // is typed; F2 confirms. The screen is returned for chaining.
    tHeadless& TypeOver(int length, const std::string& text) {
        for (int k = 0; k < length; ++k) Ui().Key(vkBack);
        return Ui().Text(text).Key(vkF2);
    }
    // Job "Z1", centre "12", an impossible date asked again, then 1.2.24 and the kind.
    tHeadless& AnswerSettlement(int kind) {
        TypeOver(10, "Z1");
        TypeOver(5, "12");
        TypeOver(8, "31.02.24");
        TypeOver(8, "1.2.24");
        return Ui().Click("Entry" + std::to_string(kind)).Key(vkEnter);
    }
    std::vector<tIssueLine> Lines() { return Records<tIssueLine>(ReadBytes(Start / "rm09.wrk")); }
};

TEST_F(InventorySettlementTest, SubstitutionsBecomeIssueDocumentsUnderBothLocks) {
    std::string lines, offered, locks;
    int dateAsked = 0;
    OpenMenu();
    Entry(3);
    TypeOver(10, "Z1");
    TypeOver(5, "12");
    TypeOver(8, "31.02.24").Do([&] { dateAsked = Ui().ScreenContains("Zadejte datum pro výdejky"_cp); });
    TypeOver(8, "1.2.24").Click("Entry1").Key(vkEnter);
    // Lines and locks are read in the middle of the chain, because both locks are gone again once
    // Run returns.
    Ui().Do([&] {
        lines = ReadBytes(Start / "rm09.wrk");
        locks = ReadBytes(Data / "FOT.tab");
    });
    // If the offer is missing, the screen dump takes the place of "yes" and the failed comparison
    // shows it.
    Ui().Key(vkEscape).Do([&] { offered = Ui().ScreenContains("INVENTURA-ZÁMĚNY    "_cp) ? "yes" : Ui().Dump(); });
    Ui().Key(vkF2).ExpectTop("fPozri").Key(vkEscape).Key(vkEscape);
    Run();
    EXPECT_TRUE(dateAsked);
    EXPECT_EQ(lines, Bytes(std::vector<tIssueLine>{ExpectedLine("000000001", 2), ExpectedLine("000000002", -1)}));
    EXPECT_NE(locks.find("SKXXX.DTA"), std::string::npos);
    EXPECT_NE(locks.find("RMXXX.DTA"), std::string::npos);
    EXPECT_EQ(offered, "yes");
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "skn1h.000"));
    // Both lines share centre, job and date and end up as two rows of a single document.
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].DocDate.Get(), "010224");
    EXPECT_EQ(Records<tDocRow>(ReadBytes(Data / "skn1r.000")).size(), 2u);
    // The finished chain clears the kind; a direct call to CreateInventoryIssueLines leaves it
    // set, as the next test expects.
    EXPECT_EQ(GetJobParam("SKINVE"), "");
    std::string after = ReadBytes(Data / "FOT.tab");
    EXPECT_EQ(after.find("SKXXX.DTA"), std::string::npos);
    EXPECT_EQ(after.find("RMXXX.DTA"), std::string::npos);
}

TEST_F(InventorySettlementTest, SurplusesAndShortagesSettleWhatSubstitutionsLeave) {
    struct Case {
        int kind;
        std::vector<tIssueLine> lines;
    };
    // Each kind sees one item only: B is the surplus, A the shortage. The second round also has to
    // replace the lines of the first.
    for (const Case& c : std::vector<Case>{{2, {ExpectedLine("000000002", -3)}}, {3, {ExpectedLine("000000001", 3)}}}) {
        AnswerSettlement(c.kind);
        EXPECT_TRUE(CreateInventoryIssueLines());
        EXPECT_EQ(ReadBytes(Start / "rm09.wrk"), Bytes(c.lines)) << c.kind;
        EXPECT_EQ(GetJobParam("SKINVE"), std::to_string(c.kind));
    }
}

// The settlement cut by a power cut before each of its syncs and after its end, also with the
// working folder's master.job written back early: the line file is an earlier chain's or the new
// one whole, and the kind is never marked beside the earlier lines.
TEST_F(InventorySettlementTest, APowerCutLeavesTheEarlierLinesOrTheNewWithTheirKind) {
    // Item 4 has no difference and can never come out of this settlement, so the two contents
    // cannot be confused.
    const std::string earlier = Bytes(std::vector<tIssueLine>{ExpectedLine("000000004", 1)});
    const std::string settled = Bytes(std::vector<tIssueLine>{ExpectedLine("000000002", -3)});
    WriteBytes(Start / "rm09.wrk", earlier);
    int trials = 0;
    // The empty path is the pass in which no file is written back early.
    for (const fs::path& kept : {fs::path(), Start / "master.job"}) {
        SCOPED_TRACE(kept.empty() ? "nothing written back early" : "master.job written back early");
        trials += SweepPowerCuts(
            Root, {},
            [&](int cut) {
                return RunWithPowerCut("01", {{Root}, cut, kept, {}}, [&] {
                    AnswerSettlement(2);
                    return CreateInventoryIssueLines();
                });
            },
            [&](int) {
                std::string lines = ReadBytes(Start / "rm09.wrk");
                // A mixture, a truncated file or an empty one fails here.
                EXPECT_TRUE(lines == earlier || lines == settled);
                std::string kind = GetJobParam("SKINVE");
                // New lines without a kind are allowed, since the cut may fall between the two
                // writes; "2" beside the earlier lines is not.
                EXPECT_TRUE(kind.empty() || (kind == "2" && lines == settled)) << kind;
            });
    }
    RecordProperty("trials", trials);
}

TEST_F(InventorySettlementTest, NothingToSettleLeavesNoLinesAndEscPicksNoKind) {
    // Counted equals booked, so d and t are both 0 and no kind has anything to issue.
    WriteRows({InventoryRow("00001", "000000001", "A", 10, 10)});
    struct Case {
        int kind;  // 0: Esc at the kind
        std::string warning;
    };
    for (const Case& c : std::vector<Case>{{1, "Nenalezeny záměny"_cp}, {2, "Nenalezeny rozdíly"_cp}, {0, ""}}) {
        // The log is emptied each round, or a warning from the case before would satisfy or spoil
        // the check below.
        Log.Log.clear();
        if (c.kind > 0) {
            AnswerSettlement(c.kind);
        } else {
            TypeOver(10, "Z1");
            TypeOver(5, "12");
            TypeOver(8, "1.2.24").Key(vkEscape);
        }
        EXPECT_FALSE(CreateInventoryIssueLines());
        EXPECT_EQ(ReadBytes(Start / "rm09.wrk"), "");
        // Esc must stay silent: with no warning expected, the log has to be empty.
        EXPECT_EQ(c.warning.empty() ? Log.Log.empty() : Warned(c.warning), true) << c.kind;
        EXPECT_EQ(GetJobParam("SKINVE"), "");
    }
}

}  // namespace
