// The help and status lines of the list windows at the two terminal sizes a clerk works in: the
// help line from its first words at both, whole on two rows where they hold it (132 x 43), else
// the keys that fit and a mark, never a key cut; the status lines to their last figures where
// the screen has the room (132 x 43), from their start where it has not (80 x 24); a status line
// longer than its row is cut there and never carried on to another row. The criteria windows'
// headings stand over their columns.
#include "report_fixture.h"

#include "documents/document_register.h"
#include "framework/list_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/ui/text_fit.h"
#include "stock/item_register.h"
#include "runtime/params.h"
#include "stockreports/document_selection.h"
#include "stockreports/item_selection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ScreenLinesTest : public tReportTest {
protected:
    void SetUp() override {
        tReportTest::SetUp();
        UseFolder();
        gCurrentClosingNo = gSelectedClosingNo = "007";
        EditState([&](tWarehouseState& state) {
            state.LastReceiptNo.Set("PR0003");
            state.LastReceiptDate.Set("140125");
            state.LastIssueNo.Set("VY0003");
            state.LastIssueDate.Set("130125");
            state.AccountingPending.Set("U ");
            Rows = std::to_string(state.RowCount);
        });
        std::string line(100, '.');
        WriteBytes(Start / "PROBA.txt", line + "\r\n" + line + "\r\n" + line + "\r\n");
    }
    void EditState(const std::function<void(tWarehouseState&)>& edit) {
        tWarehouseState state;
        std::string bytes = ReadBytes(Data / "sk02.dta");
        std::memcpy(&state, bytes.data(), sizeof state);
        edit(state);
        WriteBytes(Data / "sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    }
    std::string Rows;  // the rows count of the status line
};

void ShowDocumentRegister() {
    TfPVHS& form = fPVHS();
    form.RegisterFile = kDocHeaderFile;
    form.EntryAllowed = false;
    form.OpenDocumentRegister();
    form.ShowModal();
    form.CloseList();
}

void ShowDocumentSelection() {
    TfPVVK& window = fPVVK();
    window.PrepareDocumentSelection();
    window.ShowModal();
    window.Mode = "X1";
    window.AskBounds = false;
    window.CloseList();
}

void ShowItemSelection() {
    TfSKVK& window = fSKVK();
    window.PrepareItemSelection(PeriodItemFile(), "$0100");
    window.ShowModal();
    window.CloseList();
}

TEST_F(ScreenLinesTest, HelpLinesShowTheirFirstWordsAndStatusLinesTheirLastFigures) {
    struct tCase {
        const char* Window;
        std::function<void()> Show;
        int Columns, Lines;
        std::vector<std::string> Shown;
        std::vector<std::string> Cut = {};  // beyond the end of its row: nowhere on the screen
    };
    std::string register132Status = "Poč. řádků:   "_cp + Rows, registerHelp = "F3-Najdi F4-Nový doklad"_cp;
    auto showBigCounts = [this] {
        EditState([](tWarehouseState& state) {
            state.RowCount = 123456;
            state.DocCount = 45678;
            state.LastReceiptNo.Set("123456");
            state.LastIssueNo.Set("654321");
        });
        ShowDocumentRegister();
    };
    std::vector<tCase> cases = {
        {"document register", ShowDocumentRegister, 132, 43,
         {registerHelp, "Mezera,Enter-Oprav hlavičku  Esc-Konec"_cp, "Čís. uzáv.: 007"_cp, register132Status,
          "Nejsou vytvořeny ÚP"_cp}},
        {"document register", ShowDocumentRegister, 80, 24,
         {registerHelp, "F7-Duplik se změnou DP F10-Tisk dokladu F8-Storno "_cp + kMoreKeys,
          "Posl.přijemka: PR0003  14.01.25"_cp, "Posl.výdejka: VY0003  13.01.25"_cp,
          "Počet dokladů/vyřazeno:     7/    2"_cp, " P1:  "},
         {"Esc-Konec", "Mezera,Enter"}},
        {"document register with every digit taken", showBigCounts, 132, 43,
         {registerHelp, "Posl.přijemka: 123456  14.01.25"_cp, "Posl.výdejka: 654321  13.01.25"_cp,
          "45678/    2", "Poč. řádků: 123456"_cp, "Nejsou vytvořeny ÚP"_cp}},
        {"item register", UpdateStockItems, 132, 43, {"F3-najdi F4-přidej Mezera-oprav"_cp}},
        {"item register", UpdateStockItems, 80, 24, {"F3-najdi F4-přidej Mezera-oprav"_cp}},
        {"viewer", [] { ShowReport("PROBA"); }, 132, 43,
         {"F1-Help F2-Znaky ^F2-Nová_sestava"_cp, "F8-Zruš_radek "_cp + kMoreKeys}},
        {"viewer", [] { ShowReport("PROBA"); }, 80, 24,
         {"F1-Help F2-Znaky ^F2-Nová_sestava F3-Najdi F4-Najdi_list F10,F9-Tisk"_cp,
          "MEZERA-Edit F5-Počet_opakování ~F9-Tisk_z_velkého_archivu ^F5-Nový_list "_cp + kMoreKeys},
         {"~F5-Řádek"_cp}},
        {"document selection", ShowDocumentSelection, 132, 43, {"Mezera-oprav  Esc-Konec  F5-uspořádání"_cp}},
        {"document selection", ShowDocumentSelection, 80, 24, {"Mezera-oprav  Esc-Konec  F5-uspořádání"_cp}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.Window) + " at " + std::to_string(c.Columns) + " x " + std::to_string(c.Lines));
        Headless = std::make_unique<tHeadless>(c.Columns, c.Lines);
        tHeadless& ui = *Headless;
        ui.Clock.SetNow(kFixtureDate);
        ui.Do([&] {
            for (const std::string& text : c.Shown) EXPECT_TRUE(ui.ScreenContains(text)) << text << "\n" << ui.Dump();
            for (const std::string& text : c.Cut) EXPECT_FALSE(ui.ScreenContains(text)) << text << "\n" << ui.Dump();
        });
        ui.Key(vkEscape);
        c.Show();
        EXPECT_TRUE(ui.ScriptDone());
    }
    // The small screen fitted the viewer to itself but kept its size for a larger one.
    EXPECT_EQ(GetReg(kWindowFile, "fPozri Width"), "0960");
}

