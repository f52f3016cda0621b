#include "documents/header_editor.h"

#include "entry_fixture.h"
#include "runtime/file_helpers.h"

#include <gtest/gtest.h>

namespace {

class HeaderEditorTest : public tEntryTest {
protected:
    // The header written, the editor opened on it (field 4 flagged wrong when asked) and left
    // by the script; the file's header afterwards.
    tDocHeader Run(tHeadless& ui, const tDocHeader& header, bool numberWrong = false) {
        WriteBytes(HeaderWorkFile("01"), BytesOf(header));
        TfPVH& form = fPVH();
        EXPECT_TRUE(form.OpenHeader());
        if (numberWrong) form.FieldWrong[kHeadNumber] = 1;
        form.EditHeader();
        form.CloseList();
        EXPECT_TRUE(ui.ScriptDone());
        return RecordsOf<tDocHeader>(ReadBytes(HeaderWorkFile("01"))).at(0);
    }
    static std::string Accounts(TfPVH& form) {
        return form.FieldDescriptors.Field(kHeadDebit).Value + "/" + form.FieldDescriptors.Field(kHeadCredit).Value +
               "/" + form.FieldDescriptors.Field(kHeadDeviationAccount).Value;
    }
};

TEST_F(HeaderEditorTest, FieldChecksTable) {
    struct Case {
        std::string name;
        bool average;
        uint16_t rows;                  // a duplicate or a storno has rows
        std::vector<std::string> typed;  // into fields 1, 2, ... each left with Down
        std::string message;             // the first warning; '' none
        int cursor;                      // the field the cursor stands on afterwards
        std::string number;              // field 4 then
        std::string accounts;            // fields 11/12/13 then; '' not looked at
    };
    const std::string none = "      /      /      ";
    std::vector<Case> cases = {
        {"kind 1 is 100", false, 0, {"1", "1", "1"}, "Druh pohybu 100 není v čís. 15", 3, "      ", ""},
        {"receipt from another centre", false, 0, {"1", "2", "101"},
         "U příjmu na sklad 00001 musí být středisko 00001", 2, "      ", ""},
        {"own products from a warehouse", false, 0, {"1", "1", "111"},
         "U příjmu na sklad vl. výrobků nebo polotovarů 00001 nesmí být středisko 00001 sklad", 2, "      ", ""},
        {"revaluation at average prices", true, 0, {"1", "1", "301"}, "U metody průměrných cen NELZE PŘECEŇOVAT !!!",
         3, "      ", ""},
        {"receipt", false, 0, {"1", "1", "101"}, "", 4, "PR0042", "131000/111000/388000"},
        {"issue", false, 0, {"1", "3", "201"}, "", 4, "VY0011", "501000/131000/      "},
        {"issue to a warehouse warns", false, 0, {"1", "2", "201"}, "U výdeje by středisko 00002 nemělo být sklad", 4,
         "VY0011", "501000/131000/      "},
        {"warehouse without accounts", false, 0, {"2", "2", "101"}, "", 4, "PR0042", none},
        {"revaluation gets no number", false, 0, {"1", "1", "301"}, "", 4, "000000", "388000/131000/      "},
        {"transfer to no warehouse", false, 0, {"1", "3", "250"},
         "U výdeje pro převod mezi ravoro musí být středisko sklad", 2, "      ", ""},
        {"transfer to itself", false, 0, {"1", "1", "250"}, "U výdeje pro převod mezi ravoro nesmí být středisko 00001",
         2, "      ", ""},
        {"unknown warehouse", false, 0, {"9"}, "Sklad 00009 není v čís. 30", 1, "      ", ""},
        {"no warehouse", false, 0, {"3"}, "00003 není sklad - nemá v číselníku 30 nastaven účet", 1, "      ", ""},
        {"duplicate keeps the direction", false, 1, {"1", "1", "201"},
         "Při duplikaci nebo stornu nelze měnit DP z přímu na výdej a obraceně", 3, "PR0042", ""},
        {"duplicate may become 150", false, 1, {"1", "1", "150"}, "", 4, "PR0042", "131000/111000/388000"},
        {"number 000000", false, 0, {"1", "1", "101", "0"}, "Chybné číslo P-V", 4, "000000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Log.clear();
        WriteState(c.average);
        tHeadless ui;
        SetMessageSink(&log);
        for (const std::string& value : c.typed) Type(ui, value).Key(vkDown);
        ui.Do([&] {
            TfPVH& form = fPVH();
            EXPECT_EQ(ui.FocusedControlName(), "Edit" + std::to_string(c.cursor));
            EXPECT_EQ(form.EditorControls[kHeadNumber].Edit->Text(), c.number);
            if (!c.accounts.empty()) {
                form.EditorToValues();
                EXPECT_EQ(Accounts(form), c.accounts);
            }
        });
        ui.Key(vkEscape);
        tDocHeader header = Receipt("101");
        header.RowCount = c.rows;
        if (c.rows > 0) header.DocNo.Set("PR0042");
        else header.MovementKind.Set("   ");
        tDocHeader stored = Run(ui, header);
        EXPECT_EQ(BytesOf(stored), BytesOf(header)) << "Esc writes nothing";
        if (c.message.empty()) EXPECT_EQ(Warnings(), "");
        else EXPECT_EQ(log.Log.empty() ? "" : log.Log.front(), "warning: " + Utf8ToCp1250(c.message));
    }
}

TEST_F(HeaderEditorTest, TheLastFieldWritesTheHeaderAndRunsTheRows) {
    tHeadless ui;
    StartAt15January(ui);
    SetMessageSink(&log);
    for (const char* value : {"1", "1", "101"}) Type(ui, value).Key(vkDown);
    ui.Key(vkDown);                         // the proposed number
    Type(ui, "00.00.00").Key(vkDown);       // the working date instead
    Type(ui, "Dodávka"_cp).Key(vkDown).Key(vkDown);
    Type(ui, "DL-7").Key(vkDown);           // the rows
    ui.Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fPVR"); }).Key(vkEscape);
    EXPECT_EQ(EnterNewDocument(NewDocHeader()), 0);
    EXPECT_TRUE(ui.ScriptDone());
    tDocHeader expected = Receipt("101");
    expected.DocNo.Set("PR0042");
    expected.DocDate.Set("150124");
    expected.Text.Set("Dodávka             "_cp);
    expected.OutsideDocNo.Set("      DL-7");
    expected.DebitAccount.Set("131000");
    expected.CreditAccount.Set("111000");
    expected.DeviationAccount.Set("388000");
    EXPECT_EQ(BytesOf(RecordsOf<tDocHeader>(ReadBytes(HeaderWorkFile("01"))).at(0)), BytesOf(expected));
    EXPECT_EQ(ReadBytes(RowsWorkFile("01")).size(), 99u * 62u);
    EXPECT_EQ(Warnings(), "");
}

// The date typed as clerks type it, a four-digit year too, is the header's date; a date that
// does not exist or whose year the header cannot keep is refused by the field's message with the
// cursor on it, and is not replaced by the working date.
TEST_F(HeaderEditorTest, TheDateTakesEveryTypedFormAndRefusesADateThatDoesNotExist) {
    struct Case {
        std::string typed, stored;  // stored '' : refused, then 20.01.24 typed
    };
    for (const Case& c : std::vector<Case>{{"01.02.2026", "010226"}, {"1.2.26", "010226"}, {"010226", "010226"},
                                           {"29.02.27", ""}, {"31.04.27", ""}, {"01.02.1999", ""}}) {
        SCOPED_TRACE(c.typed);
        log.Log.clear();
        tHeadless ui;
        StartAt15January(ui);
        SetMessageSink(&log);
        for (const char* value : {"1", "1", "101"}) Type(ui, value).Key(vkDown);
        ui.Key(vkDown);
        Type(ui, c.typed).Do([&] { EXPECT_EQ(fPVH().EditorControls[kHeadDate].Edit->Text(), c.typed); }).Key(vkTab);
        if (c.stored.empty()) {
            ui.Do([&] {
                EXPECT_EQ(ui.FocusedControlName(), "Edit" + std::to_string(kHeadDate));
                EXPECT_EQ(fPVH().EditorControls[kHeadDate].Edit->Text(), c.typed) << "not the working date";
                EXPECT_NE(std::find(log.Log.begin(), log.Log.end(), "message: "_cp + "Údaj Datum je chybný"_cp), log.Log.end())
                    << ::testing::PrintToString(log.Log);
            });
            Type(ui, "20.01.24").Key(vkTab);
        }
        ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit" + std::to_string(kHeadText)); });
        Type(ui, "Dodávka"_cp).Key(vkDown).Key(vkDown);
        Type(ui, "DL-7").Key(vkDown);
        ui.Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fPVR"); }).Key(vkEscape);
        EXPECT_EQ(EnterNewDocument(NewDocHeader()), 0);
        EXPECT_TRUE(ui.ScriptDone());
        EXPECT_EQ(RecordsOf<tDocHeader>(ReadBytes(HeaderWorkFile("01"))).at(0).DocDate.Get(),
                  c.stored.empty() ? "200124" : c.stored);
    }
}

// The storno of an issue to a cost centre that is a warehouse, as the register prepares it:
// field 1 closed, fields 2 to 4 and the completion mark flagged. Leaving the fields with Tab
// warns at the kind and goes on into the rows; F2 on the first field takes the same way.
TEST_F(HeaderEditorTest, F2TakesTheWayTabTakesThroughTheFields) {
    for (bool f2 : {false, true}) {
        SCOPED_TRACE(f2 ? "F2" : "Tab");
        log.Log.clear();
        tHeadless ui;
        SetMessageSink(&log);
        if (f2) ui.Key(vkF2);
        else
            for (int field = kHeadCentre; field <= kHeadOutsideNo; ++field) ui.Key(vkTab);
        ui.Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fPVR"); }).Key(vkEscape);
        tDocHeader header = Receipt("201", "00002");
        header.DocNo.Set("VY0011");
        header.RowCount = 1;
        StartDocumentFiles(header);
        TfPVH& form = fPVH();
        ASSERT_TRUE(form.OpenHeader());
        form.FieldState[kHeadWarehouse] = 0;
        for (int field : {kHeadCentre, kHeadKind, kHeadNumber, kHeadOutsideNo}) form.FieldWrong[field] = 1;
        form.EditHeader();
        EXPECT_FALSE(form.EditorCancelledFlag);
        EXPECT_EQ(form.FieldWrong[kHeadOutsideNo], 0) << "the completion mark is cleared";
        form.CloseList();
        EXPECT_TRUE(ui.ScriptDone());
        EXPECT_EQ(Warnings(), "warning: " + "U výdeje by středisko 00002 nemělo být sklad"_cp + "\n");
    }
}

// At 80 x 24 the header editor is no wider than the screen: the fields that would lie past its
// right edge fold under the others, and every caption, field and the OK button is seen whole.
TEST_F(HeaderEditorTest, OnANarrowScreenTheFieldsFoldOntoIt) {
    tHeadless ui(80, 24);
    SetMessageSink(&log);
    ui.Do([&] {
        for (const char* caption : {"Částka PV", "Cen.odch.", "Čís.dokladu", "UČ.CNO", "OK-F2"})
            EXPECT_TRUE(ui.ScreenContains(Utf8ToCp1250(caption))) << caption << "\n" << ui.Dump();
        for (int field = 1; field <= kHeaderFieldCount; ++field) {
            if (field == kHeadIndicator || field == kHeadFirstRow) continue;  // hidden
            tRect box = ui.CellsOf("Edit" + std::to_string(field));
            EXPECT_LE(box.X + box.W, 79) << field << "\n" << ui.Dump();
            EXPECT_LE(box.Y, 23) << field;
        }
        tRect ok = ui.CellsOf("OkButton");
        EXPECT_LE(ok.X + ok.W, 79);
    });
    ui.Key(vkEscape);
    Run(ui, NewDocHeader());
}

// Shift+Tab on the last field goes back to the one before it: the header is neither written
// nor left, and no rows are entered.
TEST_F(HeaderEditorTest, ShiftTabFromTheLastFieldGoesBackOneField) {
    tHeadless ui;
    SetMessageSink(&log);
    for (const char* value : {"1", "1", "101"}) Type(ui, value).Key(vkTab);
    for (int field = kHeadNumber; field < kHeadOutsideNo; ++field) ui.Key(vkTab);
    ui.Key(vkTab, ssShift).Do([&] {
        EXPECT_EQ(ui.ActiveFormName(), "fPVHEditor");
        EXPECT_EQ(ui.FocusedControlName(), "Edit7");
    });
    ui.Key(vkTab, ssShift).Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit6"); }).Key(vkEscape);
    EXPECT_EQ(EnterNewDocument(NewDocHeader()), 0);
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_EQ(BytesOf(RecordsOf<tDocHeader>(ReadBytes(HeaderWorkFile("01"))).at(0)), BytesOf(NewDocHeader()));
    EXPECT_LT(FileLength(DataPath(RowsWorkFile("01"))), 0) << "no rows";
}

TEST_F(HeaderEditorTest, LeavingTheLastFieldWithAWrongNumberWritesNothing) {
    tHeadless ui;
    SetMessageSink(&log);
    tDocHeader header = Receipt("101");
    header.DocNo.Set("PR0042");
    ui.Click("Edit8").Key(vkDown).Do([&] {
        EXPECT_EQ(ui.FocusedControlName(), "Edit2");
        EXPECT_EQ(ui.ActiveFormName(), "fPVHEditor");
    });
    ui.Key(vkEscape);
    EXPECT_EQ(BytesOf(Run(ui, header, true)), BytesOf(header));
    EXPECT_LT(FileLength(DataPath(RowsWorkFile("01"))), 0) << "no rows";
}

// The names of the warehouse and the cost centre show whole in the notes under their fields, on
// both screens.
TEST_F(HeaderEditorTest, TheWarehouseAndCentreNamesShowWhole) {
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        tHeadless ui(columns, rows);
        SetMessageSink(&log);
        Type(ui, "1").Key(vkDown);
        Type(ui, "3").Key(vkDown).Do([&] {
            std::string warehouse = ui.Row(ui.CellsOf("Note1").Y), centre = ui.Row(ui.CellsOf("Note2").Y);
            EXPECT_NE(warehouse.find("Sklad materiálu"_cp), std::string::npos) << ui.Dump();
            EXPECT_NE(centre.find("Dílna"_cp), std::string::npos) << ui.Dump();
        });
        ui.Key(vkEscape);
        Run(ui, NewDocHeader());
    }
}

}  // namespace
