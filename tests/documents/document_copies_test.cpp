// Copies of posted documents: the storno, the duplicates and the receipt "150", prepared in the
// work files and posted through the register's document loop; the refusals that leave nothing.
#include "documents/document_copies.h"
#include "documents/document_entry.h"
#include "documents/document_register.h"
#include "entry_fixture.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks how a posted document is copied: the preparation reserves quantities on the items and
// fills work files, and posting or Esc clears both again. Some tests run the whole document loop
// with scripted keys; others call PrepareDocumentCopy directly and set the price mode themselves.
// Hex shows a number as its stored bytes, so that a difference lost in rounding still fails a
// comparison. A second fixture covers the first character of a header's indicator, changed by
// Enter in exclusion mode or by popup entries on marked documents.
std::string Hex(const Real6& value) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) {
        if (i) text += ' ';
        // The high half comes first, so byte 0x84 is written as "84"; the bytes themselves follow
        // in memory order.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Average prices, last receipt PR0042; item 123 (group "  1") holds 10 worth 33.35 at 10/3;
// the posted receipt PR0041 of 10 pieces for 40.00 is the register's only documen
class DocumentCopiesTest : public tEntryTest {
protected:
    void SetUp() override {
        tEntryTest::SetUp();
        tWarehouseState state = EntryState(true);
        // The next receipt is numbered from here and not from the document copied: the storno of
        // PR0041 becomes PR0043.
        state.LastReceiptNo.Set("PR0042");
        state.RowCount = 1;
        state.DocCount = 1;
        tDocumentsTest::WriteState(state);
        // The value 33.35 is not 10 times 10/3, which is about 33.33. A storno worked out from the
        // price would leave about 0.02 on an item with no stock.
        tStockItem item = Item("000000123", "Šroub M8"_cp, 10, 10.0 / 3.0, 33.35, "  1");
        WriteItems({item, Item("000000456", "Matice", 0, 5, 0)});
        tDocHeader posted = TestHeader("101", "PR0041", "100124", 40);
        posted.CostCentre.Set("00001");
        posted.RowCount = 1;
        posted.Seq = 1;
        WriteBytes(kDocHeaderFile, BytesOf(posted));
        // The row's amount of 40 differs from the item's value of 33.35, so the storno's amount
        // tells which of the two it was taken from.
        WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000123", 10, 4, 40)}));
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(Data(name)); }
};

TEST_F(DocumentCopiesTest, AStornoOfTheWholeStockTakesOutExactlyItsQuantityAndValue) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    const Real6 priceBefore = ReadItem("000000123").Price;
    Real6 minusValue;
    // Taken from the file before posting, so the later comparison is with the stored number and
    // not with a literal 33.35 that may round differently.
    minusValue = -static_cast<double>(ReadItem("000000123").Value);
    // F8 prepares the storno and opens its header; F2 posts it from the menu behind the rows, and
    // the last Escape leaves the register.
    ui.Key(vkF8);
    IntoRows(ui);
    ui.Key(vkEscape).Key(vkF2);  // "Zápis dokladu"
    ui.Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());

    tStockItem item = ReadItem("000000123");
    EXPECT_EQ(Hex(item.Quantity), "00 00 00 00 00 00");
    EXPECT_EQ(Hex(item.Value), "00 00 00 00 00 00");
    // With quantity and value both zero there is no average to work out, so the item keeps its
    // last price.
    EXPECT_EQ(Hex(item.Price), Hex(priceBefore));
    EXPECT_FALSE(IsNonZero(item.PendingReceipt));
    std::vector<tDocHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 2u) << Warnings();
    // The storno mark takes the third place of the indicator, leaving the first free for flags
    // such as "U" and "V". The storno document itself carries no mark.
    EXPECT_EQ(headers[0].Indicator.Get(), "  S");
    EXPECT_EQ(headers[1].DocNo.Get(), "PR0043");
    EXPECT_EQ(headers[1].Text.Get(), "STORNO PŘÍJ. PR0041 "_cp);
    EXPECT_EQ(headers[1].Indicator.Get(), "   ");
    std::vector<tDocRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The new row holds the quantity -10, compared byte for byte.
    EXPECT_EQ(Hex(rows[1].Quantity), "84 00 00 00 00 A0");
    EXPECT_EQ(Hex(rows[1].Amount), Hex(minusValue)) << "the item's value, not the row's 40.00";
    tWarehouseState state = ReadState();
    EXPECT_DOUBLE_EQ(state.ReceiptCounter[0], -5);
    EXPECT_EQ(state.LastReceiptNo.Get(), "PR0043");
    EXPECT_TRUE(TakenSlots().empty());
    EXPECT_FALSE(Exists(HeaderWorkFile("01")));
}

