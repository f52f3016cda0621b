// The menu lines that open the shared codebooks, reached from their menus.
#include "tests/shell/shell_fixture.h"

#include "codebooks/calendar.h"
#include "codebooks/contract_limits.h"
#include "codebooks/countries.h"
#include "codebooks/municipalities.h"
#include "runtime/master_job.h"
#include "runtime/folders.h"
#include "platform/codepage.h"
#include "shell/codebook_routines.h"
#include "shell/menus.h"
#include "tests/runtime/workstations.h"

#include <cstring>

namespace {

// Opens codebook windows from the menus with a scripted terminal and checks what each leaves on
// disk. Most tests first write a small data file and queue clicks and keys, which run only once
// the menu or routine is called; ScriptDone then tells that the whole script was used up. The
// result is read back as raw record bytes. Two tests do without a window's script: one runs the
// program's start over leftover temporaries, the other calls the country lookup directly.
class CodebookRoutinesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        InstallCodebookRoutines();
        WriteBytes(Data / "sk03.dta", std::string(216, 'i'));  // the menus want an item file
    }
    void TearDown() override {
        LoadCalendar();  // the marks of this test's folder are not the next test's
        ShellTest::TearDown();
    }
    // The braces zero the record first, so bytes that neither field covers are zero when the
    // struct is written out raw.
    static tCountry Country(const std::string& code, const std::string& name) {
        tCountry country{};
        country.Code.Set(code);
        country.Name.Set(name);
        return country;
    }
    // Records lie back to back with no header, so record n starts at n * sizeof(tCountry); the
    // deletion test relies on that.
    void WriteCountries(const std::vector<tCountry>& countries) {
        std::string bytes;
        for (const tCountry& c : countries) bytes.append(reinterpret_cast<const char*>(&c), sizeof c);
        WriteBytes(Data / "Staty.dta", bytes);
    }
    // Only queues the click and the Enter; the returned terminal lets the caller chain the keys
    // for the window that opens.
    tHeadless& Take(int line) { return Ui().Click("Entry" + std::to_string(line)).Key(vkEnter); }
};

// The start removes what rewrites of the code lists and of the partner register left when they
// were killed before their renames.
TEST_F(CodebookRoutinesTest, TheStartRemovesTheTemporariesOfKilledListAndPartnerRewrites) {
    for (const char* name : {".ravoro-CI30.DTA-4711-0.tmp", ".ravoro-org.dta-4711-1.tmp"}) WriteBytes(Data / name, "half");
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(ReplacementTemporaries(Data), std::vector<std::string>{});
}

TEST_F(CodebookRoutinesTest, PlanningLine14KeepsTheCalendarMarks) {
    Ui().Clock.SetNow({2024, 3, 5, 9, 0, 0, 0});
    LoadCalendar();
    // From 5 March, Right goes to the 6th and F5 marks it; one Escape leaves the calendar, the
    // other the menu.
    Take(14).ExpectTop("fKalendar").Key(vkRight).Key(vkF5).Key(vkEscape).Key(vkEscape);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    std::string bytes = ReadBytes(Data / "KALENDAR.DTA");
    ASSERT_EQ(bytes.size(), 2000u);
    int d = CalendarDay("060324");
    // One bit per day, lowest bit first: a day number of 13 would be bit 5 of byte 1. The 2000
    // bytes hold 16000 days.
    EXPECT_TRUE(bytes[d / 8] >> (d % 8) & 1);
}

TEST_F(CodebookRoutinesTest, CountryNamesIgnoreBlanksInStoredCodes) {
    for (const char* stored : {" CZ  ", "CZ   "}) {
        // The second CZ record is there to catch a wrong match: a lookup that missed " CZ  " would
        // answer "Druhé" instead of the first record's name.
        WriteCountries({Country("SK   ", "Slovensko"), Country(stored, "Česko"_cp), Country("CZ   ", "Druhé"_cp)});
        // An unknown or empty code gives five blanks, not an empty string.
        std::vector<std::pair<std::string, std::string>> cases = {
            {"CZ", "Česko"_cp}, {"SK", "Slovensko"}, {"AT", "     "}, {"", "     "}};
        for (const auto& [code, expected] : cases) {
            std::string name;
            CountryName(code, name);
            EXPECT_EQ(name, expected) << "'" << stored << "' " << code;
        }
    }
}

TEST_F(CodebookRoutinesTest, WasteLine6DeletesACountryInPlace) {
    WriteCountries({Country("CZ   ", "Česko"_cp), Country("SK   ", "Slovensko")});
    Take(6).ExpectTop("fStaty").Key(vkF8).Key(vkEscape).Key(vkEscape);
    MenuSROT();
    EXPECT_TRUE(Ui().ScriptDone());
    std::string bytes = ReadBytes(Data / "Staty.dta");
    ASSERT_EQ(bytes.size(), 2 * sizeof(tCountry));
    tCountry first, second;
    std::memcpy(&first, bytes.data(), sizeof first);
    std::memcpy(&second, bytes.data() + sizeof first, sizeof second);
    // Deletion overwrites the record and keeps its place, so SK stays second and the file keeps
    // its size.
    EXPECT_EQ(first.Code.Get(), "....");
    EXPECT_EQ(first.Name.Get(), std::string(30, ' '));
    EXPECT_EQ(second.Code.Get(), "SK   ");
}

TEST_F(CodebookRoutinesTest, WasteLine5DropsADeletedMunicipalityOnLeaving) {
    auto municipality = [](const std::string& name) {
        tMunicipality m;
        m.Code.Set("000001      ");
        // Padding then cutting gives exactly 30 bytes: a name of 7 bytes gets 23 blanks.
        m.Name.Set((name + std::string(30, ' ')).substr(0, 30));
        m.SortName.Set((MunicipalitySortName(name) + std::string(30, ' ')).substr(0, 30));
        return std::string(reinterpret_cast<const char*>(&m), sizeof m);
    };
    WriteBytes(Data / "obce.dta", municipality("Benešov"_cp) + municipality("Kolín"_cp));
    Take(5).ExpectTop("fObce").Key(vkF8).Key(vkEscape).Key(vkEscape);
    MenuSROT();
    EXPECT_TRUE(Ui().ScriptDone());
    std::string bytes = ReadBytes(Data / "obce.dta");
    // Unlike the countries, the file shrinks: Kolín's record is gone.
    ASSERT_EQ(bytes.size(), sizeof(tMunicipality));
    EXPECT_EQ(bytes, municipality("Benešov"_cp));
}

TEST_F(CodebookRoutinesTest, ContractLimitsButtonSortsTheNewContractIn) {
    Ui().ExpectTop("fZakMUV").Key(vkF4).Text("b2").Key(vkF2).Key(vkF4).Text("a1").Key(vkF2).Key(vkEscape);
    ShellRoutines().ContractLimits();
    EXPECT_TRUE(Ui().ScriptDone());
    std::string bytes = ReadBytes(Data / "zakmuv.dta");
    ASSERT_EQ(bytes.size(), 2 * sizeof(tContractLimit));
    tContractLimit first;
    std::memcpy(&first, bytes.data(), sizeof first);
    // Typed second and in lower case, a1 comes first, in capitals and right-aligned to 20
    // characters.
    EXPECT_EQ(first.Contract.Get(), std::string(18, ' ') + "A1");
    EXPECT_EQ(GetJobParamIn(DataPath(""), "ZAKMUV"), "");
}

}  // namespace
