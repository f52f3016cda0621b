/*
 * Checks parameter windows from typed keys to stored values, first on a small sample window bound
 * to a packed record, then on the system parameters window opened from a record window's menu, and
 * last on the print font window. Keys and ui.Do callbacks are queued beforehand and play during
 * ShowModal, so results are compared after it returns. In the sample window confirming writes the
 * edits back to the record and Esc leaves it alone; the system parameters window writes to
 * settings files and globals instead.
 */
#include "framework/framework_dialogs.h"
#include "framework/help_calls.h"
#include "framework/list_services.h"
#include "framework/param_window.h"
#include "framework/system_parameters.h"

#include "data_folder_fixture.h"
#include "platform/ui/headless.h"
#include "record_form_fixture.h"
#include "runtime/codecs.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "tests/shown_cells.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

#pragma pack(push, 1)
// The window reaches these values through a plain byte pointer, so the members must stand in the
// same order as the fields defined in Build, with no padding between them.
struct tSampleValues {
    CStr<5> Store;
    CStr<5> Code;
    Real6 Amount;
    CStr<6> Date;
    CStr<4> Hidden;
    CStr<3> Digits;
};
#pragma pack(pop)

// Comparing whole records also catches a change to a value the window should have left alone, such
// as Code or Hidden.
std::string Bytes(const tSampleValues& values) {
    return std::string(reinterpret_cast<const char*>(&values), sizeof values);
}

// Six values: a disabled and a hidden one among them.
class TfSampleOkno : public TfOkno {
public:
    TfSampleOkno() : TfOkno("fSample") {}
    tSampleValues Values;
    // Values must be filled before this call, because UnpackOknoRecord at its end reads them into
    // the edits. RecordBuffer points into this object, which therefore has to outlive the window.
    void Build() {
        OknoFieldCount = 6;
        Fields.Allocate(6);
        DefineOknoField(Fields.Field(1), "Sklad", 2, 1, "X", "S1   ", 0, 0, "");
        DefineOknoField(Fields.Field(2), "Kód"_cp, 2, 2, "P", "00000", 0, 0, "");
        DefineOknoField(Fields.Field(3), "Částka"_cp, 2, 3, "####.##R", "       ", 20, 3, "Kč"_cp);
        DefineOknoField(Fields.Field(4), "Datum", 2, 4, "D", "        ", 0, 0, "");
        DefineOknoField(Fields.Field(5), "Skryté"_cp, 2, 5, "Y", "    ", 0, 0, "");
        DefineOknoField(Fields.Field(6), "Číslice"_cp, 2, 6, "L", "   ", 0, 0, "");
        // Fields count from 1, so six fields need seven entries and entry 0 stays unused. Here 1
        // is an enabled field, 0 a disabled one and -1 a hidden one.
        FieldState.assign(7, 1);
        FieldState[2] = 0;
        FieldState[5] = -1;
        RecordBuffer = reinterpret_cast<uint8_t*>(&Values);
        InitOknoWindow(" Zkouška ", " F2=zápis ", 10, 2, 60, 12, clWhite, clBlack, 0, 0);
        UnpackOknoRecord();
    }
};

using ParamWindowTest = tDataFolderTest;

TEST_F(ParamWindowTest, ConfirmedValuesArePackedAndDisabledOrHiddenFieldsAreSkipped) {
    tHeadless ui;
    TfSampleOkno okno;
    okno.Values.Store.Set("S1   ");
    okno.Values.Code.Set("00042");
    okno.Values.Hidden.Set("  ab");
    okno.Build();
    std::vector<std::string> focus;
    auto note = [&] { focus.push_back(ui.FocusedControlName()); };
    // Packing changes the typed text to the record's form: " ab " loses its leading blank and is
    // padded to "ab   ", "2,5" becomes 2.5, day-month-year "150224" becomes "240215", and "7" is
    // filled up to "700". Down skips fields 2 and 5, whose bytes stay as they were, leading blanks
    // of Hidden included.
    Type(ui, " ab ").Do(note).Key(vkDown).Do(note);
    Type(ui, "2,5").Key(vkDown).Do(note);
    Type(ui, "150224").Key(vkDown).Do(note);
    Type(ui, "7").Key(vkDown);  // past the last field: confirmed
    okno.ShowModal();
    okno.ReleaseOknoWindow();
    EXPECT_EQ(focus, (std::vector<std::string>{"Edit1", "Edit3", "Edit4", "Edit6"}));
    tSampleValues expected;
    expected.Store.Set("ab   ");
    expected.Code.Set("00042");
    expected.Amount = 2.5;
    expected.Date.Set("240215");
    expected.Hidden.Set("  ab");
    expected.Digits.Set("700");
    EXPECT_EQ(Bytes(okno.Values), Bytes(expected));
}

