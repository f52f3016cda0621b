// "Sraz označené, ostatní zruš" cut off by a power cut: the next start finds org.dta as it was or
// as the compaction left it, never a part, and nothing of the run beside it.
#include "partner_fixture.h"

#include "codebooks/code_list.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "tests/runtime/power_cut.h"

#include <gtest/gtest.h>

namespace {

class PartnerPowerCutTest : public tPartnerTest {
protected:
    void SetUp() override {
        tPartnerTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
    }
};

// Partners 2 and 5 of six kept.
bool CompactTwoOfSix() {
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.MarkRecord(2);
    form.MarkRecord(5);
    ui.Key(vkEscape);  // the report of the new numbers
    form.CompactMarked();
    form.CloseList();
    return true;
}

TEST_F(PartnerPowerCutTest, EveryCutOfACompaction) {
    std::vector<tPartner> partners;
    for (int n = 1; n <= 6; ++n) partners.push_back(Partner(n, "Firma " + std::to_string(n)));
    WritePartners(partners);
    std::string before = ReadBytes("org.dta");
    std::string after = Bytes(partners[1]) + Bytes(partners[4]);
    auto judged = [&](int) {
        EXPECT_EQ(ExitStatusOf(StartWorkstation("04", [] { RemoveCodebookRewriteLeftovers(); })), 0);
        std::string found = ReadBytes("org.dta");
        EXPECT_TRUE(found == before || found == after) << found.size() / sizeof(tPartner) << " partners";
        EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
    };
    int trials = SweepPowerCuts(folder, {}, [&](int cut) {
        return RunWithPowerCut("01", {{folder}, cut, {}, {}}, CompactTwoOfSix);
    }, judged);
    RecordProperty("trials", trials);
}

}  // namespace