// A register opened on an empty period gets its dates and numbers from the postings made while
// it stays open: it was sized for the longest form of its line, which stays whole.
TEST_F(ScreenLinesTest, TheStatusLineStaysWholeAsPostingsFillIt) {
    EditState([](tWarehouseState& state) {
        for (auto* text : {&state.LastReceiptNo, &state.LastIssueNo}) text->Set("      ");
        for (auto* date : {&state.LastReceiptDate, &state.LastIssueDate}) date->Set("      ");
        state.DocCount = state.RowCount = 0;
    });
    Headless = std::make_unique<tHeadless>(132, 43);
    tHeadless& ui = *Headless;
    ui.Clock.SetNow(kFixtureDate);
    ui.Do([this] {
          EditState([](tWarehouseState& state) {
              state.LastReceiptNo.Set("000001");
              state.LastReceiptDate.Set("140125");
              state.LastIssueNo.Set("000001");
              state.LastIssueDate.Set("150125");
              state.DocCount = 2;
              state.RowCount = 3;
          });
      })
        .Key('L', ssCtrl)
        .Do([&] {
            EXPECT_TRUE(ui.ScreenContains("Posl.výdejka: 000001  15.01.25"_cp)) << ui.Dump();
            EXPECT_TRUE(ui.ScreenContains("Poč. řádků:"_cp)) << ui.Dump();
        })
        .Key(vkEscape);
    ShowDocumentRegister();
    EXPECT_TRUE(ui.ScriptDone());
}

// The terminal shrunk while the register is open: the window shrinks with it and keeps its help
// line and its status lines' start.
TEST_F(ScreenLinesTest, AShrunkTerminalKeepsTheRegistersHelpLine) {
    Headless = std::make_unique<tHeadless>(132, 43);
    tHeadless& ui = *Headless;
    ui.Clock.SetNow(kFixtureDate);
    ui.Resize(80, 24).Do([&] {
        EXPECT_TRUE(ui.ScreenContains("F3-Najdi F4-Nový doklad"_cp)) << ui.Dump();
        EXPECT_TRUE(ui.ScreenContains("F8-Storno "_cp + kMoreKeys)) << ui.Dump();
        EXPECT_TRUE(ui.ScreenContains("Čís. uzáv.: 007"_cp)) << ui.Dump();
    });
    ui.Resize(132, 43).Do([&] { EXPECT_TRUE(ui.ScreenContains("Mezera,Enter-Oprav hlavičku  Esc-Konec"_cp)) << ui.Dump(); });
    ui.Key(vkEscape);
    ShowDocumentRegister();
    EXPECT_TRUE(ui.ScriptDone());
}

// A name criterion is seen whole in its row: the window is as wide as a row where the screen has
// the room.
TEST_F(ScreenLinesTest, TheItemCriteriaShowTheWholeName) {
    Headless = std::make_unique<tHeadless>(132, 43);
    tHeadless& ui = *Headless;
    ui.Clock.SetNow(kFixtureDate);
    ui.Key(vkSpace);
    for (int field = 1; field < 11; ++field) ui.Key(vkTab);
    ui.Text("ABCDEFGHIJKLMNOPQRST").Key(vkF2).Do([&] {
        EXPECT_TRUE(ui.ScreenContains("ABCDEFGHIJKLMNOPQRST")) << ui.Dump();
    });
    ui.Key(vkEscape);
    ShowItemSelection();
    EXPECT_TRUE(ui.ScriptDone());
}

