// The program itself (ravoro) in a 132 x 43 terminal (tmux) on the receipt's data folder: the
// receipt entered by keys from "* Vstup dat", shown as SK19 and printed with F10 to a fake
// spooler; then the data folder byte for byte. And at 80 x 24 the receipt's date typed as a
// clerk types it: a date that does not exist refused, one with a four-digit year posted.
#include "tests/shell/demo_terminal_fixture.h"
#include "tests/shell/receipt_entry_fixture.h"

#include "tests/documents/receipt_terminal_walk.h"
#include "tests/golden_file.h"
#include "tests/reports/print_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Both tests start from the same posted state: SetUp rebuilds the data folder with PR0041 as the
// last receipt, and tFakeSpooler takes the print jobs so that they can be counted and read.
class ReceiptInTerminalTest : public tDemoTerminalTest, protected tFakeSpooler {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        // A skip in the base SetUp does not end this one, so it has to return by itself; TearDown
        // still runs then and finds Spool empty.
        if (IsSkipped()) return;
        fs::path data = Demo / "data";
        // The folder is emptied first so that the files found at the end are either those written
        // here or the program's own work.
        fs::remove_all(data);
        fs::create_directories(data);
        for (const auto& [name, bytes] : OnePostedFiles()) WriteBytes(data / name, bytes);
        WriteBytes(data / "fmw01.dta", OwnCompanyOf01());
        // The VYDEJKY key is planted here so that the receipt test can check it is gone from the
        // live keys afterwards.
        WriteBytes(data / "master.job", JobFile({{"VYDEJKY", "SK"}}));
        WriteBytes(Demo / "start" / "JMENA.tab", UserNamesTable());
        WriteBytes(Demo / "start" / "sys.par", "TiskDefault : q1\r\n");
        StartSpooler(Root);
    }
    void TearDown() override {
        if (!Spool.empty()) StopSpooler();
        tDemoTerminalTest::TearDown();
    }
    // Polls up to 200 times with 50 ms between, about 10 seconds, and stops at the first job.
    // Exactly one job counts as success: none, or two at once, gives false.
    bool WaitForJob() {
        for (int i = 0; i < 200 && Jobs() == 0; ++i) TheClock().SleepMs(50);
        return Jobs() == 1;
    }
};

TEST_F(ReceiptInTerminalTest, AReceiptIsEnteredPrintedAndSpooledFromTheMainForm) {
    tTmux tmux("receipt");
    // The spooler's bin folder stands first in PATH, so a print command looked up by name is found
    // there before the system's own.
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
    // The two counts are added, so zero means that neither key is live.
    EXPECT_EQ(keys.count("PV-ZAPIS") + keys.count("VYDEJKY"), 0u) << ::testing::PrintToString(keys);
    for (const char* work : {"skh01.dta", "skr01.dta", "skj01.dta"}) EXPECT_FALSE(fs::exists(data / work)) << work;
    ExpectGolden(ReadBytes(Demo / "start" / "SK19.TXT"), "shell/sk19_receipt_signed.txt");
    EXPECT_TRUE(fs::exists(Demo / "start" / "XLS" / "SK19.CSV"));
    // Counted again because a second job could have arrived after WaitForJob returned, and
    // JobData(0) below needs one to read.
    ASSERT_EQ(Jobs(), 1);
    std::string text = PdfText(JobData(0));
    // Text taken from a PDF may be spaced differently from the printed line, so all white space is
    // dropped before the search. The cast is needed because isspace is undefined for negative char
    // values, which UTF-8 bytes can give.
    std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    EXPECT_NE(text.find("PŘÍJEMKAPR0042"), std::string::npos) << PdfText(JobData(0));
}

TEST_F(ReceiptInTerminalTest, ADateThatDoesNotExistIsRefusedAndAFourDigitYearIsPosted) {
    tTmux tmux("receipt_date");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 80, 24, {"PATH=" + (Spool / "bin").string() + ":" + OldPath});
    ASSERT_TRUE(tmux.Click("* Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0041")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("Enter-Číselník Esc-nic")) << tmux.Screen();
    for (const char* value : {"1", "1", "101"}) tmux.Fill(value);
    ASSERT_TRUE(tmux.WaitFor("PR0042")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"C-a"});
    // With -l tmux sends the text literally instead of looking it up as a key name. 2027 is not a
    // leap year, so 29 February does not exist in it.
    tmux.Send({"-l", "29.02.27"});
    ASSERT_TRUE(tmux.WaitFor("29.02.27")) << tmux.Screen();
    tmux.Send({"Tab"});
    ASSERT_TRUE(tmux.WaitFor("Údaj Datum je chybný")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("je chybný", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("29.02.27")) << "the refused date stays as typed: " << tmux.Screen();
    // The focus is still in the refused date field, so the first value replaces that date and the
    // others go to the fields after it.
    for (const char* value : {"01.02.2026", "Dodávka šroubů", "ZAK01", "DL-77"}) tmux.Fill(value);
    ASSERT_TRUE(tmux.WaitFor(" PŘÍJEMKA")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("zápis řádku")) << tmux.Screen();
    for (const char* value : {"123", "4", "13"}) tmux.Fill(value);
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zápis dokladu a tisk")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"F2"});
    // The date is kept as day, month and two-digit year: 01.02.2026 becomes 010226, while cutting
    // the typed digits to six would give 010220.
    ASSERT_TRUE(tmux.WaitFor("Datum: 010226")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0042")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Uzávěrka aktuální: 001")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    std::string headers = ReadBytes(Demo / "data" / "sk01h.dta");
    tDocHeader last{};
    // Without this check a file shorter than one header would make the unsigned subtraction below
    // wrap round to a huge offset.
    ASSERT_GE(headers.size(), sizeof last);
    std::memcpy(static_cast<void*>(&last), headers.data() + headers.size() - sizeof last, sizeof last);
    EXPECT_EQ(last.DocNo.Get(), "PR0042");
    EXPECT_EQ(last.DocDate.Get(), "010226") << "1 February 2026, not 2020";
}

}  // namespace
