// Documents posted out of date order across a year end, as back-dated corrections come: what
// the program derives from their dates must be the same as for documents in date order. The
// last receipt and issue of the item, the slow-moving list at a cut-off between the dates, and
// the stock cards of an interval against the turnover summary of the same interval.
#include "closing/period_snapshot.h"
#include "closing/stock_card_entries.h"
#include "closing/stock_cards.h"
#include "closing/turnover_summary.h"
#include "closing_fixture.h"
#include "codebooks/cost_centres.h"
#include "documents/numbering.h"
#include "documents/posting.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "stockreports/stock_movement_reports.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr const char* kItem = "000001006";

// The postings, in the order they are posted, of item 00001/000001006 (65 at 1.00 before
// them), with the item's last receipt and last issue after each.
struct tPosting {
    std::string Kind, Number, Date;
    double Quantity;
    std::string LastReceipt, LastIssue;
};
const std::vector<tPosting> kPostings = {
    {"100", "PR0001", "020127", 4, "020127", "      "},
    {"200", "VY0001", "050127", 2, "020127", "050127"},
    {"100", "PR0002", "151226", 3, "020127", "050127"},  // dated before the two above
    {"200", "VY0002", "201226", 1, "020127", "050127"},
    {"100", "PR0003", "010227", 1, "010227", "050127"},  // the last movement
};

// A report's lines, their padding taken off.
std::vector<std::string> Lines(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(Unpadded(report));
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

std::vector<double> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> numbers;
    for (std::string word; in >> word;) numbers.push_back(std::stod(word));
    return numbers;
}

// An item's states: opening quantity and value, closing quantity and value.
struct tStates {
    double OQ = 0, OV = 0, CQ = 0, CV = 0;
    bool operator==(const tStates&) const = default;
};
std::ostream& operator<<(std::ostream& out, const tStates& s) {
    return out << s.OQ << " / " << s.OV << " .. " << s.CQ << " / " << s.CV;
}
tStates StatesOf(const std::string& figures) {
    std::vector<double> n = Numbers(figures);
    if (n.size() < 4) return {};
    return {n[0], n[1], n[n.size() - 2], n.back()};
}

class OutOfDatePostingsTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        InstallReportFiles();
        tStockItem item = ValuedItem("00001", kItem, "Šroub"_cp, 65, 1);
        item.Name2.Set(std::string(30, ' '));
        WriteItems({item});
        WriteBytes(kDocHeaderFile, "");
        WriteBytes(kDocRowFile, "");
        WriteSlots({});
    }
    void TearDown() override {
        fCis30().CloseList();
        SetReportOutput(nullptr);
        tClosingTest::TearDown();
    }
    void Post(const tPosting& p) {
        tDocHeader header = TestHeader(p.Kind, p.Number, p.Date, p.Quantity);
        WriteBytes(HeaderWorkFile("01"), BytesOf(header));
        WriteEditRows({TestEditRow(kItem, p.Quantity, 1, p.Quantity)});
        tNumberSnapshot snapshot = SnapshotOf(ReadState());
        ASSERT_EQ(PostDocument(snapshot).Outcome, tPostOutcome::Posted) << p.Number;
    }
    void PostAll() {
        for (const tPosting& p : kPostings) Post(p);
    }

    // "Nepohyblivé zásoby" of items without a receipt (answer 1) or an issue (2) since the cut-off.
    std::string SlowMoving(const std::string& cutOff, int kind) {
        gListingItemFile = "sk03.dta";
        tHeadless ui;
        ui.Key('A', ssCtrl).Text(cutOff).Key(vkEnter).Key(vkEnter);
        ui.Key(vkHome);  // the list offers the last answer
        for (int k = 1; k < kind; ++k) ui.Key(vkDown);
        ui.Key(vkEnter).Key(vkEnter).Key(vkEnter);
        PrintSlowMovingStock();
        EXPECT_TRUE(ui.ScriptDone());
        return Local("SK55.TXT");
    }

    // The item's states on the interval's stock cards: the summary line before its card's rule.
    tStates CardStates(const std::string& from, const std::string& to) {
        PrintStockCards("UZ", from, to);
        std::vector<std::string> lines = Lines(Local("SK42.TXT"));
        for (std::size_t k = 1; k < lines.size(); ++k)
            if (lines[k] == std::string(130, '-')) return StatesOf(lines[k - 1]);
        ADD_FAILURE() << Local("SK42.TXT");
        return {};
    }
    std::string CardText() { return Local("SK42.TXT"); }

    // The item's states on "Obratová soupiska OD-DO": the line after its names.
    tStates SummaryStates(const std::string& from, const std::string& to) {
        tHeadless ui;
        ui.Key('N');  // no spreadsheet
        ui.Key('A', ssCtrl).Text(from).Key(vkDown).Key('A', ssCtrl).Text(to).Key(vkF2);
        ui.Key(vkF2);  // every warehouse
        ui.Key(vkEnter).Key('N');  // no viewer here; no inventory sheet
        PrintTurnoverSummaryOn("VY", 0, 1);
        EXPECT_TRUE(ui.ScriptDone());
        std::vector<std::string> lines = Lines(Local("SK41V.TXT"));
        for (std::size_t k = 0; k + 1 < lines.size(); ++k)
            if (lines[k].find("Šroub"_cp) != std::string::npos) return StatesOf(lines[k + 1]);
        ADD_FAILURE() << Local("SK41V.TXT");
        return {};
    }
};