// An amount wider than its box, in a window that is not in it: "#" across the box, never the
// amount's first digits.
TEST_F(ParamWindowTest, AnAmountWiderThanItsBoxShowsAsHashes) {
    tHeadless ui;
    TfSampleOkno okno;
    okno.Values.Amount = 123456789.5;
    okno.Build();
    // The edit keeps the full amount of twelve characters; only the painting of its nine cells
    // turns to "#".
    ui.Do([&] {
        EXPECT_EQ(BlanksDropped(okno.Edits[3]->Text()), "123456789.50");
        EXPECT_EQ(ShownBox(ui, *okno.Edits[3]), "#########") << ui.Dump();
    });
    ui.Key(vkEscape);
    okno.ShowModal();
    okno.ReleaseOknoWindow();
}

TEST_F(ParamWindowTest, EscLeavesTheBufferAndF12BringsTheFirstValueBack) {
    tHeadless ui;
    TfSampleOkno okno;
    okno.Values.Store.Set("S1   ");
    okno.Build();
    // Taken after Build, so members this test never sets compare equal too and only what the keys
    // do can make a difference.
    const std::string before = Bytes(okno.Values);
    // F12 also moves on to the next enabled field, which is 3 because 2 is disabled; Up comes back
    // to field 1 to read its text.
    Type(ui, "xyz").Key(vkF12).Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit3"); }).Key(vkUp);
    ui.Do([&] { EXPECT_EQ(okno.Edits[1]->Text(), "S1"); }).Key(vkEscape);
    okno.ShowModal();
    EXPECT_EQ(okno.Cancelled, 1);
    okno.ReleaseOknoWindow();
    EXPECT_EQ(Bytes(okno.Values), before);
}

class SystemParametersTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        InstallFrameworkDialogs();
        savedRate = gVatRate2;
        savedLines = gPageLines;
    }
    // F2 in the parameters window changes these two globals, which outlive the test, so they are
    // put back for the tests that follow.
    void TearDown() override {
        gVatRate2 = savedRate;
        gPageLines = savedLines;
        SetHelpWindows(nullptr);
        SetSystemParametersWindow(nullptr);
        tDataFolderTest::TearDown();
    }
    std::string Local(const std::string& name) const { return ReadBytes("../" + name); }
    // F11 in a record window, then "Parametry systému", the first line of the menu; the keys
    // of the script go to the parameters window.
    void RunFromList(tHeadless& ui, const std::function<void()>& script) {
        TfTestForm form;
        form.Open();
        ui.Key(vkF11).Key(vkEnter).ExpectTop("fParSys");
        // This only queues keys; they play in form.ShowModal below, after script has returned, so
        // a callback it queues must not refer to script's own locals. The script has to close the
        // parameters window itself, since the Escape after it is meant for the record window.
        script();
        ui.Key(vkEscape);
        form.ShowModal();
        form.CloseList();
    }
    double savedRate = 0;
    int savedLines = 0;
};

