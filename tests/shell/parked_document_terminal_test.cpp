// The program itself (ravoro) in an 80 x 24 terminal (tmux): user 01 takes up the receipt it
// parked as PR0042, after another workstation posted PR0042 meanwhile. The user is told the
// number changed, confirms PR0043 and posts it; no number is posted twice.
#include "tests/shell/demo_terminal_fixture.h"
#include "tests/shell/receipt_entry_fixture.h"

#include "documents/posting.h"
#include "runtime/folders.h"
#include "tests/runtime/workstations.h"

namespace {

class ParkedDocumentTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        if (IsSkipped()) return;
        fs::path data = Demo / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        for (const auto& [name, bytes] : OnePostedFiles()) WriteBytes(data / name, bytes);
        WriteBytes(data / "master.job", JobFile({}));
        WriteBytes(Demo / "start" / "JMENA.tab", UserNamesTable());
        // A receipt of each user proposed PR0042, each with its row registered: 01's parked,
        // 02's about to be posted.
        std::vector<tStockItem> items = EntryItems();
        items[0].PendingReceipt = 4.0;
        items[1].PendingReceipt = 2.0;
        std::vector<tMovementSlot> slots = {TestSlot("01", 1, "000000123", "101", 4),
                                            TestSlot("02", 1, "000000456", "101", 2)};
        slots.resize(999, FreeTestSlot());
        WriteBytes(data / "sk03.dta", ItemsBytes(items));
        WriteBytes(data / "skmon.dta", BytesOf(slots));
        for (auto [user, row] : {std::pair{"01", TestEditRow("000000123", 4, 13, 52)},
                                 std::pair{"02", TestEditRow("000000456", 2, 5, 10)}}) {
            tDocHeader header = TestHeader("101", "PR0042", "150124", 0);
            header.RowCount = 1;
            std::vector<tEditRow> rows = {row};
            rows.resize(kEditRows, EmptyEditRow());
            WriteBytes(data / HeaderWorkFile(user), BytesOf(header));
            WriteBytes(data / RowsWorkFile(user), BytesOf(rows));
        }
    }
    // User 02's posting, a workstation of its own at the file layer.
    int PostOthersReceipt() {
        tDemoDataReach reach(Demo);
        return ExitStatusOf(StartWorkstation("02", [] {
            tNumberSnapshot snapshot{"PR0041", "VY0010"};
            return PostDocument(snapshot).Outcome == tPostOutcome::Posted;
        }));
    }
};

TEST_F(ParkedDocumentTerminalTest, AParkedReceiptWhoseNumberWasPostedMeanwhileGetsTheNext) {
    ASSERT_EQ(PostOthersReceipt(), 0);
    tTmux tmux("parked");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 80, 24);
    ASSERT_TRUE(tmux.Click("* Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Enter-Číselník Esc-nic")) << tmux.Screen();  // the parked header
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Pozor změna čísla příjemky")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("PR0043")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Zápis dokladu a tisk")) << tmux.Screen();
    tmux.Send({"F2"});  // "Zápis dokladu"
    ASSERT_TRUE(tmux.WaitFor("Zápis dokladu a tisk", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0043")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zvolte akci")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zvolte akci", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    fs::path data = Demo / "data";
    std::vector<std::string> numbers;
    for (const tDocHeader& header : RecordsOf<tDocHeader>(ReadBytes(data / kDocHeaderFile)))
        numbers.push_back(header.DocNo.Get());
    EXPECT_EQ(numbers, (std::vector<std::string>{"PR0041", "PR0042", "PR0043"}));
    EXPECT_EQ(RecordsOf<tWarehouseState>(ReadBytes(data / kWarehouseStateFile)).at(0).LastReceiptNo.Get(), "PR0043");
    for (const char* work : {"skh01.dta", "skr01.dta", "skh02.dta", "skr02.dta"}) EXPECT_FALSE(fs::exists(data / work)) << work;
}

}  // namespace
