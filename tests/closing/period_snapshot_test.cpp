/*
 * Runs PrepareClosingSnapshot over small made-up warehouses and checks the files and flags it
 * leaves. The fixture writes an item file, headers and rows; a call then takes the documents
 * flagged "V" or "X" back out of the items, giving sk03.uzv, and writes the others to the journal
 * sksa1.wrk. The outcome also shows in gPeriodDataReady and gClosingRun, which the tests set
 * before a call and read after it. The later tests cover refusals, a rows file cut short and the
 * question about pending sales issues. Expected figures are worked out here from the same item and
 * document lists, so those lists and the indexes into them must change together.
 */
#include "closing/period_snapshot.h"

#include "closing_fixture.h"
#include "framework/shell_state.h"
#include "platform/io_error.h"
#include "platform/ui/headless.h"
#include "runtime/protocol.h"

namespace {

// Two warehouses of six sorted items each and two items appended since the last sort.
std::vector<tStockItem> SnapshotItems() {
    // Positions matter to the tests: 0 to 5 are warehouse 00001, 6 to 11 warehouse 00002, 12 and
    // 13 the appended items. Item n holds 10 * n at 2 each, so index 2 is item 000000003 with
    // quantity 30 and value 60.
    std::vector<tStockItem> items;
    for (const char* warehouse : {"00001", "00002"})
        for (int n = 1; n <= 6; ++n)
            items.push_back(ValuedItem(warehouse, "00000000" + std::to_string(n), "Item", 10 * n, 2));
    // Both belong to warehouse 00001 but stand after 00002, and 9 stands before 7, so a search
    // relying on key order over the whole file would miss them.
    items.push_back(ValuedItem("00001", "000000009", "Tail", 20, 2));
    items.push_back(ValuedItem("00001", "000000007", "Tail", 1, 2));
    return items;
}

// An ordinary receipt and an issue handed to accounting, a "V" receipt of 5 on a tail item, an
// "X" issue of 3, a "V" revaluation, a receipt with outside number DL 7 ("D" as second flag),
// and a zero document.
std::vector<tTestDocument> SnapshotDocuments() {
    // Each document has one row, so document d owns record d of the rows file. Tests alter [2] and
    // [3], the excluded receipt and issue, by index, and one cuts the rows file by record count; a
    // document or row put in earlier would shift all of these.
    return {
        {"00001", "00050", "100", "PR0001", "020124", " ", 100, {Row("000000001", 10, 10, 100)}},
        {"00001", "00060", "200", "VY0001", "030124", "U", 5, {Row("000000002", 1, 5, 5)}},
        {"00001", "00050", "100", "PR0002", "040124", "V", 50, {Row("000000009", 5, 10, 50)}},
        {"00001", "00060", "200", "VY0002", "050124", "X", 6, {Row("000000003", 3, 2, 6)}},
        {"00001", "00000", "300", "PC0001", "060124", "V", 7, {Row("000000004", 0, 3, 7)}},
        {"00002", "00077", "101", "PR0003", "070124", " D", 12.5, {Row("000000001", 1, 12.5, 12.5)}, "DL 7"},
        {"00002", "00060", "200", "VY0003", "080124", " ", 0, {Row("000000002", 0, 0, 0)}},
    };
}

class PeriodSnapshotTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        WriteItems(SnapshotItems());
        SetJob("SK03", "2");
        WriteDocuments(SnapshotDocuments());
    }
    // The items as the back-out must leave them: the receipt taken out of the tail item, the
    // issue put back, the revaluation ignored.
    std::string ExpectedSnapshot() {
        std::vector<tStockItem> items = SnapshotItems();
        // The receipt PR0002 brought 5 for 50: 20 - 5 = 15 and 40 - 50 = -10. The value may fall
        // below zero and is kept so, not clamped.
        items[12].Quantity = 15.0;
        items[12].Value = 40.0 - 50.0;
        // The issue VY0002 took 3 for 6: 30 + 3 = 33 and 60 + 6 = 66. The revaluation PC0001 also
        // names an item, index 3, which stays at its starting figures.
        items[2].Quantity = 33.0;
        items[2].Value = 60.0 + 6.0;
        return ItemsBytes(items);
    }
};

