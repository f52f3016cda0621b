// The archive listing over documents the report fixture lacks: more rows than the three lines
// beside the document hold (an odd count, so the last line holds one row), numbers of every
// layout, item numbers empty, short, all zeros, with one digit and with an inner zero, texts
// whose bytes past their length are stale, a document without rows, a one-character kind, and
// one whose rows run past the end of the rows file; twenty lines a page break the documents.
#include "report_fixture.h"

#include "documents/document_records.h"
#include "shell/routine_table.h"
#include "tests/record_bytes.h"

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
                              {"000000130", {1000000.25, 12345678.9}},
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

}  // namespace
