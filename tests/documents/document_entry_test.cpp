// Document entry from its start to a posted and printed document: the register, F4 and the
// document loop, the entry's start-up decisions, the header correction, F5 and SK19.
#include "documents/document_entry.h"
#include "documents/document_register.h"
#include "documents/posting_journal.h"
#include "entry_fixture.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/master_job.h"
#include "runtime/locks.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A golden file of tests/golden/documents/; RAVORO_UPDATE_GOLDEN=1 writes it anew.
void ExpectGolden(const std::string& name, const std::string& actual) {
    // RAVORO_TEST_SOURCE has to be set, as its value goes straight into the path; the golden
    // folder is found relative to it.
    std::filesystem::path file = std::filesystem::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden/documents" / name;
    // The temporary stream is closed at the end of this statement, so the read below sees the new
    // bytes and an updating run compares the output with itself.
    if (std::getenv("RAVORO_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << actual;
    std::ifstream in(file, std::ios::binary);
    std::string expected = StreamBytes(in);
    EXPECT_TRUE(actual == expected) << "golden " << name << " differs:\n" << actual;
}

TEST_F(DocumentEntryTest, AReceiptIsEnteredPostedAndPrinted) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    std::string statusWhileOpen;
    // The keys and callbacks are only queued here and run inside RunDocumentEntry, which is why
    // the callback can look at the files while the rows are still open. The 2 picks posting with
    // the report shown; tests below pass 3 to drop the document, 4 to park it and 0 to post it
    // without the viewer. Until the posting, the quantities 4 and 2 count as pending receipts.
    EnterReceipt(ui, 2, [&] {
        EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingReceipt, 4);
        EXPECT_DOUBLE_EQ(ReadItem("000000456").PendingReceipt, 2);
        EXPECT_EQ(TakenSlots().size(), 2u);
        statusWhileOpen = fPVHS().StatusLine2.Caption;
    });
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("PŘÍJEMKA PR0042"_cp)) << ui.Dump(); });
    // The first Escape leaves the report viewer, the second the register; with one fewer the entry
    // would not return.
    ui.Key(vkEscape).Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_EQ(statusWhileOpen.substr(0, 17), " P1:       9.00  ");

    // The stock goes from 10 to 14 and the value rises by the row's 50 to 175, so the price stays
    // 175 / 14 = 12.5.
    tStockItem item = ReadItem("000000123");
    EXPECT_DOUBLE_EQ(item.Quantity, 14);
    EXPECT_DOUBLE_EQ(item.Value, 175);
    EXPECT_DOUBLE_EQ(item.Price, 12.5);
    EXPECT_EQ(item.LastReceipt.Get(), "150124");
    EXPECT_DOUBLE_EQ(item.PendingReceipt, 0);
    EXPECT_EQ(item.MovedFlag.Get(), "A");
    EXPECT_DOUBLE_EQ(ReadItem("000000456").Quantity, 2);
    EXPECT_DOUBLE_EQ(ReadItem("000000456").Value, 10);

    std::vector<tDocHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 2u);
    const tDocHeader& h = headers[1];
    EXPECT_EQ(h.DocNo.Get(), "PR0042");
    EXPECT_EQ(h.DocDate.Get(), "150124");
    EXPECT_EQ(h.OutsideDocNo.Get(), "     DL-77");
    // 50 for the first row and 10 for the second. The first was entered at 13 but is valued at the
    // stock price: 4 x 13 = 52 against 4 x 12.5 = 50, and the 2 between them is the deviation.
    EXPECT_DOUBLE_EQ(h.Amount, 60);
    EXPECT_DOUBLE_EQ(h.PriceDeviation, 2);
    EXPECT_EQ(h.DebitAccount.Get() + h.CreditAccount.Get() + h.DeviationAccount.Get(), "131000111000388000");
    EXPECT_EQ(h.Indicator.Get(), "   ");
    // EXPECT_EQ binds its arguments by reference, so the record's fields are copied to plain
    // locals first; EXPECT_DOUBLE_EQ takes values and needs no copy.
    int32_t firstRow = h.FirstRow;
    uint16_t rowCount = h.RowCount, seq = h.Seq;
    // Counted from zero: the document already on file has rows 0 to 2, so this one owns rows 3 and
    // 4.
    EXPECT_EQ(firstRow, 3);
    EXPECT_EQ(rowCount, 2);
    EXPECT_EQ(seq, 2);
    std::vector<tDocRow> rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    // Comparing the records' bytes also covers the fields that no other check here names.
    EXPECT_EQ(BytesOf(rows[3]), BytesOf(TestDocRow(2, "101", "000000123", 4, 13, 50)));
    EXPECT_EQ(BytesOf(rows[4]), BytesOf(TestDocRow(2, "101", "000000456", 2, 5, 10)));

    tWarehouseState state = ReadState();
    EXPECT_EQ(state.RowCount, 5);
    EXPECT_EQ(state.DocCount, 2);
    EXPECT_EQ(state.LastReceiptNo.Get() + state.LastReceiptDate.Get(), "PR0042150124");
    EXPECT_EQ(state.AccountingPending.Get(), "U ");
    EXPECT_DOUBLE_EQ(state.ReceiptCounter[0], 9);

    // After a complete posting neither the marker nor a work file may remain, since the next entry
    // decides by them whether it has something to finish.
    EXPECT_EQ(Job("PV-ZAPIS"), "");
    EXPECT_EQ(Job("VYDEJKY"), "");
    EXPECT_FALSE(Exists("skh01.dta"));
    EXPECT_FALSE(Exists("skr01.dta"));
    EXPECT_FALSE(Exists("skj01.dta"));
    ExpectGolden("sk19_receipt.txt", Report("SK19"));
    EXPECT_EQ(fPVHS().StatusLine1.Caption,
              "Čís. uzáv.: 001    Posl.přijemka: PR0042  15.01.24             Posl.výdejka: VY0010  05.01.24"_cp +
                  "             Počet dokladů/vyřazeno:     2/    0   Poč. řádků:      5"_cp);
    // A counter without a figure keeps its 11 characters as blanks, so the labels after it stay in
    // their columns.
    std::string blank(11, ' ');
    EXPECT_EQ(fPVHS().StatusLine2.Caption, " P1:       9.00  P2: " + blank + " P3: " + blank + " P4: " + blank +
                                               "  V1: " + blank + " V2: " + blank + " V3: " + blank + " V4: " + blank +
                                               "     " + "   Nejsou vytvořeny ÚP"_cp);
    EXPECT_TRUE(std::filesystem::exists(folder / "XLS" / "SK19.CSV"));
}

}  // namespace

