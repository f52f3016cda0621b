#include "stockreports/item_browse_export.h"

#include "closing/period_files.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/item_register.h"
#include "stock/stock_item.h"

#include <functional>

namespace {

// A warehouse code as the mask is typed: five characters, "7" becomes "00007".
std::string WarehouseKey(const std::string& code) { return PadStr(code, "P", "0", 5); }

bool MatchesMask(std::string warehouse, const std::string& mask) {
    for (std::size_t k = 0; k < warehouse.size() && k < mask.size(); ++k)
        if (mask[k] == '*') warehouse[k] = '*';
    return warehouse == mask;
}

// Counted are items in stock and those that moved on or after the cut-off (YYMMDD); an item
// priced exactly 1 is a service line and never counted.
bool ToBeCounted(const tStockItem& item, const std::string& mask, const std::string& cutOff) {
    if (!MatchesMask(WarehouseKey(Padded(item.Warehouse)), mask)) return false;
    if (static_cast<double>(item.Price) == 1) return false;
    if (IsNonZero(item.Quantity)) return true;
    return SwapDate6(Padded(item.LastReceipt)) >= cutOff || SwapDate6(Padded(item.LastIssue)) >= cutOff;
}

// Texts joined by ";", without one after the last.
std::string SemicolonLine(const tFieldList& fields, const std::function<std::string(const tFieldDescriptor&)>& text) {
    std::string line;
    for (int k = 1; k <= fields.Count(); ++k) {
        if (k > 1) line += ';';
        line += text(fields.Field(k));
    }
    return line;
}

// The item file's copy for the browse and its first three sort indexes, so that the register
// on the copy finds them.
void CopyItemFileForBrowse() {
    static const std::pair<const char*, const char*> kCopies[] = {
        {"sk03.dta", "=sk33.wrk"}, {"sk03.dt1", "=sk33.wr1"}, {"sk03.dt2", "=sk33.wr2"}, {"sk03.dt3", "=sk33.wr3"}};
    for (const auto& [source, copy] : kCopies) DeleteFiles(DataPath(copy));
    for (const auto& [source, copy] : kCopies) AppendFile(DataPath(source), DataPath(copy));
}

void BrowseCentralItems() {
    TfSK& items = fSK1();
    items.OpenItemRegister("=sk04c.wrk");
    items.EditMode = true;
    items.ListColour = items.NaturalListColour = clSilver;
    items.Caption = " Centrální skladové položky "_cp;
    items.ListHelpLine = " F3-najdi  Esc-Konec  Alt F1 F2 F3 Seřadit dle Názvu-1, Nomenkl., Označ. "_cp;
    if (items.ReservationsOn) items.ListHelpLine += " F6-Rezervace "_cp;
    items.ShowHelpLine();
    items.AddingOn = true;
    items.ShowModal();
    items.AddingOn = false;
    items.CloseList();
}

void BrowsePeriodItems() {
    TfSK& items = fSK();
    items.OpenItemRegister();
    items.EditMode = true;
    items.ListHelpLine = " F3-najdi F5-Skladová_karta AltF1F2F3-Dle_Názvu_Nomenkl_Označ F10_Jiné_funkce Esc-Konec "_cp;
    if (items.ReservationsOn) items.ListHelpLine += "  F6-rezervace"_cp;
    items.ShowHelpLine();
    items.BrowseMode = true;
    items.ShowModal();
    items.BrowseMode = false;
    items.CloseList();
}

}  // namespace

void BrowseStockItems() {
    bool openPeriod = gSelectedClosingNo == gCurrentClosingNo;
    {
        tFileLock store(DataPath("SKxxx.DTA"), "");
        // The central items have no closing of their own ("   "), and the registers keep
        // working on the period's item file meanwhile.
        if (!gCentralMode && openPeriod) {
            CopyItemFileForBrowse();
            gCurrentItemFile = "=sk33.wrk";
        } else if (!gCentralMode) {
            gCurrentItemFile = "skn3." + gSelectedClosingNo;
        }
    }
    if (gCentralMode) BrowseCentralItems();
    else BrowsePeriodItems();
    if (openPeriod && !gCentralMode) gCurrentItemFile = "sk03.dta";
}

void ExportStockItemsText() {
    Messages().ShowMessage("Vytvoření souboru XLS\\SKPOL.CSV pro EXCEL,WORD"_cp);
    // Only the side file is wanted: the text of width 1 stays empty and goes when closed.
    OpenReport("SKPOL", 1);
    std::string source = FileLength(DataPath(kItemSelectionFile)) >= 1 ? kItemSelectionFile
                         : gCentralMode                                 ? "=sk04c.wrk"
                                                                        : "sk03.dta";
    TfSK& items = fSK1();
    items.OpenItemRegister(source);
    tFieldList& fields = items.FieldDescriptors;
    PrintCsvLine(SemicolonLine(fields, [](const tFieldDescriptor& field) {
        return (field.Caption + std::string(field.Width, ' ')).substr(0, field.Width);
    }));
    for (int n = 1; n <= items.RecordCount; ++n) {
        items.ReadRecord(n);
        items.UnpackRecord();
        // Numbers as the spreadsheet reads them, not with the screen's trailing minus and groups.
        PrintCsvLine(SemicolonLine(fields, [](const tFieldDescriptor& field) {
            return IsNumericField(field) ? SpreadsheetNumber(field.Value) : field.Value;
        }));
    }
    CloseReport();
    items.CloseList();
}

void ExportInventoryListText() {
    std::string date = WorkDate();
    if (!PromptDate(35, 12, "Datum posledního pohybu prázdných položek"_cp, date)) return;
    std::string mask = "*****";
    if (!PromptText(35, 12, "Číslo vybíraného skladu"_cp, mask)) return;
    mask = WarehouseKey(mask);
    std::string cutOff = SwapDate6(TypedDate6(date));

    tRecFile file;
    OpenRecFile(file, "sk03.dta", "I", kStockItemSize);
    if (!file.IsOpen()) return;
    OpenReport("InvSkExc", 100);
    PrintCsvLine("sklad;polozka;nazev");
    tStockItem item;
    while (!RecEof(file)) {
        ScanRec(file, &item);
        if (ToBeCounted(item, mask, cutOff))
            PrintCsvLine(item.Warehouse.Get() + ";" + item.ItemNo.Get() + ";" + item.Name1.Get());
    }
    CloseRecFile(file);
    CloseReport();
    Messages().ShowMessage("Inventurní soubor XLS\\InvSkExc.CSV pro EXCEL,WORD je hotov"_cp);
}