TEST_F(SystemParametersTest, F2StoresTheValuesAndSetsTheGlobalsAtOnce) {
    tHeadless ui;
    RunFromList(ui, [&] {
        // The text lands by counting Downs: three lead from field 1 to the DAN2 rate, six more to
        // the field that takes "x". A field inserted or disabled on the way would shift both.
        Type(ui.Key(vkDown).Key(vkDown).Key(vkDown), "21");
        for (int i = 0; i < 6; ++i) ui.Key(vkDown);
        Type(ui, "x").Key(vkF2);
    });
    EXPECT_EQ(GetJobParamIn("", "DAN2"), "21");
    EXPECT_DOUBLE_EQ(gVatRate2, 21);
    EXPECT_EQ(GetJobParamIn("", "DAN_DOLU"), "DOLU");
    EXPECT_EQ(GetJobParamIn("", "LIMRAD"), "64") << "an empty page length is stored as 64";
    EXPECT_EQ(gPageLines, 64);
    EXPECT_EQ(GetReg(kWindowFile, "Vyska pismen"), "15 ");
    EXPECT_EQ(GetReg(kWindowFile, "Sirka pismen"), "8  ");
}

// Tab and Shift+Tab go round the fields and the OK button: from the first field back to the
// button, from the button on to the first field. The help line under them, where typing and F2
// do nothing, is never a stop, on the smallest screen either.
TEST_F(SystemParametersTest, TabPassesTheHelpLineBy) {
    tHeadless ui(80, 24);
    std::vector<std::string> stops;
    RunFromList(ui, [&] {
        // Queues the reading of the focus between the keys, so each name is the stop reached at
        // that moment.
        auto note = [&] { ui.Do([&] { stops.push_back(ui.FocusedControlName()); }); };
        note();
        ui.Key(vkTab, ssShift);
        note();
        ui.Key(vkTab);
        note();
        ui.Key(vkEscape);
    });
    EXPECT_EQ(stops, (std::vector<std::string>{"Edit1", "OkButton", "Edit1"}));
}

TEST_F(SystemParametersTest, EscWritesNoSetting) {
    SetJobParamIn("", "LIMRAD", "0");
    SetJobParamIn("", "DAN2", "15");
    SetReg("UCPARAM.DTA", "KursEU", "25.5");
    SetReg("sys.par", "TiskDefault", "HP");
    SetReg(kWindowFile, "CencTisk", "a");
    tHeadless ui;
    // A first showing stores where the window was; after it, a cancel changes no byte.
    RunFromList(ui, [&] { ui.Key(vkEscape); });
    std::vector<std::string> files = {"master.job", "UCPARAM.DTA", "sys.par", "par/okna2.par"};
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(Local(file));
    // 7 differs from both the stored 15 and the typed 21, so the global would give it away if
    // opening or cancelling the window set it.
    gVatRate2 = 7;
    RunFromList(ui, [&] {
        Type(ui, "EUR").Key(vkDown).Key(vkDown).Key(vkDown);
        Type(ui, "21").Key(vkEscape);
    });
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Local(files[i]), before[i]) << files[i];
    EXPECT_DOUBLE_EQ(gVatRate2, 7);
}

TEST_F(SystemParametersTest, PrintFontsComeFromTheProgramFolderAndTakeOnlyTwoDigitSizes) {
    std::filesystem::create_directories(folder / "2");
    for (const char* name : {"norm.fnt", "12zn.fnt", "cond.fnt"})
        std::ofstream(folder / "2" / name) << "Height : 12\r\nWidth : 7\r\nFaceName : Courier\r\n"
                                           << std::string(200, ';') << "\r\n";
    tHeadless ui;
    TfFontyTisky& fonts = fFontyTisky();
    // The "12" comes from the Height line of the files written above. After the window closes,
    // even by Esc, the three files must also exist in the data folder itself.
    ui.Do([&] { EXPECT_EQ(fonts.Edit1.Text(), "12"); }).Key(vkEscape);
    fonts.ShowModal();
    for (const char* name : {"norm.fnt", "12zn.fnt", "cond.fnt"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;

    struct Case {
        std::string text;
        bool accepted;
    };
    // The cases stand on both sides of each limit: 8 is refused and 9 taken, 99 taken and 100
    // refused.
    for (const Case& c : std::vector<Case>{{"8", false}, {"9", true}, {"99", true}, {"100", false}, {"150", false}})
        EXPECT_EQ(AcceptedFontSize(c.text), c.accepted) << c.text;
}

}  // namespace