namespace {

// A marker is a letter and a user number, and this workstation is user 01. With A01 the entry
// finishes its own interrupted posting before the register opens; with A02 it tells who is posting
// and ends; N02 does not stop it from opening its own parked document. The cases share one data
// folder and run in order, so what an earlier one posts is still there for the later ones.
TEST_F(DocumentEntryTest, TheEntryStartsByWhatTheMarkerAndTheWorkFilesSay) {
    struct Case {
        const char* name;
        const char* marker;
        // missingItem puts an item number into the row that the item file lacks, so the resumed
        // posting fails again and has to leave its marker and work files for another try.
        bool ownDocument, missingItem, registerShown;
        std::vector<std::string> messages;
        const char* markerAfter;
        bool workFilesAfter;
    };
    std::vector<Case> cases = {
        {"own crash", "A01", true, false, true, {"Dokončení zápisu dokladu po havárii"_cp}, "", false},
        {"another's crash", "A02", false, false, false,
         {"Zápis dokladu uživatelem 02 "_cp, "Až dokončí zápis budete moci pokračovat"_cp}, "A02", false},
        {"another's discard and an own parked document", "N02", true, false, false, {}, "N02", true},
        {"own crash stopped again", "A01", true, true, false, {"Závažná chyba při zápisu do skladů položka: "_cp},
         "A01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Log.clear();
        SetJob("PV-ZAPIS", c.marker);
        // The third case leaves its work files behind on purpose, so each case clears them before
        // it sets up its own.
        std::filesystem::remove(Data("skh01.dta"));
        std::filesystem::remove(Data("skr01.dta"));
        if (c.ownDocument) {
            tDocHeader header = Document();
            header.DocDate.Set("150124");
            // The count has to agree with the single edit row written below.
            header.RowCount = 1;
            // Parked: a number the series has not reached (the first case posts the other).
            if (std::string(c.marker) == "N02") header.DocNo.Set("PR0050");
            WriteBytes(HeaderWorkFile("01"), BytesOf(header));
            WriteEditRows({TestEditRow(c.missingItem ? "000000999" : "000000456", 1, 5, 5)});
        }
        tHeadless ui;
        SetMessageSink(&log);
        bool shown = false;
        if (std::string(c.marker) == "N02") {
            // The parked document: its editor, Esc, and parked again.
            ui.Key(vkEscape).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkF2);
        } else {
            // The form is only noted here and judged after the run, because in the cases that are
            // turned away this callback never gets its turn.
            ui.Do([&] { shown = ui.ActiveFormName() == "fPVHS"; }).Key(vkEscape);
        }
        RunDocumentEntry();
        if (c.registerShown) {
            EXPECT_TRUE(shown);
        }
        for (const std::string& message : c.messages) EXPECT_TRUE(Logged(message)) << message;
        EXPECT_EQ(Job("PV-ZAPIS"), c.markerAfter);
        EXPECT_EQ(Exists("skh01.dta") && Exists("skr01.dta"), c.workFilesAfter);
        // Whatever the outcome, the entry must give its lock back, also when it ends before the
        // register is shown.
        EXPECT_EQ(LockHolder(DataPath("SKxxx.DTA")), "");
        // The entry returned before any window took input, so the queued callback and Escape are
        // still waiting.
        if (!c.registerShown && std::string(c.marker) != "N02") {
            EXPECT_FALSE(ui.ScriptDone());
        }
    }
}

TEST_F(DocumentEntryTest, APastClosingIsShownWithoutALockAndWithoutEntries) {
    // A selected closing older than the current one makes the register read that closing's
    // archive, named by the number: skn1h.001.
    gCurrentClosingNo = "002";
    gSelectedClosingNo = "001";
    tDocHeader archived = TestHeader("101", "PR0007", "101223", 5);
    archived.RowCount = 0;
    WriteBytes("skn1h.001", BytesOf(std::vector<tDocHeader>{archived, archived}));
    // The current closing's index is kept to prove that browsing the archive does not sort or
    // rewrite it.
    std::string index = ReadBytes("sk01h.dt1");
    tHeadless ui;
    SetMessageSink(&log);
    std::string fot;
    ui.Do([&] {
          EXPECT_EQ(fPVHS().DataFileName, "skn1h.001");
          EXPECT_EQ(fPVHS().RecordCount, 2);
          fot = ReadBytes("FOT.tab");
      })
        .Key(vkF4)
        .Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fPVHS"); })
        .Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    // Both spellings are looked for, as the lock is requested as SKxxx but listed in FOT.tab in
    // capitals.
    EXPECT_EQ(fot.find("SKXXX"), std::string::npos);
    EXPECT_EQ(fot.find("SKxxx"), std::string::npos);
    EXPECT_EQ(ReadBytes("sk01h.dt1"), index);
    EXPECT_FALSE(Exists("skn1h.001.ix1"));
}

}  // namespace

