// A clerk's day with the program itself (ravoro) on a fresh demo installation in cash-book mode,
// in a terminal (tmux) of 132 x 43 and once more of 80 x 24, typed as a person types: values left
// with Tab, Shift+Tab back, F2 right after a row's quantity, Enter on pickers and messages, Left
// and Right in questions. A new item, a receipt of it and of a demo item, an issue, its storno, a
// second clerk's receipt in another terminal, the stock listing in the viewer and the closing;
// the register's status line after the postings and the last entry of the data-entry menu on
// the screen; then the stock and the closed period's files.
#include "tests/shell/demo_terminal_fixture.h"
#include "tests/shell/receipt_entry_fixture.h"

#include "documents/document_records.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"

#include <map>

namespace {

const char* const kDate = "15.12.26";

struct tScreenSize {
    int Columns, Rows;
};

class ClerksDayTest : public tDemoTerminalTest, public ::testing::WithParamInterface<tScreenSize> {
protected:
    bool Wide() const { return GetParam().Columns >= 132; }

    void SetUp() override {
        tDemoTerminalTest::SetUp();
        if (IsSkipped()) return;
        std::map<std::string, std::string> keys = LiveJobKeys(ReadBytes(Demo / "data" / "master.job"));
        keys["FJ"] = "A";
        WriteBytes(Demo / "data" / "master.job", JobFile(keys));
        // The second clerk's workstation: a start folder of its own, user 02, on the same data.
        fs::copy(Demo / "start", Demo / "start2", fs::copy_options::recursive);
        keys = LiveJobKeys(ReadBytes(Demo / "start2" / "master.job"));
        keys["UZIVATEL"] = "02";
        WriteBytes(Demo / "start2" / "master.job", JobFile(keys));
        ItemsBefore = ReadBytes(Demo / "data" / "sk03.dta");
    }

    std::vector<std::string> Program() const { return {tDemoFolder::Program("app/ravoro")}; }

    // A value typed into the field that has the focus (its text is selected, so the typing
    // replaces it), left with Tab once the screen shows it.
    void Type(const std::string& value, const std::string& target = "demo") {
        if (!value.empty()) {
            Tmux.SendTo(target, {"-l", value});
            ASSERT_TRUE(Tmux.WaitFor(value, true, target)) << Tmux.Screen(target);
        }
        Tmux.SendTo(target, {"Tab"});
    }
    void Press(std::initializer_list<const char*> keys, const std::string& target = "demo") {
        for (const char* key : keys) Tmux.SendTo(target, {key});
    }
    void See(const std::string& text, const std::string& target = "demo") {
        ASSERT_TRUE(Tmux.WaitFor(text, true, target)) << text << "\n" << Tmux.Screen(target);
    }
    void Gone(const std::string& text, const std::string& target = "demo") {
        ASSERT_TRUE(Tmux.WaitFor(text, false, target)) << text << "\n" << Tmux.Screen(target);
    }

    // The data-entry menu from the main form, on its line given (0 the first). Its last entry is
    // seen on any screen: the menu scrolls.
    void OpenDataEntry(int line, const std::string& target = "demo") {
        ASSERT_TRUE(Tmux.Click("* Vstup dat", target)) << Tmux.Screen(target);
        ASSERT_NO_FATAL_FAILURE(See(" Příjem-Výdej-Přecenění", target));
        Press({"End"}, target);
        ASSERT_NO_FATAL_FAILURE(See("Příjem z Francie (Dorsk) do skladu", target));
        Press({"Home"}, target);
        ASSERT_NO_FATAL_FAILURE(See(" Příjem-Výdej-Přecenění", target));
        for (int i = 0; i < line; ++i) Press({"Down"}, target);
        Press({"Enter"}, target);
    }

    void AddItem() {
        ASSERT_NO_FATAL_FAILURE(OpenDataEntry(1));
        ASSERT_NO_FATAL_FAILURE(See("Skladové položky"));
        Press({"F4"});
        ASSERT_NO_FATAL_FAILURE(See("F2-zápis"));
        for (const char* value : {"1", "2001", "Šroubovák plochý", "", "ks", "45"}) ASSERT_NO_FATAL_FAILURE(Type(value));
        Press({"F2"});
        ASSERT_NO_FATAL_FAILURE(Gone("F2-zápis"));
        ASSERT_NO_FATAL_FAILURE(See("000002001"));
        Press({"Escape"});
        ASSERT_NO_FATAL_FAILURE(Gone("Skladové položky"));
        Press({"Escape"});
        ASSERT_NO_FATAL_FAILURE(Gone(" Příjem-Výdej-Přecenění"));
    }

