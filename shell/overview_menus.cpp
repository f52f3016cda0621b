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

// Entries 1 to 13 of the item listings, the same for the warehouse's and the centre's items.
std::vector<tMenuEntry> ItemListings() {
    // The vector is built anew on each call and belongs to the caller, which appends its own lines
    // after entry 13. What the listings read is not chosen here: MenuSKCENT runs the same thirteen
    // routines over another item file by changing gListingItemFile around its menu.
    const tShellRoutines& r = ShellRoutines();
    return {
        MenuLine(" Prohlížení skladových položek "_utf8, r.BrowseStockItems),
        MenuLine(" Výběr skladových položek pro opisy"_utf8, r.SelectItemsForListings),
        MenuLine(" Opis skladových položek "_utf8, r.PrintStockListing),
        MenuLine(" Opis skladových položek podle položek"_utf8, r.PrintStockListingByItem),
        MenuLine(" Porovnání skladových a prodejních cen "_utf8, r.PrintPriceComparison),
        MenuLine(" Přehled daní z přidané hodnoty"_utf8, r.PrintVatOverview),
        MenuLine(" Přehled cen s DPH"_utf8, r.PrintPricesWithVat),
        MenuLine(" Odchylky od minima a maxima", r.PrintMinMaxDeviations),
        MenuLine(" Stav zásob ve skladech"_utf8, r.PrintStockByWarehouse),
        MenuLine(" Nepohyblivé zásoby"_utf8, r.PrintSlowMovingStock),
        MenuLine(" Ceník"_utf8, r.PrintPriceListReport),
        MenuLine(" Inventurní soupis zásob [s uvedením stavu] "_utf8, r.PrintInventorySheetWithState),
        MenuLine(" Inventurní soupis zásob [bez uvedení stavu] "_utf8, r.PrintInventorySheetBlank),
    };
}

// Gives one topic per menu line: the first line, the browsing of items, has its own and the others
// share one. entries must be at least 1, because topics[0] is written without a test. With 15
// entries that makes one browsing topic and 14 shared ones.
tDialogCallback ItemListingHelp(std::size_t entries) {
    std::vector<std::string> topics(entries, "Přehledy ze skladových"_cp);
    topics[0] = "Prohlížení"_cp;
    return MenuHelp("\\sk\\sk", topics);
}

// The designation listings of entry 19; Esc brings the outer menu back.
void DesignationListings() {
    const tShellRoutines& r = ShellRoutines();
    // These captions carry no mark.
    auto line = [](const char* caption, tShellAction run) { return MenuLine(caption, std::move(run), 0); };
    // The leading blank seen in the other captions is missing here on purpose of the mark 0 passed
    // by line: the caption is shown without a mark of its own.
    tTextMenu menu{" Přehledy ze skladových položek "_cp,
                   {
                       line("Opis skladových položek "_utf8, r.PrintDesignationStockListing),
                       line("Inventurní soupis zásob [s uvedením stavu] "_utf8, r.PrintDesignationInventorySheet),
                       line("Inventurní soupis zásob [bez uvedení stavu] "_utf8, r.PrintDesignationBlankInventorySheet),
                       line("Inventurní soupis zásob [uzávěrkový] "_utf8, r.PrintDesignationClosingInventorySheet),
                   }};
    RunTextMenu(menu);
    // The inner menu has moved the shared gPickIndex, so it is set back for the outer one. The
    // index counts from 0, hence 18 for entry 19. It must follow any change to the order of the
    // lines in MenuPREHLSKP.
    gPickIndex = 18;
}

}  // namespace

// The common listings are followed by eight lines of this menu, which become entries 14 to 21. The
// title takes the closing number once, when the menu is built.
void MenuPREHLSKP() {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Přehledy ze skladových položek  Uzávěrka: "_cp + gSelectedClosingNo, ItemListings()};
    // The position of each line matters: DesignationListings is sixth here, so 13 + 6 = 19, the
    // entry it returns to through gPickIndex. A line put in before it shifts that number.
    for (tMenuEntry entry : {
             MenuLine(" Inventurní soupis VORTA  "_utf8, r.PrintCustomerInventorySheet),
             MenuLine(" Inventurní soupis zásob [uzávěrkový] "_utf8, r.PrintClosingInventorySheet),
             MenuLine(" Příprava skladových položek pro převod do Excelu"_utf8, r.ExportStockItemsText),
             MenuLine(" Export inv. soupisu do Excelu (Skl,Pol,Txt)", r.ExportInventoryListText),
             MenuLine(" Export skladu a příjemek náhradních dílů "_utf8, RunsNothing),
             MenuLine(" Opisy pro QRD", DesignationListings),
             MenuLine(" Prohlížení \"živých zásob\""_utf8, r.ViewLivingStock),
             MenuLine(" Inventurní soupis zásob bez vyřazených dokladů "_utf8, r.PrintInventorySheetWithoutExcluded),
         })
        menu.Entries.push_back(entry);
    // Taken only after the lines are appended, since the number of topics comes from the size of
    // the table: 21 here.
    menu.Help = ItemListingHelp(menu.Entries.size());
    menu.ChecksItemFileAfterPick = true;
    RunTextMenu(menu);
}

