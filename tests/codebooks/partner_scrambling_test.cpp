// The commands of the stored-reports list that turn scrambling on, with the partner register
// installed: whatever their order, org.dta ends with every partner scrambled, never part plain.
#include "codebooks/partners.h"
#include "framework/list_services.h"
#include "reports/partner_scrambling.h"
#include "runtime/master_job.h"
#include "tests/reports/viewer_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Both constants are the number of Down presses that Choose sends, so they depend on the order of
// the menu entries and must change with it.
constexpr int kEncryptReports = 10;  // "Zašifruj sestavy", below the list's first hidden entry
constexpr int kEncryptAll = 12;      // "Zašifruj ORG a DOKLADY"

// Fills the fields that scrambling covers and also the phone, which has to stay readable.
tPartner PlainPartner() {
    tPartner p{};
    p.Number = 1;
    p.Ico.Set("12345678");
    p.Dic.Set("CZ12345678");
    p.Adr1.Set("Novák a syn s.r.o."_cp);
    p.Adr2.Set("Velkoobchod");
    p.Adr3.Set("Dlouhá 12"_cp);
    p.Adr4.Set("Praha 1");
    p.Contact.Set("Jan Novák"_cp);
    p.Email.Set("novak@example.cz");
    p.Phone.Set("603 123 456");
    return p;
}

class PartnerScramblingTest : public tViewerTest {
protected:
    // The register has to be installed for the list's commands to reach org.dta. The stored report
    // gives the list a row to work on.
    void SetUp() override {
        tViewerTest::SetUp();
        InstallPartnerRegister();
        tPartner plain = PlainPartner();
        WriteBytes("org.dta", std::string(reinterpret_cast<const char*>(&plain), sizeof plain));
        WriteHere("SK41.txt", Stored({"Obraty"}, 20, false));
    }
    void TearDown() override {
        // Takes the service out before the folder is torn down, so no later test calls it.
        SetPartnerScrambling(nullptr);
        tViewerTest::TearDown();
    }
    // The list's hidden entry, chosen after a Ctrl + right click, and its closing message.
    void Choose(int steps) {
        RightClick(ssCtrl);
        RightClick();
        for (int i = 0; i < steps; ++i) ui.Key(vkDown);
        // The first Enter runs the entry and the second closes the message it ends with.
        ui.Key(vkEnter).Key(vkEnter);
    }
    tPartner OnFile() {
        tPartner p;
        std::string bytes = ReadBytes("org.dta");
        EXPECT_EQ(bytes.size(), sizeof p);
        // The copy is limited to the bytes present, so a short file fails the size check instead
        // of being read past its end.
        std::memcpy(&p, bytes.data(), std::min(bytes.size(), sizeof p));
        return p;
    }
};

TEST_F(PartnerScramblingTest, EveryOrderOfTheCommandsLeavesThePartnerScrambled) {
    // Both orders matter because the two commands overlap: the later one must neither skip the
    // partner nor scramble it again.
    const std::vector<std::vector<int>> orders = {
        {kEncryptReports, kEncryptAll}, {kEncryptAll, kEncryptReports}, {kEncryptReports}, {kEncryptAll}};
    const tPartner plain = PlainPartner();
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        // Each order starts from a plain record with the switch off, since the previous round left
        // both scrambled and on.
        WriteBytes("org.dta", std::string(reinterpret_cast<const char*>(&plain), sizeof plain));
        gScrambleOutput = false;
        for (int command : order) Choose(command);
        ui.Key(vkEscape);
        // The queued commands run inside this call, and the Escape queued last closes the list.
        ShowStoredReportsList();
        EXPECT_TRUE(gScrambleOutput);
        // The choice must also be recorded in the data folder, not just in the global switch.
        EXPECT_EQ(GetJobParamIn(DataPath(""), "GDPR"), "ANO");
        tPartner stored = OnFile();
        // Expects exactly one pass with the current key, computed from the plain text, so a field
        // scrambled twice does not match.
        auto scrambled = [](const auto& field) { return ScrambleText(field.Get(), gScrambleKey); };
        EXPECT_EQ(stored.Ico.Get(), scrambled(plain.Ico));
        EXPECT_EQ(stored.Dic.Get(), scrambled(plain.Dic));
        EXPECT_EQ(stored.Adr1.Get(), scrambled(plain.Adr1));
        EXPECT_EQ(stored.Adr2.Get(), scrambled(plain.Adr2));
        EXPECT_EQ(stored.Adr3.Get(), scrambled(plain.Adr3));
        EXPECT_EQ(stored.Adr4.Get(), scrambled(plain.Adr4));
        EXPECT_EQ(stored.Contact.Get(), scrambled(plain.Contact));
        EXPECT_EQ(stored.Email.Get(), scrambled(plain.Email));
        EXPECT_EQ(stored.Phone.Get(), plain.Phone.Get()) << "not a personal field";
    }
}

}  // namespace
