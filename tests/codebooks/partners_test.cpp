/*
 * Plays scripted keys against the partner list and its editor, then reads org.dta back as raw
 * bytes or as records. The keys are queued on the headless screen first and run while ShowModal is
 * active, so checks that need the open form sit in Do steps of the script. CloseList comes before
 * the file is examined. The last test runs two adding processes on one file and checks that their
 * numbers neither collide nor leave gaps.
 */
#include "codebooks/partners.h"

#include "partner_fixture.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "reports/text_scrambler.h"
#include "runtime/locks.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

class PartnerRegisterTest : public tPartnerTest {
protected:
    bool Shown(const tHeadless& ui, const std::string& text) const {
        return std::find(ui.Log.begin(), ui.Log.end(), "message: " + text) != ui.Log.end();
    }
    static uint16_t Word(const std::string& bytes, std::size_t at) {
        // Low byte first: the bytes 1E 00 give 30. The casts to uint8_t keep a byte above 127 from
        // turning negative and spoiling the high half.
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    }
    // The counted string at the offset: its length byte and the characters it counts.
    static std::string Counted(const std::string& bytes, std::size_t at) {
        // The cast matters for lengths above 127, which a signed char would turn into a huge
        // count.
        return bytes.substr(at + 1, static_cast<uint8_t>(bytes[at]));
    }
    // F4 with a DIČ, a name, a street, a town, an e-mail and days to pay; the IČO stays blank,
    // which asks no register.
    void AddPartnerThroughEditor() {
        tHeadless ui;
        TfOrg form;
        form.OpenPartners("org.dta");
        form.EditMode = true;
        // F4 opens the editor on the IČO, field 2, and the first Tab leaves it blank. The double
        // Tab after the name passes over field 5, which stays empty.
        ui.Key(vkF4).Key(vkTab).Text("CZ12345678").Key(vkTab).Text("Kovo Hora").Key(vkTab).Key(vkTab)
            .Text("Dlouhá 5"_cp).Key(vkTab).Text("Brno");
        // The counter follows the field indexes: the cursor stands on 7, the town, and eleven Tabs
        // bring it to 18, the e-mail. The six Tabs of the next loop lead to 24, the days to pay. A
        // field added to the editor before these shifts both loops.
        for (int i = 7; i < 18; ++i) ui.Key(vkTab);
        ui.Text("info@kovo.cz");
        for (int i = 18; i < 24; ++i) ui.Key(vkTab);
        ui.Text("30").Key(vkF2).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
    }
};

// The offsets are the file's contract with the suite's other programs.
TEST_F(PartnerRegisterTest, NewPartnerIsStoredAtItsOffsets) {
    // One partner is there beforehand, so the new one must land in record 2 and its number can be
    // told from a default of 1.
    WritePartners({Partner(1, "Prvni")});
    AddPartnerThroughEditor();
    std::string bytes = ReadBytes("org.dta");
    ASSERT_EQ(bytes.size(), 2 * 586u);
    std::string second = bytes.substr(586);
    EXPECT_EQ(Word(second, 0), 2) << "number = record";
    // A string takes its length byte plus its full width: the blank IČO at 2 has 8 characters, so
    // the next field starts at 2 + 1 + 8 = 11.
    EXPECT_EQ(TrimRightBlanks(Counted(second, 2)), "");
    EXPECT_EQ(TrimRightBlanks(Counted(second, 11)), "CZ12345678");
    EXPECT_EQ(TrimRightBlanks(Counted(second, 28)), "Kovo Hora");
    EXPECT_EQ(TrimRightBlanks(Counted(second, 90)), "Dlouhá 5"_cp);
    EXPECT_EQ(TrimRightBlanks(Counted(second, 121)), "Brno");
    EXPECT_EQ(TrimRightBlanks(Counted(second, 342)), "info@kovo.cz");
    EXPECT_EQ(Word(second, 383), 2) << "place of invoicing = the new number";
    EXPECT_EQ(Word(second, 412), 30) << "days to pay";
}

