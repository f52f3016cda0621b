// The data-entry menu of SKDATA: documents, items, the closing, generated documents, the
// suite's sales documents, parameters and the item archive.
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/read_only_mode.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "shell/menus.h"
#include "shell/text_menu.h"

namespace {

// The marks of every opening: the routines mark entries of gDataEntryMask meanwhile, and the
// next opening starts again from these.
std::string OpeningMarks() {
    std::string marks = Spaces(50);
    if (FileLength(DataPath("skn1h.000")) < 2) marks[5] = '-';
    // A read-only user who may enter data still may not change the closing or the items.
    if (ReadOnlyUser() && ReadOnlyMayEnterData())
        for (int entry = 3; entry <= 16; ++entry) marks[static_cast<std::size_t>(entry - 1)] = '-';
    return marks;
}

}  // namespace

void MenuSKDATA() {
    const tShellRoutines& r = ShellRoutines();
    auto line = [](const char* caption, tShellAction run, bool checksItemFile) {
        return tMenuEntry{Utf8ToCp1250(caption), ' ', std::move(run), checksItemFile};
    };
    tTextMenu menu{" RAVORO  - Zvolte akci ",
                   {
                       line("", r.RunDocumentEntry, false),
                       line(" Aktualizace skladových položek "_utf8, r.UpdateStockItems, false),
                       line(" Vyřazení-Zařazení dokladů z uzávěrky "_utf8, r.ExcludeDocumentsFromClosing, true),
                       line(" Uzávěrka skladů "_utf8, r.RunStockClosing, true),
                       line(" Vytvoření výdejek z faktur a pokladny "_utf8, r.CreateIssuesFromSales, true),
                       line(" Přidání vytvořených výdejek ke skladům "_utf8, r.AddGeneratedIssuesToStock, true),
                       line(" Dodací listy "_utf8, r.LaunchDeliveryNotes, true),
                       line(" Objednávky přijaté"_utf8, r.LaunchReceivedOrders, true),
                       line(" Objednávky vydané"_utf8, r.LaunchIssuedOrders, true),
                       line(" Nabídky"_utf8, r.LaunchOffers, true),
                       line(" Rušení skladových položek "_utf8, r.DeleteStockItems, true),
                       line(" Přečíslování skladových položek "_utf8, r.RenumberStockItems, true),
                       line(" _________________________________________", RunsNothing, false),
                       line(" Nastavení parametrů "_utf8, r.EditWarehouseParameters, false),
                       line(" Přechod na oceňování v průměrných cenách "_utf8, r.SwitchToAveragePrices, true),
                       line(" Výmaz minulých skladových uzávěrek "_utf8, r.DeletePastClosings, true),
                       line("---------------------------------------------", r.WriteDocumentsIntoPastClosing, false),
                       line(" Odkládání skladových položek do archívu"_utf8, r.MoveItemsToArchive, false),
                       line(" Vracení skladových položek z archívu"_utf8, r.ReturnItemsFromArchive, false),
                       line(" Příjem dokladů z externího skladu (PERKO)"_utf8, r.ExternalWarehouseImport, false),
                       line(" Příjem z Francie (Dorsk) do skladu"_utf8, RunsNothing, false),
                   }};
    // The dashes are their own mark: the line is never taken, unless the installation opens
    // the entry into past closings behind it.
    if (InstallationSetting("PastClosingEntry", "") == "A") menu.Entries[16].Mark = ' ';
    else menu.Entries[16].Mark = 0;
    menu.Help = MenuHelp("\\sk\\sk", {"Příjem"_cp, "Aktualizace", "Vyřazení"_cp, "Uzávěrka"_cp, "Vytvoření"_cp,
                                       "Přidání"_cp, "Dodací listy"_cp, "Objednávky"_cp, "Objednávky"_cp, "",
                                       "Přečíslování"_cp, "Přečíslování"_cp, "", "Nastavení"_cp, "Přechod"_cp,
                                       "Výmaz"_cp});
    menu.BeforeShow = [](tTextMenu& shown) {
        shown.Entries[0].Caption = gFirstEntryCaption;
        for (std::size_t i = 0; i < shown.Entries.size(); ++i)
            if (shown.Entries[i].Mark && i < gDataEntryMask.size()) shown.Entries[i].Mark = gDataEntryMask[i];
    };
    gDataEntryMask = OpeningMarks();
    RunTextMenu(menu);
}
