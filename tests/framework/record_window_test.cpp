/*
 * Drives a record list window and its editor against data files in a test folder and a headless
 * screen. A test first puts file bytes and stored settings in place, opens the form, then queues
 * keys, clicks and Do callbacks; ShowModal plays that queue, so a callback sees the state left by
 * the keys before it. A message raised inside Open or another direct call needs its closing key
 * queued before that call. Results are read back from the bytes on disk, the form's counters, the
 * ui log and the job parameter that counts records appended since the last sort. CloseList ends
 * the work on a form, and some state, such as the order table, reaches the disk only there.
 */
#include "framework/record_window.h"
#include "framework/record_services.h"

#include "data_folder_fixture.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "record_form_fixture.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "framework/text_font.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixture for tests that compare whole file images. Records are numbered from 1 and lie back to
// back, 36 bytes each, with no header before the first.
class RecordWindowTest : public tDataFolderTest {
protected:
    // Joins the records into one image and writes it in a single call, so an empty list gives a
    // file of no bytes.
    void WriteRecords(const std::vector<tTestRecord>& records, const std::string& name = "TEST.DTA") {
        std::string bytes;
        for (const tTestRecord& r : records) bytes += RecordBytes(r);
        WriteBytes(name, bytes);
    }
    // Reads the file afresh on each call and copies record n from offset (n - 1) * 36; n = 3
    // starts at byte 72. There is no length check, so the caller must know that the file holds at
    // least n whole records.
    tTestRecord RecordOnFile(int n, const std::string& name = "TEST.DTA") {
        std::string bytes = ReadBytes(name);
        tTestRecord record;
        std::memcpy(&record, bytes.data() + (n - 1) * sizeof record, sizeof record);
        return record;
    }
    // Searches the log gathered since the ui was made, so it tells whether the editor was ever
    // shown, not whether it is open now.
    bool EditorShown(const tHeadless& ui) {
        return std::any_of(ui.Log.begin(), ui.Log.end(), [](const std::string& e) { return e == "show: fTestEditor"; });
    }
};

// Typed text is normalised on its way to the file: "12" becomes the key 00012 and "2,5", with a
// decimal comma, becomes 2.5. Enter leads through the three fields and F2 saves from the last one.
TEST_F(RecordWindowTest, NewRecordIsAppendedByteExactlyAndRaisesTheCounter) {
    SetJobParamIn("D:\\DATA\\", "TEST", "    9");  // left from a file that is gone
    tHeadless ui;
    TfTestForm form;
    form.Open();
    EXPECT_TRUE(std::filesystem::exists(Data("TEST.DTA"))) << "a missing file is created empty";
    EXPECT_EQ(form.RecordCount, 0);
    // The sorted part is the record count less this counter, so a 9 kept over an empty file would
    // describe records that do not exist.
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "TEST"), "") << "a new file has no appended records";

    ui.Key(vkF4);
    Type(ui, "12").Key(vkEnter);
    Type(ui, "Šroub M6"_cp).Key(vkEnter);
    Type(ui, "2,5").Key(vkF2);
    // Checked between the save and the Esc that closes the list, while the window is still on the
    // screen.
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("00012 Šroub M6"_cp)) << ui.Dump(); }).Key(vkEscape);
    form.ShowModal();

    EXPECT_EQ(ReadBytes("TEST.DTA"), RecordBytes(TestRecord("00012", "Šroub M6"_cp, 2.5)));
    EXPECT_EQ(form.RecordCount, 1);
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "TEST"), "    1");
    EXPECT_TRUE(form.DataChanged);
    form.CloseList();
}

// Column widths stored before a column's numbers grew are widened when read, so that a number
// is never shown as "#"; a text column keeps the width the user gave it.
TEST_F(RecordWindowTest, StoredWidthsTooNarrowForANumberAreWidened) {
    WriteRecords({TestRecord("00001", "Šroub"_cp, 12345.5)});
    // Three digits per column, starting with column 0: 10, 48, 40 and 24. Only the 24 of column 3
    // is too small, as its numbers need nine cells of 8 pixels, which makes 72.
    SetReg(kWindowFile, "fTest Gridy", "010048040024");
    TfTestForm form;
    tHeadless ui;
    form.Open();
    EXPECT_EQ(form.sgRol.ColWidth(1), 48);
    EXPECT_EQ(form.sgRol.ColWidth(2), 40) << "a text column as stored";
    EXPECT_EQ(form.sgRol.ColWidth(3), 9 * 8) << "the picture's eight characters and a blank";
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("12345.50")) << ui.Dump(); }).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
}

