// Entering documents into a past closing from SKDATA 17, which the installation setting
// PastClosingEntry "A" opens: the open period archived, the list of closings of purpose "K",
// the chosen closing's list of documents on fresh work copies, and the way back.
#include "tests/shell/stock_closing_fixture.h"

#include "closing/closing_list.h"
#include "documents/document_register.h"
#include "shell/generated_document_routines.h"
#include "tests/runtime/workstations.h"

#include <cstdlib>

namespace {

// Archives 001, 002, 004 and 005 (one receipt each) beside the open period 006 of the fixture.
class PastClosingEntryTest : public StockClosingTest {
protected:
    void SetUp() override {
        StockClosingTest::SetUp();
        WriteClosing("006");
        gCurrentClosingNo = gSelectedClosingNo = "006";
        for (const char* no : {"001", "002", "004", "005"}) WriteArchive(no);
        Settings = Root / "ravoro.conf";
        WriteBytes(Settings, "");
        setenv("RAVORO_SETTINGS", Settings.string().c_str(), 1);
        ResetGlobalSettings();
    }
    void TearDown() override {
        // The environment belongs to the whole process: left set, the variable would point later
        // tests at this test's file.
        unsetenv("RAVORO_SETTINGS");
        StockClosingTest::TearDown();
    }
    // Rewriting the file is not enough without the reset after it. Tests call this before Run,
    // which plays the keys.
    void OpenEntry() {
        WriteBytes(Settings, "PastClosingEntry=A\n");
        ResetGlobalSettings();
    }
    // The state's RowCount and DocCount of 1 have to match the single row and header written here.
    // The number goes into the extensions as well as into ClosingNo: "005" gives skn3.005,
    // skn1h.005, skn1r.005 and sk02.005.
    void WriteArchive(const std::string& no) {
        tWarehouseState state = NewWarehouseState();
        state.ClosingNo.Set(no);
        state.ClosingDate.Set("240131");
        state.RowCount = state.DocCount = 1;
        WriteBytes(Data / ("skn3." + no), Bytes(std::vector<tStockItem>{ClosingItem("000000001", 8)}));
        WriteBytes(Data / ("skn1h." + no), Bytes(std::vector<tDocHeader>{ClosingHeader(ClosingDocs()[0], 0, 1)}));
        WriteBytes(Data / ("skn1r." + no), Bytes(std::vector<tDocRow>{ClosingRow(ClosingDocs()[0], 1)}));
        WriteBytes(Data / ("sk02." + no), Bytes(std::vector<tWarehouseState>{state}));
    }
    // Joins items, headers, rows and state in the same order as Copies does, so that the two
    // strings can be compared byte for byte.
    std::string Archive(const std::string& no) {
        std::string bytes;
        for (const char* name : {"skn3.", "skn1h.", "skn1r.", "sk02."}) bytes += ReadBytes(Data / (name + no));
        return bytes;
    }
    std::string Copies() {
        std::string bytes;
        for (const char* name : {"skM3.wrk", "skM1h.wrk", "skM1r.wrk", "skM2.wrk"}) bytes += ReadBytes(fs::current_path() / name);
        return bytes;
    }
    // SKDATA, down to line 17, Enter. The menu opens again on the line last taken.
    void Line17(bool again = false) {
        Ui().Click("SKDATA");
        for (int k = 1; k < 17 && !again; ++k) Ui().Key(vkDown);
        Ui().Key(vkEnter);
    }
    // Reads the list form itself, so it has to run in a Do step while the list is open. Its
    // records count from 1.
    std::vector<std::string> Listed() {
        std::vector<std::string> numbers;
        TfSKmUZ& list = fSKmUZ();
        for (int n = 1; n <= list.RecordCount; ++n) numbers.push_back(list.ClosingAt(n));
        return numbers;
    }

    fs::path Settings;
};

TEST_F(PastClosingEntryTest, ClosingFiveIsEnteredOnFreshCopiesAndTheOpenPeriodComesBack) {
    OpenEntry();
    std::string archive = Archive("005");
    std::vector<std::string> listed;
    std::string caption, copies, itemFile, selected;
    bool storeHeld = false;
    std::string holder;
    Line17();
    // The list opens on 004, so one Down reaches 005. The numbers are taken before Enter leaves
    // the list.
    Ui().Do([&] { listed = Listed(); }).Key(vkDown).Key(vkEnter);
    // Everything here holds only while the past closing is open, so it is kept in variables and
    // checked after Run. The lock is asked about under another user code, 09, and an answer
    // beginning with "W" counts as held; the own code is put back before the next key.
    Ui().Do([&] {
        caption = Cp1250ToUtf8(fPVHSM().Caption);
        copies = Copies();
        itemFile = gCurrentItemFile;
        selected = gSelectedClosingNo;
        std::string own = gUserCode;
        gUserCode = "09";
        holder = LockHolder(DataPath("SKxxx.DTA"));
        storeHeld = holder.substr(0, 1) == "W";
        gUserCode = own;
    });
    // The first Esc leaves the closing's documents, the second the menu that opens again.
    Ui().Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);