    // From the register: F4 and the header up to the rows, the date and text typed, the rest
    // left as proposed.
    void EnterHeader(const std::string& centre, const std::string& kind, const std::string& text,
                     const std::string& target = "demo") {
        Press({"F4"}, target);
        ASSERT_NO_FATAL_FAILURE(See("Enter-Číselník Esc-nic", target));
        for (const std::string& value : {std::string("1"), centre, kind}) ASSERT_NO_FATAL_FAILURE(Type(value, target));
        if (kind[0] == '2') {
            ASSERT_NO_FATAL_FAILURE(See("nemělo být sklad", target));
            Press({"Enter"}, target);
        }
        Press({"Tab"}, target);  // the number proposed
        for (const std::string& value : {std::string(kDate), text}) ASSERT_NO_FATAL_FAILURE(Type(value, target));
        Press({"Tab", "Tab"}, target);
        ASSERT_NO_FATAL_FAILURE(See(kind[0] == '1' ? " PŘÍJEMKA" : " VÝDEJKA", target));
    }
    // A row on the list's current line: the item typed, its quantity left with Tab, the price as
    // proposed.
    void EnterRow(const std::string& item, const std::string& quantity, const std::string& target = "demo") {
        ASSERT_NO_FATAL_FAILURE(StartRow(item, target));
        ASSERT_NO_FATAL_FAILURE(Type(quantity, target));
    }
    void StartRow(const std::string& item, const std::string& target = "demo") {
        Press({"Space"}, target);
        ASSERT_NO_FATAL_FAILURE(See("zápis řádku", target));
        ASSERT_NO_FATAL_FAILURE(Type(item, target));
        ASSERT_NO_FATAL_FAILURE(See("Skladová položka", target));
    }
    void PostDocument(const std::string& shown, const std::string& target = "demo") {
        ASSERT_NO_FATAL_FAILURE(Gone("zápis řádku", target));
        Press({"Escape"}, target);
        ASSERT_NO_FATAL_FAILURE(See("Zápis dokladu a tisk", target));
        Press({"Enter"}, target);
        ASSERT_NO_FATAL_FAILURE(See(shown, target));
    }