TEST_F(RecordWindowTest, SpaceEditsTheCurrentRecordAndEscWritesNothing) {
    WriteRecords({TestRecord("00001", "Matice", 1), TestRecord("00002", "Podložka"_cp, 2)});
    std::string before = ReadBytes("TEST.DTA");
    tHeadless ui;
    TfTestForm form;
    form.Open();
    EXPECT_EQ(form.CurrentRecord, 2) << "99999 shows the last record";
    // Space opens the editor on the key field and Enter moves on to the name, so the typed text
    // lands in field 2.
    ui.Key(vkSpace).Key(vkEnter);
    Type(ui, "Změněno"_cp).Key(vkEscape);
    ui.Do([&] {
        EXPECT_EQ(ReadBytes("TEST.DTA"), before);
        // Value holds the text of the editor even after Esc, while the file is untouched. The name
        // is 20 characters wide: 7 typed and 13 blanks.
        EXPECT_EQ(form.FieldDescriptors.Field(2).Value, "Změněno"_cp + std::string(13, ' '))
            << "the values keep what was typed, padded to the width";
    });
    ui.Key(vkUp).Key(vkSpace).Key(vkEnter);
    Type(ui, "Šestihran"_cp).Key(vkF2).Key(vkEscape);
    form.ShowModal();

    EXPECT_EQ(RecordBytes(RecordOnFile(1)), RecordBytes(TestRecord("00001", "Šestihran"_cp, 1)));
    // Everything from byte 36 on is record 2, which must come through the save of record 1
    // unchanged.
    EXPECT_EQ(RecordBytes(RecordOnFile(2)), before.substr(36));
    // StoredValue follows what was saved: 9 letters and 11 blanks fill the 20 characters.
    EXPECT_EQ(form.FieldDescriptors.Field(2).StoredValue, "Šestihran"_cp + std::string(11, ' '));
    form.CloseList();
}

// The other workstation's change keeps the byte sum of the record (two letters swap places):
// only a comparison of all the bytes sees it.
TEST_F(RecordWindowTest, SaveIsRefusedWhenAnotherWorkstationChangedTheRecord) {
    WriteRecords({TestRecord("00001", "AB", 1)});
    std::string theirs = RecordBytes(TestRecord("00001", "BA", 1));
    tRecFile scan;  // a report reading the file meanwhile holds the record in its block
    OpenRecFile(scan, "TEST.DTA", "i", sizeof(tTestRecord));
    tTestRecord scanned;
    ScanRec(scan, &scanned);
    tHeadless ui;
    TfTestForm form;
    form.Open();
    // The order matters: the editor must have taken its copy of the record before the file is
    // replaced, otherwise there would be no older content for the save to compare with.
    ui.Key(vkSpace).Key(vkEnter).Do([&] { WriteBytes("TEST.DTA", theirs); });
    Type(ui, "Moje oprava").Key(vkF2);
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains(kChangedByOtherUser)) << ui.Dump(); }).Key(vkEnter);
    // After the refusal the list shows the other workstation's record, so the user goes on from
    // what the file really holds.
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("00001 BA")) << ui.Dump(); }).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(ReadBytes("TEST.DTA"), theirs);
    EXPECT_FALSE(form.DataChanged);
    form.CloseList();
    CloseRecFile(scan);
}

// Deleting is a mark, not a removal: the name becomes "*", the code and the quantity stay, and the
// record count stays 3, so the numbers of the later records do not shift.
TEST_F(RecordWindowTest, DeleteMarksTheCurrentRecordAsTheFileHoldsIt) {
    WriteRecords({TestRecord("00001", "Jedna", 1), TestRecord("00002", "Dva", 2), TestRecord("00003", "Tři"_cp, 3)});
    tHeadless ui;
    TfTestForm form;
    form.Open();
    // The editor leaves record 3 in the buffer; F8 then acts on record 2.
    ui.Key(vkSpace).Key(vkEscape).Key(vkUp).Key(vkF8).Key(vkEscape);
    form.ShowModal();
    tTestRecord deleted = TestRecord("00002", "Dva", 2);
    deleted.Name.Set("*");
    EXPECT_EQ(RecordBytes(RecordOnFile(2)), RecordBytes(deleted));
    EXPECT_EQ(RecordBytes(RecordOnFile(3)), RecordBytes(TestRecord("00003", "Tři"_cp, 3)));
    EXPECT_EQ(form.RecordCount, 3);
    form.CloseList();
}

