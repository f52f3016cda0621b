/*
 * Runs the record repairs behind their buttons: the guard is begun on the file to be written, the
 * records are read whole, changed in memory and written back, and a failed step is told to the
 * user and ends the run. The fixed rules share one helper that keeps the file's order. The two
 * bridge runs share another, which sorts the items, clears the append counter and then notes the
 * run. Marks from the lookup are record numbers, so they fit only the order in which the items
 * were shown.
 */
#include "backup/toolbox/item_repairs.h"

#include "backup/toolbox/item_file_repairs.h"
#include "backup/toolbox/record_store.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "framework/data_file.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/text_format.h"
#include "stock/item_lookup.h"

#include <functional>

namespace {

constexpr const char* kItemRepairsItemFile = "sk03.dta";
constexpr const char* kEanFile = "skean.dta";

// The records of a file the guard holds, read whole; false after telling the user.
template <class T>
bool ReadHeld(const std::string& file, std::vector<T>& records, bool mayBeMissing = false) {
    try {
        records = ReadRecords<T>(DataPath(file), mayBeMissing);
        return true;
    } catch (const tIoError& error) {
        ShowFileFault(" cte soubor: ", DataPath(file), error.Code);
        return false;
    }
}

bool Written(const std::string& file, int error) {
    if (error != 0) ShowFileFault(" pise soubor: ", DataPath(file), error);
    return error == 0;
}

// The items read, changed and written back in their order, under the guard; false when nothing
// was written.
bool ChangeItems(TfSOS& form, const std::function<void(std::vector<tStockItem>&)>& change) {
    tToolboxGuard guard;
    std::vector<tStockItem> items;
    // The order of the tests matters: the records are read only once the guard has begun, so that
    // what is written back rests on what was read under it.
    if (!guard.Begin(form.RunningCaption(), {kItemRepairsItemFile}) || !ReadHeld(kItemRepairsItemFile, items)) return false;
    change(items);
    // Written whether or not the change altered a record.
    return Written(kItemRepairsItemFile, WriteRecords(DataPath(kItemRepairsItemFile), items));
}

void ApplyRule(TfSOS& form, tItemRule rule) {
    ChangeItems(form, [rule](std::vector<tStockItem>& items) { ApplyItemRule(items, rule); });
}

// The bridge file the user names (the default for no name), its pairs read; '' when the user
// left the question or was told why there are none to work by.
std::string AskBridgeFile(int lineWidth, std::vector<tWarehousePair>& pairs) {
    const std::string fallback = "mustek.txt";
    std::string name = fallback;
    if (!PromptText(20, 10, "Název můstku pro duplikaci skladů"_cp, name)) return {};
    // Clearing the name or leaving only blanks means the default, while leaving the question ends
    // the run. Blanks around a name are cut, those inside it stay.
    if (RemoveSpaces(name).empty()) name = fallback;
    name = TrimLeftBlanks(TrimRightBlanks(name));
    int error = 0;
    switch (ReadBridgeFile(DataPath(name), lineWidth, pairs, error)) {
    case tBridgeResult::Read: return name;
    case tBridgeResult::TooMany: ShowWarning(TooManyPairsText()); return {};
    case tBridgeResult::Unreadable: ShowFileFault(" otvira soubor: ", DataPath(name), error); return {};
    }
    return {};
}

// Both bridge runs leave the item file sorted and its append counter clear, so that the halving
// searches of every register find the items they moved or added.
void RewriteByBridge(TfSOS& form, const std::string& button, int lineWidth, bool tellCount,
                     const std::function<std::vector<tStockItem>(std::vector<tStockItem>&, const std::vector<tWarehousePair>&)>& change) {
    std::vector<tWarehousePair> pairs;
    // Asked before the guard begins, so the item file is not held while the user thinks.
    const std::string bridge = AskBridgeFile(lineWidth, pairs);
    if (bridge.empty()) return;
    if (tellCount) ShowWarning("Počet duplikovaných skladů: "_cp + IntToStrW(static_cast<int64_t>(pairs.size()), 4));
    // Asked with the same button and bridge name that are noted after a successful run.
    if (!MayRunAgain(button, bridge)) return;
    tToolboxGuard guard;
    std::vector<tStockItem> items;
    if (!guard.Begin(form.RunningCaption(), {kItemRepairsItemFile}) || !ReadHeld(kItemRepairsItemFile, items)) return;
    // A failed write returns here, so the counter stays and the run is not noted as applied.
    if (!Written(kItemRepairsItemFile, WriteItemsSorted(DataPath(kItemRepairsItemFile), change(items, pairs)))) return;
    ClearAppendCounter(AppendCounterKey(kItemRepairsItemFile));
    RecordApplied(button, bridge);
    if (tellCount) ShowWarning("  Hotovo  ");
}

// The item lookup on the item file, shown for the user to look or mark; the marked records.
std::vector<int> ShowItemLookup() {
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile(kItemRepairsItemFile);
    lookup.ShowModal();
    std::vector<int> marked;
    // The marks are collected before the list is closed and count from 1, as the repair that takes
    // them expects.
    for (int n = 1; n <= lookup.RecordCount; ++n)
        if (lookup.IsMarked(n)) marked.push_back(n);
    lookup.CloseList();
    return marked;
}

}  // namespace

