/*
 * Puts one item's stock card behind the stock layer's service hook: the item becomes a one-record
 * selection, from which snapshot, card entries and printout follow in turn.
 */
#include "closing/item_stock_card.h"

#include "closing/period_files.h"
#include "closing/period_snapshot.h"
#include "closing/stock_card_entries.h"
#include "closing/stock_cards.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/record_file.h"
#include "stock/stock_item.h"
#include "stock/stock_services.h"

namespace {

class tItemStockCard : public tStockServices {
public:
    void StockCard(const tStockItem& item) override {
        {
            tRecFile selection;
            OpenRecFile(selection, kItemSelectionFile, "o", sizeof(tStockItem));
            WriteRec(selection, &item);
            CloseRecFile(selection);
        }
        // With closing 005 selected and 007 current, the entries are built for "V005" and the
        // cards printed for "005"; with both equal the arguments are "V" and an empty string.
        bool past = gSelectedClosingNo != gCurrentClosingNo;
        if (PrepareClosingSnapshot(kItemSelectionFile) &&
            BuildStockCardEntries(past ? "V" + gSelectedClosingNo : "V") && gPeriodDataReady) {
            PrintSelectedStockCards(past ? gSelectedClosingNo : "");
            return;
        }
        Messages().ShowMessage("Pro položku "_cp + item.Warehouse.Get() + "/" + item.ItemNo.Get() + " nenalezeny pohyby");
    }
};

tItemStockCard gItemStockCard;

}  // namespace

void InstallItemStockCard() { SetStockServices(&gItemStockCard); }
