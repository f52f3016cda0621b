// The archive listing over documents the report fixture lacks: more rows than the three lines
// beside the document hold (an odd count, so the last line holds one row), numbers of every
// layout, item numbers empty, short, all zeros, with one digit and with an inner zero, texts
// whose bytes past their length are stale, a document without rows, a one-character kind, and
// one whose rows run past the end of the rows file; twenty lines a page break the documents.
#include "report_fixture.h"

#include "documents/document_records.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "shell/routine_table.h"
#include "stockreports/archive_listing.h"
#include "tests/record_bytes.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A counted text of the record whose bytes past length are left from a longer one before it.
template <std::size_t N>
void SetStale(CStr<N>& field, const std::string& text, std::size_t length) {
    field.Set(text);
    field.Len = static_cast<uint8_t>(length);
}

struct tPeriod {
    std::vector<tDocHeader> Headers;
    std::vector<tDocRow> Rows;

    tDocHeader& Add(const std::string& kind, const std::string& number, const std::string& text,
                    const std::vector<std::pair<std::string, std::pair<double, double>>>& rows) {
        tDocHeader h = NewDocHeader();
        h.Warehouse.Set("00001");
        h.CostCentre.Set("00010");
        h.MovementKind.Set(kind);
        h.DocNo.Set(number);
        h.DocDate.Set("030125");
        h.Text.Set(Padded(text, 20));
        h.FirstRow = static_cast<int32_t>(Rows.size());
        h.RowCount = static_cast<uint16_t>(rows.size());
        double amount = 0;
        for (const auto& [item, figures] : rows) {
            tDocRow r{};
            r.Warehouse = h.Warehouse;
            r.MovementKind = h.MovementKind;
            r.ItemNo.Set(item);
            r.Quantity = figures.first;
            r.Amount = figures.second;
            amount += figures.second;
            Rows.push_back(r);
        }
        h.Amount = amount;
        Headers.push_back(h);
        return Headers.back();
    }
};

void WritePeriod(const fs::path& data) {
    tPeriod p;
    tDocHeader& many = p.Add("100", "PR0101", "Příjem mnoha řádků"_cp,
                             {{"000000120", {1.5, 3.75}},
                              {"12", {0.125, 0.31}},
                              {"000000000", {2.3456, -1.2}},
                              {"100000001", {-4, -10}},
                              {"000000130", {1234567890.25, 12345678901.9}},  // past the quantity and amount columns
                              {"000000200", {0, 0}},
                              {"000000210", {0.001, 0.004}},
                              {"000000125", {7, 7.77}},
                              {"000000050", {12.5, 99999.99}},
                              {"000000005", {3, 3}},
                              {"00", {1, 1}},
                              {"", {2, 2}}});
    many.PriceDeviation = 0.37;
    many.Job.Set("ZAK0100009");
    many.OutsideDocNo.Set("DL-77");
    tDocHeader& stale = p.Add("200", "VY0101", "Výdej"_cp, {{"000000121", {2, 5}}, {"121", {1, 2.5}}, {"000000200", {3, 2.51}}});
    SetStale(stale.DocNo, "VY0101", 4);
    SetStale(stale.Text, "VýdejXXXXXXXXXXXXXXX"_cp, 5);
    SetStale(stale.OutsideDocNo, "FAYYYYYYYY", 2);
    SetStale(stale.Job, "Z01WWWWWWW", 3);
    SetStale(stale.Indicator, " QQ", 1);
    SetStale(p.Rows.back().ItemNo, "200ZZZZZZ", 3);
    p.Add("300", "PC0101", "Přecenění bez řádků"_cp, {});
    p.Add("2", "VY0102", "Druh o jednom znaku", {{"000000120", {-0.5, -1.25}}, {"000000130", {0.75, 0.5}}});
    p.Add("100", "PR0102", "Vyřazený"_cp, {{"000000120", {5, 12.5}}}).Indicator.Set("V  ");
    p.Add("100", "PR0103", "Předaný"_cp, {{"000000130", {1, 1}}}).Indicator.Set("U  ");
    tDocHeader& beyond = p.Add("101", "PR0104", "Řádky za koncem"_cp, {});
    beyond.FirstRow = static_cast<int32_t>(p.Rows.size()) - 2;
    beyond.RowCount = 5;
    WriteBytes(data / "sk01h.dta", Bytes(p.Headers));
    WriteBytes(data / "sk01r.dta", Bytes(p.Rows));
}

class ArchiveListingTest : public tReportTest {
protected:
    void UseRowsPeriod() {
        UseFolder();
        gCurrentClosingNo = gSelectedClosingNo = "007";
        WritePeriod(Data);
    }
};

TEST_F(ArchiveListingTest, TheClosingsListingShowsEveryRowAsTheRecordsHoldIt) {
    UseRowsPeriod();
    Ui().Do([] { ShellRoutines().PrintDocumentArchiveListing(""); });
    LeaveAndRun();
    ExpectGolden(ReportText("SK15"), "sk15_rows.txt");
    EXPECT_TRUE(Said("věta 7: řádky mimo soubor řádků"_cp));
}

