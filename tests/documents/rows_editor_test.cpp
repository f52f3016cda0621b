#include "documents/rows_editor.h"

#include "documents/entry_view.h"
#include "entry_fixture.h"
#include "platform/ui/application.h"
#include "runtime/file_helpers.h"
#include "tests/shown_cells.h"

#include <gtest/gtest.h>

namespace {

// The register's status line as the rows editor reports it.
class tShownCounters : public tDocumentEntryView {
public:
    void ShowCounters(bool receipt, const std::array<double, 4>& counters) override {
        (receipt ? Receipt : Issue) = counters;
    }
    std::array<double, 4> Receipt{}, Issue{};
};

class RowsEditorTest : public tEntryTest {
protected:
    void SetUp() override {
        tEntryTest::SetUp();
        SetDocumentEntryView(&shown);
    }
    void TearDown() override {
        SetDocumentEntryView(nullptr);
        tEntryTest::TearDown();
    }
    tShownCounters shown;
};

TEST_F(RowsEditorTest, RowArithmeticAndRefusals) {
    tStockItem few = Item("000000456", "Matice", 3, 3.33, 10, "121");
    struct Entry {
        std::string item;
        std::vector<std::string> values;
    };
    struct Case {
        std::string name;
        bool average;
        std::string kind;
        std::vector<Entry> entries;
        std::string message;  // the first warning; '' the last entry is saved
        // The last entry's row: quantity, price, amount, deviation, counter; and the header.
        double quantity, price, amount, deviation;
        std::string counter;
        double total, totalDeviation;
        int rows;
        bool noNegative = false;  // SKZAPOR
        std::vector<tStockItem> items = {};
    };
    std::vector<Case> cases = {
        {"fixed receipt", false, "101", {{"123", {"4", "13"}}}, "", 4, 13, 50, 2, "1", 50, 2, 1},
        {"average receipt", true, "101", {{"123", {"5", "70"}}}, "", 5, 13, 70, 0, "1", 70, 0, 1},
        {"average receipt of the whole stock back", true, "101", {{"123", {"-10", "0"}}}, "", -10, 12.5, -125, 0, "1",
         -125, 0, 1},
        {"value-only receipt is counted", true, "101", {{"123", {"0", "20"}}}, "", 0, 14.5, 20, 0, "1", 20, 0, 1},
        {"whole-stock issue", true, "201", {{"456", {"3"}}}, "", 3, 3.33, 10, 0, " ", 10, 0, 1, false,
         {Item("000000123", "Šroub M8"_cp, 10, 12.5, 125, "121"), few}},
        {"fixed issue", false, "201", {{"123", {"4"}}}, "", 4, 12.5, 50, 0, "1", 50, 0, 1},
        {"revaluation", false, "301", {{"123", {"11"}}}, "", 10, 11, 15, 0, "1", 15, 0, 1},
        {"fixed issue below zero is allowed", false, "201", {{"123", {"11"}}}, "", 11, 12.5, 137.5, 0, "1", 137.5, 0, 1},
        {"SKZAPOR", false, "201", {{"123", {"11"}}}, "Výdej do mínusu      1.00- ks  ", 0, 0, 0, 0, "", 0, 0, 0, true},
        {"average issue below zero", true, "201", {{"123", {"11"}}}, "Výdej do mínusu      1.00- ks  ", 0, 0, 0, 0, "",
         0, 0, 0},
        {"cancelled item", false, "101", {{"789", {}}}, "Položka 000000789 byla zrušena", 0, 0, 0, 0, "", 0, 0, 0},
        {"unknown item", false, "101", {{"999", {}}}, "Položka 000000999 nenalezena", 0, 0, 0, 0, "", 0, 0, 0},
        {"zero quantity", false, "101", {{"123", {"0"}}}, "Nulové množství", 0, 0, 0, 0, "", 0, 0, 0},
        {"receipt below zero", true, "101", {{"123", {"-11"}}}, "Příjem do mínusu", 0, 0, 0, 0, "", 0, 0, 0},
        {"zero price", false, "101", {{"456", {"2", "0"}}}, "Chybná pořizovací cena", 0, 0, 0, 0, "", 0, 0, 0},
        {"amount against quantity", true, "101", {{"123", {"5", "-70"}}}, "Chybná hodnota", 0, 0, 0, 0, "", 0, 0, 0},
        {"huge quantity", false, "101", {{"123", {"10000000"}}}, "Příliš velké množství", 0, 0, 0, 0, "", 0, 0, 0},
        {"same item twice at average prices", true, "101", {{"123", {"1", "10"}}, {"123", {}}},
         "Položka 000000123 je už uvedena na řádku  1", 0, 0, 0, 0, "", 10, 0, 1},
        {"same item twice at fixed prices", false, "101", {{"123", {"1", "10"}}, {"123", {"2", "10"}}}, "", 2, 10, 25,
         -5, "1", 37.5, -7.5, 2},
        {"same item twice in a revaluation", false, "301", {{"123", {"10"}}, {"123", {}}},
         "Položka 000000123 je už uvedena na řádku  1", 0, 0, 0, 0, "", 25, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Log.clear();
        WriteState(c.average);
        WriteItems(c.items.empty() ? Items() : c.items);
        DeleteFiles(DataPath("skmon.dta"));
        SetJob("SKZAPOR", c.noNegative ? "A" : "");
        tHeadless ui;
        SetMessageSink(&log);
        IntoRows(ui);
        for (const Entry& entry : c.entries) EnterRow(ui, entry.item, entry.values);
        if (!c.message.empty()) ui.Key(vkEscape);
        ui.Key(vkEscape);
        tDocHeader header = Enter(ui, Document(c.kind, c.kind == "201" ? "00003" : "00001"));
        std::vector<tEditRow> rows = ReadEditRows();
        ASSERT_EQ(rows.size(), 99u);
        const tEditRow& row = rows[c.entries.size() - 1];
        if (c.message.empty()) {
            EXPECT_EQ(Warnings(), "");
            EXPECT_DOUBLE_EQ(row.Quantity, c.quantity);
            EXPECT_DOUBLE_EQ(row.Price, static_cast<double>(Real6(c.price)));
            EXPECT_DOUBLE_EQ(row.Amount, c.amount);
            EXPECT_DOUBLE_EQ(row.PriceDeviation, c.deviation);
            EXPECT_EQ(row.Counter.Get(), c.counter);
        } else {
            EXPECT_EQ(log.Log.empty() ? "" : log.Log.front(), "warning: " + Utf8ToCp1250(c.message));
            EXPECT_TRUE(IsFreeRow(row));
        }
        EXPECT_DOUBLE_EQ(header.Amount, c.total);
        EXPECT_DOUBLE_EQ(header.PriceDeviation, c.totalDeviation);
        EXPECT_EQ(header.RowCount, c.rows);
    }
}

// The way a clerk types: the header's fields left with Tab into the rows, an item number typed
// and left with Tab, then its values. Taking the item shows it beside the row editor, which must
// not send the editor round the item field again.
TEST_F(RowsEditorTest, TypedItemNumbersLeftWithTab) {
    struct Case {
        std::string name, kind, centre;
        std::vector<std::string> values;  // of the row's editable fields after the item
        double quantity, price;
    };
    std::vector<Case> cases = {
        {"receipt", "101", "1", {"4", "13"}, 4, 13},
        {"issue", "201", "3", {"4"}, 4, 12.5},
        {"revaluation", "301", "1", {"11"}, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Log.clear();
        DeleteFiles(DataPath("skmon.dta"));
        WriteItems(Items());
        tHeadless ui;
        SetMessageSink(&log);
        StartAt15January(ui);
        for (const std::string& value : {std::string("1"), c.centre, c.kind}) Type(ui, value).Key(vkTab);
        if (c.kind == "301") Type(ui, "PC0001");
        for (int field = kHeadNumber; field <= kHeadOutsideNo; ++field) ui.Key(vkTab);
        ui.Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fPVR"); }).Key(vkEnter);
        Type(ui, "123").Key(vkTab).Do([&] {
            EXPECT_EQ(ui.FocusedControlName(), c.kind == "301" ? "Edit3" : "Edit2");
            EXPECT_EQ(fPVR().EditorControls[kRowName].Edit->Text(), "Šroub M8            "_cp);
        });
        for (const std::string& value : c.values) Type(ui, value).Key(vkTab);
        ui.Key(vkEscape);
        EXPECT_EQ(EnterNewDocument(NewDocHeader()), 1);
        EXPECT_TRUE(ui.ScriptDone());
        tEditRow row = ReadEditRows()[0];
        EXPECT_EQ(row.ItemNo.Get(), "000000123");
        EXPECT_DOUBLE_EQ(row.Quantity, c.quantity);
        EXPECT_DOUBLE_EQ(row.Price, c.price);
        EXPECT_EQ(Warnings(), "");
    }
}

// F2 right after a row's value takes the row as Tab through the fields not yet left would: the
// price or amount the editor proposes is checked and the row written. A check that refuses
// names its field and puts the focus on it; the row is written once it is put right.
TEST_F(RowsEditorTest, F2ChecksTheFieldsNotYetLeftAndWritesTheRow) {
    struct Case {
        std::string name, kind;
        bool average;
        std::vector<std::string> values;  // typed after the item, each but the last left with Tab
        std::string refused;               // the check's warning; '' the row is written at once
        double quantity, price, amount;
    };
    std::vector<Case> cases = {
        {"fixed receipt, the item's price", "101", false, {"3"}, "", 3, 12.5, 37.5},
        {"average receipt, the amount proposed", "101", true, {"5"}, "", 5, 8.33, 0},
        {"fixed issue", "201", false, {"4"}, "", 4, 12.5, 50},
        {"revaluation without its new price", "301", false, {}, "Chybná pořizovací cena", 10, 11, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Log.clear();
        WriteState(c.average);
        DeleteFiles(DataPath("skmon.dta"));
        tHeadless ui;
        SetMessageSink(&log);
        IntoRows(ui).Key(vkEnter);
        Type(ui, "123");
        for (const std::string& value : c.values) Type(ui.Key(vkTab), value);
        ui.Key(vkF2);
        if (!c.refused.empty()) {
            ui.Do([&] {
                EXPECT_EQ(Warnings(), "warning: " + Utf8ToCp1250(c.refused) + "\n");
                EXPECT_EQ(ui.FocusedControlName(), "Edit3");
            });
            Type(ui, "11").Key(vkF2);
        }
        ui.Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fPVR") << ui.Dump(); }).Key(vkEscape);
        Enter(ui, Document(c.kind, c.kind == "201" ? "00003" : "00001"));
        tEditRow row = ReadEditRows()[0];
        EXPECT_EQ(row.ItemNo.Get(), "000000123");
        EXPECT_DOUBLE_EQ(row.Quantity, c.quantity);
        EXPECT_DOUBLE_EQ(row.Price, static_cast<double>(Real6(c.price)));
        EXPECT_DOUBLE_EQ(row.Amount, c.amount);
    }
}

// On both screens the item's card comes up beside the row editor with its first column of
// fields in view, and the row editor's captions stand apart from their values.
TEST_F(RowsEditorTest, TheItemCardIsSeenBesideTheRowEditor) {
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        SCOPED_TRACE(columns);
        log.Log.clear();
        DeleteFiles(DataPath("skmon.dta"));
        tHeadless ui(columns, rows);
        SetMessageSink(&log);
        IntoRows(ui).Key(vkEnter);
        Type(ui, "123").Key(vkTab).Do([&] {
            for (const char* text : {"Skladová položka", "Skl. cena", "Prod.cena1", "Posl.příj.", "Min.mn.", "Název položky Šroub M8",
                                     "Čís.pol.>    000000123", "[OK-F2]"})
                EXPECT_TRUE(ui.ScreenContains(Utf8ToCp1250(text))) << text << "\n" << ui.Dump();
        });
        ui.Key(vkEscape).Key(vkEscape);
        Enter(ui, Document());
    }
}

// On the smallest screen the card beside the row editor of a receipt and of an issue folds to
// the room the editor leaves: none of its captions and values is cut at its side edges or lies
// under the row editor, and the values of its second column (the stock value, the second
// price, the last issue) are in view with those of the first.
TEST_F(RowsEditorTest, TheItemCardFoldsToTheRoomBesideTheRowEditor) {
    for (const char* kind : {"101", "201"}) {
        SCOPED_TRACE(kind);
        log.Log.clear();
        DeleteFiles(DataPath("skmon.dta"));
        tHeadless ui(80, 24);
        SetMessageSink(&log);
        IntoRows(ui).Key(vkEnter);
        Type(ui, "123").Key(vkTab).Do([&] {
            ASSERT_TRUE(fSK().CompanionEditor);
            Application().PaintScreen();  // the places of the screen as it stands
            const tForm& card = *fSK().CompanionEditor;
            tRect frame = card.CellRect(), inside = card.ClientCells(), editor = fPVR().EditorForm->CellRect();
            EXPECT_TRUE(frame.W > 0 && frame.X >= 0 && frame.X + frame.W <= 80 && frame.Y >= 0 && frame.Y + frame.H <= 24)
                << ui.Dump();
            auto overlap = [](tRect a, tRect b) {
                return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
            };
            for (const tControl* c : card.Controls()) {
                tRect r = c->CellRect();
                if (!c->Visible || r.Y >= inside.Y + inside.H) continue;
                EXPECT_TRUE(r.X >= inside.X && r.X + r.W <= inside.X + inside.W)
                    << c->Name << " cut at the card's edge\n" << ui.Dump();
                EXPECT_FALSE(overlap(r, editor)) << c->Name << " under the row editor\n" << ui.Dump();
            }
            for (const char* text : {"Skl. cena       12.50", "Hodnota       125.00", "P.cena2", "Posl.výd.", "Min.mn."})
                EXPECT_TRUE(ui.ScreenContains(Utf8ToCp1250(text))) << text << "\n" << ui.Dump();
        });
        ui.Key(vkEscape).Key(vkEscape);
        Enter(ui, Document(kind));
    }
}

// Enter in the item field opens the item register on the number the clerk typed; on the item
// taken last only when the field is left empty.
TEST_F(RowsEditorTest, EnterOnTheItemFieldOpensTheRegisterOnTheTypedNumber) {
    tHeadless ui;
    SetMessageSink(&log);
    IntoRows(ui).Key(vkEnter);
    Type(ui, "123").Key(vkEnter).Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fSK"); }).Key(vkEnter);
    for (const char* value : {"1", "10"}) Type(ui, value).Key(vkDown);
    ui.Key(vkEnter);
    Type(ui, "456").Key(vkEnter).Key(vkEnter);
    for (const char* value : {"2", "5"}) Type(ui, value).Key(vkDown);
    ui.Key(vkEnter).Key(vkEnter).Do([&] {
        fSK().ReadRecord(fSK().CurrentRecord);
        EXPECT_EQ(fSK().Item.ItemNo.Get(), "000000456") << "the empty field: the item taken last";
    });
    ui.Key(vkEscape).Key(vkEscape).Key(vkEscape);
    Enter(ui, Document());
    std::vector<tEditRow> rows = ReadEditRows();
    EXPECT_EQ(rows[0].ItemNo.Get(), "000000123");
    EXPECT_EQ(rows[1].ItemNo.Get(), "000000456");
    EXPECT_DOUBLE_EQ(rows[1].Quantity, 2);
    EXPECT_TRUE(IsFreeRow(rows[2]));
    EXPECT_EQ(Warnings(), "");
}

// The widest row a receipt at fixed prices takes, of an item at 2.50: its price deviation, and
// the document's in the header editor above the rows, are wider than their boxes. Each box shows
// its figure whole or as "#", never its first digits as a figure ten times too small.
TEST_F(RowsEditorTest, TheWidestRowsFiguresShowWholeOrAsHashes) {
    std::vector<tStockItem> items = Items();
    items.push_back(Item("000001001", "Hřebík"_cp, 0, 2.5, 0));
    WriteItems(items);
    tHeadless ui;
    SetMessageSink(&log);
    IntoRows(ui).Key(vkEnter);
    for (const char* value : {"1001", "9999999", "9999999.99"}) Type(ui, value).Key(vkTab);
    auto check = [&](TfSoub& editor, std::initializer_list<int> fields, std::initializer_list<int> wide) {
        for (int field : fields) {
            const tEdit& box = *editor.EditorControls.at(static_cast<std::size_t>(field)).Edit;
            std::string shown = ShownBox(ui, box), whole = BlanksDropped(box.Text());
            EXPECT_TRUE(WholeOrHashes(shown, whole)) << editor.Name << " field " << field << ": \"" << shown << "\"\n" << ui.Dump();
            if (std::count(wide.begin(), wide.end(), field)) {
                EXPECT_GT(whole.size(), static_cast<std::size_t>(box.CellRect().W)) << editor.Name << " field " << field;
            }
        }
    };
    ui.Key(vkUp).Key(vkEnter).Do([&] {
        check(fPVR(), {kRowQuantity, kRowPrice, kRowAmount, kRowDeviation}, {kRowDeviation});
        check(fPVH(), {kHeadDeviation}, {kHeadDeviation});  // its amount lies under the rows
    });
    ui.Key(vkEscape).Key(vkEscape);
    Enter(ui, Document());
    EXPECT_EQ(Warnings(), "warning: " + "Příliš velká celková cenová odchylka"_cp + "\n");
}

TEST_F(RowsEditorTest, ASavedRowIsTheRowAsTheFileHoldsIt) {
    tHeadless ui;
    SetMessageSink(&log);
    EnterRow(IntoRows(ui), "123", {"4", "13"}).Key(vkEscape);
    Enter(ui, Document());
    tEditRow expected = TestEditRow("000000123", 4, 13, 50, "1");
    expected.Name.Set("Šroub M8            "_cp);
    expected.PriceDeviation = 2.0;
    EXPECT_EQ(BytesOf(ReadEditRows()[0]), BytesOf(expected));
    EXPECT_EQ(ReadBytes(RowsWorkFile("01")).size(), 6138u);
}

TEST_F(RowsEditorTest, RowsAreRegisteredMovedAndFreedInTheMonitor) {
    tHeadless ui;
    SetMessageSink(&log);
    EnterRow(IntoRows(ui), "123", {"4", "13"}).Do([&] {
        EXPECT_EQ(BytesOf(ReadItem("000000123").PendingReceipt), Hex("83 00 00 00 00 00"));
        std::vector<tMovementSlot> slots = TakenSlots();
        ASSERT_EQ(slots.size(), 1u);
        EXPECT_EQ(slots[0].User.Get(), "01");
        int row = slots[0].Row;
        EXPECT_EQ(row, 1);
        EXPECT_EQ(slots[0].Warehouse.Get(), "00001");
        EXPECT_EQ(slots[0].ItemNo.Get(), "000000123");
        EXPECT_EQ(slots[0].Kind.Get(), "101");
        EXPECT_DOUBLE_EQ(slots[0].Quantity, 4);
        EXPECT_DOUBLE_EQ(shown.Receipt[0], 9.0) << "P1 5 + 4";
        EXPECT_EQ(fPVR().CurrentRecord, 2);
    });
    ui.Key(vkUp);
    EnterRow(ui, "456", {"4", "5"}).Do([&] {
        EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingReceipt, 0);
        EXPECT_DOUBLE_EQ(ReadItem("000000456").PendingReceipt, 4);
        EXPECT_EQ(TakenSlots().size(), 1u);
        EXPECT_DOUBLE_EQ(shown.Receipt[0], 5.0) << "456 counts into no counter";
    });
    ui.Key(vkUp).Key(vkF8).Do([&] {
        EXPECT_DOUBLE_EQ(ReadItem("000000456").PendingReceipt, 0);
        EXPECT_TRUE(TakenSlots().empty());
        EXPECT_TRUE(IsFreeRow(ReadEditRows()[0]));
        EXPECT_EQ(fPVR().CurrentRecord, 2);
    });
    // The row's fields are checked afresh on every row: F2 after the item alone leaves the
    // quantity, which refuses 0 and keeps the editor on it.
    ui.Key(vkEnter);
    Type(ui, "123").Key(vkF2).Do([&] {
        EXPECT_EQ(ui.ActiveFormName(), "fPVREditor");
        EXPECT_EQ(ui.FocusedControlName(), "Edit2");
    });
    ui.Key(vkEscape).Key(vkEscape);
    tDocHeader header = Enter(ui, Document());
    EXPECT_EQ(header.RowCount, 0);
    EXPECT_TRUE(Logged("Nulové množství"_cp));
}

TEST_F(RowsEditorTest, ACodeEntryRowIsSavedAsAnyRow) {
    std::vector<tStockItem> items = Items();
    items[0].BarCode.Set("8590001234566   ");
    tStockItem other = Item("000000001", "Jinde", 5, 2, 10);
    other.Warehouse.Set("00002");
    other.BarCode.Set("8590009999994   ");
    items.push_back(other);
    WriteItems(items);
    {
        tHeadless sorting;
        fSK().OpenItemRegister();
        fSK().NeedsSort = true;  // the bar-code index sk03.dt4 comes with the sort
        ASSERT_TRUE(fSK().SortItemFile());
        fSK().CloseList();
    }
    tHeadless ui;
    SetMessageSink(&log);
    IntoRows(ui).Key('B', ssCtrl).Text("8590001234566").Key(vkEnter);
    Type(ui, "2").Key(vkEnter);
    ui.Key('B', ssCtrl).Text("8590009999994").Key(vkEnter);
    ui.Key(vkEscape);
    tDocHeader header = Enter(ui, Document());
    tEditRow row = ReadEditRows()[0];
    EXPECT_EQ(row.ItemNo.Get(), "000000123");
    EXPECT_DOUBLE_EQ(row.Quantity, 2);
    EXPECT_DOUBLE_EQ(row.Amount, 25);
    EXPECT_EQ(row.Counter.Get(), " ");
    EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingReceipt, 2);
    EXPECT_EQ(TakenSlots().size(), 1u);
    EXPECT_DOUBLE_EQ(header.Amount, 25);
    EXPECT_EQ(header.RowCount, 1);
    EXPECT_TRUE(IsFreeRow(ReadEditRows()[1]));
    EXPECT_TRUE(Logged("Položka 000000001 nenalezena"_cp));
}

}  // namespace