TEST_F(DocumentCopiesTest, EscInTheCopiedHeaderDiscardsItAndKeepsTheStornoMark) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    // The mark is set during preparation, before the copy's header is shown, so this Escape comes
    // too late to prevent it.
    ui.Key(vkF8).Key(vkEscape);
    // The second F8 warns about the mark but still prepares a copy. Its reservation of -10 can be
    // seen just while the header is open, hence the check inside the script.
    ui.Key(vkF8).Do([&] { EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingReceipt, -10); }).Key(vkEscape);
    ui.Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_TRUE(Logged("Doklad už byl stornován nebo byl proveden pouze pokus o storno"_cp));
    EXPECT_EQ(Headers().at(0).Indicator.Get(), "  S");
    // The discarded copies never reach the register, and the reservation, the slots and the work
    // file are gone as well.
    EXPECT_EQ(Headers().size(), 1u);
    EXPECT_FALSE(IsNonZero(ReadItem("000000123").PendingReceipt));
    EXPECT_TRUE(TakenSlots().empty());
    EXPECT_FALSE(Exists(HeaderWorkFile("01")));
}

// Each refusal writes nothing: no work file, slot, item change or storno mark.
TEST_F(DocumentCopiesTest, ARefusedPreparationLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        tCopyKind kind;
        std::string message;
    };
    std::vector<Case> cases = {
        {"another user's issue on the item", [this] {
             // The item and the slot agree on the pending 3 pieces; the slot is what names user 02
             // in the message.
             tStockItem item = Item("000000123", "Šroub M8"_cp, 10, 10.0 / 3.0, 33.35, "  1");
             item.PendingIssue = 3.0;
             WriteItems({item});
             WriteSlots({TestSlot("02", 1, "000000123", "201", 3)});
         }, tCopyKind::Duplicate, "Na položce 000000123 probíhá výdej - uživatel: 02 "_cp},
        {"a missing item", [this] { WriteItems({Item("000000456", "Matice", 0, 5, 0)}); },
         tCopyKind::Duplicate, "Položka 000000123 nenalezena"_cp},
        {"a storno below zero", [this] {
             // 3 pieces on stock less the 10 of the receipt gives the -7 shown in the message.
             WriteItems({Item("000000123", "Šroub M8"_cp, 3, 1, 3, "  1")});
         }, tCopyKind::Storno, "Na položce 000000123 příjem do mínusu "_cp + FormatPic("#######.##-", -7) + " ks  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases; without clearing it, an earlier case's message could
        // satisfy this one.
        log.Log.clear();
        SetMessageSink(&log);
        // These globals are set by hand because the preparation is called here without the
        // document loop around it.
        gAveragePrices = true;
        gUserCode = "01";
        c.setUp();
        // Read after the case's own setup, so the comparison covers what the preparation did and
        // nothing else.
        std::string items = ReadBytes("sk03.dta"), slots = Exists("skmon.dta") ? ReadBytes("skmon.dta") : "";
        tPreparedCopy copy = PrepareDocumentCopy(1, c.kind);
        EXPECT_FALSE(copy.Prepared);
        EXPECT_NE(Warnings().find(c.message), std::string::npos) << Warnings();
        EXPECT_EQ(ReadBytes("sk03.dta"), items);
        if (!slots.empty()) {
            EXPECT_EQ(ReadBytes("skmon.dta"), slots);
        }
        // A storno that is prepared sets "  S" here, so blanks show that the stock check comes
        // before the mark.
        EXPECT_EQ(Headers().at(0).Indicator.Get(), "   ");
        EXPECT_FALSE(Exists(HeaderWorkFile("01")));
        EXPECT_FALSE(Exists(RowsWorkFile("01")));
    }
}

