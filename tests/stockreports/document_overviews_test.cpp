// The document selection, the overviews by cost centre and the archive listing, on the report
// fixture.
#include "document_selection_fixture.h"

#include "documents/document_records.h"
#include "framework/merge_sort.h"
#include "framework/shell_state.h"
#include "platform/io_error.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/archive_listing.h"
#include "stockreports/document_selection.h"
#include "tests/framework/sort_faults.h"
#include "tests/record_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Takes the work file's bytes as fixed-size records, in file order. The division drops a trailing
// partial record, and empty input gives no lines.
std::vector<tDocumentLine> Lines(const std::string& bytes) {
    std::vector<tDocumentLine> lines(bytes.size() / sizeof(tDocumentLine));
    std::memcpy(lines.data(), bytes.data(), lines.size() * sizeof(tDocumentLine));
    return lines;
}

// Names each line as document number/row number, such as "PR0001/1", in file order, so a
// comparison checks the sorting as well as the choice of lines. The row number is padded with
// blanks on the left, hence RemoveSpaces.
std::vector<std::string> DocNumbers(const std::string& bytes) {
    std::vector<std::string> numbers;
    for (const tDocumentLine& line : Lines(bytes)) numbers.push_back(line.DocNo.Get() + "/" + RemoveSpaces(line.RowNo.Get()));
    return numbers;
}

TEST(DocumentLineDeviation, ReceiptsCarryTheirRoundingOthersNothingAveragePricesThePrice) {
    struct Case {
        double Quantity, Price, Amount;
        char Kind;
        bool Average;
        double Expected;
    };
    // A receipt's deviation is quantity times price, rounded to hundredths, less the amount: 3 *
    // 0.835 = 2.505 gives 2.51, and 2.51 - 2.50 = 0.01. In the first case 3.999 rounds to 4.00 and
    // leaves nothing; unrounded it would give -0.001, which the tolerance of 1e-6 would catch.
    // Kind '3' gives 0 although 2.5 and -1 differ. With Average set the price comes back whatever
    // the kind.
    for (const Case& c : std::vector<Case>{
             {3, 1.333, 4.00, '1', false, 0.00},
             {3, 0.835, 2.50, '1', false, 0.01},
             {2, 5, 10, '2', false, 0},
             {1, 2.5, -1, '3', false, 0},
             {2, 5, 10, '2', true, 5},
             {3, 1.333, 4.00, '1', true, 1.333},
         }) {
        tDocRow row{};
        row.Quantity = c.Quantity;
        row.Price = c.Price;
        row.Amount = c.Amount;
        EXPECT_NEAR(DocumentLineDeviation(row, c.Kind, c.Average), c.Expected, 1e-6) << c.Quantity << " " << c.Kind;
    }
}

TEST(DocumentSelectionKey, EachOverviewOrdersByItsOwnFields) {
    tDocumentLine line{};
    line.Warehouse.Set("00001");
    line.ItemNo.Set("000000120");
    line.DocNo.Set("VY0002");
    line.RowNo.Set(" 1");
    line.CostCentre.Set("00020");
    line.MovementKind.Set("200");
    line.Job.Set("ZAK0100002");
    line.Designation.Set("**N-120********");
    struct Case {
        char Overview;
        bool List;
        std::string Key;
    };
    // Keys are the fields joined at full width, so comparing them as text sorts field by field,
    // and the blank in " 1" puts row 1 before row 10. In overview 2 the list flag moves the item
    // number behind the document and row. Overview 7 puts the fifth character of the job first,
    // ZAK0100002 becoming 1ZAK000002, then warehouse, item, kind and document, without the row.
    for (const Case& c : std::vector<Case>{
             {'1', false, "0002000001000000120VY0002 1"},
             {'2', false, "ZAK010000200001000000120VY0002 1"},
             {'2', true, "ZAK010000200001VY0002 1000000120"},
             {'3', false, "20000001000000120VY0002 1"},
             {'5', false, "**N-120********00001000000120VY0002 1"},
             {'7', false, "1ZAK00000200001000000120200VY0002"},
         })
        EXPECT_EQ(DocumentSelectionKey(line, c.Overview, c.List), c.Key) << c.Overview;
}