namespace {

TEST_F(DocumentRegisterTest, AHeaderCorrectionKeepsTheDirectionOfTheDocument) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    // 101 -> 201 is refused and 101 put back; 101 -> 102 is written with its accounts.
    ui.Key(vkEnter).Key(vkDown);
    // The check of the kind runs when Down leaves the field, so the message and the restored 101
    // can be seen only after that key.
    Type(ui, "201").Key(vkDown).Do([&] {
        EXPECT_TRUE(Logged("Neze měnit příjem na výdej nebo přecenění"_cp));
        EXPECT_EQ(fPVHS().EditorControls[kHeadKind].Edit->Text(), "101");
    });
    // Up goes back to the kind, which Down had left.
    ui.Key(vkUp);
    Type(ui, "102");
    // Down through the remaining fields completes the correction. A single Escape follows, and it
    // has to close the register, so the editor must have ended by itself.
    for (int i = 0; i < 6; ++i) ui.Key(vkDown);
    ui.Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    tDocHeader header = Headers().at(0);
    EXPECT_EQ(header.MovementKind.Get(), "102");
    EXPECT_EQ(header.CreditAccount.Get(), "321000");
    EXPECT_EQ(header.DebitAccount.Get(), "131000");
    EXPECT_EQ(Rows().at(0).MovementKind.Get(), "101") << "rows keep what they were posted with";
}

