// The menus of the read-only outputs: listings over the items (PREHLSKP and the same over the
// central office's items, SKCENT), the closing reports (UZSEST), the overviews of receipts and
// issues (PREHLPV), and the transfer of a branch's stock to the central office (SKDOCENT).
#include "framework/pick_list.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "shell/menus.h"
#include "shell/text_menu.h"

namespace {

tMenuEntry Line(const char* caption, tShellAction run) { return tMenuEntry{Utf8ToCp1250(caption), ' ', std::move(run)}; }

// Entries 1 to 13 of the item listings, the same for the warehouse's and the centre's items.
std::vector<tMenuEntry> ItemListings() {
    const tShellRoutines& r = ShellRoutines();
    return {
        Line(" Prohlížení skladových položek ", r.BrowseStockItems),
        Line(" Výběr skladových položek pro opisy", r.SelectItemsForListings),
        Line(" Opis skladových položek ", r.PrintStockListing),
        Line(" Opis skladových položek podle položek", r.PrintStockListingByItem),
        Line(" Porovnání skladových a prodejních cen ", r.PrintPriceComparison),
        Line(" Přehled daní z přidané hodnoty", r.PrintVatOverview),
        Line(" Přehled cen s DPH", r.PrintPricesWithVat),
        Line(" Odchylky od minima a maxima", r.PrintMinMaxDeviations),
        Line(" Stav zásob ve skladech", r.PrintStockByWarehouse),
        Line(" Nepohyblivé zásoby", r.PrintSlowMovingStock),
        Line(" Ceník", r.PrintPriceListReport),
        Line(" Inventurní soupis zásob [s uvedením stavu] ", r.PrintInventorySheetWithState),
        Line(" Inventurní soupis zásob [bez uvedení stavu] ", r.PrintInventorySheetBlank),
    };
}

tDialogCallback ItemListingHelp(std::size_t entries) {
    std::vector<std::string> topics(entries, "Přehledy ze skladových"_cp);
    topics[0] = "Prohlížení"_cp;
    return MenuHelp("\\sk\\sk", topics);
}

// The designation listings of entry 19; Esc brings the outer menu back.
void DesignationListings() {
    const tShellRoutines& r = ShellRoutines();
    auto line = [](const char* caption, tShellAction run) {
        return tMenuEntry{Utf8ToCp1250(caption), 0, std::move(run)};
    };
    tTextMenu menu{" Přehledy ze skladových položek "_cp,
                   {
                       line("Opis skladových položek ", r.PrintDesignationStockListing),
                       line("Inventurní soupis zásob [s uvedením stavu] ", r.PrintDesignationInventorySheet),
                       line("Inventurní soupis zásob [bez uvedení stavu] ", r.PrintDesignationBlankInventorySheet),
                       line("Inventurní soupis zásob [uzávěrkový] ", r.PrintDesignationClosingInventorySheet),
                   }};
    RunTextMenu(menu);
    gPickIndex = 18;
}

}  // namespace

void MenuPREHLSKP() {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Přehledy ze skladových položek  Uzávěrka: "_cp + gSelectedClosingNo, ItemListings()};
    for (tMenuEntry entry : {
             Line(" Inventurní soupis VORTA  ", r.PrintCustomerInventorySheet),
             Line(" Inventurní soupis zásob [uzávěrkový] ", r.PrintClosingInventorySheet),
             Line(" Příprava skladových položek pro převod do Excelu", r.ExportStockItemsText),
             Line(" Export inv. soupisu do Excelu (Skl,Pol,Txt)", r.ExportInventoryListText),
             Line(" Export skladu a příjemek náhradních dílů ", RunsNothing),
             Line(" Opisy pro QRD", DesignationListings),
             Line(" Prohlížení \"živých zásob\"", r.ViewLivingStock),
             Line(" Inventurní soupis zásob bez vyřazených dokladů ", r.PrintInventorySheetWithoutExcluded),
         })
        menu.Entries.push_back(entry);
    menu.Help = ItemListingHelp(menu.Entries.size());
    menu.MinItemFileBytes = 1;
    RunTextMenu(menu);
}