TEST_F(DocumentCopiesTest, F7ProposesTheOppositeDirectionAndARevaluationIsNotCopied) {
    gAveragePrices = false;
    // Replaces the state from SetUp, so the numbering here follows EntryState and not PR0042.
    tDocumentsTest::WriteState(EntryState(false));
    tPreparedCopy copy = PrepareDocumentCopy(1, tCopyKind::OppositeKind);
    ASSERT_TRUE(copy.Prepared);
    EXPECT_EQ(copy.Header.MovementKind.Get(), "200");
    EXPECT_EQ(copy.Header.DocNo.Get(), "VY0011");
    // The receipt of 10 turned into an issue reserves on the issue side, with a positive quantity.
    EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingIssue, 10);

    tDocHeader revaluation = TestHeader("301", "PC0001", "100124");
    WriteBytes(kDocHeaderFile, BytesOf(revaluation));
    EXPECT_FALSE(PrepareDocumentCopy(1, tCopyKind::Storno).Prepared);
}

// A transfer issue 250 from 00001 to 00002 gives a receipt 150 into 00002 that keeps the
// issue's number; the item 00002 lacks is created there with nothing on stock or pending.
TEST_F(DocumentCopiesTest, AReceipt150CreatesTheMissingItemWithNothingPending) {
    gAveragePrices = false;
    tDocumentsTest::WriteState(EntryState(false));
    tStockItem item = Item("000000456", "Matice", 5, 5, 25);
    // The source item has stock, value and another user's pending issue, so any of these carried
    // over to the created item would show below. The pending 3 does not stop this preparation.
    item.PendingIssue = 3.0;
    WriteItems({Item("000000123", "Šroub M8"_cp, 10, 12.5, 125, "  1"), item});
    WriteSlots({TestSlot("02", 1, "000000456", "201", 3)});
    tDocHeader issue = TestHeader("250", "VY0010", "100124", 10);
    issue.RowCount = 1;
    WriteBytes(kDocHeaderFile, BytesOf(issue));
    WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "250", "000000456", 2, 5, 10)}));
    tPreparedCopy copy = PrepareDocumentCopy(1, tCopyKind::Receipt150);
    ASSERT_TRUE(copy.Prepared) << Warnings();
    EXPECT_EQ(copy.Header.Warehouse.Get() + copy.Header.MovementKind.Get() + copy.Header.DocNo.Get(), "00002150VY0010");
    // A created item is added at the end of the file, behind the two of warehouse 00001.
    tStockItem created = ReadItems().back();
    EXPECT_EQ(created.Warehouse.Get() + created.ItemNo.Get(), "00002000000456");
    EXPECT_FALSE(IsNonZero(created.Quantity) || IsNonZero(created.Value) || IsNonZero(created.PendingIssue));
    EXPECT_EQ(created.LastReceipt.Get() + created.LastIssue.Get(), "            ");
    // The 2 pieces of the issue's row are reserved as a receipt by the preparation itself, after
    // the item was created with nothing pending.
    EXPECT_DOUBLE_EQ(created.PendingReceipt, 2);
}

}  // namespace

