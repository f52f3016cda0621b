#pragma once
// TfSK, the register of stock items over the current item file (normally sk03.dta): the item
// editor and its checks, the re-sort of the file with its four sort indexes on closing, the
// pending-movement monitor of document entry, and the bulk actions. One instance, fSK, serves
// the whole program; fSK1 is the same window under the second register's policy, for showing
// an item file while fSK is busy with another one.
#include "framework/record_window.h"
#include "platform/ui/timer.h"
#include "stock/item_search.h"
#include "stock/stock_item.h"

#include <functional>
#include <string>
#include <vector>

// What the second register does differently.
struct tItemRegisterPolicy {
    bool Second = false;         // TfSK1: any file, no re-sort, no timer, no F5/F8/F9, no euro
    std::string Name = "fSK";
};

class TfRezervace;

class TfSK : public TfSoub {
public:
    explicit TfSK(tItemRegisterPolicy policy);

    const tItemRegisterPolicy Policy;
    tStockItem Item, Shown, Blank;
    tTimer Timer1{5000, false};  // runs on the Clock only while the window is shown

    // Modes the launchers set around the modal run.
    bool BrowseMode = false;
    bool RenumberMode = false;
    bool AddingOn = false;       // the second register adds items only while a caller allows
    bool ForcedSort = false;
    bool NeedsSort = false;      // items changed in a way that only a re-sort puts in order
    bool ReservationsOn = false;
    bool LookupOnly = false;     // opened for look-ups: no timer

    // The caller's own row of document entry; see UpdateMovementMonitor.
    tMovementSlot OwnSlot;

    // Items that the warehouse renumbering left where they were (their number is taken in the
    // new warehouse): "warehouse/item" each.
    std::vector<std::string> SkippedItems;

    // Opens the register on gCurrentItemFile (the second register on fileName).
    void OpenItemRegister(const std::string& fileName = {});
    // After a window of this class was opened on an item file: the blank item, the editor's
    // state and the modes as a fresh register starts them.
    void StartOpenedFile();
    // Re-sorts sk03.dta by key and rebuilds sk03.dt1..dt4 when the append counter, SKSAHN, a
    // change of this run or the file's own order asks for it; false when nothing was sorted.
    bool SortItemFile();
    // Mode 1 registers or updates the own slot in skmon.dta and the item's pending fields,
    // mode 2 releases it, mode 3 finds a conflicting slot. The caller holds "skmon.dta" "W"
    // (lockPath where it gives the file it keeps open, from OpenMonitorFile). Mode 1 leaves
    // both files durable, and calls writeOwnRow once, where the caller's own record of the row
    // (its edit row) is to be written and made durable: after the new quantity and with the
    // slot, before the old quantity is taken off its item.
    void UpdateMovementMonitor(int mode, const std::function<void()>& writeOwnRow = {});
    void UpdateMovementMonitor(int mode, const std::string& lockPath, const tHostFile& monitor,
                               const std::function<void()>& writeOwnRow = {});
    // What skmon.dta holds against the own slot, each found on its own wherever it stands:
    // another user's slot that conflicts with it (the same item, and a receipt or a revaluation
    // on either side), and the own row's registration. Mode 3 stops at whichever comes first,
    // so a row moved to another item would miss a conflict standing after its own slot. The
    // caller holds "skmon.dta" "W".
    struct tMonitorAnswer {
        bool OtherFound = false;
        tMovementSlot Other{};
        bool OwnFound = false;
        tMovementSlot Own{};
    };
    tMonitorAnswer QueryMovementMonitor();
    // Every slot of skmon.dta as it stands. The caller holds "skmon.dta" "W".
    std::vector<tMovementSlot> ReadMovementSlots();
    // The slots of several rows of one document registered in one pass over skmon.dta, each
    // quantity added to its item's pending field: a row's earlier slot is replaced, else a free
    // one taken. The quantities are durable before the slots, the slots before an earlier
    // slot's quantity is taken back, as in mode 1 of UpdateMovementMonitor. False, with nothing written, when free slots run out; it does not wait for
    // another workstation, since the caller holds "skmon.dta" "W" for the whole preparation.
    bool RegisterMovementSlots(const std::vector<tMovementSlot>& own);

    // Re-reads list position n and writes it back changed, under the item file's write lock, so
    // an edit another workstation began meanwhile is refused rather than overwritten. change
    // returns false to leave the item as it is.
    void UpdateItem(int n, const std::function<bool(tStockItem& item)>& change);