    EXPECT_EQ(listed, (std::vector<std::string>{"004", "005", "006"}));
    EXPECT_EQ(caption, "Opravy hlaviček P-V     Oceňování:   předem stanovené ceny   ");
    EXPECT_TRUE(SameBytes(copies, archive));
    EXPECT_EQ(itemFile, "=skM3.wrk");
    EXPECT_EQ(selected, "005");
    EXPECT_TRUE(storeHeld);
    // The open period was archived on the way in: its headers now stand under 006 too.
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "skn1h.006"), ReadBytes(Data / "sk01h.dta")));
    EXPECT_EQ(Archive("005"), archive);
    EXPECT_EQ(gSelectedClosingNo, "006");
    EXPECT_EQ(gCurrentItemFile, "sk03.dta");
    EXPECT_EQ(Job("PV-ZAPIS"), "");
    EXPECT_TRUE(NoLockLeft());
}

TEST_F(PastClosingEntryTest, RefusalsAndTheOpenPeriodOpenNothing) {
    // Empty keys mean that the entry is refused before the list opens; an empty message means that
    // no warning is looked for.
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::vector<int> keys;  // in the list of closings
        std::string message;
    };
    std::vector<Case> cases = {
        {"another user in the warehouses",
         [] {
             std::string own = gUserCode;
             gUserCode = "02";
             LockFile(DataPath("SKxxx.DTA"), "R");
             gUserCode = own;
         },
         {},
         "Ve skladech se pracuje nelze zapisovat P-V do minulých uzávěrek"},
        {"an unfinished update of the items", [] { SetJobParamIn(DataPath(""), "SK03", "1"); }, {},
         "Nedokončena aktualizace skladových položek"},
        {"the open period's own number", [] {}, {vkDown, vkDown, vkEnter}, ""},
    };
    OpenEntry();
    bool again = false;
    for (const Case& c : cases) {
        // Queued, not called: the loop only writes the script that Run plays later. Called
        // directly, the arrangements of all cases would be in place at once, and one case's
        // warning could pass for another's.
        Ui().Do([&c, this] {
            Log.Log.clear();
            c.arrange();
        });
        Line17(again);
        again = true;
        for (int key : c.keys) Ui().Key(static_cast<uint16_t>(key));
        Ui().Do([&c, this] {
            SCOPED_TRACE(c.name);
            if (!c.message.empty()) {
                EXPECT_TRUE(Logged("warning: " + Utf8ToCp1250(c.message.c_str())));
            }
            EXPECT_FALSE(fs::exists(fs::current_path() / "skM1h.wrk"));
            EXPECT_EQ(gSelectedClosingNo, "006");
            // Undoes what any of the cases arranged, whichever it was, so that the next one is not
            // refused for this one's reason. The lock was taken as user 02 and is released as 02.
            std::string own = gUserCode;
            gUserCode = "02";
            UnlockFile(DataPath("SKxxx.DTA"));
            gUserCode = own;
            SetJobParamIn(DataPath(""), "SK03", "");
        });
        Ui().Key(vkEscape);
    }
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(NoLockLeft());
}

// Another workstation in its document register holds the warehouses: the entry is refused
// before anything is archived or copied, and the other workstation leaves its register as usual.
TEST_F(PastClosingEntryTest, AnotherWorkstationInTheRegisterKeepsTheEntryShut) {
    constexpr int kRealMs = 60000;
    InstallGeneratedDocumentRoutines();
    OpenEntry();
    tSignal inRegister, refused;
    // The other workstation is a process of its own: what it sets in shown stays there, so its
    // result comes back as the exit status, 0 for true. The signals keep the order: it holds its
    // register open from inRegister until refused.
    pid_t other = StartWorkstation("02", [&] {
        SetClock(&Ui().Clock);
        bool shown = false;
        Ui().Click("SKDATA").Key(vkEnter).Do([&] {
            shown = Application().ActiveForm() == &fPVHS();
            inRegister.Raise();
            refused.Wait(kRealMs);
        });
        Ui().Key(vkEscape).Key(vkEscape);
        return Run() == kExitNormal && shown;
    });
    ASSERT_TRUE(inRegister.Wait(kRealMs));
    Line17();
    Ui().Key(vkEscape);
    // Only expected, not asserted: a failure must still get to Raise, or the other workstation
    // would wait out its full minute.
    EXPECT_EQ(Run(), kExitNormal);
    refused.Raise();
    EXPECT_EQ(ExitStatusOf(other, kRealMs), 0);
    EXPECT_TRUE(Logged("warning: "s + "Ve skladech se pracuje nelze zapisovat P-V do minulých uzávěrek"_cp));
    EXPECT_FALSE(fs::exists(Data / "skn1h.006"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "skM1h.wrk"));
    EXPECT_EQ(gSelectedClosingNo, "006");
    EXPECT_TRUE(NoLockLeft());
}

// Without the setting the line of dashes stays what it always was: nothing to take.
TEST_F(PastClosingEntryTest, WithoutTheSettingLine17CannotBeTaken) {
    bool listShown = false;
    Line17();
    // Asked before Esc, since after Run the list would be closed in either case.
    Ui().Do([&] { listShown = fSKmUZ().Showing(); }).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(fs::exists(Data / "skn1h.006"));
}

}  // namespace
