// The partner editor in the program itself (ravoro) on an 80 x 24 terminal (tmux), reached as a
// clerk reaches it: Enter on the Text field of a new receipt's header opens the partners, Space
// the partner's editor. Tab goes down to its last fields, which scroll into sight, and what is
// typed there is what org.dta holds afterwards, with nothing else of the partner changed.
#include "tests/shell/demo_terminal_fixture.h"

#include "codebooks/partners.h"
#include "platform/codepage.h"
#include "tests/record_bytes.h"

namespace {

class PartnerEditorTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        if (IsSkipped()) return;
        Partner.Number = 1;
        Partner.Adr1.Set(Padded("Kovo Brno s.r.o.", 30));
        Partner.Adr4.Set(Padded("Brno", 30));
        Partner.BankCode.Set("0000");  // as the editor's format keeps a bank code
        WriteBytes(Demo / "data" / "org.dta", Bytes(std::vector{Partner}));
    }
    // What the editor shows of a partner: its texts without the blanks after them, its numbers.
    static std::vector<std::string> Shown(const tPartner& p) {
        std::vector<std::string> shown;
        auto text = [&](auto field) {
            std::string s = field.Get();
            shown.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
        };
        text(p.Adr1), text(p.Adr2), text(p.Adr3), text(p.Adr4), text(p.Adr5);
        text(p.Ico), text(p.Dic), text(p.Psc), text(p.Ean), text(p.BankName), text(p.BankCode), text(p.Account);
        text(p.Swift), text(p.Contact), text(p.Phone), text(p.Fax), text(p.Email), text(p.SalesCode);
        text(p.PriceList), text(p.OrderNo), text(p.TaxOffice), text(p.Note1), text(p.Note2), text(p.Note3);
        for (double number : {double(p.Number), double(p.InvoicingPlace), p.Penalty.ToDouble(), p.Discount.ToDouble(),
                              double(p.DaysToPay), double(p.OwnAccount)})
            shown.push_back(std::to_string(number));
        return shown;
    }

    // The value typed into the field that has the focus, seen on the screen, then left with Tab.
    void Type(const std::string& value) {
        Tmux.Send({"-l", value});
        ASSERT_TRUE(Tmux.WaitFor(value)) << value << "\n" << Tmux.Screen();
        Tmux.Send({"Tab"});
    }
    void See(const std::string& text, bool present = true) {
        ASSERT_TRUE(Tmux.WaitFor(text, present)) << text << "\n" << Tmux.Screen();
    }

    tPartner Partner{};
    tTmux Tmux{"partner"};
};

TEST_F(PartnerEditorTerminalTest, TabReachesTheLastFieldsOnTheScreenAndWhatIsTypedIsStored) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(Tmux, {tDemoFolder::Program("app/ravoro")}, 80, 24));
    ASSERT_TRUE(Tmux.Click("* Vstup dat")) << Tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See(" Příjem-Výdej-Přecenění"));
    Tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See("Posl.přijemka"));
    Tmux.Send({"F4"});
    ASSERT_NO_FATAL_FAILURE(See("Enter-Číselník Esc-nic"));
    for (const char* value : {"1", "1", "101"}) ASSERT_NO_FATAL_FAILURE(Type(value));
    Tmux.Send({"Tab"});  // the number as proposed
    ASSERT_NO_FATAL_FAILURE(Type("15.12.26"));
    Tmux.Send({"Enter"});  // on Text: the partners
    ASSERT_NO_FATAL_FAILURE(See("Kovo Brno s.r.o."));
    Tmux.Send({"Space"});
    ASSERT_NO_FATAL_FAILURE(See("F2=Zápis"));
    // From IČO, the first field open to changes, down to the order number.
    for (int field = 2; field < 26; ++field) Tmux.Send({"Tab"});
    ASSERT_NO_FATAL_FAILURE(See("č.objednávky"));
    ASSERT_NO_FATAL_FAILURE(Type("OBJ123"));
    Tmux.Send({"Tab"});  // the tax office as it is
    ASSERT_NO_FATAL_FAILURE(See("Pozn.1"));
    ASSERT_NO_FATAL_FAILURE(Type("Dodává včas"));
    // Shift+Tab back up to the order number, in sight again, and typed anew.
    for (int field = 0; field < 3; ++field) Tmux.Send({"BTab"});
    ASSERT_NO_FATAL_FAILURE(Type("OBJ124"));
    Tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See("F2=Zápis", false));
    Tmux.Send({"Escape"});  // the partners, none chosen
    ASSERT_NO_FATAL_FAILURE(See("Kovo Brno s.r.o.", false));
    Tmux.Send({"Escape"});  // the header, nothing entered
    ASSERT_NO_FATAL_FAILURE(See("Enter-Číselník Esc-nic", false));
    Tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(" Příjem-Výdej-Přecenění"));
    Tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(" Příjem-Výdej-Přecenění", false));
    Tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See("EXIT=0"));

    std::vector<tPartner> partners = Records<tPartner>(ReadBytes(Demo / "data" / "org.dta"));
    ASSERT_EQ(partners.size(), 1u);
    tPartner expected = Partner;
    expected.OrderNo.Set("OBJ124");
    expected.Note1.Set("Dodává včas"_cp);
    EXPECT_EQ(Shown(partners[0]), Shown(expected)) << "those two typed, nothing else of the partner changed";
}

}  // namespace