// The one-line list from the menu, over the whole file of seven documents.
TEST_F(ArchiveListingTest, TheListShowsTheCountedTextsPadded) {
    UseRowsPeriod();
    TakeLine("PREHLPV", 2);
    for (int i = 0; i < 6; ++i) Ui().Key(vkUp);
    Ui().Key('Z', ssCtrl);
    for (int i = 0; i < 6; ++i) Ui().Key(vkDown);
    Ui().Key('K', ssCtrl).Key(vkEscape);
    Ui().Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text("S").Key(vkDown).Key(vkEnter);
    Ui().Key(vkEscape);  // the viewer
    LeaveAndRun();
    ExpectGolden(ReportText("SK15A"), "sk15a_rows_list.txt");
}

// What of the long period is too large to be summed as a Real6: the amounts of every receipt
// from 2004 on, or the row quantities of one document (of two rows, 2004, unless said).
struct tTooLarge {
    double Amount = 0, Quantity = 0;
    std::size_t QuantityIn = 2004;
};

// A period of some thousand documents of 0 to 13 rows, a few dozen of them excluded: their lines
// fill several batches of work and many pages. Headers whose rows start before the file's, at
// the given places, are damaged.
std::vector<tDocHeader> WriteLongPeriod(const fs::path& data, const std::vector<std::size_t>& damaged, tTooLarge large = {}) {
    tPeriod p;
    for (std::size_t d = 0; d < 3000; ++d) {
        std::vector<std::pair<std::string, std::pair<double, double>>> rows;
        for (std::size_t r = 0; r < d % 14; ++r) {
            double quantity = d == large.QuantityIn && large.Quantity != 0 ? large.Quantity : 0.25 * double(r + d % 5);
            rows.push_back({std::to_string(100 + (d * 7 + r) % 900), {quantity, 1.5 * double(d % 97) - 30}});
        }
        std::string kind = d % 3 == 0 ? "100" : d % 3 == 1 ? "200" : "300";
        tDocHeader& header = p.Add(kind, "D" + std::to_string(d), "Doklad " + std::to_string(d), rows);
        header.PriceDeviation = d % 11 == 0 ? 0.5 : 0;
        if (d % 61 == 0) header.Indicator.Set("X  ");
        if (large.Amount != 0 && d % 3 == 0 && d >= 2004) header.Amount = large.Amount;
    }
    for (std::size_t d : damaged) p.Headers[d].FirstRow = -3;
    WriteBytes(data / "sk01h.dta", Bytes(p.Headers));
    WriteBytes(data / "sk01r.dta", Bytes(p.Rows));
    return p.Headers;
}

// The report's lines and the messages in the one order they came in.
class tLinesAndMessages : public tRecordingMessages, public tReportOutput {
public:
    void OpenReport(const std::string&, int) override {}
    void PrintLine(std::string_view line) override { Log.emplace_back(line); }
    void PrintCsvLine(const std::string&) override {}
    void CloseReport() override {}
};

