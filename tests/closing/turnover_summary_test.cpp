// The turnover summary SK41 over thousands of items in warehouses of very different sizes: the
// items' lines are laid out ahead of the paging in runs of items, and the report must read as if
// every line were printed the moment its item ended.
#include "closing/turnover_summary.h"

#include "closing/stock_card_entries.h"
#include "closing_fixture.h"
#include "codebooks/cost_centres.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/io_error.h"
#include "reports/report_files.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "tests/codebooks/cost_centre_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

std::string Number(int k) {
    std::string digits = std::to_string(k);
    return std::string(9 - digits.size(), '0') + digits;
}

std::string Amount(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A line of the report's text, on its page under the warehouse the page heading names.
struct tBodyLine {
    std::vector<std::string> Words;
    int Page = 0;
    std::string HeadingWarehouse;
};

// The report's lines but the page headings (checked here: numbered in turn, no page longer than
// the paging allows) and the form feeds.
std::vector<tBodyLine> BodyLines(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
    std::vector<tBodyLine> body;
    int page = 0, pageLines = 0;
    std::string warehouse;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].rfind('\f', 0) != 0) {
            body.push_back({Words(lines[n]), page, warehouse});
            EXPECT_LE(++pageLines, gPageLines + 1) << "page " << page;
            continue;
        }
        std::vector<std::string> heading = Words(lines.at(n + 1));
        auto label = std::find(heading.begin(), heading.end(), "Sklad:");
        if (label == heading.end()) continue;  // the recapitulation's own page
        warehouse = *(label + 1);
        EXPECT_EQ(heading.back().substr(heading.back().rfind(':') + 1), std::to_string(++page));
        pageLines = 7;  // the form feed, five lines of heading and one to spare, as the paging counts
        n += 5;
    }
    return body;
}

struct tWarehouse {
    std::string Code;
    int Items;
};

// Warehouses of many items, of one, and of some more (00003 is no cost centre). Item k of a
// warehouse holds k + 5 at a price of 2 at the end of the period and received k % 5 + 1 at 2 in
// it; every seventh has a second name.
const std::vector<tWarehouse> kWarehouses = {{"00001", 2500}, {"00002", 1}, {"00003", 1100}};

class TurnoverSummaryTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        InstallReportFiles();
        gFirmName = "Firma s.r.o.";
        WriteBytes("CI30.DTA", BytesOf(std::vector<tCostCentre>{Centre("00001", "Sklad 00001", " ", "131000", "240101"),
                                                                Centre("00002", "Sklad 00002", " ", "132000", "240101")}));
        std::vector<tStockItem> items;
        for (const tWarehouse& w : kWarehouses) {
            std::vector<tDocRow> rows;
            for (int k = 1; k <= w.Items; ++k) {
                tStockItem item = ValuedItem(w.Code, Number(k), "Polozka " + std::to_string(k), k + 5, 2);
                if (k % 7 == 0) item.Name2.Set(Padded("Druhy nazev " + std::to_string(k), 30));
                items.push_back(item);
                rows.push_back(Row(Number(k), k % 5 + 1, 2, 2 * (k % 5 + 1)));
            }
            Documents.push_back({w.Code, "00050", "100", "PR" + w.Code.substr(1), "020124", " ", 0, rows});
        }
        WriteLocal("sk03.uzv", ItemsBytes(items));
        WriteDocuments(Documents);
    }
    void TearDown() override {
        fCis30().CloseList();
        SetReportOutput(nullptr);
        tClosingTest::TearDown();
    }

    std::vector<tTestDocument> Documents;
};

TEST_F(TurnoverSummaryTest, EveryItemIsPrintedInOrderUnderTheHeadingOfItsWarehouse) {
    ASSERT_TRUE(BuildStockCardEntries(" "));
    PrintTurnoverSummary("UZ");
    std::vector<tBodyLine> lines = BodyLines(Local("SK41.TXT"));

    std::string warehouse;
    std::map<std::string, int> nextItem, totalPage;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string>& words = lines[n].Words;
        if (words.size() > 1 && words[0] == "Sklad:") warehouse = words[1];
        // A page names the warehouse of its first line; the blank line before a warehouse's
        // header is the warehouse's own.
        bool startsWarehouse = words.empty() && n + 1 < lines.size() && lines[n + 1].Words.size() > 1 &&
                               lines[n + 1].Words[0] == "Sklad:";
        if (n == 0 || lines[n].Page != lines[n - 1].Page) {
            EXPECT_EQ(lines[n].HeadingWarehouse, startsWarehouse ? lines[n + 1].Words[1] : warehouse)
                << "page " << lines[n].Page;
        }
        if (words.size() == 2 && words[0] == "Celkem" && totalPage.size() < kWarehouses.size()) {
            // The warehouse ended after its last item, on the page the recapitulation names.
            EXPECT_EQ(words[1], warehouse);
            EXPECT_EQ(nextItem[warehouse], kWarehouses[totalPage.size()].Items);
            totalPage[warehouse] = lines[n].Page;
            int received = 0;
            for (int k = 1; k <= nextItem[warehouse]; ++k) received += k % 5 + 1;
            EXPECT_EQ(lines.at(n + 1).Words.at(3), Amount(2.0 * received));
        }
        if (words.size() < 2 || words[1] != "Polozka") continue;
        // An item's heading: the next of its warehouse, its second name (when it has one) and
        // its figures after it.
        int k = std::stoi(words[0]);
        SCOPED_TRACE(warehouse + " item " + words[0]);
        EXPECT_EQ(k, ++nextItem[warehouse]);
        std::size_t figuresAt = n + 1;
        if (k % 7 == 0) {
            EXPECT_EQ(lines.at(figuresAt++).Words, (std::vector<std::string>{"Druhy", "nazev", std::to_string(k)}));
        }
        const std::vector<std::string>& figures = lines.at(figuresAt).Words;
        ASSERT_EQ(figures.size(), 9u);
        EXPECT_EQ(figures[0], Amount(k + 5 - (k % 5 + 1)));
        EXPECT_EQ(figures[2], Amount(k % 5 + 1));
        EXPECT_EQ(figures[7], Amount(k + 5));
        EXPECT_EQ(figures[8], Amount(2.0 * (k + 5)));
    }
    for (const tWarehouse& w : kWarehouses) EXPECT_EQ(nextItem[w.Code], w.Items) << w.Code;

    // The recapitulation's rows: account, warehouse and the page of the warehouse's totals.
    std::vector<std::string> rows;
    auto recap = std::find_if(lines.begin(), lines.end(), [](const tBodyLine& l) {
        return l.Words.size() == 1 && l.Words[0] == std::string(124, '=');
    });
    for (auto row = recap; row < lines.end(); ++row) {
        const std::vector<std::string>& words = row->Words;
        if (words.size() > 2 && words[1] != "*****" && words[0] != "Celkem") {
            rows.push_back(words[0] + " " + words[1] + " " + words[2]);
        }
    }
    auto pageOf = [&](const std::string& code) { return std::to_string(totalPage[code]); };
    EXPECT_EQ(rows, (std::vector<std::string>{"131000 00001 " + pageOf("00001"), "132000 00002 " + pageOf("00002"),
                                              "?????? 00003 " + pageOf("00003")}));
}

