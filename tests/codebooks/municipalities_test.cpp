/*
 * Runs the municipality list against a temporary obce.dta: filling in postcodes, renaming,
 * deleting, and converting an older layout. Municipalities are ordered by SortName, which is the
 * name in capitals without diacritics. Edits go through queued keys played by ShowModal, and
 * CloseList then sorts the file and drops deleted records, so most tests read the file only after
 * it. The postcode table and the report parts are set up for every test.
 */
#include "codebooks/municipalities.h"

#include "code_list_fixture.h"
#include "postcode_rows.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/text_format.h"

#include <filesystem>

namespace {

// SortName is derived from the name here just as the list orders it, so "Kolín" gets KOLIN. All
// fields are filled to their width with blanks.
tMunicipality Municipality(const std::string& name, const std::string& district, const std::string& postcode,
                           const std::string& code = "000001") {
    tMunicipality m;
    m.Ico.Set(Padded("", 8));
    m.Code.Set(Padded(code, 12));
    m.Orp.Set("    ");
    m.Name.Set(Padded(name, 30));
    m.District.Set(Padded(district, 20));
    m.SortName.Set(Padded(MunicipalitySortName(name), 30));
    m.Postcode.Set(Padded(postcode, 5));
    m.Reserve.Set(Padded("", 30));
    return m;
}

class MunicipalitiesTest : public tCodeListTest {
protected:
    // The base SetUp comes first, since `folder` is used right after it.
    void SetUp() override {
        tCodeListTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
        // Municipality and district order, as the file is shipped; not search-key order.
        std::filesystem::create_directories(folder / "2");
        std::ofstream(folder / "2" / "PSC.dta", std::ios::binary)
            << Bytes(std::vector<tPostcode>{PostcodeRow("25601", "Benešov"_cp, "Benešov u Prahy"_cp, "Benešov"_cp),
                                            PostcodeRow("28002", "Kolín 1"_cp, "Kolín"_cp, "Kolín"_cp),
                                            PostcodeRow("27601", "Mělník"_cp, "Mělník"_cp, "Mělník"_cp)});
    }
    std::vector<tMunicipality> OnFile() { return Records<tMunicipality>(ReadBytes("obce.dta")); }
    // For files that are not lists, such as the report; the leading :: picks the free function
    // taking a path.
    std::string ReadHere(const std::string& name) const { return ::ReadBytes(folder / name); }
};

TEST_F(MunicipalitiesTest, F5FillsMissingPostcodesAndListsTheMisses) {
    // A blank postcode and "00000" both count as missing. Praha is not in the postcode table, so
    // its 11000 also shows that a filled postcode is left alone.
    WriteList("obce.dta", std::vector<tMunicipality>{
                              Municipality("Benešov"_cp, "BENESOV", ""),       // the district in capitals, no accents
                              Municipality("Kolín"_cp, "Kolín"_cp, "     "),  // a prefix of "Kolín 1"
                              Municipality("Lhota", "Praha", "     "),         // in no postcode
                              Municipality("Mělník"_cp, "Mělník"_cp, "00000"),
                              Municipality("Praha", "Praha", "11000")});
    OpenMunicipalities();
    // F5 ends by showing the report, so the first Escape closes that and the second the list.
    ui.Key(vkF5).Do([&] { EXPECT_TRUE(ui.ScreenContains("    3 : Lhota")) << ui.Dump(); }).Key(vkEscape).Key(vkEscape);
    fObce().ShowModal();
    fObce().CloseList();
    std::vector<std::string> postcodes;
    for (const tMunicipality& m : OnFile()) postcodes.push_back(m.Postcode.Get());
    // Records 1, 2 and 4 got their postcodes from the table; Lhota stays blank.
    EXPECT_EQ(postcodes, (std::vector<std::string>{"25601", "28002", "     ", "27601", "11000"}));
    std::string report = ReadHere("PSCchybi.TXT");
    EXPECT_NE(report.find("    3 : Lhota"), std::string::npos) << report;
    // Only misses are reported; Kolín was matched through "Kolín 1" and must not appear.
    EXPECT_EQ(report.find("Kol"), std::string::npos) << report;
}

TEST_F(MunicipalitiesTest, RenamedMunicipalityMovesToItsPlaceWithoutDiacritics) {
    WriteList("obce.dta", std::vector<tMunicipality>{Municipality("Benešov"_cp, "Benešov"_cp, "25601"),
                                                     Municipality("Kolín"_cp, "Kolín"_cp, "28002"),
                                                     Municipality("Praha", "Praha", "11000")});
    OpenMunicipalities();
    // Two Ups are enough to reach the first of three rows, and three Tabs lead from the editor's
    // first field to the name.
    Type(ui.Key(vkUp).Key(vkUp).Key(vkSpace).Key(vkTab).Key(vkTab).Key(vkTab), "Zlín"_cp).Key(vkF2).Key(vkEscape);
    fObce().ShowModal();
    fObce().CloseList();
    std::vector<std::string> order;
    // Reading SortName from the file shows both that the rename rebuilt it and that the records
    // moved: Benešov was first and comes back last as ZLIN.
    for (const tMunicipality& m : OnFile()) order.push_back(TrimRightBlanks(m.SortName.Get()));
    EXPECT_EQ(order, (std::vector<std::string>{"KOLIN", "PRAHA", "ZLIN"}));
}

TEST_F(MunicipalitiesTest, DeletedMunicipalityGoesAtTheSortOnLeaving) {
    WriteList("obce.dta", std::vector<tMunicipality>{Municipality("Benešov"_cp, "Benešov"_cp, "25601"),
                                                     Municipality("Kolín"_cp, "Kolín"_cp, "28002")});
    OpenMunicipalities();
    // Counted while the list is still open: the deleted record remains in the file until the sort
    // in CloseList.
    ui.Key(vkDown).Key(vkF8).Do([&] { EXPECT_EQ(Records<tMunicipality>(ReadBytes("obce.dta")).size(), 2u); }).Key(vkEscape);
    fObce().ShowModal();
    fObce().CloseList();
    std::vector<tMunicipality> left = OnFile();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Name.Get(), Padded("Benešov"_cp, 30));
}

