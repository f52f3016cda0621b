// What a newcomer meets first: the demo preparer and the settings of the firm it makes.
#include "framework/system_parameters.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/ui/headless.h"
#include "tests/shell/demo_terminal_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class DemoInstallationTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravoro_demo_XXXXXX";
        Root = mkdtemp(pattern);
        Old = fs::current_path();
        fs::current_path(Root);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    }
    void TearDown() override {
        fs::current_path(Old);
        RemoveProgramFolder(Root);
    }
    int Prepare(const std::string& argument) {
        return RunProgramWaiting({tDemoFolder::Program("app/ravoro-demo"), argument}, false, [] {}).ExitStatus;
    }

    fs::path Root, Old;
};

// What the screen shows after the caption, from its first letter to the next blank.
std::string ValueAfter(tHeadless& ui, const std::string& caption) {
    for (int y = 0; y < 24; ++y) {
        std::string row = ui.Row(y);
        std::size_t at = row.find(caption);
        if (at == std::string::npos) continue;
        std::size_t from = row.find_first_not_of(' ', at + caption.size());
        if (from == std::string::npos) return {};
        return row.substr(from, row.find(' ', from) - from);
    }
    return "(no caption)";
}

// An argument that looks like an option gets the usage and status 2, and no folder of its name.
// The demo firm has the Czech VAT rates as the system parameters show them: the base rate 21 %,
// the reduced one 12 %.
TEST_F(DemoInstallationTest, AnOptionGetsTheUsageAndTheFirmHasCzechRates) {
    for (const char* option : {"--help", "-h", "-"}) {
        EXPECT_EQ(Prepare(option), 2) << option;
        EXPECT_FALSE(fs::exists(Root / option)) << option;
    }
    ASSERT_EQ(Prepare((Root / "demo").string()), 0);
    tDemoDataReach reach(Root / "demo");
    tHeadless ui(80, 24);
    std::string base, reduced;
    ui.Do([&] {
          base = ValueAfter(ui, "DPH základní sazba %"_cp);
          reduced = ValueAfter(ui, "DPH snížená sazba %"_cp);
      })
        .Key(vkEscape);
    TfParSys& window = fParSys();
    window.EditSystemParameters();
    window.ShowModal();
    window.ReleaseOknoWindow();
    EXPECT_EQ(base, "21");
    EXPECT_EQ(reduced, "12");
}

}  // namespace