TEST_F(RecordWindowTest, UpdateBanRefusesEveryChangeSilently) {
    WriteRecords({TestRecord("00001", "Jedna", 1), TestRecord("00002", "Dva", 2)});
    std::string before = ReadBytes("TEST.DTA");
    SetReg("par\\zakakt.par", "TEST.DTA", "1");
    tHeadless ui;
    TfTestForm form;
    form.Open();
    // Each key that could lead to a change is tried in one run; the final Esc closes the list
    // itself, since no editor has opened.
    ui.Key(vkF4).Key(vkSpace).Key(vkF4, ssShift).Key(vkF8).Key(vkEscape);
    form.ShowModal();
    EXPECT_FALSE(EditorShown(ui));
    EXPECT_EQ(ReadBytes("TEST.DTA"), before);
    EXPECT_FALSE(form.NewAllowed);
    // rfind with position 0 tests only the start of an entry, so this finds log entries that begin
    // with "message" and shows that the refusal raised none.
    EXPECT_FALSE(std::any_of(ui.Log.begin(), ui.Log.end(), [](const std::string& e) { return e.rfind("message", 0) == 0; }));
    form.CloseList();

    // A ban that comes while the user types stops the save as well.
    SetReg("par\\zakakt.par", "TEST.DTA", "");
    // A new form is opened once the ban is lifted, because NewAllowed of the first one was found
    // under the ban.
    TfTestForm again;
    again.Open();
    // The ban is set from a callback, when the editor is already open. A check made only at
    // opening would let this save through, so the ban must be read again at F2.
    ui.Key(vkSpace).Key(vkEnter).Do([] { SetReg("par\\zakakt.par", "TEST.DTA", "1"); });
    Type(ui, "Zakázáno"_cp).Key(vkF2).Key(vkEscape);
    again.ShowModal();
    // The log is shared with the first half, where no editor had been shown, so a hit here can
    // come only from the second form.
    EXPECT_TRUE(EditorShown(ui));
    EXPECT_EQ(ReadBytes("TEST.DTA"), before);
    again.CloseList();
}

// Covers four ways in which a window has no usable file: never opened, a length that is no whole
// record, a failed open, and a record size too small for the fields. In each the count stays 0 and
// what is on the disk stays as it was.
TEST_F(RecordWindowTest, ShortOrUnopenableFilesAreNeverEmptied) {
    TfTestForm neverOpened;
    neverOpened.CloseList();
    EXPECT_FALSE(std::filesystem::exists(Data("TEST.idx")));

    WriteBytes("TEST.DTA", "x");  // one byte, as another program may be writing it
    // A directory under a data file's name makes the open fail without relying on file
    // permissions.
    std::filesystem::create_directories(Data("DIR.DTA"));
    tHeadless ui;
    {
        TfTestForm form;
        ui.Key(vkEnter);  // closes the message that names the length of no whole record
        form.Open();
        EXPECT_EQ(form.RecordCount, 0);
        // Opening again must be as careful as the first open: the single byte has to survive this
        // call too.
        form.ReopenDataFile();
        form.CloseList();
    }
    EXPECT_EQ(ReadBytes("TEST.DTA"), "x");

    TfTestForm form;
    ui.Key(vkEnter);  // closes the message of the failed open
    form.Open("DIR.DTA");
    EXPECT_EQ(form.RecordCount, 0);
    // F4 does nothing without an open file, so the one Esc closes the list.
    ui.Key(vkF4).Key(vkEscape);
    form.ShowModal();
    EXPECT_FALSE(EditorShown(ui));
    EXPECT_TRUE(std::any_of(ui.Log.begin(), ui.Log.end(), [](const std::string& e) {
        return e.find("Uz: 01 otvira soubor: DIR.DTA err") != std::string::npos;
    })) << ::testing::PrintToString(ui.Log);
    EXPECT_TRUE(std::filesystem::is_directory(Data("DIR.DTA")));
    form.CloseList();

    TfTestForm tooShort;
    tooShort.RecordSize = 30;  // the fields need 33 bytes
    ui.Key(vkEnter);
    tooShort.Open("SHORT.DTA");
    // The size is refused before the file is created, unlike a missing file with a fitting record
    // size, which Open creates empty.
    EXPECT_FALSE(std::filesystem::exists(Data("SHORT.DTA")));
    EXPECT_EQ(tooShort.RecordCount, 0);
    tooShort.CloseList();
}