// The snapshot must come out the same whether or not a closing is being run, and a successful call
// leaves gClosingRun as it found it.
TEST_F(PeriodSnapshotTest, ExcludedDocumentsAreBackedOutAndIncludedOnesJournalled) {
    for (bool closingRun : {false, true}) {
        gClosingRun = closingRun;
        // Without this the second pass could succeed on the file left by the first.
        std::filesystem::remove(folder / "sk03.uzv");
        EXPECT_TRUE(PrepareClosingSnapshot("sk03.dta"));
        EXPECT_TRUE(gPeriodDataReady);
        EXPECT_EQ(gClosingRun, closingRun);
        EXPECT_EQ(Local("sk03.uzv"), ExpectedSnapshot());
        EXPECT_FALSE(LocalExists("sk03.wrk"));
        EXPECT_EQ(Job("SKCUZ"), "005");
    }
    std::vector<tClosingJournalLine> lines = RecordsOf<tClosingJournalLine>(Local("sksa1.wrk"));
    // Two calls have been made by now, so three lines also show that the journal is written anew
    // each time and not appended to. The assertion stops the test here because the lines are
    // indexed below.
    ASSERT_EQ(lines.size(), 3u) << "the zero document has no line, excluded ones none";
    EXPECT_EQ(lines[0].Text.Get(), Padded("DP 100 Text PR0001", 30));
    EXPECT_EQ(lines[0].Centre1.Get() + lines[0].Centre2.Get(), "0000100050") << "a receipt: warehouse first";
    EXPECT_EQ(lines[0].Job1.Get(), "ZAK1                ");
    EXPECT_EQ(int64_t{lines[0].Amount}, 1'000'000);
    EXPECT_EQ(lines[0].DocNo.Get(), "000000000PR0001");
    EXPECT_EQ(lines[1].Centre1.Get() + lines[1].Centre2.Get(), "0006000001") << "an issue: cost centre first";
    // The outside number DL 7 takes the place of PR0003, its blank filled with a zero.
    EXPECT_EQ(lines[2].DocNo.Get(), "00000DL07000000");
    EXPECT_EQ(int64_t{lines[2].Amount}, 125'000);
    EXPECT_EQ(lines[2].Date.Get(), "070124");
    std::string bytes = Local("sksa1.wrk");
    // The third record in raw bytes, at 2 * 149. Texts are stored behind a length byte, so 3 + 7 +
    // 3 bytes make the 13 compared here; the last piece starts at 143 and its 6 bytes end exactly
    // at the record's 149.
    EXPECT_EQ(bytes.substr(2 * 149, 13), Hex("02 \"PV\" 06 \"000000\" 02 \"00\""));
    EXPECT_EQ(bytes.substr(2 * 149 + 44, 7), Hex("06 \"RAVORO\""));
    EXPECT_EQ(bytes.substr(2 * 149 + 143, 6), Hex("04 \"0000\" 01"));
}

// Many excluded rows over an item file of several thousand records, sorted or with an unsorted
// tail item, the first, the last and the tail item among them, items named again and again in
// the documents' order: each item ends as if its rows had been taken out one by one, every sum
// rounded as the field keeps it.
TEST_F(PeriodSnapshotTest, ManyRowsAreTakenOutOfEachItemInTheirDocumentsOrder) {
    for (bool tail : {true, false}) {
        SCOPED_TRACE(tail ? "an item appended" : "sorted items");
        std::vector<tStockItem> items;
        for (int n = 1; n <= 9000; ++n) {
            // Adding 1000000000 and dropping the leading 1 pads to nine digits: n = 42 gives
            // "000000042".
            std::string number = std::to_string(1000000000 + n).substr(1);
            items.push_back(ValuedItem("00001", number, "Item", n % 7 + 0.1, 1.0 / 3));
        }
        // The lowest number of all is put last, so it is out of key order.
        if (tail) items.push_back(ValuedItem("00001", "000000000", "Tail", 5, 0.7));
        WriteItems(items);
        // With the first, runs of 4096 records end at 4096 and 8192.
        const int edges[] = {0, 8999, tail ? 9000 : 1, 4095, 4096, 8191, 8192};
        std::vector<int> picks;
        // Every third pick is an edge, the others are scattered by the multiplier. As 3 and 7
        // share no factor, all seven edges come up: n = 0, 3, 6, 9 take edges 0, 3, 6, 2, and each
        // returns about 19 times in the 400 picks.
        for (int n = 0; n < 400; ++n) picks.push_back(n % 3 ? n * 7919 % static_cast<int>(items.size()) : edges[n % 7]);
        std::vector<tTestDocument> documents;
        std::vector<tStockItem> expected = items;
        // 400 picks at five rows each make 80 excluded documents, taking turns as receipt, issue
        // and revaluation.
        for (std::size_t d = 0; d * 5 < picks.size(); ++d) {
            const char* kind = d % 3 == 0 ? "100" : d % 3 == 1 ? "200" : "300";
            double sign = d % 3 == 0 ? -1 : 1;
            tTestDocument document{"00001", "00050", kind, "PR" + std::to_string(1000 + d), "020124", d % 4 ? "V" : "X", 1, {}};
            for (std::size_t k = d * 5; k < std::min(picks.size(), d * 5 + 5); ++k) {
                tStockItem& item = expected[static_cast<std::size_t>(picks[k])];
                double quantity = (k % 11 + 1) / 3.0, amount = (k % 13 + 1) / 7.0;
                document.Rows.push_back(Row(item.ItemNo.Get(), quantity, 1, amount));
                // A revaluation's row goes into the document but must leave the item alone.
                if (d % 3 == 2) continue;
                // The row's figure is rounded by Real6 and the sum again when stored. Adding up an
                // item's rows first and applying them once could differ in the last digits, and
                // the files are compared byte for byte.
                item.Quantity = double(item.Quantity) + sign * double(Real6(quantity));
                item.Value = double(item.Value) + sign * double(Real6(amount));
            }
            documents.push_back(document);
            // An ordinary receipt after each excluded document keeps the excluded rows from lying
            // in one unbroken stretch; backing it out as well would spoil item 000000001.
            documents.push_back({"00001", "00050", "100", "PR0001", "020124", " ", 1, {Row("000000001", 1, 1, 1)}});
        }
        WriteDocuments(documents);
        gClosingRun = true;
        EXPECT_TRUE(PrepareClosingSnapshot("sk03.dta"));
        EXPECT_TRUE(Local("sk03.uzv") == ItemsBytes(expected));
        // Guards against a test that passes because nothing was changed.
        EXPECT_NE(ItemsBytes(expected), ItemsBytes(items));
    }
}

// The selection holds only item 000000003. The excluded receipt names 000000009, which is not in
// it, yet the call succeeds and still puts the issue back: 30 + 3 = 33.
TEST_F(PeriodSnapshotTest, AnItemSelectionPassesOverItemsItLacks) {
    WriteLocal("sk03v.wrk", ItemsBytes({SnapshotItems()[2]}));
    EXPECT_TRUE(PrepareClosingSnapshot("=sk03v.wrk"));
    std::vector<tStockItem> items = RecordsOf<tStockItem>(Local("sk03.uzv"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(double(items[0].Quantity), 33.0);
}

// With the flags cleared all seven documents count, and all but the zero one give a journal line,
// the revaluation included.
TEST_F(PeriodSnapshotTest, WithoutExclusionsTheItemFileIsCopied) {
    std::vector<tTestDocument> documents = SnapshotDocuments();
    for (tTestDocument& d : documents) d.Flags = " ";
    WriteDocuments(documents);
    EXPECT_TRUE(PrepareClosingSnapshot("sk03.dta"));
    EXPECT_EQ(Local("sk03.uzv"), ReadBytes("sk03.dta"));
    EXPECT_EQ(RecordsOf<tClosingJournalLine>(Local("sksa1.wrk")).size(), 6u);
}

// A refusal must undo what the caller could go on to use: both flags fall and the current item
// file returns to sk03.dta, while the earlier snapshot stays untouched and no work file remains.
TEST_F(PeriodSnapshotTest, AMissingItemRefusesTheClosingAndKeepsTheSnapshot) {
    std::vector<tTestDocument> documents = SnapshotDocuments();
    documents[2].Rows[0].ItemNo.Set("000000008");
    documents[3].Rows[0].ItemNo.Set("000000007");  // missing too: later, though first by key
    WriteDocuments(documents);
    WriteLocal("sk03.uzv", "previous");
    gClosingRun = true;
    gCurrentItemFile = "=skM3.wrk";
    EXPECT_FALSE(PrepareClosingSnapshot("sk03.dta"));
    EXPECT_TRUE(Logged("Položka 000000008 ze skladu 00001 nenalezena, Doklad: PR0002"_cp));
    EXPECT_FALSE(Logged("Položka 000000007 ze skladu 00001 nenalezena, Doklad: VY0002"_cp));
    EXPECT_FALSE(gClosingRun);
    EXPECT_FALSE(gPeriodDataReady);
    EXPECT_EQ(gCurrentItemFile, "sk03.dta");
    EXPECT_EQ(Local("sk03.uzv"), "previous");
    EXPECT_FALSE(LocalExists("sk03.wrk"));
    EXPECT_EQ(Job("SKCUZ"), "005") << "written after every back-out";
}

// Rows of an excluded document that the rows file lacks: the read's error, but the refusal of a
// missing item among the rows before comes first.
TEST_F(PeriodSnapshotTest, AnExcludedDocumentsMissingRowRaisesAfterTheRowsBefore) {
    for (const std::string firstItem : {"000000009", "000000008"}) {
        SCOPED_TRACE(firstItem);
        std::vector<tTestDocument> documents = SnapshotDocuments();
        documents[2].Rows = {Row(firstItem, 5, 10, 50), Row("000000009", 1, 10, 10)};
        WriteDocuments(documents);
        // Three records keep the rows of the first two documents and the first row of PR0002; its
        // second row is the one past the end.
        std::filesystem::resize_file(Data("sk01r.dta"), 3 * sizeof(tDocRow));
        gClosingRun = true;
        try {
            EXPECT_FALSE(PrepareClosingSnapshot("sk03.dta"));
            // Reached only if the call returned, which is right just for the missing item; the
            // handler below makes the opposite check, so each pass proves which way the call
            // ended.
            EXPECT_EQ(firstItem, "000000008");
            EXPECT_TRUE(Logged("Položka 000000008 ze skladu 00001 nenalezena, Doklad: PR0002"_cp));
        } catch (const tIoError& error) {
            EXPECT_EQ(firstItem, "000000009");
            EXPECT_EQ(error.Code, kErrReadPastEnd);
            EXPECT_STREQ(error.what(), "read past the end of sk01r.dta");
        }
    }
}

TEST_F(PeriodSnapshotTest, RefusalsLeaveTheFlagsFalse) {
    struct tCase {
        std::string Name;
        std::function<void()> Arrange;
        bool ClosingRun;
        std::vector<std::string> Messages;
    };
    auto allExcluded = [this] {
        std::vector<tTestDocument> documents = SnapshotDocuments();
        for (tTestDocument& d : documents) d.Flags = "V";
        WriteDocuments(documents);
    };
    auto accountingPending = [this] {
        tWarehouseState state = ReadState();
        state.AccountingPending.Set("U ");
        WriteState(state);
    };
    std::vector<tCase> cases = {
        {"all excluded", allExcluded, false, {"Žádné doklady pro zpracování - vše vyřazeno z uzávěrky"_cp}},
        {"no headers", [this] { WriteBytes("sk01h.dta", ""); }, false, {"Žádný pohyb ve skladech"_cp}},
        {"accounting pending", accountingPending, true,
         {"Pohyby ve skladech nejsou ještě zapsány do účetnictví"_cp, "Proto zatím nelze dělat Uzávěrku skladů"_cp}},
        {"closing interrupted", [this] { SetJob("SKUZ", "A"); }, false, {"Opakovaní skladové uzávěrky po přerušení"_cp}},
    };
    for (const tCase& c : cases) {
        // Every case needs fresh files, so the fixture is set up and torn down by hand within the
        // one test. The log is emptied too, or a message from an earlier case could satisfy this
        // one.
        SetUp();
        log.Log.clear();
        c.Arrange();
        gClosingRun = c.ClosingRun;
        // Raised beforehand so that the false checked below must come from the call.
        gPeriodDataReady = true;
        EXPECT_FALSE(PrepareClosingSnapshot("sk03.dta")) << c.Name;
        EXPECT_FALSE(gPeriodDataReady) << c.Name;
        EXPECT_FALSE(gClosingRun) << c.Name;
        for (const std::string& message : c.Messages) EXPECT_TRUE(Logged(message)) << c.Name;
        EXPECT_FALSE(LocalExists("sk03.uzv")) << c.Name;
        TearDown();
    }
    // The loop ended with a TearDown; this gives the framework's own TearDown a fixture to take
    // down.
    SetUp();
}

// The same pending state refuses a closing run in the test above; here gCashBookMode alone lets it
// through.
TEST_F(PeriodSnapshotTest, AccountingPendingDoesNotStopACashBookFirm) {
    tWarehouseState state = ReadState();
    state.AccountingPending.Set("U ");
    WriteState(state);
    gCashBookMode = true;
    gClosingRun = true;
    EXPECT_TRUE(PrepareClosingSnapshot("sk03.dta"));
    EXPECT_TRUE(gClosingRun);
}

// Keys are queued before the call that will ask. Esc continues, Enter on the first choice refuses,
// and the third choice continues after deleting skvy.dta and noting it in the protocol.
TEST_F(PeriodSnapshotTest, PendingSalesIssuesAreAskedAboutFromTwoBytesOn) {
    tHeadless ui;
    gClosingRun = true;
    WriteBytes("skvy.dta", "x");
    EXPECT_TRUE(PrepareClosingSnapshot("sk03.dta")) << "one byte asks nothing";

    WriteBytes("skvy.dta", "xy");
    ui.Key(vkEscape);
    EXPECT_TRUE(PrepareClosingSnapshot("sk03.dta")) << "Esc goes on";
    ui.Key(vkEnter);
    EXPECT_FALSE(PrepareClosingSnapshot("sk03.dta"));
    EXPECT_FALSE(gClosingRun);

    // The refusal just before cleared the flag, so it is raised again to make the last call a
    // closing run too.
    gClosingRun = true;
    ui.Key(vkDown).Key(vkDown).Key(vkEnter);
    EXPECT_TRUE(PrepareClosingSnapshot("sk03.dta"));
    EXPECT_FALSE(std::filesystem::exists(Data("skvy.dta")));
    EXPECT_NE(ReadBytes("PROTOKOL.PRT").find("SK34 VER 24.7.06 vydeje z fakt. vymazany"), std::string::npos);
}

}  // namespace
