// The pending-movement monitor: skmon.dta holds one slot per document row being entered on
// any workstation, and each slot's quantity is added to its item's pending receipt or issue.
#include "stock/item_register.h"

#include "framework/data_file.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/number_parse.h"
#include "platform/ui/application.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/users.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr int kSlots = 999;
constexpr const char* kMonitorFile = "skmon.dta";

tMovementSlot FreeSlot() {
    tMovementSlot slot;
    slot.User.Set("  ");
    slot.Row = 0;
    slot.Warehouse.Set("     ");
    slot.ItemNo.Set("         ");
    slot.Kind.Set("   ");
    slot.Quantity = 0.0;
    return slot;
}

bool IsFree(const tMovementSlot& slot) {
    return slot.Warehouse.Get() == "     " && slot.ItemNo.Get() == "         ";
}

// The row first: most slots stand for other rows, and each posted row asks all 999.
bool SameRow(const tMovementSlot& a, const tMovementSlot& b) {
    return a.Row == b.Row && a.User.Get() == b.User.Get();
}

char KindOf(const tMovementSlot& slot) {
    std::string kind = slot.Kind.Get();
    return kind.empty() ? ' ' : kind[0];
}

// A revaluation's slot sets its item's pending fields rather than adding to them: taking back
// the old one after the new one stands would clear what the new one set.
bool StillRevalued(const tMovementSlot& old, const tMovementSlot& own) {
    return KindOf(old) == '3' && KindOf(own) == '3' && old.Warehouse.Get() == own.Warehouse.Get() &&
           old.ItemNo.Get() == own.ItemNo.Get();
}

// The 999 slots of skmon.dta, read and written whole; created free when missing or empty
// (found so by the first read, which every user of the file begins with).
class tMonitorFile {
public:
    explicit tMonitorFile(const std::string& path = DataPath(kMonitorFile)) : Own(OpenMonitorFile(path)), File(Own) {}
    explicit tMonitorFile(const tHostFile& open) : File(open) {}
    std::array<tMovementSlot, kSlots> ReadAll() const {
        std::array<tMovementSlot, kSlots> slots;
        slots.fill(FreeSlot());
        std::size_t got = 0;
        if (int error = File.ReadAt(slots.data(), sizeof slots, 0, got)) throw tIoError(error, File.HostPath());
        if (got == 0) Write(slots.data(), sizeof slots, 0);
        return slots;
    }
    void WriteSlot(int i, const tMovementSlot& slot) const {
        Write(&slot, sizeof slot, static_cast<int64_t>(i) * static_cast<int64_t>(sizeof slot));
    }
    void Sync() const {
        if (int error = File.Sync()) throw tIoError(error, File.HostPath());
    }

private:
    tHostFile Own;
    const tHostFile& File;
    void Write(const void* bytes, std::size_t size, int64_t offset) const {
        if (int error = File.WriteAt(bytes, size, offset)) throw tIoError(error, File.HostPath());
    }
};

// Waits on the Clock with the windows served, so that a timer or a repaint is not held up.
void WaitServingWindows(int milliseconds) {
    int64_t until = TheClock().MonotonicMs() + milliseconds;
    while (TheClock().MonotonicMs() < until) {
        if (Application().FrontEnd()) Application().ProcessMessages();
        TheClock().SleepMs(50);
    }
}
}  // namespace

// Two issues never conflict; a receipt or a revaluation conflicts with any movement of its item.
bool SlotsConflict(const tMovementSlot& slot, const tMovementSlot& own) {
    bool sameItem = slot.Warehouse.Get() == own.Warehouse.Get() && slot.ItemNo.Get() == own.ItemNo.Get();
    char kind = KindOf(slot), ownKind = KindOf(own);
    return sameItem && (kind == '1' || kind == '3' || ownKind == '1' || ownKind == '3');
}

std::vector<tMovementSlot> TfSK::ReadMovementSlots() {
    tMonitorFile file;
    auto slots = file.ReadAll();
    return {slots.begin(), slots.end()};
}

int FreeMovementSlots(const std::vector<tMovementSlot>& slots) {
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), IsFree));
}

bool TfSK::RegisterMovementSlots(const std::vector<tMovementSlot>& own) {
    tMonitorFile file;
    auto slots = file.ReadAll();
    std::vector<int> places;
    for (const tMovementSlot& slot : own) {
        int place = -1;
        for (int i = 0; i < kSlots && place < 0; ++i) {
            bool taken = std::find(places.begin(), places.end(), i) != places.end();
            if (!taken && (SameRow(slots[static_cast<std::size_t>(i)], slot) || IsFree(slots[static_cast<std::size_t>(i)])))
                place = i;
        }
        if (place < 0) return false;
        places.push_back(place);
    }
    for (const tMovementSlot& slot : own) ApplySlot(slot, 1);
    SyncItems();
    for (std::size_t k = 0; k < own.size(); ++k) file.WriteSlot(places[k], own[k]);
    file.Sync();
    bool takenBack = false;
    for (std::size_t k = 0; k < own.size(); ++k) {
        const tMovementSlot& old = slots[static_cast<std::size_t>(places[k])];
        if (!IsFree(old) && !StillRevalued(old, own[k])) takenBack = ApplySlot(old, -1) || takenBack;
    }
    if (takenBack) SyncItems();
    return true;
}

void TfSK::SyncItems() {
    if (int error = DataFile.Sync()) throw tIoError(error, DataFilePath);
}