// The file has a sorted part, 00010 to 00970 in steps of ten, and a tail of three records in the
// order they were added. A key search must look in both, while a prefix search is bound to the
// sorted part.
TEST_F(RecordWindowTest, KeySearchCoversTheRecordsAppendedSinceTheSort) {
    std::vector<tTestRecord> records;
    for (int i = 1; i <= 97; ++i) records.push_back(TestRecord(FormatPicD("@@@@@", 10 * i), "", i));
    for (int code : {15, 995, 5}) records.push_back(TestRecord(FormatPicD("@@@@@", code), "", 0));
    WriteRecords(records);
    // The counter splits the file: 100 records less 3 appended leave 97 sorted ones.
    SetJobParamIn("D:\\DATA\\", "TEST", "    3");
    tHeadless ui;
    TfTestForm form;
    form.Open();
    EXPECT_EQ(form.SortedCount, 97);
    // Found in the tail as its second record, 97 + 2 = 99. A key that is absent gives a negative
    // number.
    EXPECT_EQ(form.SearchKey("00995"), 99);
    EXPECT_EQ(form.SearchKey("00480"), 48);
    EXPECT_LT(form.SearchKey("00481"), 0);
    // The prefix 0048 fits 00480, which is record 480 / 10 = 48.
    EXPECT_EQ(form.FindRecord("0048"), 48);
    EXPECT_LT(form.FindRecord("00995"), 0) << "the prefix search covers the sorted records only";

    form.Record = TestRecord("00001", "Nový"_cp, 0);
    std::string counterAtWrite;
    // The hook catches the counter at the moment of the write. If the counter were raised only
    // afterwards, a search in between would take the new record for a sorted one.
    form.OnWrite = [&](int) { counterAtWrite = GetJobParamIn("D:\\DATA\\", "TEST"); };
    form.AppendRecord();
    EXPECT_EQ(counterAtWrite, "    4") << "the counter covers the record before it is written";
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "TEST"), "    4");
    // Key 00001 is lower than all the others yet lies last, so only the search of the tail can
    // find it, at 100 + 1.
    EXPECT_EQ(form.SearchKey("00001"), 101);
    form.CloseList();
}

TEST_F(RecordWindowTest, EditorPlacesEachEditBesideItsLabelOnOneRow) {
    // A left edge far beyond the screen, so that the editor must correct its place when it opens.
    SetReg(kWindowFile, "fTest AktLeft", "9999");
    tHeadless ui;
    TfTestForm form;
    form.Open();
    form.FieldDescriptors.Field(1).Caption = "K";
    // State 0 leaves the field visible but disables its edit; the state -1 used in other tests
    // hides the field with its label.
    form.FieldState[3] = 0;
    ui.Key(vkF4).Do([&] {
        tRect label1 = ui.CellsOf("Label1"), edit1 = ui.CellsOf("Edit1");
        tRect label2 = ui.CellsOf("Label2"), edit2 = ui.CellsOf("Edit2"), note2 = ui.CellsOf("Note2");
        tRect label3 = ui.CellsOf("Label3"), edit3 = ui.CellsOf("Edit3");
        EXPECT_EQ(edit1.Y, label1.Y);
        // One cell for the letter and one blank before the edit.
        EXPECT_EQ(edit1.X, label1.X + 2) << "a one-letter caption takes two cells";
        EXPECT_EQ(edit2.Y, label2.Y);
        EXPECT_EQ(edit2.X, label2.X + 5);
        EXPECT_EQ(edit2.W, 22);
        EXPECT_EQ(note2.Y, label2.Y);
        EXPECT_EQ(note2.X, label2.X + 38);
        EXPECT_EQ(edit3.Y, label3.Y);
        EXPECT_GT(label2.Y, label1.Y);
        EXPECT_GT(label3.Y, label2.Y);
        EXPECT_FALSE(form.EditorControls[3].Edit->Enabled);
        EXPECT_EQ(ui.FocusedControlName(), "Edit1");
        EXPECT_TRUE(ui.ScreenContains(" F2=zápis  Esc=nic"_cp)) << "the help line at the foot" << ui.Dump();
        int width = 0, height = 0;
        Application().WorkAreaSize(width, height);
        // The editor widened to its fields lies whole on the screen, at its right edge.
        EXPECT_EQ(form.EditorForm->Left + form.EditorForm->Width, width) << "a saved place off the screen is pulled back";
    });
    // The first Esc closes the editor, the second the list; with only one, ShowModal would still
    // be waiting for input.
    ui.Key(vkEscape).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.RecordCount, 0);
    EXPECT_EQ(form.EditorFieldIndex, -1);
    form.CloseList();
}

TEST_F(RecordWindowTest, EditorSkipsHiddenFieldsAndKeepsItsPaperOverASavedBlack) {
    SetReg(kWindowFile, "fTest AktPaper", "-00000000000");
    tHeadless ui;
    TfTestForm form;
    form.Open();
    // The first field is hidden, so the focus has to start on the second; a focus left on a hidden
    // edit would take the typing out of sight.
    form.FieldState[1] = -1;
    ui.Key(vkF4).Do([&] {
        EXPECT_EQ(ui.FocusedControlName(), "Edit2");
        EXPECT_FALSE(form.EditorControls[1].Label->Visible);
        EXPECT_FALSE(form.EditorControls[1].Edit->Visible);
        EXPECT_EQ(form.EditorForm->Color, clWhite);
    });
    ui.Key(vkEscape).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
}