class ArchiveListingThreadsTest : public ArchiveListingTest {
protected:
    // The closing's listing with its lines laid out on so many threads; a failure is kept.
    std::vector<std::string> Listed(int threads, std::string& failure) {
        tLinesAndMessages listed;
        tScopedMessageSink messages(listed);
        SetReportOutput(&listed);
        try {
            PrintDocumentArchiveListingOn("", threads);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        SetReportOutput(nullptr);
        return listed.Log;
    }
};

// The first line of a document of the long period: its number.
bool StartsDocument(const std::string& line) { return line.size() > 1 && line[0] == 'D' && std::isdigit(line[1]); }

// Laid out on several threads, the listing prints what it prints on one, and the warnings of a
// damaged header come between the lines of the document before it and its own, wherever
// batches end.
TEST_F(ArchiveListingThreadsTest, SeveralThreadsPrintTheLinesAndWarningsOfOne) {
    UseRowsPeriod();
    WriteLongPeriod(Data, {700, 701, 2222});
    std::string failure;
    std::vector<std::string> alone = Listed(0, failure);
    ASSERT_GT(alone.size(), 15000u);
    // D2222 is the header of record 2223.
    auto warned = std::find(alone.begin(), alone.end(), "warning: " + "Soubor sk01h.dta, věta 2223: řádky mimo soubor řádků"_cp);
    ASSERT_NE(warned, alone.end());
    EXPECT_TRUE(std::find_if(warned, alone.end(), StartsDocument)[0].starts_with("D2222 "));
    EXPECT_TRUE(std::find_if(std::make_reverse_iterator(warned), alone.rend(), StartsDocument)[0].starts_with("D2221 "));
    for (int threads : {1, 3}) EXPECT_EQ(Listed(threads, failure), alone) << threads << " threads";
    EXPECT_EQ(failure, "");
}

// The closing's listing takes every document of a period of more than 99,999, the last one too.
TEST_F(ArchiveListingThreadsTest, TheClosingsListingTakesDocumentsPastTheNinetyNineThousandth) {
    UseRowsPeriod();
    tPeriod p;
    // Numbered D00001 .. D99999, D00000, D00001: the last document is the second D00001.
    for (int d = 1; d <= 100'001; ++d) p.Add("300", "D" + std::to_string(100'000 + d % 100'000).substr(1), "", {});
    WriteBytes(Data / "sk01h.dta", Bytes(p.Headers));
    WriteBytes(Data / "sk01r.dta", Bytes(std::vector<tDocRow>(1)));
    std::string failure;
    std::vector<std::string> listed = Listed(3, failure);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(std::find_if(listed.rbegin(), listed.rend(), StartsDocument)[0].starts_with("D00001 "));
    EXPECT_NE(std::find(listed.begin(), listed.end(), " Poč. dokladů:     100001"_cp), listed.end());
}

// A sum that outgrows its Real6, a total of the amounts (summed as the documents are read) or a
// document's quantity (summed as its lines are laid out), ends the listing after the lines of
// the documents before, however far the reading went ahead.
TEST_F(ArchiveListingThreadsTest, AFailedSumEndsTheListingAfterTheDocumentsBefore) {
    struct Case {
        tTooLarge Large;
        std::string LastListed;
    };
    for (const Case& c : std::vector<Case>{{{.Amount = 1e38}, "D2006 "}, {{.Quantity = 1e38}, "D2003 "}}) {
        SCOPED_TRACE(c.LastListed);
        UseRowsPeriod();
        WriteLongPeriod(Data, {}, c.Large);
        std::string failure;
        std::vector<std::string> alone = Listed(0, failure);
        EXPECT_EQ(failure, "Real6: value too large");
        ASSERT_FALSE(alone.empty());
        EXPECT_TRUE(alone.back().starts_with("-----"));
        EXPECT_TRUE(std::find_if(alone.rbegin(), alone.rend(), StartsDocument)[0].starts_with(c.LastListed));
        for (int threads : {1, 3}) {
            failure.clear();
            EXPECT_EQ(Listed(threads, failure), alone) << threads << " threads";
            EXPECT_EQ(failure, "Real6: value too large");
        }
    }
}

// Files cut short by another program once the listing has opened them, before it reads a record.
class tCuttingProgress : public tMainFormControls {
public:
    std::vector<std::pair<fs::path, uintmax_t>> Cuts;

    void ShowProgress(const std::string&, int) override {
        for (const auto& [file, size] : Cuts) fs::resize_file(file, size);
    }
    void SetProgress(int) override {}
    void HideProgress() override {}
    void SetClosingLabel(const std::string&) override {}
    void SetNormsLabel(const std::string&) override {}
    void EnableButton(const std::string&, bool) override {}
};

// A record the listing cannot read ends it after the lines of the documents before, with the
// error of the read, however far the reading went ahead; a failed sum of a document before
// still comes first, and so does the sum of the rows read before it. No warning of a damaged
// header after the record is shown. The rows are cut after two rows of a document, part of the
// next record left.
TEST_F(ArchiveListingThreadsTest, AnUnreadableRecordEndsTheListingAfterTheDocumentsBefore) {
    struct Case {
        std::string Name;
        tTooLarge Large;
        std::size_t CutRowsIn = 0, CutHeadersAt = 0;  // 0: not cut
        std::string Failure, LastListed;
    };
    for (const Case& c : std::vector<Case>{
             {"rows", {}, 1503, 0, "read past the end of sk01r.dta", "D1502 "},
             {"headers", {}, 0, 1700, "read past the end of sk01h.dta", "D1699 "},
             {"rows after a sum too large", {.Quantity = 1e38}, 2503, 0, "Real6: value too large", "D2003 "},
             {"rows whose sum is too large", {.Quantity = 1e38, .QuantityIn = 2005}, 2005, 0, "Real6: value too large",
              "D2004 "},
         }) {
        SCOPED_TRACE(c.Name);
        UseRowsPeriod();
        std::vector<tDocHeader> headers = WriteLongPeriod(Data, {2222}, c.Large);
        tCuttingProgress cutting;
        if (c.CutRowsIn > 0) {
            uintmax_t kept = static_cast<uintmax_t>(headers[c.CutRowsIn].FirstRow) + 2;
            cutting.Cuts.emplace_back(Data / "sk01r.dta", kept * sizeof(tDocRow) + 17);
        }
        if (c.CutHeadersAt > 0) cutting.Cuts.emplace_back(Data / "sk01h.dta", c.CutHeadersAt * sizeof(tDocHeader) + 50);
        SetMainFormControls(&cutting);
        for (int threads : {0, 1, 3}) {
            WriteLongPeriod(Data, {2222}, c.Large);
            std::string failure;
            std::vector<std::string> listed = Listed(threads, failure);
            EXPECT_EQ(failure, c.Failure) << threads << " threads";
            ASSERT_FALSE(listed.empty());
            EXPECT_TRUE(listed.back().starts_with("-----")) << threads << " threads";
            EXPECT_TRUE(std::find_if(listed.rbegin(), listed.rend(), StartsDocument)[0].starts_with(c.LastListed))
                << threads << " threads";
            EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const std::string& s) { return s.starts_with("warning:"); }), 0);
        }
        SetMainFormControls(nullptr);
    }
}

}  // namespace