// Adds (sign 1) or takes back (sign -1) the slot's quantity on its item: re-read and written
// under the item file's write lock, so an edit of the item begun meanwhile is refused instead
// of writing over the pending quantity. False when no item was written.
bool TfSK::ApplySlot(const tMovementSlot& slot, int sign) {
    std::string key = slot.Warehouse.Get() + slot.ItemNo.Get();
    int n = FindItemRecord(key);
    if (n < 1) return false;
    tRecordWriteLock lock(DataFilePath);
    tStockItem item;
    std::size_t got = 0;
    int64_t offset = static_cast<int64_t>(n - 1) * kStockItemSize;
    if (int error = DataFile.ReadAt(&item, sizeof item, offset, got)) throw tIoError(error, DataFilePath);
    if (got != sizeof item) throw tIoError(kErrReadPastEnd, DataFilePath);
    if (StockKey(&item) != key) return false;  // moved by a re-sort meanwhile: nothing to change
    switch (KindOf(slot)) {
    case '1': item.PendingReceipt = item.PendingReceipt + sign * slot.Quantity; break;
    case '2': item.PendingIssue = item.PendingIssue + sign * slot.Quantity; break;
    case '3':
        item.PendingReceipt = item.PendingIssue = sign > 0 ? kRevaluationPending : 0.0;
        break;
    default: return false;
    }
    if (int error = DataFile.WriteAt(&item, sizeof item, offset)) throw tIoError(error, DataFilePath);
    return true;
}

TfSK::tMonitorAnswer TfSK::QueryMovementMonitor() {
    tMonitorAnswer answer;
    tMonitorFile file;
    for (const tMovementSlot& slot : file.ReadAll()) {
        if (IsFree(slot)) continue;
        if (SameRow(slot, OwnSlot)) {
            if (!answer.OwnFound) answer.Own = slot;
            answer.OwnFound = true;
        } else if (!answer.OtherFound && slot.User.Get() != OwnSlot.User.Get() && SlotsConflict(slot, OwnSlot)) {
            answer.Other = slot;
            answer.OtherFound = true;
        }
    }
    return answer;
}

tHostFile OpenMonitorFile(const std::string& path) {
    tHostFile file;
    if (int error = file.Open(path, O_RDWR | O_CREAT)) throw tIoError(error, path);
    return file;
}

void TfSK::UpdateMovementMonitor(int mode, const std::function<void()>& writeOwnRow) {
    std::string lockPath = DataPath(kMonitorFile);
    UpdateMovementMonitor(mode, lockPath, OpenMonitorFile(lockPath), writeOwnRow);
}

void TfSK::UpdateMovementMonitor(int mode, const std::string& lockPath, const tHostFile& monitor,
                                 const std::function<void()>& writeOwnRow) {
    tMonitorFile file(monitor);
    if (mode == 2) {
        auto slots = file.ReadAll();
        for (int i = 0; i < kSlots; ++i) {
            if (!SameRow(slots[static_cast<std::size_t>(i)], OwnSlot)) continue;
            OwnSlot = FreeSlot();
            file.WriteSlot(i, OwnSlot);
            return;
        }
        return;
    }
    if (mode == 3) {
        auto slots = file.ReadAll();
        for (const tMovementSlot& slot : slots) {
            bool ownRow = SameRow(slot, OwnSlot) && slot.User.Get() != "  ";
            if (SlotsConflict(slot, OwnSlot) || ownRow) {
                OwnSlot = slot;
                return;
            }
        }
        OwnSlot = FreeSlot();
        OwnSlot.User.Set("$$");
        return;
    }
    // A slot on the disk must find its quantity on the item: the quantity is made durable
    // before the slot, and the old one is taken back only once the slot that replaced it (and
    // the caller's row that goes with it) is durable. A power cut between them leaves a pending
    // quantity without its slot, which the next clearing takes away; a slot without its
    // quantity would be taken off the item again by the row's posting or next registration,
    // and a negative pending issue lets through issues that the stock cannot cover.
    auto addOwnQuantity = [&] {
        if (ApplySlot(OwnSlot, 1)) SyncItems();
    };
    auto writeOwnSlot = [&](int i) {
        file.WriteSlot(i, OwnSlot);
        if (writeOwnRow) writeOwnRow();
        file.Sync();
    };
    for (;;) {
        auto slots = file.ReadAll();
        int firstFree = -1;
        for (int i = 0; i < kSlots; ++i) {
            const tMovementSlot& slot = slots[static_cast<std::size_t>(i)];
            if (SameRow(slot, OwnSlot)) {
                const tMovementSlot old = slot;
                bool keep = IsNonZero(OwnSlot.Quantity) && OwnSlot.ItemNo.Get() != "000000000";
                if (keep) addOwnQuantity();
                else OwnSlot = FreeSlot();
                writeOwnSlot(i);
                if (!StillRevalued(old, OwnSlot) && ApplySlot(old, -1)) SyncItems();
                return;
            }
            if (firstFree < 0 && IsFree(slot)) firstFree = i;
        }
        if (firstFree >= 0) {
            if (FindItemRecord(OwnSlot.Warehouse.Get() + OwnSlot.ItemNo.Get()) < 1) {
                if (writeOwnRow) writeOwnRow();
                return;
            }
            addOwnQuantity();
            writeOwnSlot(firstFree);
            return;
        }
        // Every slot is taken: only another workstation can free one, and it needs the lock.
        // The warning waits for a key: the lock goes first, so that nobody waits on it meanwhile.
        UnlockFile(lockPath);
        Messages().ShowWarning("Přetečení skladové kontrolní tabulky"_cp);
        WaitServingWindows(1000);
        LockFile(lockPath, "W");
    }
}
