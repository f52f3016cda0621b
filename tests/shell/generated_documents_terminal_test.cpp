// The issue chain "Výdejky bílá hmota" as a user sees it: the test build ravoro_fakes (its import
// faked) on the demo installation, in an 80 x 24 terminal (tmux).
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class GeneratedDocumentsTerminalTest : public tDemoTerminalTest {};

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
