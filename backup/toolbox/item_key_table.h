#pragma once
// The records of an item file by warehouse and item number, in a table addressed by the key
// itself, each key beside its record: a million document rows each find their item in one line
// of memory, where a halving search over a hundred thousand keys waits on memory a dozen times.
// Look-ups that come in batches ask for their lines first (Prefetch), so the waits overlap.
#include "documents/stock_copy.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The key of an item, of the row of a document or of an archived item.
inline tItemKeyIndex::tKey ItemKey(CStr<5> warehouse, CStr<9> itemNo) {
    return tItemKeyIndex::KeyOf(warehouse.Data, warehouse.Len, itemNo.Data, itemNo.Len);
}

class tItemKeyTable {
public:
    using tKey = tItemKeyIndex::tKey;
    void Reserve(std::size_t count);
    // The next record (from 0) under its key; of equal keys the first added is found.
    void Add(const tKey& key);
    // The record (from 0) of the key, or -1.
    std::ptrdiff_t Find(const tKey& key) const {
        for (std::size_t slot = Slot(key);; slot = (slot + 1) & Mask) {
            const tEntry& entry = Slots[slot];
            if (entry.Record == 0) return -1;
            if (entry.Key == key) return entry.Record - 1;
        }
    }
    void Prefetch(const tKey& key) const { __builtin_prefetch(&Slots[Slot(key)]); }

private:
    struct tEntry {
        tKey Key;
        int32_t Record = 0;  // from 1; 0 for a free slot
    };
    std::size_t Slot(const tKey& key) const {
        // The top bits of a product depend on every bit of the key; the low ones would repeat
        // along with the blanks and zeros the keys end in.
        uint64_t mixed = (key.High ^ (key.Low * 0x9E3779B97F4A7C15ULL)) * 0xC2B2AE3D27D4EB4FULL;
        return static_cast<std::size_t>(mixed >> Shift);
    }
    void Grow(std::size_t count);
    void Place(const tEntry& entry);

    std::vector<tEntry> Slots;  // never more than three quarters used
    std::size_t Mask = 0;
    unsigned Shift = 64;
    std::size_t Count = 0;      // records added
};