// F2 on unchanged counters must leave the state file identical to the byte. The second run changes
// one counter and checks that the document count and the last receipt number in the same record
// stay as they were.
TEST_F(DocumentRegisterTest, F5WithTheValuesShownWritesNothing) {
    std::string before = ReadBytes(kWarehouseStateFile);
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    ui.Key(vkF5).Key(vkF2).Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_EQ(ReadBytes(kWarehouseStateFile), before);

    ui.Key(vkF5);
    Type(ui, "7").Key(vkF2).Key(vkEscape);
    RunDocumentEntry();
    tWarehouseState state = ReadState();
    EXPECT_DOUBLE_EQ(state.ReceiptCounter[0], 7);
    EXPECT_EQ(state.DocCount, 1);
    EXPECT_EQ(state.LastReceiptNo.Get(), "PR0041");
}

TEST_F(DocumentRegisterTest, TheStartUpIndexOrdersByWarehouseDateAndKindAndCountsTheExcluded) {
    // Year 99 after year 24; records 1 and 3 tie and keep file order; record 3 is excluded.
    // Entry j is (the record at position j, the position of record j).
    WriteHeaders({Dated("150124"), Dated("100124"), Dated("150124", "", "V  "), Dated("010199"), Dated("120124")});
    // Opening the register is what writes the index, so it has to come before the index is read.
    OpenSeeingOneExcluded();
    // The dates put the records in the order 2, 5, 1, 3, 4. The first entry is therefore {2, 3}:
    // record 2 comes first, and record 1 stands third.
    EXPECT_EQ(Index(), (std::vector<std::pair<int32_t, int32_t>>{{2, 3}, {5, 1}, {1, 4}, {3, 5}, {4, 2}}));
    ExpectGolden("sk01h_startup.dt1", ReadBytes("sk01h.dt1"));
}

TEST_F(DocumentRegisterTest, AColumnSortWritesTheRegistersIndexByThatColumn) {
    WriteHeaders({Dated("150124", "Hora"), Dated("100124", "Chata"), Dated("120124", "Čáp"_cp),
                  Dated("010100", "Cihla")});
    struct Case {
        int column;
        std::vector<int32_t> records;
    };
    // Column 5 sorts by date with the year first, so 010100 leads. Column 6 sorts text in Czech
    // order, where Č follows C and Ch follows H: Cihla, Čáp, Hora, Chata.
    for (const Case& c : std::vector<Case>{{5, {4, 2, 3, 1}}, {6, {4, 3, 1, 2}}}) {
        SCOPED_TRACE(c.column);
        tHeadless ui(132, 43);
        SetMessageSink(&log);
        ui.Do([&] { fPVHS().SortByColumn(c.column); }).Key(vkEscape);
        RunDocumentEntry();
        std::vector<std::pair<int32_t, int32_t>> expected;
        // A column sort fills only the record numbers; the second half of each entry is 0, unlike
        // in the start-up index, which holds the positions there.
        for (int32_t record : c.records) expected.emplace_back(record, 0);
        EXPECT_EQ(Index(), expected);
    }
}

