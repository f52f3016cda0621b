// The waste menu of SROT: the annual waste report and its detailed data, the check of the
// waste records, and the code lists of waste. The entry run last carries the mark "*".
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "shell/batch_mode.h"
#include "shell/menus.h"
#include "shell/outside_programs.h"
#include "shell/text_menu.h"

namespace {

// '' for the open period without a range; else the closing worked on: the range's two numbers,
// or the number and three blanks.
std::string WasteClosingText() {
    if (gSelectedClosingNo == gCurrentClosingNo && gClosingRangeFrom.empty()) return "";
    return gClosingRangeFrom.empty() ? gSelectedClosingNo + "   " : gClosingRangeFrom + gSelectedClosingNo;
}

void WasteReport(bool detailed) {
    if (!WasteChainAvailable(detailed) ||
        !ChainAvailable(detailed ? " Příprava detailních dat pro DALMOUR "_cp
                                 : " Hlášení o produkci a nakládání s odpady, příprava dat pro DALMOUR "_cp,
                        {bool(ShellRoutines().WasteExportWindow)}))
        return;
    if (!RunWasteChain(WasteClosingText(), detailed)) return;
    if (AskYesNo(10, 10, "Připravit data pro DALMOUR ? "_cp)) ShellRoutines().WasteExportWindow();
}

// The suite's code-list editor on the handling methods; each path one argument, whatever it holds.
void HandlingMethods() {
    RunSuiteProgram(ProgPath("\\2\\tesmow"),
                    {MapHostPath(ProgPath("\\dlib\\zpnak.pol")), MapHostPath(DataPath("zpnak.dta")), "1", "2"}, true);
}

}  // namespace

void MenuSROT() {
    const tShellRoutines& r = ShellRoutines();
    auto line = [](const char* caption, tShellAction run, bool checksItemFile) {
        return tMenuEntry{Utf8ToCp1250(caption), ' ', std::move(run), checksItemFile};
    };
    tTextMenu menu{" Nakládání s odpady"_cp,
                   {
                       line(" Hlášení o produkci a nakládání s odpady, příprava dat pro DALMOUR "_utf8,
                            [] { WasteReport(false); }, true),
                       line(" Kontrola vyplnění zakázky na P-V a kódů odpadů ve skladech"_utf8,
                            r.CheckWasteData ? [] { ShellRoutines().CheckWasteData(WasteClosingText()); } : tShellAction(),
                            true),
                       line(" Aktualizace kódů odpadu "_utf8, r.OpenWasteCodeList, false),
                       line(" Aktualizace způsobů nakládky "_utf8, HandlingMethods, false),
                       line(" Aktualizace seznamu obcí ČR "_utf8, r.OpenMunicipalities, false),
                       line(" Aktualizace seznamu států "_utf8, r.OpenCountries, false),
                       line(" Příprava detailních dat pro DALMOUR "_utf8, [] { WasteReport(true); }, true),
                   }};
    menu.Column = 30;
    for (std::size_t i = 0; i < menu.Entries.size(); ++i) {
        tShellAction run = menu.Entries[i].Run;
        menu.Entries[i].Run = [&menu, i, run] {
            for (tMenuEntry& entry : menu.Entries) entry.Mark = ' ';
            menu.Entries[i].Mark = '*';
            RunOrStandIn(run, menu.Entries[i].Caption);
        };
    }
    RunTextMenu(menu);
}
