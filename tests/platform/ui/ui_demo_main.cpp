// A small window program for the terminal smoke test: an edit, a list, a key display and a
// nested modal window on F2. Esc on the main window ends it. Started with "--crash <kind>", F12
// crashes it that way: segv, overflow (of the stack), ill, abort, or bus and fpe, which are
// raised (a division by zero would meet the undefined-behaviour check first).
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/terminal.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

volatile int gDepth = 0;

int Overflow(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    gDepth = depth;
    return gDepth >= 0 ? Overflow(depth + 1) + frame[0] : 0;
}

volatile uintptr_t gNowhere = 64;  // an address no page is mapped at

void Crash(const std::string& kind) {
    if (kind == "segv") *reinterpret_cast<volatile int*>(gNowhere) = 1;
    if (kind == "overflow") Overflow(0);
    if (kind == "ill") __builtin_trap();
    if (kind == "abort") std::abort();
    if (kind == "bus") raise(SIGBUS);
    if (kind == "fpe") raise(SIGFPE);
}

class TfInner : public tForm {
public:
    TfInner() : tForm("fInner") {
        Caption = "Vnořené okno"_cp;
        SetBounds(0, 180, 400, 120);  // its left side on the main window's: corners meet frames
        KeyPreview = true;
        OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
            if (key == vkEscape) Close();
        };
        lText.Caption = "Poznámka:"_cp;
        lText.SetBounds(8, 6, 0, 13);
        eText.SetBounds(96, 4, 200, 21);
    }
    tLabel lText{this, "lText"};
    tEdit eText{this, "eText"};
};

class TfDemo : public tForm {
public:
    TfDemo() : tForm("fDemo") {
        Caption = "RAVORO demo";
        SetBounds(0, 0, 720, 540);
        KeyPreview = true;
        OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) {
            Keys = Keys.substr(Keys.size() > 60 ? Keys.size() - 60 : 0) + " " + std::to_string(key) +
                   ((shift & ssCtrl) ? "c" : "") + ((shift & ssAlt) ? "a" : "") + ((shift & ssShift) ? "s" : "");
            lKeys.Caption = "Klávesy:"_cp + Keys;
            if (key == vkF12 && !CrashKind.empty()) {
                Crash(CrashKind);
            } else if (key == vkF2) {
                Inner.ShowModal();
                lNote.Caption = "Poznámka: "_cp + Inner.eText.Text();
            } else if (key == vkEscape) {
                Close();
            }
        };
        lName.Caption = "Sklad:";
        lName.SetBounds(8, 8, 0, 13);
        eName.SetBounds(80, 4, 200, 21);
        lKeys.SetBounds(8, 36, 0, 13);
        lNote.SetBounds(8, 60, 0, 13);
        Grid.SetBounds(8, 90, 400, 150);
        Grid.ColCount = 3;
        Grid.RowCount = 5;
        Grid.RowSelect = true;
        Grid.SetColWidth(0, 10);
        Grid.SetColWidth(2, 160);
        Grid.Cells(1, 0) = "Číslo"_cp;
        Grid.Cells(2, 0) = "Název"_cp;
        for (int r = 1; r < 5; ++r) {
            Grid.Cells(1, r) = std::to_string(r);
            Grid.Cells(2, r) = "Položka "_cp + std::to_string(r);
        }
    }
    tLabel lName{this, "lName"};
    tEdit eName{this, "eName"};
    tLabel lKeys{this, "lKeys"};
    tLabel lNote{this, "lNote"};
    tStringGrid Grid{this, "Grid"};
    TfInner Inner;
    std::string Keys;
    std::string CrashKind;
};

}  // namespace

int main(int argc, char** argv) {
    tTerminal terminal;
    TfDemo demo;
    if (argc == 3 && std::string(argv[1]) == "--crash") demo.CrashKind = argv[2];
    Application().Run(demo);
    return 0;
}