// The same warehouses with issues and revaluations of some items besides their receipts, so
// that an item's entries run from one to four and a range cut inside an item splits its sums.
class TurnoverSummaryRangesTest : public TurnoverSummaryTest {
protected:
    void SetUp() override {
        TurnoverSummaryTest::SetUp();
        for (const tWarehouse& w : kWarehouses) {
            std::vector<tDocRow> issues, revaluations;
            for (int k = 1; k <= w.Items; ++k) {
                if (k % 3 != 0) issues.push_back(Row(Number(k), 1, 2, 2));
                if (k % 4 == 0) revaluations.push_back(Row(Number(k), 0, 3, 0.25 * k));
            }
            Documents.push_back({w.Code, "00060", "200", "VY" + w.Code.substr(1), "030124", " ", 0, issues});
            Documents.push_back({w.Code, "00000", "300", "PC" + w.Code.substr(1), "040124", " ", 0, revaluations});
        }
        WriteDocuments(Documents);
    }

    // What a run leaves: the report and the export request's records of every item.
    std::string RunOutputs(int threads, int32_t rangeEntries) {
        SetJobParam("SKVELM", "A");
        PrintTurnoverSummaryOn("UZ", threads, rangeEntries);
        return Local("SK41.TXT") + Local("skvelm.wrk");
    }
};

// Ranges of the entries summed on threads give the bytes of the single pass, wherever their
// cuts fall: inside an item, on the warehouse of one item, ranges shorter than an item, a range
// reaching past the first warehouse's end.
TEST_F(TurnoverSummaryRangesTest, SummingRangesOnThreadsGivesTheBytesOfTheSinglePass) {
    ASSERT_TRUE(BuildStockCardEntries(" "));
    const std::string single = RunOutputs(0, 1);
    ASSERT_GT(Local("skvelm.wrk").size(), 0u);
    for (int threads : {1, 3}) {
        for (int32_t rangeEntries : {1, 2, 7, 1000, 4999, 7001, 1 << 20}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, ranges of " + std::to_string(rangeEntries));
            EXPECT_TRUE(RunOutputs(threads, rangeEntries) == single);
        }
    }
}

// =sk04.wrk cut short by another workstation once the run counted its entries.
class tEntriesCutShort : public tMainFormControls {
public:
    tEntriesCutShort(std::filesystem::path file, std::uintmax_t size) : File(std::move(file)), Size(size) {}
    void ShowProgress(const std::string&, int) override { std::filesystem::resize_file(File, Size); }
    void SetClosingLabel(const std::string&) override {}
    void SetNormsLabel(const std::string&) override {}
    void SetProgress(int) override {}
    void HideProgress() override {}
    void EnableButton(const std::string&, bool) override {}

private:
    std::filesystem::path File;
    std::uintmax_t Size;
};

// A range whose read fails is read again on the report's own thread: the run fails with the
// error a single pass meets, whichever range the cut falls in.
TEST_F(TurnoverSummaryRangesTest, ARangeWhoseReadFailsRaisesTheErrorOfTheSinglePass) {
    ASSERT_TRUE(BuildStockCardEntries(" "));
    const std::string entries = Local("sk04.wrk");
    auto failure = [&](int threads, int32_t rangeEntries) {
        WriteLocal("sk04.wrk", entries);
        tEntriesCutShort cut(folder / "sk04.wrk", 5001 * sizeof(tStockCardEntry) + sizeof(tStockCardEntry) / 2);
        SetMainFormControls(&cut);
        std::string error = "none";
        try {
            PrintTurnoverSummaryOn("UZ", threads, rangeEntries);
        } catch (const tIoError& e) {
            error = std::to_string(e.Code) + " " + e.what();
        }
        SetMainFormControls(nullptr);
        return error;
    };
    const std::string single = failure(0, 1);
    EXPECT_EQ(single, "100 read past the end of =sk04.wrk");
    for (auto [threads, rangeEntries] : std::vector<std::pair<int, int32_t>>{{1, 7}, {3, 1000}, {3, 5001}, {1, 1 << 20}})
        EXPECT_EQ(failure(threads, rangeEntries), single) << threads << " threads, ranges of " << rangeEntries;
}

}  // namespace
