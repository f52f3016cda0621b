// The partner as the annual report and the detailed data show it: small purchases and sales,
// the installation's partner alias, Czech partners without a town.
#include "waste/waste_lines.h"

#include "platform/codepage.h"
#include "runtime/settings.h"
#include "tests/record_bytes.h"
#include "tests/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the partner cases under a settings file of the test's own, named to the program through the
// environment.
class ReportedPartnerTest : public RuntimeTest {
protected:
    // The environment outlives the test, so a variable left set would point later tests in the
    // process at this test's file.
    void TearDown() override {
        ::unsetenv("RAVORO_SETTINGS");
        ResetGlobalSettings();
        RuntimeTest::TearDown();
    }
    // May be called again within a test: the same file is then written with the new lines.
    void UseSettings(const std::string& lines) {
        WriteBytes(Root / "ravoro.conf", lines);
        ::setenv("RAVORO_SETTINGS", (Root / "ravoro.conf").c_str(), 1);
        ResetGlobalSettings();
    }
};

// The blank that opens Name2 keeps "spol. s" and "r.o." apart when the two parts are joined.
tWasteMovement Movement(const std::string& kind, const std::string& job, const std::string& ident) {
    tWasteMovement m{};
    m.Kind.Set(kind);
    m.Job.Set(job);
    m.Name1.Set("Sběrna Brno, spol. s"_cp);
    m.Name2.Set(" r.o.");
    m.Ident.Set(ident);
    m.Town.Set("Brno");
    return m;
}

TEST_F(ReportedPartnerTest, SmallTradesTheAliasAndCzechIdentificationsAsReported) {
    // The alias holds two identifications of eight characters: 11111111 is reported as CZ222222,
    // whose CZ then blanks the town.
    UseSettings("WastePartnerAlias=11111111CZ222222\n");
    std::string name = Padded("Sběrna Brno, spol. s r.o."_cp, 30), town = Padded("Brno", 30);
    struct Case {
        const char* what;
        tWasteMovement movement;
        std::string name, ident, town;
    };
    // Job CN1 drops name and identification, even a filled 25123456, and kind 100 or 200 chooses
    // purchase or sale. Small trades expect twelve blanks as identification, a missing one an
    // empty string.
    for (const Case& c : std::vector<Case>{
             {"a firm", Movement("100", "AN3  00012", "25123456    "), name, "25123456    ", town},
             {"the alias's partner, then Czech: no town", Movement("100", "AN3  00012", "11111111    "), name,
              "CZ222222    ", Padded("", 30)},
             {"no identification", Movement("200", "AN3  00012", "            "), name, "", town},
             {"a small purchase", Movement("100", "CN1       ", "25123456    "), Padded("drobný výkup"_cp, 30),
              Padded("", 12), town},
             {"a small sale", Movement("200", "CN1  00000", ""), Padded("drobný prodej"_cp, 30), Padded("", 12), town},
         }) {
        SCOPED_TRACE(c.what);
        tReportedPartner p = ReportedPartner(c.movement);
        EXPECT_EQ(p.Name, c.name);
        EXPECT_EQ(p.Ident, c.ident);
        EXPECT_EQ(p.Town, c.town);
    }
    UseSettings("");
    EXPECT_EQ(ReportedPartner(Movement("100", "AN3  00012", "11111111    ")).Ident, "11111111    ") << "no alias";
}

}  // namespace