// Needs a central item file with something in it. When =sk04c.wrk is empty, the central stock is
// combined first, and the menu opens only if that gave at least one byte. An existing file is used
// as it is, without combining again.
void MenuSKCENT() {
    if (FileLength(DataPath("=sk04c.wrk")) < 1) {
        if (!ChainAvailable(" Přehledy z centrálních skladových položek "_cp, {bool(ShellRoutines().CombineCentralStock)}))
            return;
        ShellRoutines().CombineCentralStock();
        // The length is read again because the combining may have produced nothing; the menu then
        // does not open and none of the global settings below have been touched.
        if (FileLength(DataPath("=sk04c.wrk")) < 1) return;
    }
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Přehledy z centrálních skladových položek "_cp, ItemListings()};
    menu.Entries.push_back(MenuLine(" Inventurní soupis zásob [uzávěrkový] "_utf8, r.PrintClosingInventorySheet));
    menu.Entries.push_back(MenuLine(" Příprava skladových položek pro převod do Excelu"_utf8, r.ExportStockItemsText));
    menu.Help = ItemListingHelp(menu.Entries.size());
    // The listings read the central items while the menu runs, however it is left.
    struct tCentralItems {
        tCentralItems() {
            // These three globals belong together: the listing routines are the ones the warehouse
            // menu uses, and they find the central items only through this state. The closing
            // number is three blanks while the menu runs.
            gCentralMode = true;
            gSelectedClosingNo = "   ";
            gListingItemFile = "=sk04c.wrk";
        }
        ~tCentralItems() {
            // Runs on every way out of MenuSKCENT once the menu has started, an exception caught
            // further up included. The selected closing becomes the current one, not the one
            // selected before the menu was opened.
            gCentralMode = false;
            gSelectedClosingNo = gCurrentClosingNo;
            gListingItemFile = "sk03.dta";
        }
    } central;
    RunTextMenu(menu);
}

// The interval summary, entry 3, is also run by StockForCosting in the planning menus, which sets
// the job parameter SKVELM around it. A change to that routine therefore affects both menus.
void MenuUZSEST() {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Uzávěrkové sestavy    Uzávěrka: "_cp + gSelectedClosingNo,
                   {
                       MenuLine(" Obratová soupiska "_utf8, r.RunTurnoverSummary),
                       MenuLine(" Skladovcé karty"_utf8, r.RunStockCards),
                       MenuLine(" Obratová soupiska OD-DO "_utf8, r.RunTurnoverSummaryInterval),
                       MenuLine(" Skladové karty vybraných položek    "_utf8, r.RunSelectedItemStockCards),
                       MenuLine(" Skladové karty - interval "_utf8, r.RunStockCardsInterval),
                   }};
    menu.Help = MenuHelp("\\sk\\sk", {"Obratová"_cp, "Skladové"_cp, "Obratová"_cp, "Skladové"_cp});
    menu.ChecksItemFileAfterPick = true;
    RunTextMenu(menu);
}

// closingLabel is only appended to the title and chooses no data. It must already be in the
// program's code page, because it is joined to converted text without a conversion.
void MenuPREHLPV(const std::string& closingLabel) {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Přehledy z příjemek-výdejek  "_cp + closingLabel,
                   {
                       MenuLine(" Opis příjemek-výdejek doklady "_utf8, r.RunDocumentJournal),
                       MenuLine(" Archivní opis příjemek-výdejek "_utf8, r.RunDocumentArchiveListing),
                       MenuLine(" Přehled výdeje podle zakázek "_utf8, r.RunIssuesByOrder),
                       MenuLine(" Přehled příjmu podle zakázek "_utf8, r.RunReceiptsByOrder),
                       MenuLine(" Přehled výdeje podle středisek "_utf8, r.RunIssuesByCostCentre),
                       MenuLine(" Přehled příjmu podle středisek"_utf8, r.RunReceiptsByCostCentre),
                       MenuLine(" Přehled příjmu a výdeje podle středisek"_utf8, r.RunReceiptsIssuesByCostCentre),
                       MenuLine(" Příjem-výdej-přecenění podle druhu pohybu      "_utf8, r.RunMovementKindOverview),
                       MenuLine(" Příjem-výdej-přecenění podle zakázek     "_utf8, r.RunMovementOverviewByOrder),
                       MenuLine(" Přehled výdeje podle označení"_utf8, r.RunIssuesByDesignation),
                       MenuLine(" Přehled příjmu podle označení"_utf8, r.RunReceiptsByDesignation),
                       MenuLine(" Kontrola regulérnosti zápisu příjemek-výdejek "_utf8, r.RunPostingCheck),
                       MenuLine(" Kontrola návaznosti na minulou uzávěrku"_utf8, r.RunClosingContinuityCheck),
                   }};
    // The topic list is sized from the finished table, so a line added above gets its help without
    // a change here.
    menu.Help = MenuHelp("\\sk\\sk", std::vector<std::string>(menu.Entries.size(), "Přehledy z příjemek"_cp));
    menu.ChecksItemFileAfterPick = true;
    RunTextMenu(menu);
}

void MenuSKDOCENT() {
    const tShellRoutines& r = ShellRoutines();
    // The three lines run the same routine and differ only in the argument bound to it: M for the
    // internet transfer, P for adding to the central stock and an empty text for the diskette. The
    // letters are what the routine tells the cases by, so they must change on both sides together.
    tTextMenu menu{" Ravoro do centra",
                   {
                       MenuLine(" Příprava skladů pro přenos INTERNETEM "_utf8, WithArgument(r.SendStockToCentre, "M")),
                       MenuLine(" Přidání místních skladů k centrálním "_utf8, WithArgument(r.SendStockToCentre, "P")),
                       MenuLine(" Přenos skladů disketou"_utf8, WithArgument(r.SendStockToCentre, "")),
                   }};
    menu.ChecksItemFileAfterPick = true;
    RunTextMenu(menu);
}