// Every mode's file, bounds as offered.
TEST_F(DocumentSelectionTest, EachModeWritesItsLinesInItsOrder) {
    struct Case {
        std::string Mode, Golden;
        std::function<void()> Answers;
        int Documents;
    };
    // Mode 5 reads the designations of the item selection; item 200 is not in it.
    std::vector<tStockItem> items = FixtureItems();
    items.erase(std::remove_if(items.begin(), items.end(), [](const tStockItem& i) { return i.ItemNo.Get() == "000000200"; }),
                items.end());
    // The item selection is written in order of warehouse, then item number.
    std::stable_sort(items.begin(), items.end(), [](const tStockItem& a, const tStockItem& b) {
        return a.Warehouse.Get() + a.ItemNo.Get() < b.Warehouse.Get() + b.ItemNo.Get();
    });
    WriteBytes(Start / "sk03v.wrk", Bytes(items));
    auto bounds = [&] { Ui().Key(vkEnter); };
    // The digit of the mode is the overview. V2 runs twice because its extra question, N or A,
    // chooses between the two orders of the key, each with its own expected file.
    for (const Case& c : std::vector<Case>{
             {"X1", "sk01_x1.wrk", bounds, 7},
             {"V2", "sk01_v2.wrk", [&] { Ui().Key(vkEnter).Key('N'); }, 3},
             {"V2", "sk01_v2_list.wrk", [&] { Ui().Key(vkEnter).Key('A'); }, 3},
             {" 3", "sk01_3.wrk", bounds, 7},
             {"P5", "sk01_p5.wrk", [&] { Ui().Key(vkEnter).Key(vkDown).Key('A', ssCtrl).Text("4").Key(vkEnter); }, 3},
             {" 7", "sk01_7.wrk", bounds, 7},
         }) {
        SCOPED_TRACE(c.Golden);
        // The keys are queued before the selection starts, since its windows read them while they
        // are open.
        c.Answers();
        std::string bytes = Select(c.Mode);
        // A key left over would land in the windows of the next case.
        EXPECT_TRUE(Ui().ScriptDone());
        EXPECT_EQ(gSelectedDocs, c.Documents);
        EXPECT_TRUE(fPVVK().DocumentsFound);
        ExpectGolden(bytes, c.Golden);
        if (c.Mode != "P5") continue;
        // The receipts by designation: item 200 left out, its document counted.
        std::vector<std::string> p5 = DocNumbers(bytes);
        EXPECT_EQ(p5.size(), 6u);
        EXPECT_EQ(std::count(p5.begin(), p5.end(), "PR0001/3"), 0);
    }
    // The A comes from the second V2 run; the three modes after it leave the stored answer alone.
    EXPECT_EQ(GetJobParam("SKZAK"), "A");
}

TEST_F(DocumentSelectionTest, KindsPickTheirDocuments) {
    struct Case {
        std::string Mode;
        std::vector<std::string> Kinds;
    };
    // The first character of the mode picks the kinds: V the issues (200), P the receipts (100), X
    // and a blank all three.
    for (const Case& c : std::vector<Case>{{"V1", {"200"}}, {"P1", {"100"}}, {"X1", {"100", "200", "300"}}, {" 3", {"100", "200", "300"}}}) {
        Ui().Key(vkEnter);
        std::vector<std::string> kinds;
        for (const tDocumentLine& line : Lines(Select(c.Mode))) kinds.push_back(line.MovementKind.Get());
        // The lines come in the order of the overview, with kinds mixed, and unique drops only
        // neighbouring duplicates, so the kinds are sorted first.
        std::sort(kinds.begin(), kinds.end());
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        EXPECT_EQ(kinds, c.Kinds) << c.Mode;
    }
}

// Range 004-006 without 005: 004 and 006 read; the default upper bound leaves out 010130, a
// cleared one sets no limit.
TEST_F(DocumentSelectionTest, ARangeWalksUpAndTheDatesBoundIt) {
    // The mode may carry a range of closings behind its two characters: "X1004006" is X1 from 004
    // to 006. Dates are kept as day, month, year, so the offered bound 311229 ends one day before
    // 010130.
    Ui().Key(vkEnter);
    std::string bytes = Select("X1004006");
    EXPECT_EQ(DocNumbers(bytes), (std::vector<std::string>{"PR0001/1"}));
    EXPECT_EQ(GetJobParam("SKDDO01"), "311229");
    // Three steps down from the first field reach the upper date; the blank typed over it clears
    // the bound.
    Ui().Key(vkDown).Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text(" ").Key(vkEnter);
    bytes = Select("X1004006");
    EXPECT_EQ(DocNumbers(bytes), (std::vector<std::string>{"PR0001/1", "VY0001/1"}));
    EXPECT_EQ(gSelectedDocs, 2);
    Ui().Key(vkEnter);
    EXPECT_EQ(Select("X1006004"), "");  // a range never wraps
    EXPECT_FALSE(fPVVK().DocumentsFound);
}

TEST_F(DocumentSelectionTest, ABadDateIsAskedAgainAndTheBoundsAreKept) {
    // Enter on the bad date brings the bounds back with the cursor on the first field, so the
    // second line of keys counts its steps from the top again.
    Ui().Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text("32.01.25").Key(vkEnter);
    Ui().Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text("06.01.25").Key(vkDown).Key('A', ssCtrl).Text("12.01.25").Key(vkEnter);
    std::string bytes = Select("X1");
    EXPECT_TRUE(Said("Chybný datum"_cp));
    EXPECT_EQ(gSelectedDocs, 3);  // 100125, 110125, 120125
    EXPECT_EQ(GetJobParam("SKDOD01"), "060125");
    EXPECT_EQ(GetJobParam("SKDDO01"), "120125");
    // F8 in the window sets the bounds back.
    TfPVVK& window = fPVVK();
    window.PrepareDocumentSelection();
    Ui().Key(vkF8).Key(vkEscape);
    window.ShowModal();
    window.Mode = "X1";
    // With AskBounds off, CloseList opens no bounds window, so no key is queued for one; the
    // selection runs on the stored bounds that F8 has just reset.
    window.AskBounds = false;
    window.CloseList();
    EXPECT_EQ(TrimRightBlanks(GetJobParam("SKDOD01")), "");
    EXPECT_EQ(GetJobParam("SKDDO01"), "311229");
}