TEST_F(PartnerRegisterTest, ScramblingStoresTheEightPersonalFieldsOnly) {
    gScrambleOutput = true;
    AddPartnerThroughEditor();
    tPartner stored = OnFile(1);
    // The expected values are padded to the field width before scrambling, since the stored text
    // covers the whole field, blanks included.
    auto scrambledOf = [](const std::string& plain) { return ScrambleText(plain, gScrambleKey); };
    EXPECT_EQ(stored.Ico.Get(), scrambledOf(std::string(8, ' '))) << "blanks are scrambled too";
    EXPECT_EQ(stored.Adr1.Get(), scrambledOf(PadStr("Kovo Hora", "L", " ", 30)));
    EXPECT_EQ(stored.Adr3.Get(), scrambledOf(PadStr("Dlouhá 5"_cp, "L", " ", 30)));
    EXPECT_EQ(stored.Email.Get(), scrambledOf(PadStr("info@kovo.cz", "L", " ", 40)));
    EXPECT_EQ(static_cast<int>(stored.Number), 1);
    EXPECT_EQ(static_cast<int>(stored.DaysToPay), 30) << "the other fields stay plain";

    // Read through the form, the same record comes back as plain text, so scrambling concerns the
    // file and not the user.
    TfOrg form;
    form.OpenPartners("org.dta");
    form.ReadRecord(1);
    EXPECT_EQ(TrimRightBlanks(form.Record.Adr1.Get()), "Kovo Hora");
    EXPECT_EQ(form.Record.Ico.Get(), std::string(8, ' '));
    EXPECT_EQ(TrimRightBlanks(form.Record.Email.Get()), "info@kovo.cz");
    form.CloseList();
}

TEST_F(PartnerRegisterTest, DeletedPartnerKeepsItsNumberAndNewOnesComeAfter) {
    WritePartners({Partner(1, "Jedna"), Partner(2, "Dva"), Partner(3, "Tri")});
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.EditMode = true;
    // Home and Down reach partner 2, F8 with the answer A deletes it, then F4 and F2 store an
    // empty new partner. The deleted record keeps its place in the file, so the count goes from 3
    // to 4 and the new number is 4, not the freed 2.
    ui.Key(vkHome).Key(vkDown).Key(vkF8).Key('A').Key(vkF4).Key(vkF2).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    ASSERT_EQ(CountOnFile(), 4);
    EXPECT_EQ(static_cast<int>(OnFile(2).Number), 2);
    EXPECT_EQ(TrimRightBlanks(OnFile(2).Adr1.Get()), "");
    EXPECT_EQ(static_cast<int>(OnFile(4).Number), 4);
}

TEST_F(PartnerRegisterTest, NoNumberPastTheSixteenBits) {
    // Zeroed records are enough here: the limit depends on how many records the file has, not on
    // what they hold.
    WriteBytes("org.dta", std::string(static_cast<std::size_t>(kMaxPartners) * sizeof(tPartner), '\0'));
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    // Enter closes the refusal message and Escape leaves the list; no editor opens in between.
    ui.Key(vkF4).Key(vkEnter).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    EXPECT_TRUE(Shown(ui, "Nelze přidat, číslo firmy by přesáhlo 65535"_cp));
    EXPECT_EQ(CountOnFile(), kMaxPartners);
}

TEST_F(PartnerRegisterTest, NameColumnSortsInCzechOrderAndKeepsThePartner) {
    WritePartners({Partner(1, "Hora"), Partner(2, "Chata"), Partner(3, "Cihla"), Partner(4, "Čáp"_cp)});
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    // Alt+F1 sorts by name and Alt+F10 returns to the file order. The checks run inside the script
    // because the rows and the cursor exist only while the list is open.
    ui.Key(vkHome).Key(vkDown).Key(vkF1, ssAlt).Do([&] {
        EXPECT_EQ(form.RowToRecord(form.CurrentRecord), 2) << "Chata stays under the cursor";
        EXPECT_EQ(form.ListColour, 0xE0FFE0);
    }).Key(vkF10, ssAlt).Do([&] {
        EXPECT_EQ(form.RowToRecord(1), 1) << "column 1: the file order";
        EXPECT_EQ(form.RowToRecord(form.CurrentRecord), 2);
    }).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    std::string index = ReadBytes("org.dt1");
    std::string expected;
    // Czech sorts Č after C and Ch after H, which gives Cihla, Čáp, Hora, Chata, that is records
    // 3, 4, 1, 2. An index entry is 8 bytes: the record number and a zero, 32 bits each.
    for (int32_t record : {3, 4, 1, 2}) {
        int32_t entry[2] = {record, 0};
        expected.append(reinterpret_cast<const char*>(entry), 8);
    }
    EXPECT_EQ(index, expected);
}

