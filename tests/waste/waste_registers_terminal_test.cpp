// The waste menu as a user works it in a terminal: a waste code added to the list, and the annual
// report through to the export for DALMOUR, on the demo installation with the waste folder.
#include "operations_fixture.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class WasteRegistersTerminalTest : public tDemoTerminalTest {
protected:
    void See(tTmux& tmux, const std::string& text, bool shown = true) {
        ASSERT_TRUE(tmux.WaitFor(text, shown)) << text << "\n" << tmux.Screen();
    }
    void OpenWasteMenu(tTmux& tmux) {
        ASSERT_TRUE(tmux.Click("Nakládání s odpady")) << tmux.Screen();
        ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace kódů odpadu"));
    }
};

TEST_F(WasteRegistersTerminalTest, AWasteCodeIsAddedAndTheReportIsExported) {
    WriteWasteFolder(Demo / "data");
    WriteBytes(Demo / "data" / "provZP.dta", WasteBytes(std::vector<tOperation>{ThreeOperations()[1]}));
    tTmux tmux("odpady");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_NO_FATAL_FAILURE(OpenWasteMenu(tmux));
    tmux.Send({"Down"});
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F1-Help F4-Nová"));
    tmux.Send({"F4"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F2=zápis  Esc=nic"));
    tmux.Send({"-l", "170101"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "170101"));
    tmux.Send({"Tab"});
    tmux.Send({"-l", "Beton"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Beton"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F2=zápis  Esc=nic", false));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F1-Help F4-Nová", false));

    // Line 1: the warehouses, CHYBDL and SKODP, yes to the export, its first button, the year.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace kódů odpadu"));
    tmux.Send({"Home"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "sklad12"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Nenalezena obec"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Soubor: SKODP.txt"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Připravit data pro DALMOUR ?"));
    tmux.Send({"-l", "A"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Export dat do formátu pro DALMOUR"));
    ASSERT_TRUE(tmux.Click("VYTVOŘENÍ HLÁŠENÍ")) << tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See(tmux, "RRRR"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "SUBODP.TXT opis vytvořených dat"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "SUBODP.TXT opis vytvořených dat", false));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Export dat do formátu pro DALMOUR", false));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace kódů odpadu", false));
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<tWasteCode> codes = WasteRecords<tWasteCode>(ReadBytes(Demo / "data" / "koodp.dta"));
    ASSERT_EQ(codes.size(), 5u);
    EXPECT_EQ(codes[2].Code.Get(), "170101   ");
    // No folder chosen: the import file lands in the start folder.
    std::string lines = ReadBytes(Demo / "start" / "SUBODP.TXT");
    EXPECT_EQ(lines.size() % 679, 0u);
    EXPECT_EQ(lines.substr(0, 20), "11112222P1          ");
}

}  // namespace