namespace {

// A row a copy prepared holds figures with more places than its boxes show (a generated issue's
// quantity, a receipt's price of four places). Passed field by field without a change, the row
// computes its amount and deviation from those figures and keeps them.
TEST_F(RowsEditorTest, APassedRowComputesFromItsStoredFigures) {
    struct Case {
        std::string Name, Kind;
        tEditRow Row;
        int Fields;  // the kind's fields the editor passes
        double Amount, Deviation;
    };
    tEditRow issue = TestEditRow("000000123", 4.0004, 12.5, 50.01);
    tEditRow receipt = TestEditRow("000000123", 10, 10.1234, 125);
    receipt.PriceDeviation = -23.77;
    const std::vector<Case> cases = {
        {"an issue's quantity of four places", "201", issue, 2, 50.01, 0},
        {"a receipt's price of four places", "101", receipt, 3, 125, -23.77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        log.Log.clear();
        tDocHeader header = Document(c.Kind, c.Kind == "201" ? "00003" : "00001");
        header.RowCount = 1;
        WriteBytes(HeaderWorkFile("01"), BytesOf(header));
        WriteEditRows({c.Row});
        DeleteFiles(DataPath("skmon.dta"));
        tHeadless ui;
        SetMessageSink(&log);
        IntoRows(ui).Key(vkEnter);
        for (int k = 0; k < c.Fields; ++k) ui.Key(vkDown);
        ui.Key(vkEscape);
        TfPVH& form = fPVH();
        ASSERT_TRUE(form.OpenHeader());
        form.EditHeader();
        form.CloseList();
        EXPECT_TRUE(ui.ScriptDone());
        EXPECT_EQ(Warnings(), "");
        tEditRow row = ReadEditRows()[0];
        EXPECT_EQ(double(row.Quantity), double(c.Row.Quantity));
        EXPECT_EQ(double(row.Price), double(c.Row.Price));
        EXPECT_EQ(double(row.Amount), double(Real6(c.Amount)));
        EXPECT_EQ(double(row.PriceDeviation), double(Real6(c.Deviation)));
    }
}

}  // namespace
