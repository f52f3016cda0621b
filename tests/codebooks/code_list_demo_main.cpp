// A record editor's warehouse field in a terminal, for the smoke test that drives the cost-centre
// picker through tmux: Enter in the field picks from CI30.DTA of the folder given as the
// argument (the current folder without one); Esc ends it.
#include "codebooks/code_list_pickers.h"
#include "framework/framework_dialogs.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/terminal.h"

#include <cstdio>
#include <unistd.h>

namespace {

class TfWarehouseField : public tForm {
public:
    TfWarehouseField() : tForm("fSklad") {
        Caption = "Doklad";
        SetBounds(0, 0, 400, 120);
        KeyPreview = true;
        lSklad.Caption = "Sklad:";
        lSklad.SetBounds(8, 8, 0, 13);
        eSklad.SetBounds(80, 4, 80, 21);
        eSklad.SetText("00000");
        lWrong.SetBounds(8, 40, 0, 13);
        OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
            if (key == vkEnter) {
                std::string code = eSklad.Text();
                bool wrong = PickCostCentre(code);
                eSklad.SetText(code);
                lWrong.Caption = wrong ? "Chybný sklad"_cp : "Sklad v pořádku"_cp;
                key = 0;
            } else if (key == vkEscape) {
                Close();
            }
        };
    }
    tLabel lSklad{this, "lSklad"};
    tEdit eSklad{this, "eSklad"};
    tLabel lWrong{this, "lWrong"};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<std::string> problems = DriveTableProblems();
    for (const std::string& problem : problems) std::fprintf(stderr, "code_list_demo: %s\n", problem.c_str());
    if (!problems.empty()) return 1;
    tTerminal terminal;
    InstallFrameworkDialogs();
    TfWarehouseField form;
    form.ShowModal();
    CloseCodeLists();
    return 0;
}
