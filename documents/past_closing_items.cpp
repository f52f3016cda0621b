/*
 * Sets up an item window over a past closing's work copy and works out how much of that copy is in
 * sorted order. The caller names the file in gCurrentItemFile beforehand. The valuation is read
 * first because the field style, the job parameter and the caption follow it; the sorted and
 * unsorted counts come last because they need the opened file.
 */
#include "documents/past_closing_items.h"

#include "documents/past_closing_files.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "stock/item_fields.h"
#include "stock/item_search.h"

namespace {

// The copy has no append counter of its own (it is no file of the data folder): the items past
// its sorted run are counted once at the opening, and the items a copy appends are added.
int UnsortedTail(TfSK& form) {
    try {
        return form.RecordCount - OrderedItemRecords(form.DataFile, form.RecordCount);
    } catch (const tIoError&) {
        // When the order cannot be read, all records count as unsorted, so SortedCount becomes 0
        // and no record is claimed to be in order.
        return form.RecordCount;
    }
}

}  // namespace

TfSK& fSKM() {
    static TfSK form(tItemRegisterPolicy{true, "fSKM"});
    return form;
}

void SetUpPastClosingItems(TfSK& form) {
    tWarehouseState state{};
    // A state copy that cannot be read gives false here, and the window opens as for predetermined
    // prices.
    gAveragePrices = ReadPastState(state) && state.Valuation.Get() == "A";
    if (gAveragePrices) SetJobParamIn(DataPath(""), "SKPRUM", "A");
    form.ReservationsOn = false;
    form.MainBuffer = reinterpret_cast<uint8_t*>(&form.Item);
    form.DisplayBuffer = reinterpret_cast<uint8_t*>(&form.Shown);
    tItemFieldStyle style;
    style.AveragePrices = gAveragePrices;
    style.CashBookKey = gCashBookMode;
    style.PastClosing = true;
    DeclareItemFields(form, style);
    form.PresetHeads = false;
    form.OpenRecordWindow(gCurrentItemFile, "Ravoro", " F3-najdi F4-přidej Mezera-oprav  Esc-Konec  "_cp,
                          " Skladová položka "_cp, " F2-zápis  Enter-Číselník Esc-nic "_cp, 1, 1, 99, 31,
                          Rgb(208, 208, 255), clBlack, 49, 9, 94, 26, Rgb(208, 255, 208), clBlack, 99999,
                          kStockItemSize + kWithSortIndexes, kItemFieldCount, -1);
    form.Caption = "Skladové položky "_cp + (gAveragePrices ? "  Oceňování: průměrné ceny   "_cp
                                                             : "  Oceňování:   předem stanovené ceny   "_cp);
    form.StartOpenedFile();
    // Of 100 records with 90 in order, UnsortedCount becomes 10 and SortedCount 90.
    form.UnsortedCount = UnsortedTail(form);
    form.SortedCount = form.RecordCount - form.UnsortedCount;
    form.AddingOn = true;
    form.c1.Visible = false;
}
