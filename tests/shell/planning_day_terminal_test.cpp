// A planner's day on an 80 x 24 terminal (tmux), typed as a planner types: a norm (its product
// first mistyped), a plan, the plan's evaluation left with Esc at each of its dialogs and then
// run through, and its issues posted after Esc at the posting date.
#include "documents/document_records.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"
#include "tests/shell/demo_terminal_fixture.h"

#include <cstring>

namespace {

class PlanningDayTerminalTest : public tDemoTerminalTest {
protected:
    void See(tTmux& tmux, const std::string& text, bool shown = true) {
        ASSERT_TRUE(tmux.WaitFor(text, shown)) << text << "\n" << tmux.Screen();
    }
    // Entry n of the planning menu taken with Enter; the menu opened from the main form's
    // button first unless it is still open, as it stays after a register.
    void Entry(tTmux& tmux, int n, bool open = false) {
        if (!open) {
            ASSERT_NO_FATAL_FAILURE(See(tmux, "Uzávěrka aktuální"));
            ASSERT_TRUE(tmux.Click("Rozpisy materiálu na výrobu")) << tmux.Screen();
        }
        ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizce složených plánů"));
        tmux.Send({"Home"});
        for (int k = 1; k < n; ++k) tmux.Send({"Down"});
        tmux.Send({"Enter"});
    }
    // A value typed into the box that has the focus (its text is selected, so the typing
    // replaces it), left with Tab once the screen shows it.
    void Type(tTmux& tmux, const std::string& value) {
        tmux.Send({"-l", value});
        ASSERT_TRUE(tmux.WaitFor(value)) << tmux.Screen();
        tmux.Send({"Tab"});
    }
    // The evaluation of plan 000001 up to its stock comparison, the plan taken in the picker.
    void EvaluateUpToTheComparison(tTmux& tmux) {
        ASSERT_NO_FATAL_FAILURE(Entry(tmux, 9));
        ASSERT_NO_FATAL_FAILURE(See(tmux, "Bude se plán po vyhodnocení promítat do skladu ?"));
        tmux.Send({"Left"});
        tmux.Send({"Enter"});
        ASSERT_NO_FATAL_FAILURE(See(tmux, "Zakazka M8"));
        tmux.Send({"Enter"});
        ASSERT_NO_FATAL_FAILURE(See(tmux, "POROVNÁNÍ PLÁN VÝROBY - ZÁSOBY"));
        tmux.Send({"Escape"});
        ASSERT_NO_FATAL_FAILURE(See(tmux, "Dosud zapsáno:"));
        tmux.Send({"Escape"});
        ASSERT_NO_FATAL_FAILURE(See(tmux, "Zadejte parametry pro výdejky"));
    }
    fs::path Data() const { return Demo / "data"; }
};

TEST_F(PlanningDayTerminalTest, ANormAPlanTheirEvaluationAndItsIssuesPosted) {
    tTmux tmux("planner");
    Start(tmux, "", 80, 24);

    // The norm of the screw M8: three nuts M6 a screw. A product that is no stock item first:
    // F2 is refused until the product is one.
    ASSERT_NO_FATAL_FAILURE(Entry(tmux, 1));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-Nová norma"));
    tmux.Send({"F4"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, ">Sklad 00000"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "9999"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Skladová položka 00001/000009999 není založena"));
    tmux.Send({"Enter"});
    // F2 from the warehouse the cursor went back to: refused.
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "je chybný"));
    tmux.Send({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("Esc-Zápis normy", false)) << tmux.Screen();
    // The refusal took the cursor to the product it named.
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1002"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Název Šroub M8"));
    tmux.Send({"BTab"});  // back over the product, and on again
    tmux.Send({"Tab"});
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Esc-Zápis normy"));
    tmux.Send({"Space"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Řádek normy spotřeby - zápis řádku"));
    tmux.Send({"Tab"});
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1003"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Název         Matice M6"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "300"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "zápis řádku", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Náklady na jeden výrobek:       85.5000"));
    // The row is wider than the screen: Right brings its unit price, the heading goes along.
    for (int k = 0; k < 25; ++k) tmux.Send({"Right"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Cena jedn."));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "28.50"));
    for (int k = 0; k < 25; ++k) tmux.Send({"Left"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "    Typ Sklad  Položka"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Zápis normy spotřeby"));
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Šroub M8"));
    tmux.Send({"Escape"});

    // Plan 000001: ten screws M8.
    ASSERT_NO_FATAL_FAILURE(Entry(tmux, 2, true));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-Nový plán"));
    tmux.Send({"F4"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Plán 000000"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    tmux.Send({"-l", "Zakazka M8"});
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Esc-Zápis plánu"));
    tmux.Send({"Space"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Plán - zápis řádku"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1002"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Název výrobku Šroub M8"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "10"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Plán - zápis řádku", false));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Zápis plánu"));
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Zakazka M8"));
    tmux.Send({"Escape"});

    // The evaluation left in the plan picker: nothing is broken down.
    ASSERT_NO_FATAL_FAILURE(Entry(tmux, 9, true));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Bude se plán po vyhodnocení promítat do skladu ?"));
    tmux.Send({"Left"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Zakazka M8"));
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Uzávěrka aktuální")) << tmux.Screen();
    EXPECT_FALSE(fs::exists(Demo / "start" / "rm03.wrk"));
    EXPECT_FALSE(fs::exists(Demo / "start" / "rmpl.wrk"));

    // Left at the issues' parameters: the comparison is made, no issue.
    ASSERT_NO_FATAL_FAILURE(EvaluateUpToTheComparison(tmux));
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Uzávěrka aktuální")) << tmux.Screen();
    EXPECT_FALSE(fs::exists(Data() / "skn1h.000"));

    // Run through: the issue made, no receipts wanted.
    ASSERT_NO_FATAL_FAILURE(EvaluateUpToTheComparison(tmux));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "VÝDEJKA"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Přejete si udělat příjemky z vyhodnocení plánu"));
    tmux.Send({"Left"});
    tmux.Send({"Right"});  // back to "Ne"
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "ZÁPIS VÝDEJE Z VYHODNOCENÍ PLÁNU DO SKLADU"));

    // The posting left at its date, then posted.
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Zadejte datum pro výdejky"));
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte datum pro výdejky", false)) << tmux.Screen();
    EXPECT_FALSE(fs::exists(Data() / "sk01h.dta"));
    tmux.Send({"Escape"});  // the menu, whose entry the left posting marked
    ASSERT_NO_FATAL_FAILURE(Entry(tmux, 10));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Zadejte datum pro výdejky"));
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "P-V jsou přidány ke skladům"));
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("P-V jsou přidány ke skladům", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Uzávěrka aktuální")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<tDocHeader> posted = Records<tDocHeader>(ReadBytes(Data() / "sk01h.dta"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].MovementKind.Get().substr(0, 1), "2");
    tWarehouseState state{};
    std::string bytes = ReadBytes(Data() / "sk02.dta");
    ASSERT_GE(bytes.size(), sizeof state);
    std::memcpy(static_cast<void*>(&state), bytes.data(), sizeof state);
    EXPECT_EQ(state.LastIssueNo.Get(), posted[0].DocNo.Get());
    EXPECT_EQ(double(Records<tStockItem>(ReadBytes(Data() / "sk03.dta"))[2].Quantity), 74 - 30);
}

}  // namespace
