// The issue chain "Výdejky bílá hmota" as a user sees it: the test build ravoro_fakes (its import
// faked) on the demo installation, in an 80 x 24 terminal (tmux).
#include "platform/process.h"
#include "tests/platform/ui/tmux_session.h"
#include "tests/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class GeneratedDocumentsTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
        char pattern[] = "/tmp/ravoro_vydbh_XXXXXX";
        Root = mkdtemp(pattern);
        Demo = Root / "demo";
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        ASSERT_TRUE(RunProgramOutput({tDemoFolder::Program("app/ravoro-demo"), Demo.string()}).has_value());
    }
    void TearDown() override {
        if (!Root.empty()) RemoveProgramFolder(Root);
    }
    // The test build with the routine given in the demo start folder at 80 x 24; it prints
    // EXIT=<status> when it ends.
    void Start(tTmux& tmux, const std::string& routine) {
        ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "24", "-c", (Demo / "start").string(),
                          "sh", "-c", "\"$@\"; echo EXIT=$?; exec sleep 60", "sh", "env",
                          "RAVORO_DRIVES=" + (Demo / "drives.conf").string(),
                          "RAVORO_SETTINGS=" + (Demo / "ravoro.conf").string(),
                          tDemoFolder::Program("tests/shell/ravoro_fakes"), routine}));
        ASSERT_TRUE(tmux.WaitFor("ORVENA 01")) << tmux.Screen();
    }

    fs::path Root, Demo;
};

TEST_F(GeneratedDocumentsTerminalTest, IssuesFromTheImportShowTheBoardThePromptAndRM19) {
    tTmux tmux("vydbh");
    Start(tmux, "vydbh");
    ASSERT_TRUE(tmux.Click("Výdejky bílá hmota")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Dosud zapsáno:")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Oceňování zásob"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte parametry pro výdejky")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Spotřeba bílé hmoty"), std::string::npos) << tmux.Screen();
    tmux.Send({"F2"});
    // The demo's code lists give the documents errors: the message comes before the report.
    ASSERT_TRUE(tmux.WaitFor("viz. sestava RM19")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("VÝDEJKA")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Sklad: 00001"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("VÝDEJKA", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Uzávěrka aktuální")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    EXPECT_GT(fs::file_size(Demo / "data" / "skn1h.000"), 0u);
}

}  // namespace