TEST_F(OutOfDatePostingsTest, TheLastReceiptAndIssueAreTheLatest) {
    for (const tPosting& p : kPostings) {
        Post(p);
        tStockItem item = ReadItems().at(0);
        EXPECT_EQ(item.LastReceipt.Get() + "/" + item.LastIssue.Get(), p.LastReceipt + "/" + p.LastIssue)
            << "after " << p.Number;
        // The series go on from the last posted number; the state's dates are the latest too.
        tWarehouseState state = ReadState();
        EXPECT_EQ(p.Kind == "100" ? state.LastReceiptNo.Get() : state.LastIssueNo.Get(), p.Number);
        EXPECT_EQ(state.LastReceiptDate.Get() + "/" + state.LastIssueDate.Get(),
                  (p.LastReceipt == "      " ? "000000" : p.LastReceipt) + "/" +
                      (p.LastIssue == "      " ? "000000" : p.LastIssue))
            << "after " << p.Number;
    }
    EXPECT_EQ(double(ReadItems().at(0).Quantity), 70.0);
}

TEST_F(OutOfDatePostingsTest, TheSlowMovingListAtACutOffBetweenTheDates) {
    for (std::size_t k = 0; k < 4; ++k) Post(kPostings[k]);
    // Received on 02.01.27 and issued on 05.01.27, whatever came after.
    const std::string none = "PODLE ZADANÉHO KRITÉRIA NENALEZENY ŽÁDNÉ NEPOHYBLIVÉ ZÁSOBY"_cp;
    EXPECT_NE(SlowMoving("010127", 1).find(none), std::string::npos) << Local("SK55.TXT");
    EXPECT_NE(SlowMoving("030127", 2).find(none), std::string::npos) << Local("SK55.TXT");
    std::string listed = SlowMoving("030127", 1);
    EXPECT_NE(listed.find("ZÁSOBY bez PŘÍJMU od 03.01.27"_cp), std::string::npos) << listed;
    EXPECT_NE(listed.find("Šroub"_cp), std::string::npos) << listed;
}

// Three intervals: the two ending before the last movement leave it out of their closing state.
TEST_F(OutOfDatePostingsTest, IntervalStockCardsAgreeWithTheIntervalTurnoverSummary) {
    PostAll();
    ASSERT_TRUE(PrepareClosingSnapshot("sk03.dta"));
    ASSERT_TRUE(BuildStockCardEntries(" "));
    struct Case {
        std::string From, To;
        tStates Expected;
        std::vector<std::string> Shown, NotShown;
    };
    std::vector<Case> cases = {
        {"101226", "311226", {65, 65, 67, 67}, {"PR0002", "VY0002"}, {"PR0001", "VY0001", "PR0003"}},
        {"010127", "310127", {67, 67, 69, 69}, {"PR0001", "VY0001"}, {"PR0002", "VY0002", "PR0003"}},
        {"151226", "010227", {65, 65, 70, 70}, {"PR0001", "VY0001", "PR0002", "VY0002", "PR0003"}, {}},
    };
    for (const Case& c : cases) {
        std::string from = c.From.substr(4, 2) + c.From.substr(2, 2) + c.From.substr(0, 2);
        std::string to = c.To.substr(4, 2) + c.To.substr(2, 2) + c.To.substr(0, 2);
        EXPECT_EQ(CardStates(from, to), c.Expected) << c.From << "-" << c.To;
        for (const std::string& number : c.Shown) EXPECT_NE(CardText().find(" =" + number), std::string::npos) << number;
        for (const std::string& number : c.NotShown) EXPECT_EQ(CardText().find(" =" + number), std::string::npos) << number;
        EXPECT_EQ(SummaryStates(c.From, c.To), c.Expected) << c.From << "-" << c.To;
    }
}

}  // namespace
