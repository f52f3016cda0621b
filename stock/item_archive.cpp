#include "stock/item_archive.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "framework/data_file.h"
#include "platform/io_error.h"
#include "runtime/dates.h"
#include "runtime/file_switch.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/run_leftovers.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/item_lookup.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {
constexpr const char* kItemMoveSwitch = "SKA";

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

// The records that go from one item file to the other: their record numbers where they are, and
// their bytes as the other file receives them.
struct tItemMove {
    std::vector<int> Records;
    std::string Copies;
};

void TakeRecord(TfSK3& from, int n, tItemMove& move) {
    move.Records.push_back(n);
    move.Copies.append(reinterpret_cast<const char*>(&from.Item), kStockItemSize);
}

// The copies appended to the target and the records marked "Z" in the source as one step of the
// file switch: both files are staged whole, synced, and renamed into place together, so a crash
// or a power cut at any point leaves both as they were or both as after the move (a recovery
// finishes a committed one), never the item in neither file nor live in both. The sort that
// follows only drops the marks. The target's append counter rises by the records it received and
// SKSAHN asks the register for its sort, in the same step.
void CommitItemMove(TfSK3& from, TfSK3& to, const tItemMove& move) {
    if (move.Records.empty()) return;
    {
        tFileSwitch run(kItemMoveSwitch);
        run.StageCopy(to.DataFileName).Append(move.Copies);
        tStagedFile& source = run.StageCopy(from.DataFileName);
        for (int n : move.Records) {
            from.LoadRecord(n);
            tStockItem item = from.Item;
            item.MovedFlag.Set("Z");
            source.WriteAt(&item, kStockItemSize, static_cast<int64_t>(n - 1) * kStockItemSize);
        }
        std::string counter = AppendCounterKey(to.DataFileName);
        int records = static_cast<int>(move.Records.size());
        run.SetDataKeyAfter(counter, FormatPicD("#####", ReadAppendCounter(counter) + records));
        run.SetDataKeyAfter("SKSAHN", "A");
        run.Commit();
    }
    from.ReopenDataFile();
    to.ReopenDataFile();
}

// The move, or the message of its error; false when the files stayed as they were.
bool MoveOrSay(TfSK3& from, TfSK3& to, const tItemMove& move) {
    try {
        CommitItemMove(from, to, move);
        return true;
    } catch (const tIoError& e) {
        Messages().ShowMessage("Chyba "_cp + std::to_string(e.Code) + " " + e.what());
        return false;
    }
}

// An earlier move that a crash cut off, finished or undone under the run's own lock, before its
// windows read the files it may replace.
void RecoverUnder(TfSK3& one, TfSK3& other) {
    if (!SwitchLeftovers(kItemMoveSwitch) || !RecoverFileSwitch(kItemMoveSwitch)) return;
    one.ReopenDataFile();
    other.ReopenDataFile();
}

void EndMove() {
    SetJobParamIn(DataPath(""), "SKSAHN", "A");
    UnlockFile(DataPath("SKxxx.DTA"));
}
}  // namespace

void RecoverInterruptedItemMove() {
    std::string path = DataPath("sk03.dta");
    // The moves hold the item file alone: a workstation that has it open may be moving now.
    if (SwitchLeftovers(kItemMoveSwitch) && LockExclusive(path)) {
        RecoverFileSwitch(kItemMoveSwitch);
        UnlockFile(path);
    }
    // The temporaries of the sorts that follow a move, cut off before their renames.
    for (const char* file : {"sk03.dta", "sk04.dta"}) RemoveLeftoversOfFreeFiles(file);
}

void MoveItemsToArchive() {
    TfSK3& items = fSK3();
    TfSK3& archive = fSK3_3();
    items.OpenItemFile("sk03.dta");
    if (!TakeItemFileExclusively()) {
        items.CloseList();
        return;
    }
    RecoverUnder(items, items);
    archive.OpenItemFile("sk04.dta");
    LetUserMark(items, "  Označ odkládané  [Ins] nebo [^Z] a [^K] nebo [Enter] na jednu "_cp);
    tItemMove move;
    for (int n = 1; n <= items.RecordCount; ++n) {
        if (!items.IsMarked(n)) continue;
        items.LoadRecord(n);
        if (std::fabs(static_cast<double>(items.Item.Quantity)) < 0.009) TakeRecord(items, n, move);
        items.UnmarkRecord(n);
    }
    items.MarkedCount = 0;
    bool moved = MoveOrSay(items, archive, move);
    archive.CloseList();
    if (moved) items.SortItemFile();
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
    RecoverUnder(archive, items);
    LetUserMark(archive, "  Označ vracené  [Ins] nebo [^Z] a [^K] nebo [Enter] na jednu "_cp);
    std::vector<std::string> kept;
    std::set<std::string> returned;
    tItemMove move;
    for (int n = 1; n <= archive.RecordCount; ++n) {
        if (!archive.IsMarked(n)) continue;
        archive.LoadRecord(n);
        tStockItem item = archive.Item;
        std::string key = StockKey(&item);
        archive.UnmarkRecord(n);
        // A record returned before (marked "Z", the archive's sort cut off) is the item file's.
        if (item.MovedFlag.Get() == "Z") continue;
        // An item whose warehouse and number the item file holds again stays archived: a
        // second record of one key would leave one of them unreachable.
        if (items.FindItem(key) >= 1 || !returned.insert(key).second) {
            kept.push_back(item.Warehouse.Get() + "/" + item.ItemNo.Get());
            continue;
        }
        archive.Item = item;
        TakeRecord(archive, n, move);
    }
    archive.MarkedCount = 0;
    bool moved = MoveOrSay(archive, items, move);
    items.CloseList();
    if (moved) archive.SortItemFile();
    archive.CloseList();
    if (moved) {
        items.OpenItemFile("sk03.dta");
        items.SortItemFile();
        items.CloseList();
    }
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
    if (PromptDate(10, 10, "Datum pohybu od (DD.MM.RRRR)", typed)) date = typed;
    std::string cutOff = SwapDate6(TypedDate6(date));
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