TEST_F(RecordWindowTest, CompanionEditorShowsTheValuesAndOnlyRefreshesThem) {
    SetReg(kWindowFile, "fTest AktPaper", "-00000000000");  // black: not applied
    tHeadless ui;
    TfTestForm form;
    form.Open();
    form.FieldState[3] = -1;
    form.FieldDescriptors.Field(2).Value = "Podložka"_cp;
    // The companion editor is not modal: it is drawn by this call and needs no ShowModal.
    form.ShowEmbeddedEditor(nullptr);
    ASSERT_TRUE(form.CompanionEditor);
    EXPECT_TRUE(ui.ScreenContains("Podložka"_cp)) << ui.Dump();
    EXPECT_FALSE(form.CompanionControls[3].Edit->Visible);
    EXPECT_FALSE(form.CompanionControls[3].Label->Visible);
    EXPECT_EQ(form.CompanionEditor->Color, clWhite);
    int left = form.CompanionEditor->Left;

    // The stored place is changed between two calls to prove that the second one renews only the
    // values and does not read the place again.
    SetReg(kWindowFile, "fTest AktLeft", "0033");
    form.FieldDescriptors.Field(2).Value = "Matice";
    form.ShowEmbeddedEditor(nullptr);
    EXPECT_TRUE(ui.ScreenContains("Matice")) << ui.Dump();
    EXPECT_EQ(form.CompanionEditor->Left, left) << "a shown companion editor keeps its place";

    form.CloseEmbeddedEditor();
    EXPECT_FALSE(form.CompanionEditor);
    // Closing stores the actual place, so the 0033 written above is overwritten.
    EXPECT_EQ(StrToInt0(GetReg(kWindowFile, "fTest AktLeft")), left);
    EXPECT_FALSE(ui.ScreenContains("Matice"));
    form.CloseList();
}

// The companion editor takes the font the window was left with, unless the shared look sets
// one font for every window.
TEST_F(RecordWindowTest, CompanionEditorFontFollowsTheWindowUnlessTheLookIsShared) {
    SetReg(kWindowFile, "fTest AktFontStyle", "Bold");
    SetReg(kWindowFile, "fTest AktFontName", "Courier New");
    tHeadless ui;
    TfTestForm form;
    form.Open();
    struct tCase {
        bool Shared;
        unsigned Style;
        std::string Name;
    };
    bool sharedBefore = gSharedTextFont;
    // Each round shows and closes the companion editor, so that the next round builds a new one
    // which chooses its font under the changed flag.
    for (const tCase& c : std::vector<tCase>{{false, fsBold, "Courier New"}, {true, 0, gTextFontName}}) {
        gSharedTextFont = c.Shared;
        form.ShowEmbeddedEditor(nullptr);
        EXPECT_EQ(form.CompanionEditor->Font.Style, c.Style) << c.Shared;
        EXPECT_EQ(form.CompanionEditor->Font.Name, c.Name) << c.Shared;
        form.CloseEmbeddedEditor();
    }
    // The flag is global and outlives the test, so it is put back for those that follow.
    gSharedTextFont = sharedBefore;
    form.CloseList();
}

// The quantity lies below the editor's box and the screen: the editor, grown as high as the
// screen, scrolls to it, so the field is seen with the cursor; a right click takes the help line
// away.
TEST_F(RecordWindowTest, AFieldBelowTheScreenIsScrolledToAndARightClickTakesTheHelpLine) {
    tHeadless ui;
    TfTestForm form;
    form.Open();
    form.FieldDescriptors.Field(3).Row = 60;
    // True only when the control lies strictly between the top and bottom border rows. With a box
    // at row 0 and 25 rows high, rows 1 to 23 count as inside.
    auto inBox = [&](const std::string& control) {
        tRect box = ui.CellsOf("fTestEditor"), cells = ui.CellsOf(control);
        return cells.Y > box.Y && cells.Y < box.Y + box.H - 1;
    };
    ui.Key(vkF4).Key(vkDown).Key(vkDown).Do([&] {
        EXPECT_EQ(ui.FocusedControlName(), "Edit3");
        EXPECT_TRUE(inBox("Edit3")) << ui.Dump();
    });
    // The click changes the room inside the box, so the focused field must still be in view
    // afterwards, with Label1 scrolled out at the top.
    ui.Click("fTestEditor", tMouseButton::Right).Do([&] {
        EXPECT_TRUE(inBox("Edit3")) << ui.Dump();
        EXPECT_TRUE(inBox("Label3"));
        EXPECT_FALSE(inBox("Label1"));
        EXPECT_FALSE(form.HelpLineEdit->Visible);
        tRect box = ui.CellsOf("fTestEditor");
        EXPECT_EQ(ui.Row(box.Y + box.H - 2)[static_cast<std::size_t>(box.X + box.W - 1)], '#') << ui.Dump();
    });
    ui.Key(vkEscape).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
}