TEST_F(PartnerRegisterTest, SortIsRefusedWhileAnotherWorkstationHasTheFile) {
    WritePartners({Partner(1, "Hora"), Partner(2, "Chata")});
    tOtherHolder other("org.dta");
    ASSERT_TRUE(other.Held);
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    ui.Key(vkF1, ssAlt).Key(vkEnter).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    // The other holder lets go only after the list is closed, so the file was taken during the
    // whole attempt to sort.
    EXPECT_TRUE(other.Let());
    EXPECT_TRUE(Shown(ui, kFileInUse));
    EXPECT_FALSE(std::filesystem::exists(Data("org.dt1")));
}

TEST_F(PartnerRegisterTest, NotesFileIsMadeOnceAndShown) {
    WritePartners({Partner(1, "Jedna"), Partner(2, "Kovo Hora")});
    InstallReportFiles();
    InstallReportViewer();
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    ui.Key(vkDown).Key(vkF7).Do([&] { EXPECT_TRUE(ui.ScreenContains("    2 Kovo Hora")) << ui.Dump(); })
        .Key(vkEscape).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    std::string notes = ReadBytes("POZNAMKY/ORG00002.TXT");
    // The heading is the number set to five places, a blank and the name: 5 + 1 + 9 = 15
    // characters.
    EXPECT_EQ(notes.substr(0, 15), "    2 Kovo Hora") << notes;
    EXPECT_NE(notes.find("**********************************"), std::string::npos);
}

}  // namespace

namespace {

// A register that counts its own appends.
class TfCountingOrg : public TfOrg {
public:
    int Appended = 0;
    void AppendRecord() override {
        TfOrg::AppendRecord();
        // Counted after the base call has returned, so an append that throws is not counted.
        ++Appended;
    }
};

// The script step that adds partners with F4 and F2 until the form added count of them; the
// caller keeps it while the script runs. The script drives itself, since
// a wait for the other workstation's number lock may take a key meant for the list.
[[nodiscard]] std::shared_ptr<std::function<void()>> AddWithF4(tHeadless& ui, TfCountingOrg& form, int count) {
    // The step has to queue itself again, so it holds a weak pointer to itself; a shared one would
    // form a cycle and never be freed. Once the caller drops the returned pointer, a step still
    // queued does nothing.
    auto drive = std::make_shared<std::function<void()>>();
    *drive = [&ui, &form, count, next = std::weak_ptr<std::function<void()>>(drive)] {
        auto again = [next] { if (auto step = next.lock()) (*step)(); };
        // The form on top decides the next key: the list gets F4, or Escape when enough are added,
        // and the editor gets F2. With another form on top the step sends no key and looks again
        // after a wait of 100.
        tForm* top = Application().ActiveForm();
        std::string name = top ? top->Name : "";
        if (form.Appended >= count && name == form.Name) ui.Key(vkEscape);
        else if (name == form.Name) ui.Key(vkF4).Do(again);
        else if (name == form.Name + "Editor") ui.Key(vkF2).Do(again);
        else ui.Wait(100).Do(again);
    };
    return drive;
}

}  // namespace

TEST_F(PartnerRegisterTest, TwoWorkstationsAddingGetConsecutiveNumbers) {
    WritePartners({});
    auto adder = [] {
        tHeadless ui;
        TfCountingOrg form;
        form.OpenPartners("org.dta");
        auto drive = AddWithF4(ui, form, 50);
        ui.Do(*drive);
        form.ShowModal();
        form.CloseList();
        // A throw, not an EXPECT: this runs in a child process, where a failed expectation would
        // not be recorded in the parent.
        if (form.Appended != 50) throw std::runtime_error("not all added");
    };
    pid_t first = StartWorkstation("02", adder);
    pid_t second = StartWorkstation("03", adder);
    EXPECT_TRUE(Finished(first));
    EXPECT_TRUE(Finished(second));
    ASSERT_EQ(CountOnFile(), 100);
    // Two times 50 partners make 100 records. A number equal to its record at each place rules out
    // both a duplicate and a gap.
    for (int n = 1; n <= 100; ++n) {
        EXPECT_EQ(static_cast<int>(OnFile(n).Number), n);
        EXPECT_EQ(static_cast<int>(OnFile(n).InvoicingPlace), n);
    }
}