void MenuSKCENT() {
    if (FileLength(DataPath("=sk04c.wrk")) < 1) {
        if (!ChainAvailable(" Přehledy z centrálních skladových položek "_cp, {bool(ShellRoutines().CombineCentralStock)}))
            return;
        ShellRoutines().CombineCentralStock();
        if (FileLength(DataPath("=sk04c.wrk")) < 1) return;
    }
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Přehledy z centrálních skladových položek "_cp, ItemListings()};
    menu.Entries.push_back(Line(" Inventurní soupis zásob [uzávěrkový] ", r.PrintClosingInventorySheet));
    menu.Entries.push_back(Line(" Příprava skladových položek pro převod do Excelu", r.ExportStockItemsText));
    menu.Help = ItemListingHelp(menu.Entries.size());
    // The listings read the central items while the menu runs, however it is left.
    struct tCentralItems {
        tCentralItems() {
            gCentralMode = true;
            gSelectedClosingNo = "   ";
            gListingItemFile = "=sk04c.wrk";
        }
        ~tCentralItems() {
            gCentralMode = false;
            gSelectedClosingNo = gCurrentClosingNo;
            gListingItemFile = "sk03.dta";
        }
    } central;
    RunTextMenu(menu);
}

void MenuUZSEST() {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Uzávěrkové sestavy    Uzávěrka: "_cp + gSelectedClosingNo,
                   {
                       Line(" Obratová soupiska ", r.RunTurnoverSummary),
                       Line(" Skladovcé karty", r.RunStockCards),
                       Line(" Obratová soupiska OD-DO ", r.RunTurnoverSummaryInterval),
                       Line(" Skladové karty vybraných položek    ", r.RunSelectedItemStockCards),
                       Line(" Skladové karty - interval ", r.RunStockCardsInterval),
                   }};
    menu.Help = MenuHelp("\\sk\\sk", {"Obratová"_cp, "Skladové"_cp, "Obratová"_cp, "Skladové"_cp});
    menu.MinItemFileBytes = 1;
    RunTextMenu(menu);
}

void MenuPREHLPV(const std::string& closingLabel) {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Přehledy z příjemek-výdejek  "_cp + closingLabel,
                   {
                       Line(" Opis příjemek-výdejek doklady ", r.RunDocumentJournal),
                       Line(" Archivní opis příjemek-výdejek ", r.RunDocumentArchiveListing),
                       Line(" Přehled výdeje podle zakázek ", r.RunIssuesByOrder),
                       Line(" Přehled příjmu podle zakázek ", r.RunReceiptsByOrder),
                       Line(" Přehled výdeje podle středisek ", r.RunIssuesByCostCentre),
                       Line(" Přehled příjmu podle středisek", r.RunReceiptsByCostCentre),
                       Line(" Přehled příjmu a výdeje podle středisek", r.RunReceiptsIssuesByCostCentre),
                       Line(" Příjem-výdej-přecenění podle druhu pohybu      ", r.RunMovementKindOverview),
                       Line(" Příjem-výdej-přecenění podle zakázek     ", r.RunMovementOverviewByOrder),
                       Line(" Přehled výdeje podle označení", r.RunIssuesByDesignation),
                       Line(" Přehled příjmu podle označení", r.RunReceiptsByDesignation),
                       Line(" Kontrola regulérnosti zápisu příjemek-výdejek ", r.RunPostingCheck),
                       Line(" Kontrola návaznosti na minulou uzávěrku", r.RunClosingContinuityCheck),
                   }};
    menu.Help = MenuHelp("\\sk\\sk", std::vector<std::string>(menu.Entries.size(), "Přehledy z příjemek"_cp));
    menu.MinItemFileBytes = 1;
    RunTextMenu(menu);
}

void MenuSKDOCENT() {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Ravoro do centra",
                   {
                       Line(" Příprava skladů pro přenos INTERNETEM ", WithArgument(r.SendStockToCentre, "M")),
                       Line(" Přidání místních skladů k centrálním ", WithArgument(r.SendStockToCentre, "P")),
                       Line(" Přenos skladů disketou", WithArgument(r.SendStockToCentre, "")),
                   }};
    menu.MinItemFileBytes = 1;
    RunTextMenu(menu);
}