TEST_F(DocumentSelectionTest, CriteriaRowsNarrowTheHeaders) {
    TfPVVK& window = fPVVK();
    window.PrepareDocumentSelection();
    // Cost centre 00010 in row 1, 00020 in row 3; text "výdej".
    Ui().Key(vkHome).Key(vkSpace).Key(vkTab).Key('A', ssCtrl).Text("00010").Key(vkF2);
    Ui().Key(vkDown).Key(vkDown).Key(vkSpace).Key(vkTab).Key('A', ssCtrl).Text("00020").Key(vkF2);
    Ui().Key(vkSpace).Key(vkTab).Key(vkTab).Key(vkTab).Key(vkTab).Key(vkTab).Key('A', ssCtrl).Text("výdej"_cp).Key(vkF2);
    // Escape leaves the criteria window; the Enter is for the bounds window that CloseList opens
    // later, as AskBounds is on.
    Ui().Key(vkEscape).Key(vkEnter);
    window.ShowModal();
    window.Mode = "X1";
    window.AskBounds = true;
    window.CloseList();
    // VY0003 stands first because overview 1 sorts by cost centre, warehouse and item before the
    // document number.
    EXPECT_EQ(DocNumbers(ReadBytes(Start / "sk01.wrk")), (std::vector<std::string>{"VY0003/1", "VY0001/1", "VY0002/1", "VY0002/2"}));
    ExpectGolden(ReadBytes(Data / "skpvvk01.dta"), "criteria_documents.dta");
}

TEST_F(DocumentSelectionTest, NothingFoundLeavesTheFileEmptyAndUnlocked) {
    Ui().Key(vkDown).Key('A', ssCtrl).Text("-5").Key(vkEnter);
    EXPECT_EQ(Select("X1"), "");
    EXPECT_TRUE(Said("Podle zadaných kritérií nenalezeny žádné doklady"_cp));
    EXPECT_FALSE(fPVVK().DocumentsFound);
    // The lock table names the file in capitals, and this search is case-sensitive.
    EXPECT_EQ(ReadBytes(Data / "FOT.tab").find("SK01.WRK"), std::string::npos);
}

// The disk fills while the sort spills its runs (runs of four lines, the work file turned into
// /dev/full once the first is written): the failure is told, and the selection leaves an empty
// file, no lock and nothing found, so no report follows.
TEST_F(DocumentSelectionTest, AFullDiskInTheSortEndsTheSelectionEmptyAndUnlocked) {
    // The hook runs after each spilled run, so the first run of four lines is written normally and
    // a later write meets the full disk.
    SetSortTestHooks(4, [](int32_t runs) {
        if (runs == 1) FillTheDiskUnderTheSortWorkFile();
    });
    Ui().Key(vkEnter);
    std::string bytes = Select("X1");
    // The hooks outlive the test, so they are put back before another sort runs in this process.
    SetSortTestHooks(0, {});
    EXPECT_EQ(bytes, "");
    // The number is derived from ENOSPC through the program's own mapping, padded to three places
    // as in the message.
    std::string failure = "Havárie - chyba "_cp + IntToStrW(ErrorNumberFromErrno(ENOSPC), 3) + " při třízení"_cp;
    EXPECT_TRUE(Said(failure)) << ::testing::PrintToString(Log.Log);
    EXPECT_FALSE(fPVVK().DocumentsFound);
    EXPECT_EQ(ReadBytes(Data / "FOT.tab").find("SK01.WRK"), std::string::npos);
    for (const auto& file : fs::directory_iterator(Start)) EXPECT_FALSE(file.path().filename().string().starts_with("SORT"));
}

TEST_F(DocumentSelectionTest, AHeaderWhoseRowsRunPastTheFileIsToldAndTheRunGoesOn) {
    std::string headers = ReadBytes(Data / "sk01h.dta");
    tDocHeader second;
    // The second header starts one record into the file; the message counts from one and calls it
    // record 2.
    std::memcpy(&second, headers.data() + sizeof second, sizeof second);
    second.RowCount = 400;
    std::memcpy(headers.data() + sizeof second, &second, sizeof second);
    WriteBytes(Data / "sk01h.dta", headers);
    Ui().Key(vkEnter);
    std::string bytes = Select("X1");
    EXPECT_TRUE(Said("Soubor sk01h.dta, věta 2: řádky mimo soubor řádků"_cp)) << ::testing::PrintToString(Log.Log);
    // The damaged document still counts among the seven.
    EXPECT_EQ(gSelectedDocs, 7);
    EXPECT_GT(Lines(bytes).size(), 13u);
}

}  // namespace
