// The program itself (ravoro) in a 132 x 43 terminal (tmux) on the receipt's data folder: the
// receipt entered by keys from "* Vstup dat", shown as SK19 and printed with F10 to a fake
// spooler; then the data folder byte for byte.
#include "tests/shell/demo_terminal_fixture.h"
#include "tests/shell/receipt_entry_fixture.h"

#include "tests/documents/receipt_terminal_walk.h"
#include "tests/golden_file.h"
#include "tests/reports/print_fixture.h"

#include <algorithm>
#include <cctype>

namespace {

class ReceiptInTerminalTest : public tDemoTerminalTest, protected tFakeSpooler {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        if (IsSkipped()) return;
        fs::path data = Demo / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        for (const auto& [name, bytes] : OnePostedFiles()) WriteBytes(data / name, bytes);
        WriteBytes(data / "fmw01.dta", OwnCompanyOf01());
        WriteBytes(data / "master.job", JobFile({{"VYDEJKY", "SK"}}));
        WriteBytes(Demo / "start" / "JMENA.tab", UserNamesTable());
        WriteBytes(Demo / "start" / "sys.par", "TiskDefault : q1\r\n");
        StartSpooler(Root);
    }
    void TearDown() override {
        if (!Spool.empty()) StopSpooler();
        tDemoTerminalTest::TearDown();
    }
    bool WaitForJob() {
        for (int i = 0; i < 200 && Jobs() == 0; ++i) TheClock().SleepMs(50);
        return Jobs() == 1;
    }
};

TEST_F(ReceiptInTerminalTest, AReceiptIsEnteredPrintedAndSpooledFromTheMainForm) {
    tTmux tmux("receipt");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43, {"PATH=" + (Spool / "bin").string() + ":" + OldPath});
    ASSERT_TRUE(tmux.Click("* Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0041")) << tmux.Screen();

    // The program runs on the real clock: the date is typed, not left to the working date.
    ASSERT_NO_FATAL_FAILURE(EnterReceiptByKeys(tmux, "15.01.24", "Dodávka šroubů"));
    tmux.Send({"F10"});
    ASSERT_TRUE(WaitForJob()) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0042")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Uzávěrka aktuální: 001")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    fs::path data = Demo / "data";
    for (const auto& [name, bytes] : PostedReceiptFiles()) EXPECT_TRUE(SameBytes(ReadBytes(data / name), bytes)) << name;
    std::map<std::string, std::string> keys = LiveJobKeys(ReadBytes(data / "master.job"));
    EXPECT_EQ(keys.count("PV-ZAPIS") + keys.count("VYDEJKY"), 0u) << ::testing::PrintToString(keys);
    for (const char* work : {"skh01.dta", "skr01.dta", "skj01.dta"}) EXPECT_FALSE(fs::exists(data / work)) << work;
    ExpectGolden(ReadBytes(Demo / "start" / "SK19.TXT"), "shell/sk19_receipt_signed.txt");
    EXPECT_TRUE(fs::exists(Demo / "start" / "XLS" / "SK19.CSV"));
    ASSERT_EQ(Jobs(), 1);
    std::string text = PdfText(JobData(0));
    std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    EXPECT_NE(text.find("PŘÍJEMKAPR0042"), std::string::npos) << PdfText(JobData(0));
}

}  // namespace
