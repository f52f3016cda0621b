// The export for the outside waste program: the lines of SUBODP.TXT and SUBODPX.TXT, the year of
// the report, the chosen operation and the output folder.
#include "operations_fixture.h"

#include "runtime/master_job.h"
#include "waste/waste_export_window.h"

#include <gtest/gtest.h>

namespace {

// Turns the lines of ODPADY.TXT and ODPADYX.TXT into export lines of 677 fixed columns and
// compares them column by column. SetUp puts the real export window in place of the fixture's
// counter and stores the output folder, whose drive D: is Root on the host. One test reaches the
// window through the menu and the report; the others queue the dialog script and call OpenExport.
// The folder setting, the stored year ODP_ROK and the input files steer a run, so they are set
// before the window opens.
class WasteExportTest : public tWasteTest {
protected:
    void SetUp() override {
        tWasteTest::SetUp();
        // The base SetUp left a counting stub here; it is cleared before the routines are
        // installed again, so that OpenExport reaches the real window.
        ShellRoutines().WasteExportWindow = nullptr;
        InstallWasteRoutines();
        WriteBytes(Data / "provZP.dta", WasteBytes(ThreeOperations()));
        SetExportFolder("D:\\out dir\\x\\");
        fs::create_directories(Root / "out dir" / "x");
    }
    void SetExportFolder(const std::string& folder) {
        SetReg(kWasteExportSettings, "KamExport", folder);
        ShellRoutines().CreateWasteExportForm();
    }
    // The window opened by itself, as the menu opens it after the report.
    void OpenExport() { ShellRoutines().WasteExportWindow(); }
    std::string Output(const std::string& name) const { return ReadBytes(Root / "out dir" / "x" / name); }

    static std::vector<std::string> Lines(const std::string& bytes) {
        std::vector<std::string> lines;
        // A last piece without CR LF still counts as a line, while a final CR LF adds no empty
        // one. Empty input gives no lines.
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t end = bytes.find("\r\n", at);
            lines.push_back(bytes.substr(at, end - at));
            at = end == std::string::npos ? bytes.size() : end + 2;
        }
        return lines;
    }
    static std::string Columns(const std::string& line, std::size_t from, std::size_t to) {
        // Columns count from 1 and both ends belong to the range: 230 to 289 becomes substr(229,
        // 60).
        return line.substr(from - 1, to - from + 1);
    }
    // The line whose body begins with the waste code and quantity columns given.
    static std::string LineOf(const std::vector<std::string>& lines, const std::string& start) {
        // The operation and the date fill the first 181 columns, so offset 181 is column 182.
        for (const std::string& line : lines)
            if (line.compare(181, start.size(), start) == 0) return line;
        ADD_FAILURE() << "no line " << start;
        // A blank line of full length keeps the later Columns calls within range, so the remaining
        // cases still run.
        return std::string(677, ' ');
    }
};

