// The toolbox window: its buttons in tab order, the valuation read at each activation, Esc, the
// stand-in of actions not built.
#include "backup/toolbox/toolbox_window.h"
#include "framework/warehouse_state.h"
#include "platform/ui/headless.h"
#include "runtime/settings.h"
#include "tests/runtime/runtime_fixture.h"

#include <memory>

namespace {

// Drives the toolbox window fSOS by script on a 132 by 43 headless screen. Each test queues keys
// and callbacks on Ui first; they play once ShowModal or bSos opens a window. SetUp lays down
// empty job tables and a state record with valuation "A" before the screen is created, and tests
// change the record or the restriction settings to see what the window makes of them.
class ToolboxWindowTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        WriteBytes(Start / "master.job", std::string(kJobTableBytes, '\0'));
        WriteBytes(Data / "master.job", std::string(kJobTableBytes, '\0'));
        Valuation("A");
        Ui = std::make_unique<tHeadless>(132, 43);
    }
    void TearDown() override {
        Ui.reset();
        RuntimeTest::TearDown();
    }
    void Valuation(const std::string& flag) {
        tWarehouseState state = NewWarehouseState();
        state.Valuation.Set(flag);
        // The record is written whole as raw bytes, so a second call replaces the flag between two
        // activations.
        WriteBytes(Data / "sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    }
    std::unique_ptr<tHeadless> Ui;
};

TEST_F(ToolboxWindowTest, TabGoesThroughTheButtonsInTheirOrderThenTheBoxes) {
    std::vector<std::string> expected;
    for (const tToolboxButton& row : ToolboxButtons()) expected.push_back(row.Name);
    ASSERT_EQ(expected.size(), 52u);
    EXPECT_EQ(expected.front(), "bNuluj");
    EXPECT_EQ(expected.back(), "bVortaEAN");
    expected.push_back("eSklad");
    expected.push_back("eUcet");
    std::vector<std::string> visited;
    // The first name is taken before a Tab is sent, so 54 controls need only 53 Tabs.
    Ui->Do([&] { visited.push_back(Ui->FocusedControlName()); });
    for (std::size_t i = 1; i < expected.size(); ++i)
        Ui->Key(vkTab).Do([&] { visited.push_back(Ui->FocusedControlName()); });
    Ui->Key(vkEscape);
    fSOS().FocusControl(&fSOS().Button("bNuluj"));  // the kept window keeps the focus of its last use
    EXPECT_EQ(fSOS().ShowModal(), mrCancel);
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(fSOS().Button("bAllInOne").Font.Style, fsBold);
}

TEST_F(ToolboxWindowTest, EachActivationReadsTheValuationAgain) {
    // Starts at false, so a true seen by the callback can only come from the activation reading
    // "A".
    gAveragePrices = false;
    Ui->Do([] { EXPECT_TRUE(gAveragePrices); }).Key(vkEscape);
    fSOS().ShowModal();
    Valuation(" ");
    Ui->Do([] { EXPECT_FALSE(gAveragePrices); }).Key(vkEscape);
    fSOS().ShowModal();
}

}  // namespace

#include "runtime/master_job.h"
#include "shell/backup_routines.h"
#include "shell/routine_table.h"

namespace {

TEST_F(ToolboxWindowTest, SosOpensTheToolboxOnlyForAdministratorsWhoMayWrite) {
    InstallBackupRoutines();
    struct Case {
        const char* Admins;
        const char* ReadOnly;
        bool Opens;
    };
    // An empty list admits everybody, "03, 01" opens and "03 05" does not; the last case lists 01
    // and is still refused because CTENI is "A".
    for (const Case& c : std::vector<Case>{{"", "", true}, {"03, 01", "", true}, {"03 05", "", false}, {"01", "A", false}}) {
        SCOPED_TRACE(std::string(c.Admins) + "/" + c.ReadOnly);
        gRestrictionAdmins = c.Admins;
        SetJobParam("CTENI", c.ReadOnly);
        bool opened = false;
        if (c.Opens) Ui->ExpectTop("fSOS").Do([&] { opened = true; }).Key(vkEscape);
        else Ui->ExpectTop("fMessage").Do([&] { EXPECT_TRUE(Ui->ScreenContains("Nemáte práva na opravy dat"_cp)); }).Key(vkEnter);
        ShellRoutines().bSos();
        EXPECT_EQ(opened, c.Opens);
        // A script left unfinished would mean that the refusal message, and the check inside its
        // callback, never came up.
        EXPECT_TRUE(Ui->ScriptDone());
    }
    // The list is a global and would otherwise restrict later tests.
    gRestrictionAdmins.clear();
}

}  // namespace