TEST_F(DocumentRegisterTest, AnEmptyItemFileIsToldAndTheEntryKeepsItsLock) {
    WriteBytes("sk03.dta", "");
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    // The lock table has to be read while the register is open, as the lock is gone once the entry
    // returns.
    ui.Do([&] { EXPECT_NE(ReadBytes("FOT.tab").find("SKXXX.DTA"), std::string::npos); }).Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_TRUE(Logged("Práci v systému RAVORO je vhodné zahájit akcí Aktualizace skl. položek"_cp));
}

}  // namespace

namespace {

// The open rows have already changed the item file by their pending quantities, so the byte
// comparison proves that dropping the document restores the items and does not merely skip the
// posting.
TEST_F(DocumentEntryTest, NotPostingADocumentTakesItsPendingMovementsBack) {
    std::string items = ReadBytes("sk03.dta"), headers = ReadBytes(kDocHeaderFile), state = ReadBytes(kWarehouseStateFile);
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    EnterReceipt(ui, 3);
    ui.Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_EQ(ReadBytes("sk03.dta"), items);
    EXPECT_EQ(ReadBytes(kDocHeaderFile), headers);
    EXPECT_EQ(ReadBytes(kWarehouseStateFile), state);
    EXPECT_TRUE(TakenSlots().empty());
    EXPECT_FALSE(Exists("skh01.dta") || Exists("skr01.dta"));
}

TEST_F(DocumentEntryTest, ANumberTakenMeanwhileIsShownForConfirmationAndTheNextOnePosted) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    // The callback runs after PR0042 was proposed but before the posting. Only the last number in
    // the state is moved, which is enough for the posting to find its own number taken and go on
    // to PR0043.
    EnterReceipt(ui, 0, [&] {
        // Another workstation posts PR0042 while this one enters its rows.
        tWarehouseState state = ReadState();
        state.LastReceiptNo.Set("PR0042");
        tDocumentsTest::WriteState(state);
    });
    ConfirmMovedNumber(ui);
    ui.Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_TRUE(Logged("Pozor změna čísla příjemky"_cp));
    EXPECT_EQ(Headers().back().DocNo.Get(), "PR0043");
    EXPECT_EQ(ReadState().LastReceiptNo.Get(), "PR0043");
}

TEST_F(DocumentEntryTest, AParkedDocumentEndsTheEntryAndIsResumedByTheNext) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    // No Escape is queued after parking: the entry ends by itself and does not return to the
    // register.
    EnterReceipt(ui, 4);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_TRUE(Exists("skh01.dta") && Exists("skr01.dta"));
    // A parked document keeps its pending quantities, so other users still see the 4 pieces as
    // announced.
    EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingReceipt, 4);
    EXPECT_EQ(Headers().size(), 1u);

    // The next entry opens the parked header with its warehouse fixed; Esc, then posted.
    ui.Do([&] {
          EXPECT_EQ(ui.ActiveFormName(), "fPVHEditor");
          EXPECT_EQ(fPVH().FieldState[kHeadWarehouse], 0);
      })
        .Key(vkEscape)
        .Key(vkUp).Key(vkUp).Key(vkUp)
        .Key(vkF2)
        .Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fPVHS"); })
        .Key(vkEscape);
    // The list of choices opens on the last pick, here parking, so three Ups lead back to plain
    // posting.
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    ASSERT_EQ(Headers().size(), 2u);
    EXPECT_EQ(Headers().back().DocNo.Get(), "PR0042");
    // 10 + 4: the resumed document is posted once, although its rows went through two entries.
    EXPECT_DOUBLE_EQ(ReadItem("000000123").Quantity, 14);
    EXPECT_FALSE(Exists("skh01.dta") || Exists("skr01.dta"));
}

}  // namespace