// From the menu: the report, yes to the export, the year, Enter takes operation P1, the listing.
TEST_F(WasteExportTest, TheReportLinesBecomeTheImportLinesOfTheChosenOperation) {
    TakeLine(1);
    AcceptWarehouses().ExpectTop("fPozri").Key(vkEscape).ExpectTop("fPozri").Key(vkEscape);
    Ui().ExpectTop("fDotaz").Key('A').ExpectTop("fMZP").Click("Button1");
    Ui().ExpectTop("fDotazy").Key(vkF2);
    Ui().ExpectTop("fprovozy").Key(vkUp).Key(vkEnter);
    Ui().ExpectTop("fPozri").Key(vkEscape).ExpectTop("fMZP").Key(vkEscape);
    Ui().ExpectTop("fVyber").Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);

    std::string bytes = Output("SUBODP.TXT");
    ExpectGolden(bytes, "waste/SUBODP.TXT");
    std::vector<std::string> lines = Lines(bytes);
    ASSERT_EQ(lines.size(), Lines(ReadBytes(Data / "ODPADY.TXT")).size());
    // The widths 8, 12, 60, 40, 40, 5, 6 and 10 add up to 181; the last ten hold the final day of
    // the report's year.
    std::string header = Padded("11112222", 8) + Padded("P1", 12) + Padded("Provozovna Brno", 60) +
                         Padded("Krátká 2"_cp, 40) + Padded("Brno", 40) + "60200" + std::string(6, ' ') + "31.12.2024";
    for (const std::string& line : lines) {
        ASSERT_EQ(line.size(), 677u) << line;
        EXPECT_EQ(line.substr(0, 181), header);
    }
    struct Case {
        const char* what;
        std::string start;  // body columns 182-209
        std::size_t from, to;
        std::string expected;
    };
    // Seven places of code, six of method and fifteen of quantity make the 28 columns. Quantities
    // are in tonnes: 300 kg from the person in Brno is 0.3000. The iron's opening state is its 10
    // kg of stock without the excluded and cancelled documents, plus 2000 issued, less 300 and 40
    // received: 1670 kg, or 1.6700.
    const std::string brno = "170405O" "AN3   " "         0.3000";
    const std::string german = "170405O" "BN3   " "         2.0000";
    const std::string opening = "170405O" "C00   " "         1.6700";
    const std::string negative = "170405O" "BN5   " "        -2.0000";
    for (const Case& c : std::vector<Case>{
             {"a citizen: the town after its prefix", brno, 230, 289, Padded("Občané obce Brno"_cp, 60)},
             {"a citizen's kind letter", brno, 570, 570, "B"},
             {"a citizen's town and ZUJ", brno, 330, 380, Padded("Brno", 30) + std::string(10, ' ') + "11000582786"},
             {"a foreign partner: the country's name", german, 230, 289, Padded("Německo"_cp, 60)},
             {"a foreign partner: its country code", german, 475, 476, "DE"},
             {"a foreign partner's kind letter", german, 570, 570, "Z"},
             {"a stock line repeats the operation", opening, 210, 380, header.substr(0, 165) + "582786"},
             {"a stock line's kind letter", opening, 570, 570, "F"},
             {"a negative state keeps its sign", negative, 570, 570, "F"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Columns(LineOf(lines, c.start), c.from, c.to), c.expected);
    }
    // The last document has no date, so the year comes from the one before it, of 23 January 2024.
    EXPECT_EQ(GetJobParam("ODP_ROK"), "2024");
    std::string listing = Local("Hlaseni.TXT");
    EXPECT_NE(listing.find("SUBODP.TXT opis vytvořených dat (bez prázných údajů)"_cp + std::string(30, ' ') +
                           "Datum:15.01.2025"),
              std::string::npos);
}

TEST_F(WasteExportTest, TheDetailedLinesCarryTheMovementDate) {
    std::string line = Padded("150101O         0.0050AN3  05.03.2024       25123456      P77         "
                              "Sběrné suroviny a.s.          1Ostrava                       60200Ostrava"_cp,
                              166);
    WriteBytes(Data / "ODPADYX.TXT", line + "\r\n");
    // With a single operation no list is scripted: Button2 leads straight to the listing, and no
    // year is asked for.
    WriteBytes(Data / "provZP.dta", WasteBytes(std::vector<tOperation>{ThreeOperations()[0]}));
    Ui().ExpectTop("fMZP").Click("Button2").ExpectTop("fPozri").Key(vkEscape).ExpectTop("fMZP").Key(vkEscape);
    OpenExport();
    ExpectGolden(Output("SUBODPX.TXT"), "waste/SUBODPX.TXT");
    std::vector<std::string> lines = Lines(Output("SUBODPX.TXT"));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 677u);
    EXPECT_EQ(Columns(lines[0], 1, 20), "11112222" + Padded("0", 12));
    // The movement's own date stands here, where SUBODP.TXT has the last day of the year.
    EXPECT_EQ(Columns(lines[0], 172, 181), "05.03.2024");
    EXPECT_EQ(Columns(lines[0], 230, 289), Padded("Sběrné suroviny a.s."_cp, 60));
    EXPECT_EQ(Columns(lines[0], 570, 570), "F");
    EXPECT_NE(Local("OpisDat.TXT").find("05.03.2024 150101OAN3 " + std::string(11, ' ') + "0.005025123456P77"),
              std::string::npos);
}