namespace {

// Three posted receipts after a revaluation (record 1), flagged " ", "U" and "V".
class DocumentFlagsTest : public tEntryTest {
protected:
    void SetUp() override {
        tEntryTest::SetUp();
        WriteHeaders();
    }
    void WriteHeaders() {
        std::vector<tDocHeader> headers;
        int n = 0;
        // The order matters: the revaluation must be record 1, as LastRevaluation is set to 1, and
        // the flags of records 1 to 4 read "  UV".
        for (auto [kind, indicator] : {std::pair{"301", "   "}, std::pair{"101", "   "}, std::pair{"101", "U  "},
                                       std::pair{"101", "V  "}}) {
            tDocHeader header = TestHeader(kind, "PR000" + std::to_string(++n), "100124");
            header.Indicator.Set(indicator);
            headers.push_back(header);
        }
        WriteBytes(kDocHeaderFile, BytesOf(headers));
        WriteBytes(kDocRowFile, "");
    }
    std::string Flags() {
        std::string flags;
        // One character for each header in file order, so a position in the string is a record
        // number less one.
        for (const tDocHeader& header : Headers()) flags += header.Indicator.Get().substr(0, 1);
        return flags;
    }
    // The register as the closing's exclusion action shows it.
    void ShowInExclusionMode() {
        TfPVHS& form = fPVHS();
        form.RegisterFile = kDocHeaderFile;
        form.EntryAllowed = false;
        form.ExclusionMode = true;
        form.OpenDocumentRegister();
        form.ExcludedCount = 0;
        form.LastRevaluation = 1;
        form.ShowModal();
        form.CloseList();
        // The form is a shared object that the document loop uses too, so the mode must not stay
        // on for later tests.
        form.ExclusionMode = false;
    }
};

TEST_F(DocumentFlagsTest, TheToggleExcludesAfterTheLastRevaluationOnlyAndCountsWhatItWrote) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    // Record 1 is the revaluation itself and so is refused, yet the cursor still moves on: the
    // next Enter acts on record 2.
    ui.Key(vkHome).Key(vkEnter).Do([&] {
        EXPECT_TRUE(Logged("Vyřazovat lze pouze doklady za posledním přeceněním"_cp));
        EXPECT_EQ(Flags(), "  UV");
    });
    ui.Key(vkEnter).Do([&] { EXPECT_EQ(Flags(), " VUV"); });
    ui.Key(vkEnter).Do([&] { EXPECT_EQ(Flags(), " VXV"); });
    // Record 4 goes from "V" to blank and, with no record after it, stays current, so the fifth
    // Enter turns it back to "V".
    ui.Key(vkEnter).Do([&] { EXPECT_EQ(Flags(), " VX ") << "the last record stays current"; }).Key(vkEnter);
    ui.Key(vkEscape);
    ShowInExclusionMode();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_EQ(Flags(), " VXV");
    // Records 2 and 3 add one each, record 4 takes one off and adds it again: 1, 2, 1, 2.
    EXPECT_EQ(fPVHS().ExcludedCount, 2);
}

TEST_F(DocumentFlagsTest, ThePopupEntriesChangeTheMarkedDocumentsOnly) {
    struct Case {
        std::function<tMenuItem&(TfPVHS&)> entry;
        const char* after;
    };
    // The explicit return type is needed: without it each lambda would return a copy of the menu
    // item and not the form's own.
    std::vector<Case> cases = {{[](TfPVHS& f) -> tMenuItem& { return f.e1; }, "   V"},
                               {[](TfPVHS& f) -> tMenuItem& { return f.f1; }, "  U "},
                               {[](TfPVHS& f) -> tMenuItem& { return f.g1; }, "  VV"}};
    for (const Case& c : cases) {
        // Every case starts again from "  UV", as the one before it has changed the file.
        WriteHeaders();
        tHeadless ui(132, 43);
        TfPVHS& form = fPVHS();
        // Marks records 3 and 4, flagged "U" and "V"; records 1 and 2 stay unmarked and must keep
        // their blanks.
        ui.Key(vkHome).Key(vkDown).Key(vkDown).Key(vkInsert).Key(vkEnd).Key(vkInsert);
        // The entry runs twice, the second time with the marks used up, and must then change
        // nothing more. The steps run later, inside RunDocumentEntry, so when is captured by
        // value: the loop variable is gone by then.
        for (const char* when : {"marked", "no marks left"})
            ui.Do([&] { c.entry(form).OnClick(c.entry(form)); }).Do([&, when] { EXPECT_EQ(Flags(), c.after) << when; });
        ui.Key(vkEscape);
        RunDocumentEntry();
        EXPECT_TRUE(ui.ScriptDone());
    }
}

}  // namespace