void bDuplikClick(TfSOS& form) {
    RewriteByBridge(form, "bDuplik", 20, true, [](std::vector<tStockItem>& items, const std::vector<tWarehousePair>& pairs) {
        return DuplicateWarehouses(items, pairs);
    });
}

void Button13Click(TfSOS& form) {
    RewriteByBridge(form, "Button13", 0, false, [](std::vector<tStockItem>& items, const std::vector<tWarehousePair>& pairs) {
        // The renumbering works in place, and the list returned is a copy of it for the sorting
        // writer.
        RenumberWarehouses(items, pairs);
        return items;
    });
}

void Button22Click(TfSOS& form) {
    const std::string target = "sk03x.dta";
    tToolboxGuard guard;
    std::vector<tStockItem> items, merged;
    // The item file is only read here, so the guard covers the target alone. A missing target is
    // allowed and starts as an empty list.
    if (!guard.Begin(form.RunningCaption(), {target}) || !ReadHeld(kItemRepairsItemFile, items) || !ReadHeld(target, merged, true)) return;
    std::vector<tStockItem> added = MergeDuplicateItems(items);
    // The merged items follow whatever the target already holds, so running it twice puts them
    // there twice.
    merged.insert(merged.end(), added.begin(), added.end());
    Written(target, WriteRecords(DataPath(target), merged));
}

void PC_SCx120procClick(TfSOS& form) { ApplyRule(form, tItemRule::SalesPriceFromStock); }
void bSC1Click(TfSOS& form) { ApplyRule(form, tItemRule::PricesOne); }
void Button6Click(TfSOS& form) { ApplyRule(form, tItemRule::ValueFromQuantity); }
void Button9Click(TfSOS& form) { ApplyRule(form, tItemRule::ClearPrices); }
void Button11Click(TfSOS& form) { ApplyRule(form, tItemRule::ClearMovedFlag); }

void bVortaClick(TfSOS& form) {
    // The user marks before the guard begins; the items are read afresh afterwards and the marks
    // are applied by position. No marks means nothing is read or written.
    std::vector<int> marked = ShowItemLookup();
    if (marked.empty()) return;
    ChangeItems(form, [&marked](std::vector<tStockItem>& items) { ZeroItems(items, marked); });
}

void Button18Click(TfSOS&) { ShowItemLookup(); }

void bVortaEANClick(TfSOS& form) {
    bool done = ChangeItems(form, [](std::vector<tStockItem>& items) {
        int pairs = CopyBarCodesFrom11000(items);
        // Told before the write, so the count appears even when the write then fails.
        Messages().ShowMessage("Sklad 11000 má"_cp + FormatPic("### ###", pairs) + " položek"_cp);
    });
    if (!done) return;
    ShowItemLookup();
    Messages().ShowMessage("Hotovo");
}

void bEANBroFrClick(TfSOS& form) {
    tToolboxGuard guard;
    std::vector<tStockItem> items;
    std::vector<tEanCode> eans;
    // The items serve for looking up only, so just the EAN file is guarded. If that file is
    // missing there are no records to change and none is created.
    if (!guard.Begin(form.RunningCaption(), {kEanFile}) || !ReadHeld(kItemRepairsItemFile, items) || !ReadHeld(kEanFile, eans, true)) return;
    if (RepairEanWarehouses(items, eans) > 0) Written(kEanFile, WriteRecords(DataPath(kEanFile), eans));
    // The last item is shown once the pass is over; an empty item file has no last one to ask for.
    if (!items.empty()) form.ShowProgress("bEANBroFr", items.back().ItemNo.Get());
}

void bSK02Click(TfSOS&) {
    const std::string program = ProgPath("\\2\\tesmow");
    // Host paths as arguments, each one whole whatever it holds; the start turns them back.
    auto host = [](const std::string& path) { return Utf8ToCp1250(MapHostPath(path)); };
    int error = RunHidden(program, {host(ProgPath("\\dlib\\sk02.pol")), host(DataPath("sk02.dta"))});
    if (error != 0) ShowFileFault(" otvira soubor: ", program, error);
}