    // The first row is written with F2 right after its quantity: the price the editor proposes
    // is taken as Tab through it would take it.
    void EnterReceipt() {
        ASSERT_NO_FATAL_FAILURE(OpenDataEntry(0));
        ASSERT_NO_FATAL_FAILURE(See("Posl.přijemka: 000000"));
        ASSERT_NO_FATAL_FAILURE(EnterHeader("1", "101", "Dodávka nářadí"));
        ASSERT_NO_FATAL_FAILURE(StartRow("2001"));
        Tmux.SendTo("demo", {"-l", "10"});
        ASSERT_TRUE(Tmux.WaitFor("10")) << Tmux.Screen();
        Press({"F2"});
        ASSERT_NO_FATAL_FAILURE(See("000002001       10.000       45.00 ks         450.00"));
        ASSERT_NO_FATAL_FAILURE(Gone("zápis řádku"));
        ASSERT_NO_FATAL_FAILURE(Gone("je chybný"));
        // A wrong quantity, put right by going back to it.
        ASSERT_NO_FATAL_FAILURE(EnterRow("1002", "5"));
        ASSERT_NO_FATAL_FAILURE(See("77.50"));
        Press({"BTab"});
        ASSERT_NO_FATAL_FAILURE(Type("6"));
        ASSERT_NO_FATAL_FAILURE(See("93.00"));
        Press({"Tab"});
        ASSERT_NO_FATAL_FAILURE(See("000001002        6.000       15.50 ks          93.00"));
        ASSERT_NO_FATAL_FAILURE(PostDocument("Posl.přijemka: 000001"));
    }
    // After the receipt and the issue the register, still open, shows the new numbers and dates:
    // at 132 x 43 its status line to its last figure, at 80 x 24 from its start.
    void EnterIssue() {
        ASSERT_NO_FATAL_FAILURE(EnterHeader("3", "200", "Výdej do dílny"));
        ASSERT_NO_FATAL_FAILURE(EnterRow("2001", "3"));
        ASSERT_NO_FATAL_FAILURE(See("000002001        3.000       45.00 ks         135.00"));
        ASSERT_NO_FATAL_FAILURE(PostDocument("Posl.výdejka: 000001"));
        ASSERT_NO_FATAL_FAILURE(See("Posl.přijemka: 000001  15.12.26"));
        if (Wide()) {
            ASSERT_NO_FATAL_FAILURE(See("Posl.výdejka: 000001  15.12.26"));
            ASSERT_NO_FATAL_FAILURE(See("Poč. řádků:"));
            std::string screen = Tmux.Screen();
            std::size_t at = screen.find("Poč. řádků:") + std::string("Poč. řádků:").size();
            EXPECT_EQ(screen.substr(screen.find_first_not_of(' ', at), 1), "3") << screen;
        }
    }
    // F8 on the issue the list stands on; F2 takes the header, its warning stays a warning.
    void CancelIssue() {
        Press({"F8"});
        ASSERT_NO_FATAL_FAILURE(See("STORNO  VÝD. 000001"));
        Press({"F2"});
        ASSERT_NO_FATAL_FAILURE(See("nemělo být sklad"));
        Press({"Enter"});
        ASSERT_NO_FATAL_FAILURE(See("000002001        3.000-"));
        ASSERT_NO_FATAL_FAILURE(PostDocument("Posl.výdejka: 000002"));
    }
    // The second clerk posts a receipt in warehouse 00001 while the first stands in the register.
    void SecondClerkReceipt() {
        ASSERT_NO_FATAL_FAILURE(StartSession(Tmux, "two", Demo / "start2", Program(), GetParam().Columns, GetParam().Rows));
        ASSERT_NO_FATAL_FAILURE(See("ORVENA 02", "two"));
        ASSERT_NO_FATAL_FAILURE(OpenDataEntry(0, "two"));
        ASSERT_NO_FATAL_FAILURE(See("Posl.přijemka: 000001", "two"));
        ASSERT_NO_FATAL_FAILURE(EnterHeader("1", "101", "Druhý skladník", "two"));
        ASSERT_NO_FATAL_FAILURE(EnterRow("1003", "4", "two"));
        Press({"Tab"}, "two");
        ASSERT_NO_FATAL_FAILURE(PostDocument("Posl.přijemka: 000002", "two"));
        Press({"Escape", "Escape", "Escape"}, "two");
        ASSERT_NO_FATAL_FAILURE(See("EXIT=0", "two"));
        ASSERT_NO_FATAL_FAILURE(See("Druhý skladník"));
        ASSERT_NO_FATAL_FAILURE(See("Posl.přijemka: 000002"));
    }
    void ShowStockListing() {
        Press({"Escape", "Escape"});
        ASSERT_NO_FATAL_FAILURE(Gone(" Příjem-Výdej-Přecenění"));
        ASSERT_TRUE(Tmux.Click("*  Přehledy ze skladových položek")) << Tmux.Screen();
        ASSERT_NO_FATAL_FAILURE(See("Opis skladových položek"));
        Press({"Home", "Down", "Down", "Enter"});
        ASSERT_NO_FATAL_FAILURE(See("Skladových cen"));
        Press({"Enter"});
        ASSERT_NO_FATAL_FAILURE(See("Stránkovat při změně skladu"));
        Press({"Enter"});
        ASSERT_NO_FATAL_FAILURE(See("O P I S   Z Á S O B"));
        // A narrow screen shows the lines from their start, and fewer of them.
        std::vector<std::string> lines = {"1002 Šroub M8                            15.50 ks         43.00         666.50",
                                          "1003 Matice M6                           28.50 ks         78.00        2223.00",
                                          "2001 Šroubovák plochý                    45.00 ks         10.00         450.00"};
        if (!Wide()) lines = {lines[0].substr(0, 60), lines[1].substr(0, 60)};
        for (const std::string& line : lines) ASSERT_NO_FATAL_FAILURE(See(line));
        Press({"Escape"});
        ASSERT_NO_FATAL_FAILURE(Gone("O P I S   Z Á S O B"));
        Press({"Escape"});
    }
    // The question opens on "Ne"; Left goes to "Ano".
    void RunClosing() {
        ASSERT_NO_FATAL_FAILURE(OpenDataEntry(3));
        ASSERT_NO_FATAL_FAILURE(See("Opravdu udělat uzávěrku skladů"));
        Press({"Left", "Enter"});
        ASSERT_NO_FATAL_FAILURE(See("Uzávěrka skladu je OK, poř. číslo další skl. uzávěrky je: 002"));
        Press({"Enter"});
        ASSERT_NO_FATAL_FAILURE(Gone("Uzávěrka skladu je OK"));
        ASSERT_NO_FATAL_FAILURE(See("Uzávěrka aktuálni:  002"));
        ASSERT_NO_FATAL_FAILURE(See("Nezapomeňte vytisknout a založit sestavy: SK15, SK41 a SK42"));
        Press({"Enter"});
        ASSERT_NO_FATAL_FAILURE(See("Zvolte akci"));
        Press({"Escape"});
        ASSERT_NO_FATAL_FAILURE(Gone("Zvolte akci"));
        Press({"Escape"});
        ASSERT_NO_FATAL_FAILURE(See("EXIT=0"));
    }