// ODP_ROK is blank when the chain read no document: the year before the working date's.
TEST_F(WasteExportTest, TheYearProposedWithoutAStoredOneIsTheYearBefore) {
    WriteBytes(Data / "ODPADY.TXT", "");
    SetJobParam("ODP_ROK", "");
    // F2 accepts the proposed year untouched; the clock stands at 15 January 2025, which gives
    // 2024.
    Ui().ExpectTop("fMZP").Click("Button1").ExpectTop("fDotazy").Key(vkF2);
    Ui().ExpectTop("fprovozy").Key(vkEnter).ExpectTop("fPozri").Key(vkEscape).ExpectTop("fMZP").Key(vkEscape);
    OpenExport();
    EXPECT_EQ(GetJobParam("ODP_ROK"), "2024");
    EXPECT_EQ(Output("SUBODP.TXT"), "");
}

// The folder dialog confirmed on the stored folder keeps it as it is, blanks and all.
TEST_F(WasteExportTest, TheChosenFolderKeepsItsBlanks) {
    Ui().ExpectTop("fMZP").Click("bKam").ExpectTop("fDirDialog").Click("Button2").ExpectTop("fMZP").Key(vkEscape);
    OpenExport();
    EXPECT_EQ(GetReg(kWasteExportSettings, "KamExport"), "D:\\out dir\\x\\");
    EXPECT_EQ(fMZP().lKam.Caption, "D:\\out dir\\x\\");
}

// Esc in the year or in the list of operations ends the export: the last export and listing
// stay as they were, and the year is not stored.
TEST_F(WasteExportTest, EscInItsDialogsLeavesTheLastExport) {
    WriteBytes(Root / "out dir" / "x" / "SUBODP.TXT", "the last export\r\n");
    SetJobParam("ODP_ROK", "2023");
    // The window stays open after the first Esc, so one run covers both dialogs: the second click
    // passes the year with F2 and is then left in the list of operations.
    Ui().ExpectTop("fMZP").Click("Button1").ExpectTop("fDotazy").Key(vkEscape);
    Ui().ExpectTop("fMZP").Click("Button1").ExpectTop("fDotazy").Key(vkF2);
    Ui().ExpectTop("fprovozy").Key(vkEscape).ExpectTop("fMZP").Key(vkEscape);
    OpenExport();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_EQ(Output("SUBODP.TXT"), "the last export\r\n");
    EXPECT_FALSE(LocalExists("Hlaseni.TXT"));
}

TEST_F(WasteExportTest, AFolderThatCannotBeWrittenEndsTheExportWithAMessage) {
    SetExportFolder("D:\\gone\\");
    // The input is empty, so the message does not depend on there being lines to write. The script
    // expects the export window right after the operation is taken, with no listing between, and
    // the absent folder is not created.
    WriteBytes(Data / "ODPADY.TXT", "");
    Ui().ExpectTop("fMZP").Click("Button1").ExpectTop("fDotazy").Key(vkF2);
    Ui().ExpectTop("fprovozy").Key(vkEnter).ExpectTop("fMZP").Key(vkEscape);
    OpenExport();
    EXPECT_TRUE(Said("Chyba 3"));
    EXPECT_FALSE(fs::exists(Root / "gone"));
    EXPECT_FALSE(LocalExists("Hlaseni.TXT"));
}

}  // namespace
