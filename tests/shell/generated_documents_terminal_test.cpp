// The issue chain "Výdejky bílá hmota" as a user sees it: the program on the demo installation,
// with a consumption file on drive H:, in an 80 x 24 terminal (tmux).
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class GeneratedDocumentsTerminalTest : public tDemoTerminalTest {
protected:
    // Drive H: of the demo holds the consumption file.
    void ConsumptionFile(const std::string& text) {
        fs::create_directories(Demo / "h" / "vydejka");
        WriteBytes(Demo / "h" / "vydejka" / "vydejka.txt", text);
        WriteBytes(Demo / "drives.conf", ReadBytes(Demo / "drives.conf") + "H=" + (Demo / "h").string() + "\n");
    }
};

TEST_F(GeneratedDocumentsTerminalTest, IssuesFromTheImportShowTheBoardThePromptAndRM19) {
    ConsumptionFile("00001\t1001\t00001\t2\r\n00001\t1002\t00001\t2,5\r\n\r\n\x1a");
    tTmux tmux("vydbh");
    Start(tmux, "-");
    ASSERT_TRUE(tmux.Click("Výdejky bílá hmota")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Zadejte datum pro výdejky")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte disk s výdejkami")) << tmux.Screen();
    tmux.Send({"F2"});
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
