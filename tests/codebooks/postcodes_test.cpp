/*
 * Tests the search for a postcode by municipality or by post office, optionally narrowed by
 * district, over a small PSC.dta written for each test. An exact match is tried first and a prefix
 * match second, both without regard to case and accents. The file must be written before
 * OpenPostcodes, and the list is closed before the base fixture tears down.
 */
#include "codebooks/postcodes.h"

#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "tests/framework/data_folder_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

tPostcode Postcode(const std::string& code, const std::string& municipality, const std::string& postOffice,
                   const std::string& district) {
    tPostcode p;
    p.Code.Set(code);
    // Fifty blanks are added and the result is cut at 50, so short text is padded and long text
    // shortened: "Praha 1" gets 43 blanks.
    p.Municipality.Set((municipality + std::string(50, ' ')).substr(0, 50));
    p.PostOffice.Set((postOffice + std::string(50, ' ')).substr(0, 50));
    p.District.Set((district + std::string(50, ' ')).substr(0, 50));
    return p;
}

class PostcodesTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        // Municipality and district order, as the file is shipped; not search-key order.
        std::vector<tPostcode> rows = {
            Postcode("25601", "Benešov"_cp, "Benešov u Prahy"_cp, "Benešov"_cp),
            Postcode("28002", "Kolín 1"_cp, "Kolín"_cp, "Kolín"_cp),
            Postcode("27601", "Mělník"_cp, "Mělník"_cp, "Mělník"_cp),
            Postcode("27711", "Mělnické Vtelno"_cp, "Neratovice"_cp, "Mělník"_cp),
            Postcode("11000", "Praha 1", "Praha 1", "Praha"),
        };
        std::string bytes;
        for (const tPostcode& p : rows) bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
        std::filesystem::create_directories(folder / "2");
        std::ofstream(folder / "2" / "PSC.dta", std::ios::binary) << bytes;
        OpenPostcodes();
    }
    void TearDown() override {
        // The list is shared between tests; left open, it would still hold this test's file in the
        // next one.
        fPsc().CloseList();
        tDataFolderTest::TearDown();
    }
    tHeadless ui;
};

TEST_F(PostcodesTest, ExactSearchFirstThenPrefixInFileOrder) {
    struct Case {
        std::string name, district;
        bool byPostOffice;
        std::string expected;
    };
    // "mel" starts both Mělník and Mělnické Vtelno, and the earlier row wins with 27601. "Kolín"
    // matches no municipality exactly but starts "Kolín 1". With the district Praha it finds
    // nothing, since a district that does not fit rules the row out.
    std::vector<Case> cases = {
        {"Mělník"_cp, "", false, "27601"},
        {"Kolín"_cp, "", false, "28002"},        // prefix of "Kolín 1"
        {"mel", "", false, "27601"},             // the first in file order
        {"Benešov"_cp, "BENESOV", false, "25601"},
        {"Mělnické Vtelno"_cp, "melnik", false, "27711"},
        {"Neratovice", "Mělník"_cp, true, "27711"},
        {"Benešov u"_cp, "", true, "00000"},     // post offices are not cut
        {"Benešov"_cp, "", true, "25601"},       // the exact step compares municipalities
        {"Ostrava", "", false, "00000"},
        {"Kolín"_cp, "Praha", false, "00000"},
    };
    for (const Case& c : cases) {
        std::string found = c.byPostOffice ? fPsc().FindPostcodeByPostOffice(c.name, c.district)
                                           : fPsc().FindPostcodeByMunicipality(c.name, c.district);
        EXPECT_EQ(found, c.expected) << Cp1250ToUtf8(c.name) << " / " << c.district;
        // 00000 means not found. After a hit the list's current record must be the found row, so a
        // caller can read its other fields.
        if (found != "00000") {
            EXPECT_EQ(fPsc().Record.Code.Get(), found);
        }
    }
}

}  // namespace