    tTmux Tmux{"clerksday"};
    std::string ItemsBefore;
};

std::string Key(const tStockItem& item) { return item.Warehouse.Get() + item.ItemNo.Get(); }

TEST_P(ClerksDayTest, AClerksDayFromTheNewItemToTheClosing) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(Tmux, Program(), GetParam().Columns, GetParam().Rows));
    ASSERT_NO_FATAL_FAILURE(AddItem());
    ASSERT_NO_FATAL_FAILURE(EnterReceipt());
    ASSERT_NO_FATAL_FAILURE(EnterIssue());
    ASSERT_NO_FATAL_FAILURE(CancelIssue());
    ASSERT_NO_FATAL_FAILURE(SecondClerkReceipt());
    ASSERT_NO_FATAL_FAILURE(ShowStockListing());
    ASSERT_NO_FATAL_FAILURE(RunClosing());

    fs::path data = Demo / "data";
    // The stock: the new item holds what came in and stayed, the demo items what came in, the
    // rest is as it was.
    std::map<std::string, tStockItem> before;
    for (const tStockItem& item : Records<tStockItem>(ItemsBefore)) before[Key(item)] = item;
    std::map<std::string, std::tuple<double, double, double>> moved = {
        {"00001000002001", {10, 45, 450}}, {"00001000001002", {43, 15.5, 666.5}}, {"00001000001003", {78, 28.5, 2223}}};
    std::vector<tStockItem> items = Records<tStockItem>(ReadBytes(data / "sk03.dta"));
    ASSERT_EQ(items.size(), before.size() + 1);
    for (const tStockItem& item : items) {
        SCOPED_TRACE(Key(item));
        auto figures = moved.find(Key(item));
        if (figures == moved.end()) {
            EXPECT_TRUE(SameBytes(Bytes(std::vector{item}), Bytes(std::vector{before.at(Key(item))})));
            continue;
        }
        if (Key(item) == "00001000002001") {
            EXPECT_EQ(Padded(item.Name1.Get(), 20), Padded("Šroubovák plochý"_cp, 20));
        }
        auto [quantity, price, value] = figures->second;
        EXPECT_EQ(item.Quantity.ToDouble(), quantity);
        EXPECT_EQ(item.Price.ToDouble(), price);
        EXPECT_EQ(item.Value.ToDouble(), value);
    }

    // The closed period: its four documents archived, the open one empty and numbered 002.
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(data / "skn1h.001"));
    ASSERT_EQ(headers.size(), 4u);
    std::vector<std::tuple<std::string, std::string, std::string, double>> expected = {
        {"101", "000001", "Dodávka nářadí", 543}, {"200", "000001", "Výdej do dílny", 135},
        {"200", "000002", "STORNO  VÝD. 000001", -135}, {"101", "000002", "Druhý skladník", 114}};
    for (std::size_t i = 0; i < headers.size(); ++i) {
        auto [kind, number, text, amount] = expected[i];
        EXPECT_EQ(headers[i].MovementKind.Get(), kind) << i;
        EXPECT_EQ(headers[i].DocNo.Get(), number) << i;
        EXPECT_EQ(Padded(headers[i].Text.Get(), 20), Padded(Utf8ToCp1250(text), 20)) << i;
        EXPECT_EQ(headers[i].Amount.ToDouble(), amount) << i;
    }
    EXPECT_EQ(Records<tDocRow>(ReadBytes(data / "skn1r.001")).size(), 5u);
    EXPECT_EQ(ReadBytes(data / "sk01h.dta"), "");
    EXPECT_EQ(ReadBytes(data / "sk01r.dta"), "");
    tWarehouseState closed = Records<tWarehouseState>(ReadBytes(data / "sk02.001")).at(0);
    EXPECT_EQ(closed.ClosingNo.Get(), "001");
    EXPECT_EQ(closed.DocCount, 4);
    EXPECT_EQ(closed.RowCount, 5);
    tWarehouseState open = Records<tWarehouseState>(ReadBytes(data / "sk02.dta")).at(0);
    EXPECT_EQ(open.ClosingNo.Get(), "002");
    EXPECT_EQ(open.DocCount, 0);
    EXPECT_EQ(open.LastReceiptNo.Get(), "000002");
    EXPECT_EQ(open.LastIssueNo.Get(), "000002");
}

INSTANTIATE_TEST_SUITE_P(Screens, ClerksDayTest, ::testing::Values(tScreenSize{132, 43}, tScreenSize{80, 24}),
                         [](const ::testing::TestParamInfo<tScreenSize>& info) {
                             return std::to_string(info.param.Columns) + "x" + std::to_string(info.param.Rows);
                         });

}  // namespace