// A row of criteria starts with the warehouse's wildcard, right under "Sklad".
TEST_F(ScreenLinesTest, TheCriteriaHeadingsStandOverTheirColumns) {
    struct tCase {
        const char* Window;
        std::function<void()> Show;
        std::string Heading;
    };
    const tCase cases[] = {
        {"document selection", ShowDocumentSelection, "Sklad  Střed  Zakázka     DP"_cp},
        {"item selection", ShowItemSelection, "Sklad  Čís.pol.   Nomenklat"_cp},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Window);
        Headless = std::make_unique<tHeadless>(132, 43);
        tHeadless& ui = *Headless;
        ui.Clock.SetNow(kFixtureDate);
        ui.Do([&] {
            std::size_t heading = std::string::npos, row = std::string::npos;
            for (int y = 0; y < ui.Rows() && row == std::string::npos; ++y) {
                if (heading == std::string::npos) heading = ui.Row(y).find(c.Heading);
                else row = ui.Row(y).find("*****  ");
            }
            ASSERT_NE(heading, std::string::npos) << ui.Dump();
            EXPECT_EQ(row, heading) << ui.Dump();
        });
        ui.Key(vkEscape);
        c.Show();
        EXPECT_TRUE(ui.ScriptDone());
    }
}

// The criteria editors on both screens: every field Tab reaches is on the screen and clear of the
// OK button; a field folded out from under the column headings carries its heading, and its
// position ruler stays under it.
TEST_F(ScreenLinesTest, TheCriteriaEditorsKeepEachFieldSeenWithItsHeadingAndRuler) {
    struct tCase {
        const char* Window;
        std::function<void()> Show;
        std::function<TfSoub&()> Form;
        std::vector<const char*> Headings;  // UTF-8
    };
    const tCase cases[] = {
        {"document selection", ShowDocumentSelection, [] () -> TfSoub& { return fPVVK(); },
         {"Sklad", "Střed"_utf8, "Zakázka"_utf8, "DP", "IND", "Text", "Doklad"}},
        {"item selection", ShowItemSelection, [] () -> TfSoub& { return fSKVK(); },
         {"Sklad", "Čís.pol."_utf8, "Nomenklat", "MJ", "DS", "Označení"_utf8, "Sku", "Účet"_utf8, "Střed"_utf8,
          "Čárový kód"_utf8, "Název"_utf8}},
    };
    for (const tCase& c : cases) {
        for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
            SCOPED_TRACE(std::string(c.Window) + " at " + std::to_string(columns));
            Headless = std::make_unique<tHeadless>(columns, rows);
            tHeadless& ui = *Headless;
            ui.Clock.SetNow(kFixtureDate);
            int fields = static_cast<int>(c.Headings.size());
            ui.Key(vkSpace);
            for (int field = 1; field <= fields; ++field) {
                ui.Do([&, field] {
                    std::string name = "Edit" + std::to_string(field);
                    ASSERT_EQ(ui.FocusedControlName(), name);
                    tRect edit = ui.CellsOf(name), first = ui.CellsOf("Edit1"), ok = ui.CellsOf("OkButton");
                    tRect box = ui.CellsOf(ui.ActiveFormName());
                    EXPECT_LE(edit.X + edit.W, box.X + box.W - 1) << name << "\n" << ui.Dump();
                    EXPECT_FALSE(edit.Y == ok.Y && edit.X < ok.X + ok.W && ok.X < edit.X + edit.W)
                        << name << " under OK\n" << ui.Dump();
                    if (edit.Y != first.Y) {
                        std::string heading = Utf8ToCp1250(c.Headings[static_cast<std::size_t>(field - 1)]) + " ";
                        std::size_t at = static_cast<std::size_t>(edit.X) - heading.size();
                        EXPECT_EQ(ui.Row(edit.Y).substr(at, heading.size()), heading) << ui.Dump();
                    }
                    if (c.Form().EditorControls[static_cast<std::size_t>(field)].Note) {
                        tRect ruler = ui.CellsOf("Note" + std::to_string(field));
                        EXPECT_EQ(ruler.X, edit.X) << name << "\n" << ui.Dump();
                        // On the editor's next line; its lines lie a little more than a cell apart.
                        EXPECT_TRUE(ruler.Y == edit.Y + 1 || ruler.Y == edit.Y + 2) << name << "\n" << ui.Dump();
                    }
                });
                if (field < fields) ui.Key(vkTab);
            }
            ui.Key(vkEscape).Key(vkEscape);
            c.Show();
            EXPECT_TRUE(ui.ScriptDone());
        }
    }
}

}  // namespace
