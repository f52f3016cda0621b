#include "stock/item_archive.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "stock/item_file_sort.h"
#include "stock/item_lookup.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
// The item file is moved from only while no other workstation has it open: another's register
// would go on showing and writing the items moved away.
bool TakeItemFileExclusively() {
    std::string path = DataPath("sk03.dta");
    if (LockExclusive(path)) return true;
    Messages().ShowMessage("Ve skladech pracuje "_cp + LockHolder(path) + " -> nelze provést"_cp);
    return false;
}

// Shows the list for marking; Enter without marks takes the record under the cursor.
void LetUserMark(TfSK3& list, const std::string& helpLine) {
    list.ListHelpLine = helpLine;
    list.ShowModal();
    if (list.LastKey == 13 && list.MarkedCount == 0 && list.CurrentRecord >= 1) {
        list.MarkRecord(list.RowToRecord(list.CurrentRecord));
        list.MarkedCount = 1;
    }
}

// Appends the item to the other file and marks it "Z" where it was.
void MoveRecord(TfSK3& from, int n, TfSK3& to) {
    to.Item = from.Item;
    to.AppendRecord();
    from.Item.MovedFlag.Set("Z");
    from.StoreRecord(n);
}

void EndMove() {
    SetJobParamIn(DataPath(""), "SKSAHN", "A");
    UnlockFile(DataPath("SKxxx.DTA"));
}
}  // namespace

void MoveItemsToArchive() {
    TfSK3& items = fSK3();
    TfSK3& archive = fSK3_3();
    items.OpenItemFile("sk03.dta");
    if (!TakeItemFileExclusively()) {
        items.CloseList();
        return;
    }
    archive.OpenItemFile("sk04.dta");
    LetUserMark(items, "  Označ odkládané  [Ins] nebo [^Z] a [^K] nebo [Enter] na jednu "_cp);
    for (int n = 1; n <= items.RecordCount; ++n) {
        if (!items.IsMarked(n)) continue;
        items.LoadRecord(n);
        if (std::fabs(static_cast<double>(items.Item.Quantity)) < 0.009) MoveRecord(items, n, archive);
        items.UnmarkRecord(n);
    }
    items.MarkedCount = 0;
    archive.CloseList();
    items.SortItemFile();
    items.CloseList();
    EndMove();
}

void ReturnItemsFromArchive() {
    TfSK3& archive = fSK3();
    TfSK3& items = fSK3_3();
    archive.OpenItemFile("sk04.dta");
    items.OpenItemFile("sk03.dta");
    if (!TakeItemFileExclusively()) {
        items.CloseList();
        archive.CloseList();
        return;
    }
    LetUserMark(archive, "  Označ vracené  [Ins] nebo [^Z] a [^K] nebo [Enter] na jednu "_cp);
    std::vector<std::string> kept;
    for (int n = 1; n <= archive.RecordCount; ++n) {
        if (!archive.IsMarked(n)) continue;
        archive.LoadRecord(n);
        tStockItem item = archive.Item;
        // An item whose warehouse and number the item file holds again stays archived: a
        // second record of one key would leave one of them unreachable.
        if (items.FindItem(StockKey(&item)) >= 1) {
            kept.push_back(item.Warehouse.Get() + "/" + item.ItemNo.Get());
        } else {
            archive.Item = item;
            MoveRecord(archive, n, items);
        }
        archive.UnmarkRecord(n);
    }
    archive.MarkedCount = 0;
    items.CloseList();
    archive.SortItemFile();
    archive.CloseList();
    items.OpenItemFile("sk03.dta");
    items.SortItemFile();
    items.CloseList();
    SetJobParamIn(DataPath(""), "SKSAHN", "A");
    if (!kept.empty()) {
        std::string list;
        for (const std::string& key : kept) list += "\r\n" + key;
        Messages().ShowMessage("Tyto položky už ve skladech jsou, zůstaly v archívu:"_cp + list);
    }
}

void ShowLivingStock() {
    std::string typed = "1.1.2010  ";
    std::string date = typed;
    if (PromptText(10, 10, "Datum pohybu od (DD.MM.RRRR)", typed)) date = typed;
    std::string cutOff = SwapDate6(ParseDate(date));
    std::string bytes;
    if (int error = ReadWholeFile(DataPath("sk03.dta"), bytes)) {
        Messages().ShowMessage("Chyba "_cp + std::to_string(error) + " sk03.dta");
        return;
    }
    std::string moved;
    for (std::size_t at = 0; at + kStockItemSize <= bytes.size(); at += kStockItemSize) {
        tStockItem item = StockItemFromBytes(bytes.data() + at);
        // Dates compare as YYMMDD text: a movement in 1999 counts as later than 2010.
        if (SwapDate6(Padded(item.LastReceipt)) < cutOff && SwapDate6(Padded(item.LastIssue)) < cutOff) continue;
        moved.append(bytes, at, kStockItemSize);
    }
    // With no item moved since the date the whole copy is shown.
    if (int error = WriteFileAtomically("sk03.xxx", moved.empty() ? bytes : moved)) {
        Messages().ShowMessage("Chyba "_cp + std::to_string(error) + " sk03.xxx");
        return;
    }
    TfSK3& list = fSK3();
    list.OpenItemFile("=sk03.xxx");
    list.ShowModal();
    list.CloseList();
}