TEST_F(RecordWindowTest, TheOkButtonConfirmsTheEditor) {
    tHeadless ui;
    TfTestForm form;
    form.Open();
    ui.Key(vkF4);
    Type(ui, "7").Click("OkButton").Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.RecordCount, 1);
    // A string is stored as a length byte and its characters: 5, then 00007. The literal is split
    // because a hex escape takes in every hex digit that follows it, and the zeros would otherwise
    // join it.
    EXPECT_EQ(ReadBytes("TEST.DTA").substr(0, 6), std::string("\x05" "00007"));
    form.CloseList();
}

// A record that cannot be read (another workstation cut the file) is not marked deleted: that
// would write the buffer's stale content past the end.
TEST_F(RecordWindowTest, DeleteOfARecordThatCannotBeReadWritesNothing) {
    WriteRecords({TestRecord("00001", "Jedna", 1), TestRecord("00002", "Dva", 2), TestRecord("00003", "Tři"_cp, 3)});
    tHeadless ui;
    TfTestForm form;
    form.Open();
    std::string two = ReadBytes("TEST.DTA").substr(0, 2 * 36);
    // Cut only after Open, so the window still counts three records and stands on the third, which
    // the file no longer has.
    WriteBytes("TEST.DTA", two);
    ui.Key(vkEnter);  // closes the read-error message
    form.DeleteRecord(form.CurrentRecord);
    EXPECT_EQ(ReadBytes("TEST.DTA"), two);
    EXPECT_FALSE(form.DataChanged);
    EXPECT_TRUE(std::any_of(ui.Log.begin(), ui.Log.end(), [](const std::string& e) {
        return e.find("Uz: 01 cte soubor: TEST.DTA err") != std::string::npos;
    })) << ::testing::PrintToString(ui.Log);
    form.CloseList();
}

TEST_F(RecordWindowTest, ExportsTemplatesAndColumnSortGoToTheInstalledServices) {
    // Records the calls in order instead of doing the work, so one comparison checks both the key
    // assignment and the sequence.
    struct tCalls : tRecordServices {
        std::vector<std::string> Log;
        void SortByColumn(TfSoub&, int column) override { Log.push_back("sort " + std::to_string(column)); }
        void ExportText(TfSoub&) override { Log.push_back("text"); }
        void ExportDbf(TfSoub&) override { Log.push_back("dbf"); }
        void SaveTemplate(TfSoub&) override { Log.push_back("save"); }
        void LoadTemplate(TfSoub&) override { Log.push_back("load"); }
    } calls;
    tHeadless ui;
    TfTestForm form;
    form.Open();
    SetRecordServices(&calls);
    ui.Key('E', ssCtrl).Key('D', ssCtrl).Key(vkF12, ssCtrl).Key(vkF12, ssShift).Key(vkEscape);
    form.ShowModal();
    form.SortByColumn(2);
    // Taken out before calls goes out of scope, as the installed pointer would otherwise outlive
    // the object.
    SetRecordServices(nullptr);
    EXPECT_EQ(calls.Log, (std::vector<std::string>{"text", "dbf", "save", "load", "sort 2"}));
    form.CloseList();
}

// Sort index entries (record, the same as its second number).
std::string IndexBytes(const std::vector<int32_t>& records) {
    std::string index;
    for (int32_t record : records) {
        char entry[8];
        PutLe<int32_t>(entry, record);
        PutLe<int32_t>(entry + 4, record);
        index.append(entry, 8);
    }
    return index;
}

