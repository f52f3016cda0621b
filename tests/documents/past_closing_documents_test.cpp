// Documents added to a past closing through its list: the work copies of closing 005, F4 and
// the posting, the copies and the storno, the refusals.
#include "documents/document_copies.h"
#include "documents/document_register.h"
#include "documents/past_closing_files.h"
#include "documents/past_closing_items.h"
#include "entry_fixture.h"
#include "framework/shell_state.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Closing 005 of the entry fixture's warehouse: receipt PR0007 (sequence 7, rows 1..2) and
// issue VY0003 of 250 into warehouse 00002 (sequence 8, row 3); its state at fixed prices.
class PastClosingDocumentsTest : public tEntryTest {
protected:
    // With 006 as the current closing, 005 is a past one. The archive is written after the base
    // fixture is set up and starts at fixed prices; a test wanting average prices writes it again.
    void SetUp() override {
        tEntryTest::SetUp();
        gCurrentClosingNo = gSelectedClosingNo = "006";
        WriteArchive(false);
    }
    // The posting hook outlives the test and may hold references to its local variables, so it is
    // removed before anything else is torn down.
    void TearDown() override {
        SetPostingHook({});
        tEntryTest::TearDown();
    }
    // The flag reaches only the state; the items and documents are the same under both price
    // methods. The counts in the state must agree with the two headers and three rows written
    // below.
    void WriteArchive(bool averagePrices) {
        std::vector<tStockItem> items = Items();
        items.push_back(Item("000000456", "Matice", 6, 5, 30));
        items.erase(items.begin() + 1);
        // Warehouse 00002 holds item 000000123 but not 000000456, which the transfer VY0003 sends
        // there. A receipt made from that transfer therefore has to create the item.
        tStockItem other = Item("000000123", "Šroub M8"_cp, 1, 12.5, 12.5);
        other.Warehouse.Set("00002");
        items.push_back(other);
        WriteItems(items, "skn3.005");
        tWarehouseState state = EntryState(averagePrices);
        state.RowCount = 3;
        state.DocCount = 2;
        state.LastReceiptNo.Set("PR0007");
        state.LastIssueNo.Set("VY0003");
        state.ClosingNo.Set("005");
        WriteBytes("sk02.005", BytesOf(state));
        tDocHeader receipt = TestHeader("101", "PR0007", "100624", 50);
        receipt.CostCentre.Set("00001");
        receipt.RowCount = 2;
        receipt.Seq = 7;
        tDocHeader transfer = TestHeader("250", "VY0003", "200624", 25);
        // FirstRow counts the rows standing before the document: the receipt has two, so the
        // transfer starts at 2. Rows are tied to their header by the sequence, 7 or 8, which here
        // is not the header's position in the file.
        transfer.FirstRow = 2;
        transfer.RowCount = 1;
        transfer.Seq = 8;
        WriteBytes("skn1h.005", BytesOf(receipt) + BytesOf(transfer));
        WriteBytes("skn1r.005", BytesOf(std::vector<tDocRow>{TestDocRow(7, "101", "000000123", 2, 12.5, 25),
                                                             TestDocRow(7, "101", "000000456", 5, 5, 25),
                                                             TestDocRow(8, "250", "000000456", 5, 5, 25)}));
    }
    // The first character of the work file constants is not part of the name on disk, so it is
    // dropped before the name is joined to the test folder. The global ReadBytes is called because
    // it takes a full path.
    std::string Work(const std::string& name) const {
        return ::ReadBytes(folder / name.substr(1));
    }
    std::vector<tDocHeader> WorkHeaders() { return RecordsOf<tDocHeader>(Work(kPastHeadersFile)); }
    std::vector<tDocRow> WorkRows() { return RecordsOf<tDocRow>(Work(kPastRowsFile)); }
    std::vector<tStockItem> WorkItems() { return RecordsOf<tStockItem>(Work(kPastItemsFile)); }
    tWarehouseState WorkState() { return RecordsOf<tWarehouseState>(Work(kPastStateFile)).at(0); }
    // The file is read again on each call, so the result shows what has been written so far. An
    // absent item comes back blank, with no error; check its number first where zero amounts are
    // expected.
    tStockItem WorkItem(const std::string& warehouse, const std::string& number) {
        for (const tStockItem& item : WorkItems())
            if (item.Warehouse.Get() == warehouse && item.ItemNo.Get() == number) return item;
        return BlankStockItem(false);
    }
    // The order is items, headers, rows, state. A test that joins the work copies for comparison
    // must keep the same order.
    std::string Archive() {
        return ReadBytes("skn3.005") + ReadBytes("skn1h.005") + ReadBytes("skn1r.005") + ReadBytes("sk02.005");
    }
    std::string OpenPeriod() {
        return ReadBytes("sk03.dta") + ReadBytes("sk01h.dta") + ReadBytes("sk01r.dta") + ReadBytes("sk02.dta");
    }
    // Fields 1 and 2 are left through the cost-centre list, which Enter takes.
    static void EnterHeader(tHeadless& ui, const std::string& kind) {
        // After the kind, the next Down accepts the proposed number, and 00.00.00 stands for the
        // working date. The last three Downs leave the text, the job and the outside number, which
        // opens the rows.
        for (const char* centre : {"1", "1"}) Type(ui, centre).Key(vkDown).Key(vkEnter);
        Type(ui, kind).Key(vkDown);
        ui.Key(vkDown);
        Type(ui, "00.00.00").Key(vkDown);
        ui.Key(vkDown).Key(vkDown).Key(vkDown);
    }
    // Esc leaves the rows and F2 takes the choice offered first, which writes the document. A Down
    // in between would choose not to write it.
    static void Post(tHeadless& ui) { ui.Key(vkEscape).Key(vkF2); }
};