// The list sets its own search label after the list is opened: the box stands after all of it.
TEST_F(MunicipalitiesTest, TheSearchBoxStandsAfterTheWholeSearchLabel) {
    WriteList("obce.dta", std::vector<tMunicipality>{Municipality("Praha", "Praha", "11000")});
    OpenMunicipalities();
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Najdi obec podle názvu[F3]"_cp)) << ui.Dump(); }).Key(vkEscape);
    fObce().ShowModal();
    fObce().CloseList();
}

// An obce.dta of the older 116-byte records (no reserve), converted by the installation's
// description of the current layout.
TEST_F(MunicipalitiesTest, OlderFileIsConvertedWhenItsDescriptionIsInstalled) {
    // Each CStr<N> takes N + 1 bytes, one of them for the length, so the seven fields give 109 + 7
    // = 116.
    struct tOldMunicipality {
        CStr<8> Ico;
        CStr<12> Code;
        CStr<4> Orp;
        CStr<30> Name;
        CStr<20> District;
        CStr<30> SortName;
        CStr<5> Postcode;
    };
    static_assert(sizeof(tOldMunicipality) == 116);
    std::vector<tOldMunicipality> old(2);
    // The two records differ in every field checked later; record 1 gets the code 532511, for
    // instance.
    for (std::size_t i = 0; i < old.size(); ++i) {
        old[i].Ico.Set(Padded("0024" + std::to_string(i), 8));
        old[i].Code.Set(Padded("53251" + std::to_string(i), 12));
        old[i].Orp.Set("2101");
        old[i].Name.Set(Padded(i == 0 ? "Benešov"_cp : "Kolín"_cp, 30));
        old[i].District.Set(Padded("", 20));
        old[i].SortName.Set(Padded(i == 0 ? "BENESOV" : "KOLIN", 30));
        old[i].Postcode.Set(i == 0 ? "25601" : "28002");
    }
    WriteList("obce.dta", old);
    std::string before = ReadBytes("obce.dta");
    std::filesystem::create_directories(folder / "dlib");
    std::string current = ::ReadBytes(std::filesystem::path(std::getenv("RAVORO_TEST_SOURCE")) / "../../install/dlib/obce.pol");
    ASSERT_FALSE(current.empty());
    // The description is kept in UTF-8 in the source tree and written in code page 1250, as the
    // program reads it.
    std::ofstream(folder / "dlib" / "obce.pol", std::ios::binary) << Utf8ToCp1250(current);

    // Without the older description nothing is converted: the register names the length that
    // is no whole number of its records, and the file stays.
    ui.ExpectTop("fMessage").Key(vkEnter);
    // The warning comes up inside this call, so the Enter that answers it had to be queued
    // beforehand. Two old records make 232 bytes, which is no multiple of the current record of
    // 116 + 31 = 147.
    OpenMunicipalities();
    fObce().CloseList();
    EXPECT_BYTES(ReadBytes("obce.dta"), before);
    // The length is reported by a single warning and no ordinary message.
    EXPECT_EQ(std::count_if(ui.Log.begin(), ui.Log.end(), [](const std::string& l) { return l.starts_with("message"); }), 0);
    EXPECT_EQ(std::count(ui.Log.begin(), ui.Log.end(), "warning: Chybná délka souboru obce.dta"_cp), 1);

    // Everything from the reserve field on is cut off, which leaves a description of the 116-byte
    // record.
    std::string description = current.substr(0, current.find("REZ:"));
    std::ofstream(folder / "dlib" / "obce_puv.pol", std::ios::binary) << Utf8ToCp1250(description);
    // The same file is opened again; the only thing new is the older description beside the
    // current one, and now it is converted.
    OpenMunicipalities();
    fObce().CloseList();
    std::vector<tMunicipality> converted = OnFile();
    ASSERT_EQ(converted.size(), 2u);
    // The second record is checked because a wrong old record length would shift its fields, while
    // the first could still look right.
    EXPECT_EQ(converted[1].Name.Get(), Padded("Kolín"_cp, 30));
    EXPECT_EQ(converted[1].Postcode.Get(), "28002");
    EXPECT_EQ(converted[1].Code.Get(), Padded("532511", 12));
}

}  // namespace