    // Where warehouse + item number is in file order (through the appended tail), or 0.
    int FindItemRecord(const std::string& key);

    // Overrides.
    void CloseList() override;
    std::string RowText(int n) override;
    void FindByCode() override;
    bool SortIndexUsable(int k) override;
    void EditRecord() override;
    void ShowFormHelp(int field) override;
    void NewRecord(int key) override;
    void KeyF5(int) override;
    void KeyF6(int) override;
    void DeleteRecord(int record) override;
    void KeyF9(int) override;
    void CtrlClick() override;
    void SortByColumn(int column) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldChecked(int field, std::string& text) override;
    void BeforeEditor() override;
    std::string RecordKey(int position) override;
    bool AcceptAppend() override;
    void sgRolMouseDown(tMouseButton button, tShiftState shift, int x, int y) override;
    void AfterRedraw() override { ShowPictureOfCurrent(); }
    void Redraw() override;
    // This register's own reservations window, open while ReservationsOn.
    TfRezervace& Reservations();

    // Handlers of the timer and the popup entries.
    void Timer1Timer();
    void A1Click();  // "Přepočet na EURa"
    void b1Click();  // "Vynulování hodnoty u nulových stavů"
    void c1Click();  // "Stav skupin pro výrobu"

private:
    // The editor's state.
    struct tEditorState {
        std::string Account;            // of the warehouse last accepted in field 1
        int RangeStart = 0, RangeEnd = 0;
        std::string DefaultWarehouse;   // of the item added last
        std::string CodeBefore;         // the bar code when the editor opened
        bool ExistingItem = false;
        std::string ShownWarehouse = "00000", ShownItem = "000000000";
        bool AutoCodes = false;
        std::string Ckod1, Ckod2;       // master.job as read at F4
        std::string ProposedCode;       // 16 characters; '' when none was proposed
        bool ItemNoAccepted = false;
    } Ed;
    tItemKeySearch Search;

    bool IsItemFile() const;
    void ShowPictureOfCurrent();
    void ResetEditorState();
    bool LoadWarehouseState();
    void EnableForNew();
    void WarnAboutWarehouse(const std::string& number);
    bool AppendChecked();
    bool CheckWarehouse(const std::string& warehouse, bool quiet);
    void CheckItemNo(std::string& text);
    void CheckBarCode(const std::string& text);
    std::string ProposeCode(const std::string& ckod1, const std::string& ckod2, bool& exhausted) const;
    void RenumberItem();
    std::vector<int> RecordsOfWarehouse(const std::string& warehouse);
    bool BuildSortIndexes();
    bool FindCodeThroughIndex(const std::string& code, int& record);
    int FindCodeInFile(const std::string& code);
    // At the user's leave of the register: the four indexes built again when one is missing or
    // does not fit the file (OpenSortIndexes leaves it unused), else those the opening had to
    // read whole stamped. A lookup through the register from another window writes nothing
    // shared.
    void RebuildUnfitIndexes();
    bool ApplySlot(const tMovementSlot& slot, int sign);
    void SyncItems();
    void SortAtClose();
};

// Two slots that may not stand on one item at once: a receipt or a revaluation on either side.
bool SlotsConflict(const tMovementSlot& slot, const tMovementSlot& own);
// The free slots among those read.
int FreeMovementSlots(const std::vector<tMovementSlot>& slots);
// skmon.dta opened for reading and writing, created when missing; a failure is raised.
tHostFile OpenMonitorFile(const std::string& path);

TfSK& fSK();
TfSK& fSK1();

// The data-entry menu's "Aktualizace skladových položek".
void UpdateStockItems();
// The data-entry menu's " Přečíslování skladových položek ": the register in its renumbering
// mode, alone in the warehouses ("SKxxx.DTA" exclusively) until Esc.
void RenumberStockItems();
// The main form's closing label: the register's files opened (the warehouse state read and
// the valuation set) and closed again at once.
void OpenItemRegisterFiles();
// Reads sk02.dta into gAveragePrices (SKPRUM "A" with it). A missing or empty file is, when
// create is set, written as a new warehouse's state after the question of the valuation,
// making "001" the working closing. False when there was no state to read.
bool LoadWarehouseState(bool create);
// The end of an entry that changed items: the item register opened and closed with the
// re-sort of sk03.dta asked for (and the re-sort SKSAHN asked for passed on).
void ResortItemRegister();

// The bar code as order 5 of the sort indexes compares it: upper case, no accents, 16 places.
std::string BarCodeSortForm(const std::string& code);