// The keys are queued first and played only when RunPastClosingDocuments opens the list, so what a
// Do block captures belongs to that point of the script.
TEST_F(PastClosingDocumentsTest, AReceiptAddedByF4GoesIntoTheCopiesOnly) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    std::string archive = Archive(), openPeriod = OpenPeriod();
    std::string caption, copiesWhenOpen;
    std::vector<std::string> markers;
    // The switch is read at the moment a row is appended, because a value set and cleared again
    // during the posting could not be seen after the run.
    SetPostingHook([&](tPostingPoint point, int) {
        if (point == tPostingPoint::RowAppended) markers.push_back(Job("PV-ZAPIS"));
    });
    ui.Do([&] {
        caption = fPVHSM().Caption;
        // Taken before F4, while the copies must still equal the archive byte for byte; the
        // posting changes them later.
        copiesWhenOpen = Work(kPastItemsFile) + Work(kPastHeadersFile) + Work(kPastRowsFile) + Work(kPastStateFile);
    });
    ui.Key(vkF4);
    EnterHeader(ui, "101");
    EnterRow(ui, "123", {"3", "10"});
    Post(ui);
    ui.Key(vkEscape);

    ASSERT_TRUE(RunPastClosingDocuments("005"));
    EXPECT_TRUE(ui.ScriptDone()) << Warnings();
    EXPECT_EQ(caption, "Opravy hlaviček P-V     Oceňování:   předem stanovené ceny   "_cp);
    EXPECT_EQ(copiesWhenOpen, archive);

    std::vector<tDocHeader> headers = WorkHeaders();
    ASSERT_EQ(headers.size(), 3u) << Warnings();
    EXPECT_EQ(headers[2].DocNo.Get(), "PR0008");
    // The new sequence follows the last header's 8 and not the number of headers, while FirstRow 3
    // is the number of rows already there.
    EXPECT_EQ(int(headers[2].Seq), 9);
    EXPECT_EQ(int(headers[2].FirstRow), 3);
    EXPECT_EQ(int(headers[2].RowCount), 1);
    std::vector<tDocRow> rows = WorkRows();
    ASSERT_EQ(rows.size(), 4u);
    // The row keeps the typed price 10, but its amount is 3 times the item's fixed price 12.5,
    // which is 37.5.
    EXPECT_EQ(BytesOf(rows[3]), BytesOf(TestDocRow(9, "101", "000000123", 3, 10, 37.5)));
    tStockItem item = WorkItem("00001", "000000123");
    // The item had 10 pieces worth 125; the receipt adds 3 and 37.5.
    EXPECT_DOUBLE_EQ(item.Quantity, 13);
    EXPECT_DOUBLE_EQ(item.Value, 162.5);
    EXPECT_EQ(item.MovedFlag.Get(), "A");
    EXPECT_DOUBLE_EQ(item.PendingReceipt, 0);
    tWarehouseState state = WorkState();
    EXPECT_EQ(int(state.DocCount), 3);
    EXPECT_EQ(int(state.RowCount), 4);
    EXPECT_EQ(state.LastReceiptNo.Get() + state.LastReceiptDate.Get(), "PR0008150124");
    EXPECT_EQ(state.AccountingPending.Get(), "U ");
    EXPECT_DOUBLE_EQ(state.ReceiptCounter[0], 8);

    EXPECT_EQ(markers, std::vector<std::string>{""});
    // The archive and the open period must both be unchanged, since the posting belongs to the
    // work copies alone.
    EXPECT_EQ(Archive(), archive);
    EXPECT_EQ(OpenPeriod(), openPeriod);
    EXPECT_FALSE(std::filesystem::exists(Data("skmon.dta")));
    // The item file in use has to be the open period's again after the list closes, or later work
    // would go on reading the closing's copy.
    EXPECT_EQ(gCurrentItemFile, "sk03.dta");
    EXPECT_FALSE(std::filesystem::exists(folder / "skrM.wrk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "skhM.wrk"));
}

// F8 twice on receipt PR0007: the second storno is warned about and built all the same.
TEST_F(PastClosingDocumentsTest, AStornoTwiceWarnsAndPostsBoth) {
    // The closing's items of warehouse 00001 were received last by PR0007.
    std::vector<tStockItem> archived = RecordsOf<tStockItem>(ReadBytes("skn3.005"));
    // The last receipt is set to the date of PR0007, so that its storno takes away the very
    // document the date came from.
    for (tStockItem& item : archived)
        if (item.Warehouse.Get() == "00001") item.LastReceipt.Set("100624");
    WriteBytes("skn3.005", BytesOf(archived));
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    // The storno starts on the centre, as its warehouse field is closed; that is why only one
    // centre is taken through the list here, where EnterHeader takes two.
    auto storno = [&ui] {
        ui.Key(vkF8);
        ui.Key(vkDown).Key(vkEnter);  // the centre, through the cost-centre list
        for (int i = 0; i < 7; ++i) ui.Key(vkDown);
        Post(ui);
    };
    // The list opens on its last document, so one Up reaches PR0007. After the first storno a
    // third header stands at the end, and two Ups are needed.
    ui.Key(vkUp);
    storno();
    ui.Key(vkUp).Key(vkUp);
    storno();
    ui.Key(vkEscape);
    ASSERT_TRUE(RunPastClosingDocuments("005"));
    EXPECT_TRUE(ui.ScriptDone()) << Warnings();

    EXPECT_TRUE(Logged("Doklad už byl stornován"_cp));
    // The longer message begins with the same words, so its absence has to be checked separately.
    EXPECT_FALSE(Logged("Doklad už byl stornován nebo"_cp));
    std::vector<tDocHeader> headers = WorkHeaders();
    ASSERT_EQ(headers.size(), 4u) << Warnings();
    EXPECT_EQ(headers[0].Indicator.Get(), "  S");
    EXPECT_EQ(headers[2].Text.Get(), "STORNO PŘÍJ. PR0007 "_cp);
    EXPECT_EQ(headers[2].DocNo.Get(), "PR0008");
    EXPECT_EQ(headers[3].DocNo.Get(), "PR0009");
    // Three rows were archived and the first storno added two, so the second begins after five and
    // the file ends with seven.
    EXPECT_EQ(int(headers[3].FirstRow), 5);
    EXPECT_EQ(WorkRows().size(), 7u);
    // PR0007 brought 2 pieces for 25. Taken back twice, 10 pieces and 125 become 6 and 75.
    EXPECT_DOUBLE_EQ(WorkItem("00001", "000000123").Quantity, 6);
    EXPECT_DOUBLE_EQ(WorkItem("00001", "000000123").Value, 75);
    // From 6 pieces, 5 are taken twice. At fixed prices the stock may go below zero, unlike at
    // average prices.
    EXPECT_DOUBLE_EQ(WorkItem("00001", "000000456").Quantity, -4);
    EXPECT_EQ(WorkState().LastReceiptNo.Get(), "PR0009");
    // PR0007 stornoed stands no more, and the closing holds no other receipt of its items.
    EXPECT_EQ(WorkItem("00001", "000000123").LastReceipt.Get(), "      ");
    EXPECT_EQ(WorkItem("00001", "000000456").LastReceipt.Get(), "      ");
    // The date of VY0003 stays, as the storno of a receipt touches no issue.
    EXPECT_EQ(WorkItem("00001", "000000456").LastIssue.Get(), "200624");
}

// F6 on the transfer issue as a receipt "150", and F7 on it, prepared in the copies.
TEST_F(PastClosingDocumentsTest, ACopyOfTheTransferIssue) {
    // No window runs here, so the test itself makes the copies and points gCurrentItemFile at them
    // before a document is prepared.
    ASSERT_TRUE(CopyClosingIntoWorkFiles("005"));
    gCurrentItemFile = kPastItemsFile;
    // The 2 is the document's position counted from one, that is VY0003. The receipt goes to the
    // transfer's target warehouse 00002 and keeps the issue's number.
    tPreparedCopy receipt = PrepareDocumentCopy(2, tCopyKind::Receipt150, tDocumentPolicy{true});
    ASSERT_TRUE(receipt.Prepared) << Warnings();
    EXPECT_EQ(receipt.Header.Warehouse.Get() + receipt.Header.MovementKind.Get() + receipt.Header.DocNo.Get(),
              "00002150VY0003");
    // The item is created with nothing in stock and no receipt date: the copy is only prepared,
    // and the 5 pieces wait in the rows work file.
    tStockItem created = WorkItem("00002", "000000456");
    ASSERT_EQ(created.ItemNo.Get(), "000000456");
    EXPECT_DOUBLE_EQ(created.Quantity, 0);
    EXPECT_DOUBLE_EQ(created.Value, 0);
    EXPECT_EQ(created.LastReceipt.Get(), "      ");
    std::vector<tEditRow> rows = RecordsOf<tEditRow>(Work(kPastRowsWork));
    EXPECT_EQ(rows.at(0).ItemNo.Get(), "000000456");
    EXPECT_DOUBLE_EQ(rows.at(0).Quantity, 5);

    // The opposite of an issue is a receipt of kind 100. Unlike the 150 it takes the next number
    // of the closing's receipt series, PR0008 after PR0007.
    tPreparedCopy opposite = PrepareDocumentCopy(2, tCopyKind::OppositeKind, tDocumentPolicy{true});
    ASSERT_TRUE(opposite.Prepared);
    EXPECT_EQ(opposite.Header.MovementKind.Get() + opposite.Header.DocNo.Get(), "100PR0008");
    EXPECT_FALSE(std::filesystem::exists(Data("skmon.dta")));
    EXPECT_FALSE(std::filesystem::exists(Data("skh01.dta")));
}

// What the windows refuse: a revaluation, and an issue below the stock at average prices, whose
// row is edited again.
TEST_F(PastClosingDocumentsTest, RefusalsOfTheWindows) {
    // Replaces the archive from SetUp, because the refusal to issue below the stock depends on
    // average prices.
    WriteArchive(true);
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    // The first F4 tries the revaluation, which stops at the kind, so Esc leaves the header. The
    // second F4 enters an issue that gets as far as its row.
    ui.Key(vkF4);
    for (const char* centre : {"1", "1"}) Type(ui, centre).Key(vkDown).Key(vkEnter);
    Type(ui, "301").Key(vkDown);
    ui.Key(vkEscape);
    ui.Key(vkF4);
    EnterHeader(ui, "201");
    ui.Key(vkEnter);
    Type(ui, "123").Key(vkDown);
    Type(ui, "11").Key(vkDown);
    // Issuing 11 of the 10 pieces would leave one missing, shown with the minus sign behind the
    // number. The check runs inside the script, before the keys that abandon the row.
    ui.Do([&] { EXPECT_TRUE(Logged("Výdej do mínusu      1.00- ks  "_cp)) << Warnings(); });
    ui.Key(vkEscape).Key(vkEscape);
    ui.Key(vkEscape);
    ASSERT_TRUE(RunPastClosingDocuments("005"));
    EXPECT_TRUE(ui.ScriptDone()) << Warnings();
    EXPECT_TRUE(Logged("V minulé uzávěrce nelze přeceňovat"_cp));
    EXPECT_EQ(WorkHeaders().size(), 2u);
    EXPECT_DOUBLE_EQ(WorkItem("00001", "000000123").Quantity, 10);
}

// F3 in the list looks at the number, the job, the text and the outside number, without
// accents or case; in the rows editor at the item number alone. Each search starts after the
// current line and wraps; a text found nowhere leaves the line.
TEST_F(PastClosingDocumentsTest, TheSearchLooksAtTheDocumentsOwnTexts) {
    // The accents in the text are there to be ignored by the search; the job and the outside
    // number give the second document texts of its own.
    std::vector<tDocHeader> headers = RecordsOf<tDocHeader>(ReadBytes("skn1h.005"));
    headers[0].Text.Set("Dodávka šroubů      "_cp);
    headers[1].Job.Set("ZAK42     ");
    headers[1].OutsideDocNo.Set("DL-9      ");
    WriteBytes("skn1h.005", BytesOf(headers[0]) + BytesOf(headers[1]));
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    struct Case {
        std::string text;
        int line;
    };
    // From the last header; "101" is the receipt's kind, shown in its line but not searched.
    std::vector<Case> cases = {{"dodavka sroubu", 1}, {"zak42", 2}, {"PR0007", 1}, {"dl-9", 2}, {"101", 2}};
    std::vector<int> lines, rowLines;
    for (const Case& c : cases)
        ui.Key(vkF3).Text(c.text).Key(vkF3).Do([&] { lines.push_back(fPVHSM().CurrentRecord); });
    // Row 1 costs 123: only its item number is searched, so "123" finds row 2.
    ui.Key(vkF4);
    EnterHeader(ui, "101");
    EnterRow(ui, "456", {"1", "123"});
    EnterRow(ui, "123", {"1", "5"});
    ui.Key(vkF3).Text("123").Key(vkF3).Do([&] { rowLines.push_back(fPVRM().CurrentRecord); });
    ui.Key(vkEscape).Key(vkDown).Key(vkF2);  // "Nezapsat doklad"
    ui.Key(vkEscape);
    ASSERT_TRUE(RunPastClosingDocuments("005"));
    EXPECT_TRUE(ui.ScriptDone()) << Warnings();

    // The document typed for the row search was abandoned, so the header count at the end is still
    // two.
    std::vector<int> expected;
    for (const Case& c : cases) expected.push_back(c.line);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(rowLines, std::vector<int>{2});
    EXPECT_EQ(WorkHeaders().size(), 2u);
}

}  // namespace