TEST_F(RecordWindowTest, SortIndexFilesOpenWithTheFileAndFollowAnAppend) {
    WriteRecords({TestRecord("00001", "A", 1), TestRecord("00002", "B", 2), TestRecord("00003", "C", 3)});
    WriteBytes("TEST.DT1", IndexBytes({3, 1, 2}));
    WriteBytes("TEST.DT2", "xx");  // 2 bytes or less: no index
    tHeadless ui;
    TfTestForm form;
    // Set before Open, since the index files are opened together with the data file.
    form.WithIndexes = true;
    form.Open("TEST.DTA", -1, true, 1);
    EXPECT_EQ(form.RecordLength, 36);
    // Holds the number of index entries in use, here all three; 0 means that the index is not
    // used.
    EXPECT_EQ(form.SortIndexState[1], 3);
    EXPECT_EQ(form.SortIndexState[2], 0);
    std::vector<int> records;
    // Alt+F1 switches to the first index. The rows are read in a callback, before the append below
    // adds a fourth record.
    ui.Key(vkF1, ssAlt).Do([&] {
        for (int p = 1; p <= 3; ++p) records.push_back(form.RowToRecord(p));
    });
    ui.Key(vkF4);
    Type(ui, "7").Key(vkF2).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(records, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(form.RecordCount, 4);
    EXPECT_EQ(ReadBytes("TEST.DTA").substr(3 * 36, 6), std::string("\x05" "00007"));
    std::string grown = ReadBytes("TEST.DT1");
    // A fatal check, because the next line reads four bytes at offset 24, the start of the fourth
    // entry, which a shorter string would not have.
    ASSERT_EQ(grown.size(), 32u);
    EXPECT_EQ(GetLe<int32_t>(grown.data() + 24), 4);
    form.CloseList();
}

// Browsing through an index that lacks a record another workstation appended, a new record takes
// no entry: after the index's end both show in file order, each once, and the index file stays.
TEST_F(RecordWindowTest, AnAppendThroughAnIndexShortOfAnotherRecordShowsEveryRecordOnce) {
    WriteRecords({TestRecord("00001", "A", 1), TestRecord("00002", "B", 2), TestRecord("00003", "C", 3)});
    WriteBytes("TEST.DT1", IndexBytes({2, 1}));
    tHeadless ui;
    TfTestForm form;
    form.WithIndexes = true;
    form.Open("TEST.DTA", -1, true, 1);
    std::vector<int> records;
    ui.Key(vkF1, ssAlt).Key(vkF4);
    Type(ui, "7").Key(vkF2).Do([&] {
        for (int p = 1; p <= form.RecordCount; ++p) records.push_back(form.RowToRecord(p));
    });
    ui.Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(records, (std::vector<int>{2, 1, 3, 4}));
    EXPECT_EQ(ReadBytes("TEST.DT1"), IndexBytes({2, 1}));
    form.CloseList();
}

// An index out of step with its file (what a crash between the two leaves) would show rows of
// no record or a record twice: the window does not use it. One that misses records appended
// since it was made shows them after its end.
TEST_F(RecordWindowTest, AnIndexThatDoesNotFitItsFileIsNotUsed) {
    WriteRecords({TestRecord("00001", "A", 1), TestRecord("00002", "B", 2), TestRecord("00003", "C", 3)});
    struct Case {
        std::vector<int32_t> Entries;
        int Used;  // the entries the window uses; 0: the index is left alone
    };
    // In order: a full index; one that is short by a record and still accepted; more entries than
    // the file has records; a number past the end; a record listed twice; and 0, which is below
    // the first record number.
    const std::vector<Case> cases = {
        {{3, 1, 2}, 3}, {{3, 1}, 2}, {{3, 1, 2, 4}, 0}, {{3, 1, 9}, 0}, {{3, 3, 2}, 0}, {{0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        // Names the entries of the case in a failure message, since all cases share the same
        // expectations.
        SCOPED_TRACE(::testing::PrintToString(c.Entries));
        WriteBytes("TEST.DT1", IndexBytes(c.Entries));
        tHeadless ui;
        TfTestForm form;
        form.WithIndexes = true;
        form.Open("TEST.DTA", -1, true, 1);
        EXPECT_EQ(form.SortIndexState[1], c.Used);
        form.CloseList();
        EXPECT_EQ(ReadBytes("TEST.DT1"), IndexBytes(c.Entries)) << "an index is not repaired by a window";
    }
}

// Appended in the order 30, 10, 20, the records are shown in key order through the order
// table, which is written back whole at the close.
TEST_F(RecordWindowTest, OrderTablePlacesAppendedRecordsByKey) {
    tHeadless ui;
    TfTestForm form;
    form.Open("TEST.DTA", 1, false);
    for (const char* code : {"00030", "00010", "00020"}) {
        form.Record = TestRecord(code, "", 0);
        form.AppendRecord();
    }
    // The position in key order, not in the file: 00020 was written third but stands second.
    EXPECT_EQ(form.CurrentRecord, 2);
    std::vector<std::string> shown;
    for (int p = 1; p <= 3; ++p) shown.push_back(form.RecordKey(p));
    EXPECT_EQ(shown, (std::vector<std::string>{"00010", "00020", "00030"}));
    form.CloseList();

    std::string order = ReadBytes("TEST.idx");
    // The table has a fixed size of 5000 two-byte entries, whatever the number of records.
    ASSERT_EQ(order.size(), 10000u);
    std::vector<int> entries;
    for (int i = 0; i < 5; ++i) entries.push_back(GetLe<uint16_t>(order.data() + 2 * i));
    // Entry p names the record shown at position p: 00010 is record 2, 00020 record 3 and 00030
    // record 1. Places not yet taken hold their own number, as 4 and 5 do.
    EXPECT_EQ(entries, (std::vector<int>{2, 3, 1, 4, 5}));

    std::filesystem::remove(Data("TEST.idx"));
    form.Open("TEST.DTA", 0, false);  // kept in memory only
    EXPECT_EQ(form.RecordKey(1), "00030") << "without the order file the order is the file's";
    form.CloseList();
    EXPECT_FALSE(std::filesystem::exists(Data("TEST.idx")));
}

// Two workstations append at the same moment; each keeps all of its records.
TEST_F(RecordWindowTest, TwoWorkstationsAppendingAtOnceKeepEveryRecord) {
    WriteRecords({});
    constexpr int kEach = 60;
    // One pipe for each direction: the child reports on ready that its window is open, and the
    // parent, whose own window is open by then, releases it through go.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    auto appendMany = [&](const std::string& user, int first, bool child) {
        tVirtualClock clock;
        tScopedClock useClock(clock);
        tRecordingMessages messages;
        tScopedMessageSink useMessages(messages);
        gUserCode = user;
        TfTestForm form;
        form.Open();
        // Both windows are open before either appends, so the appends overlap.
        char byte = 0;
        if (child) {
            (void)!write(ready[1], "r", 1);
            (void)!read(go[0], &byte, 1);
        } else {
            (void)!read(ready[0], &byte, 1);
            (void)!write(go[1], "g", 1);
        }
        for (int i = 0; i < kEach; ++i) {
            form.ReopenDataFile();
            form.Record = TestRecord(FormatPicD("@@@@@", first + i), user, 0);
            form.AppendRecord();
        }
        form.CloseList();
    };
    pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child must leave by _exit, or it would return into the test runner and go on with the
    // remaining tests. Failures noted in its memory do not reach the parent, so they are passed on
    // as the exit status.
    if (child == 0) {
        appendMany("02", 200, true);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    appendMany("01", 100, false);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    // WIFEXITED also catches a child ended by a signal, for which the exit status means nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string bytes = ReadBytes("TEST.DTA");
    ASSERT_EQ(bytes.size(), 2 * kEach * sizeof(tTestRecord));
    // The length alone would not show a record written twice in place of another. The codes 00100
    // to 00159 and 00200 to 00259 do not overlap, so 120 different ones prove that none was lost.
    std::set<std::string> codes;
    for (int n = 1; n <= 2 * kEach; ++n) codes.insert(RecordOnFile(n).Code.Get());
    EXPECT_EQ(codes.size(), 2u * kEach);
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "TEST"), "  120");
}

}  // namespace

