/*
 * Tests templates, field values saved from one record and laid over another, both inside the
 * editor and from the list. Keys and callbacks are queued first and run inside ShowModal, so a
 * check placed in a Do callback sees the state at that point of the key sequence. A template is
 * kept in registry-style entries under a file named after the form, one entry per field, which is
 * how the tests inspect or plant one.
 */
#include "framework/record_templates.h"
#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/ui/headless.h"
#include "record_form_fixture.h"
#include "runtime/params.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class RecordTemplatesTest : public tDataFolderTest {
protected:
    void WriteRecords(const std::vector<tTestRecord>& records) {
        std::string bytes;
        for (const tTestRecord& r : records) bytes += RecordBytes(r);
        WriteBytes("TEST.DTA", bytes);
    }
    tHeadless ui;
};

TEST_F(RecordTemplatesTest, EditorTemplateFillsOnlyTheEnabledFieldsOfTheNextRecord) {
    TfTestForm form;
    form.Open();
    ui.Key(vkF4);
    Type(ui, "7").Key(vkDown);
    Type(ui, "Matice M8").Key(vkDown);
    Type(ui, "3").Key(vkF12, ssCtrl).Key(vkEscape);
    ui.Do([&] {
        // Entries are keyed by the field number padded to three characters. Values are stored in
        // field form: a typed 7 as 00007, the name filled up to 20.
        EXPECT_EQ(GetReg("par\\fTest.F12", "  1"), "00007");
        EXPECT_EQ(GetReg("par\\fTest.F12", "  2"), "Matice M8" + std::string(11, ' '));
        // Disabling the quantity has to wait for this callback, after the template was saved with
        // all three fields.
        form.FieldState[3] = 0;
    });
    ui.Key(vkF4);
    Type(ui, "9").Key(vkF12, ssShift | ssCtrl).Do([&] {
        // Escape dropped the first editor's record, so the list is still empty and the values
        // below can come only from the template.
        EXPECT_EQ(form.LastKey, 0);
        EXPECT_EQ(form.EditorControls[1].Edit->Text(), "00007");
        EXPECT_EQ(form.EditorControls[2].Edit->Text(), "Matice M8");
        EXPECT_EQ(form.EditorControls[3].Edit->Text(), form.FieldDescriptors.Field(3).Value) << "disabled: kept";
    });
    ui.Key(vkF2).Key(vkEscape);
    form.ShowModal();
    // The first 27 bytes are the code (6) and the name (21); the disabled quantity is left out.
    EXPECT_EQ(RecordBytes(form.Record).substr(0, 27), RecordBytes(TestRecord("00007", "Matice M8", 0)).substr(0, 27));
    form.CloseList();
}

TEST_F(RecordTemplatesTest, ListTemplateOverwritesTheCurrentRecordOnlyAfterYes) {
    WriteRecords({TestRecord("00001", "Jedna", 1), TestRecord("00002", "Dva", 2)});
    std::string before = ReadBytes("TEST.DTA");
    TfTestForm form;
    form.Open();
    // With the code disabled, record 1 takes the name and quantity of record 2 but stays 00001.
    form.FieldState[1] = 0;
    ui.Key(vkF12, ssCtrl).Key(vkUp).Key(vkF12, ssShift).Key('N');
    ui.Do([&] { EXPECT_EQ(ReadBytes("TEST.DTA"), before); });
    ui.Key(vkF12, ssShift).Key('A', ssShift).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(ReadBytes("TEST.DTA"), RecordBytes(TestRecord("00001", "Dva", 2)) + before.substr(36));
    form.CloseList();
}

TEST_F(RecordTemplatesTest, ListTemplateWritesNothingUnderABanOrOverAnotherWorkstationsChange) {
    WriteRecords({TestRecord("00001", "Jedna", 1), TestRecord("00002", "Dva", 2)});
    // Plants the template directly, for the name field only.
    SetReg("par\\fTest.F12", "  2", "Šablona"_cp);
    std::string theirs = RecordBytes(TestRecord("00001", "Jedna", 1)) + RecordBytes(TestRecord("00002", "Jejich", 5));
    TfTestForm form;
    form.Open();
    // A nonempty entry for the data file acts as the ban; under it even the question must not
    // appear.
    ui.Do([] { SetReg("par\\zakakt.par", "TEST.DTA", "1"); }).Key(vkF12, ssShift);
    ui.Do([&] { EXPECT_FALSE(ui.ScreenContains("Skutečně přepsat"_cp)); });
    ui.Do([] { SetReg("par\\zakakt.par", "TEST.DTA", ""); }).Key(vkF12, ssShift);
    // The file changes while the question is open, so the Yes meets a record different from the
    // one shown.
    ui.Do([&] { WriteBytes("TEST.DTA", theirs); }).Key('A', ssShift);
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains(kChangedByOtherUser)) << ui.Dump(); }).Key(vkEnter).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(ReadBytes("TEST.DTA"), theirs);
    form.CloseList();
}

TEST_F(RecordTemplatesTest, FormsAgreeingInEightCharactersShareOneFile) {
    WriteRecords({TestRecord("00001", "Jedna", 1)});
    // Both names begin with the eight characters fZasobyA and differ only in the ninth.
    TfTestForm first("fZasobyAB"), second("fZasobyAC");
    first.Open();
    second.Open();
    EXPECT_EQ(TemplateFile(first), "par\\fZasobyA.F12");
    EXPECT_EQ(TemplateFile(second), TemplateFile(first));
    first.CloseList();
    second.CloseList();
}

}  // namespace
