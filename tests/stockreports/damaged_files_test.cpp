// Reports over files of a wrong length: a copy cut short, a byte added by a disk that filled
// during an append, bytes inserted by another layout. Each report names the file and stops
// before it writes, so the report printed before stays as it was.
#include "report_fixture.h"

#include "tests/wrong_length.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct tDamageCase {
    const char* Name;
    const char* File;  // in the data folder
    std::function<std::string(std::string)> Damage;
    std::function<void(tHeadless&)> Keys;  // from the main form up to where the report stops
    const char* Code;                       // the report whose earlier text stays
};

void PrintTo(const tDamageCase& c, std::ostream* out) { *out << c.Name; }

class DamagedFilesTest : public tReportTest, public ::testing::WithParamInterface<tDamageCase> {};

TEST_P(DamagedFilesTest, TheReportNamesTheFileAndKeepsTheEarlierOne) {
    const tDamageCase& c = GetParam();
    UseFolder();
    WriteBytes(Data / c.File, c.Damage(ReadBytes(Data / c.File)));
    const std::string earlier = "earlier report\r\n";
    WriteBytes(Start / (std::string(c.Code) + ".TXT"), earlier);
    c.Keys(Ui());
    LeaveAndRun();
    EXPECT_TRUE(Said("Chybná délka souboru "_cp + c.File)) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(ReportText(c.Code), earlier);
}

void Line(tHeadless& ui, const char* button, int line) { ui.Wait(200).Click(button).DblClick("Entry" + std::to_string(line)); }

INSTANTIATE_TEST_SUITE_P(
    Reports, DamagedFilesTest,
    ::testing::ValuesIn(std::vector<tDamageCase>{
        {"Journal", "sk01h.dta", ByteAdded, [](tHeadless& ui) { Line(ui, "PREHLPV", 1); }, "SK19"},
        {"ArchiveListing", "sk01r.dta", LastByteCut, [](tHeadless& ui) { Line(ui, "PREHLPV", 2); }, "SK15A"},
        // The criteria as they are, the bounds as offered.
        {"IssuesByCostCentre", "sk01h.dta", BytesInserted,
         [](tHeadless& ui) { Line(ui, "PREHLPV", 5); ui.Key(vkEscape).Key(vkEnter); }, "SK16"},
        {"SheetWithoutExcluded", "sk01r.dta", ByteAdded,
         [](tHeadless& ui) { Line(ui, "PREHLSKP", 21); ui.Key(vkEnter).Key('N').Key('N'); }, "SK54"},
        {"StockValues", "sk03.dta", LastByteCut, [](tHeadless& ui) { Line(ui, "PREHLSKP", 6); ui.Key(vkEnter); }, "SK52"},
        // Every period marked, the interval as offered; then the window is left.
        {"StockOutlook", "skn1r.006", BytesInserted,
         [](tHeadless& ui) {
             Line(ui, "ML", 7);
             ui.ExpectTop("fVize").Click("bStart").ExpectTop("fTXT1");
             ui.Key(vkInsert).Key(vkInsert).Key(vkInsert).Key(vkEscape).Key(vkF2);
             ui.ExpectTop("fVize").Key(vkEscape);
         },
         "VIZE"},
    }),
    [](const ::testing::TestParamInfo<tDamageCase>& info) { return std::string(info.param.Name); });

}  // namespace