namespace {

// Adds nothing to the data folder fixture; the separate name only groups the button tests.
class RecordButtonsTest : public tDataFolderTest {};

TEST_F(RecordButtonsTest, HledejOpensTheSearchBoxAndTheNextPressSearches) {
    std::string bytes;
    // The three records share one code, so only a search by name can tell them apart.
    for (const char* name : {"Jedna", "Dva", "Tri"}) bytes += RecordBytes(TestRecord("00001", name, 1));
    WriteBytes("TEST.DTA", bytes);
    tHeadless ui;
    TfTestForm form;
    form.Open("TEST.DTA", -1, true, 1);
    form.KlNajdi.Visible = true;
    // The same button has two roles, depending on the search box: with the box disabled it enables
    // and focuses it, with the box enabled it searches, disables it again and gives the focus back
    // to the grid.
    ui.Click("KlNajdi").Do([&] {
        EXPECT_TRUE(form.eHled.Enabled);
        EXPECT_EQ(ui.FocusedControlName(), "eHled");
    });
    ui.Text("Tri").Click("KlNajdi").Do([&] {
        EXPECT_FALSE(form.eHled.Enabled);
        EXPECT_EQ(ui.FocusedControlName(), "sgRol");
        // The grid row counts from the first row shown, so the rows scrolled off above are added
        // to get the position in the list.
        EXPECT_EQ(form.GridRow() + form.TopOffset, 3);
    });
    ui.Key(vkEscape);
    form.ShowModal();
    form.CloseList();
}

}  // namespace
