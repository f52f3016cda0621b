// An item's last receipt and issue, and the warehouse state's, through the life of a year typed
// wrong: the receipt posted, passed by a later one, put right in its header, the later receipt
// stornoed, the first one excluded from the closing and taken back in, and the stock rebuilt.
// After each step they are the latest dates among the receipts and issues that stand: what the
// closing before carried (skn3.001, sk02.001) and the period's documents that stand.
#include "backup/toolbox/stock_rebuild.h"
#include "closing/document_exclusion.h"
#include "documents/numbering.h"
#include "documents/posting.h"
#include "tests/documents/entry_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kLastDatesItem = "000000123";

class LastDatesTest : public tEntryTest {
protected:
    // The closing before and the running period start from the same dates, 15.12.26 for the
    // receipt and 20.12.26 for the issue, with no documents posted. A step that leaves no receipt
    // standing has to fall back on the first of them.
    void SetUp() override {
        tEntryTest::SetUp();
        tWarehouseState state = EntryState(false);
        state.ClosingNo.Set("001");
        state.LastReceiptDate.Set("151226");
        state.LastIssueDate.Set("201226");
        WriteBytes("sk02.001", BytesOf(state));
        // One state is written twice, as the closed 001 into sk02.001 and then as the running 002,
        // so the number has to change between the two writes.
        state.ClosingNo.Set("002");
        tDocumentsTest::WriteState(state);
        std::vector<tStockItem> items = Items();
        items[0].LastReceipt.Set("151226");
        items[0].LastIssue.Set("201226");
        WriteItems(items);
        WriteBytes("skn3.001", ItemsBytes(items));
        WriteBytes(kDocHeaderFile, "");
        WriteBytes(kDocRowFile, "");
        WriteSlots({});
        gCurrentClosingNo = gSelectedClosingNo = "002";
    }

    // Posts a document of one row through the work files: a quantity of 5 gives 62.5 in the row
    // and in the header. The snapshot comes from the state as it stands just before posting. A
    // failed ASSERT leaves this method, not the test that called it.
    void Post(const std::string& kind, const std::string& number, const std::string& date, double quantity) {
        tDocHeader header = TestHeader(kind, number, date, quantity * 12.5);
        header.CostCentre.Set(kind == "201" ? "00003" : "00001");
        WriteBytes(HeaderWorkFile("01"), BytesOf(header));
        WriteEditRows({TestEditRow(kLastDatesItem, quantity, 12.5, quantity * 12.5)});
        tNumberSnapshot snapshot = SnapshotOf(ReadState());
        ASSERT_EQ(PostDocument(snapshot).Outcome, tPostOutcome::Posted) << number;
    }
    // The document entry with the keys given, the register left at the end. Its list stands in
    // posting order.
    void InRegister(const std::function<void(tHeadless&)>& keys) {
        tHeadless ui(132, 43);
        SetMessageSink(&log);
        // The keys are queued before the entry runs and the Escape comes after the caller's, so
        // ScriptDone shows that the entry used up the whole script.
        keys(ui);
        ui.Key(vkEscape);
        RunDocumentEntry();
        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
    }
};

TEST_F(LastDatesTest, TheLastDatesAreTheLatestOfWhatStandsAfterEachStep) {
    struct tStep {
        std::string Name;
        std::function<void()> Run;
        std::string Receipt, Issue, StateReceipt, StateIssue;
    };
    // The steps build on one another's documents and cannot change places. The year 72 ranks after
    // 27, so 020172 hides the true receipt of 25.01.27 until the first header is corrected to
    // 02.01.27.
    const std::vector<tStep> steps = {
        {"a receipt typed 02.01.72", [&] { Post("101", "PR0042", "020172", 5); },
         "020172", "201226", "020172", "201226"},
        {"a true receipt of 25.01.27", [&] { Post("101", "PR0043", "250127", 3); },
         "020172", "201226", "020172", "201226"},
        {"an issue of 05.01.27", [&] { Post("201", "VY0011", "050127", 1); },
         "020172", "050127", "020172", "050127"},
        {"the first receipt's date put right in its header",
         [&] {
             InRegister([](tHeadless& ui) {
                 ui.Key(vkHome).Key(vkEnter).Key(vkDown).Key(vkDown).Key(vkDown);
                 Type(ui, "02.01.27");
                 for (int i = 0; i < 4; ++i) ui.Key(vkDown);
             });
             EXPECT_EQ(Headers().at(0).DocDate.Get(), "020127");
         },
         "250127", "050127", "250127", "050127"},
        {"the latest receipt stornoed",
         [&] {
             // The storno adds a document of its own, the fourth after the three posted. Without
             // the receipt of 25.01.27 the corrected one of 02.01.27 is the latest.
             InRegister([](tHeadless& ui) { IntoRows(ui.Key(vkHome).Key(vkDown).Key(vkF8)).Key(vkEscape).Key(vkF2); });
             EXPECT_EQ(Headers().at(1).Indicator.Get(), "  S");
             EXPECT_EQ(Headers().size(), 4u);
         },
         "020127", "050127", "020127", "050127"},
        {"the first receipt excluded from the closing",
         [&] {
             tHeadless ui(132, 43);
             SetMessageSink(&log);
             // With this document out as well no receipt stands, so the date falls back to the
             // carried 151226, while the issue of 05.01.27 still counts.
             ui.Key('N').Key(vkHome).Key(vkSpace).Key(vkEscape);
             ExcludeDocumentsFromClosing();
             EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
             EXPECT_EQ(Headers().at(0).Indicator.Get(), "V  ");
         },
         "151226", "050127", "151226", "050127"},
        {"and taken back in",
         [&] {
             InRegister([](tHeadless& ui) {
                 ui.Key(vkHome).Key(vkInsert).Do([] { fPVHS().f1.OnClick(fPVHS().f1); });
             });
             EXPECT_EQ(Headers().at(0).Indicator.Get(), "   ");
         },
         "020127", "050127", "020127", "050127"},
        {"the stock rebuilt over the dates an older program left",
         [&] {
             // The wrong date goes back into both the item and the state, though no standing
             // document has it. The rebuild must find the dates afresh, not keep the later of the
             // old and the new.
             std::vector<tStockItem> items = ReadItems();
             items[0].LastReceipt.Set("020172");
             WriteItems(items);
             tWarehouseState state = ReadState();
             state.LastReceiptDate.Set("020172");
             tDocumentsTest::WriteState(state);
             RebuildStock({true, OpeningArchiveName("002"), true, false});
         },
         "020127", "050127", "020127", "050127"},
    };
    for (const tStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Run();
        // Item and state are read again after the step, so the checks see what it left stored.
        tStockItem item = ReadItem(kLastDatesItem);
        EXPECT_EQ(item.LastReceipt.Get(), step.Receipt);
        EXPECT_EQ(item.LastIssue.Get(), step.Issue);
        tWarehouseState state = ReadState();
        EXPECT_EQ(state.LastReceiptDate.Get(), step.StateReceipt);
        EXPECT_EQ(state.LastIssueDate.Get(), step.StateIssue);
        EXPECT_EQ(Warnings(), "");
    }
}

}  // namespace
