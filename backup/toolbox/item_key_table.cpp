/*
 * Fills a table of item keys by open addressing, growing it so that at most three quarters of the
 * slots are used and a search always reaches a free one.
 */
#include "backup/toolbox/item_key_table.h"

void tItemKeyTable::Reserve(std::size_t count) {
    if (4 * count > 3 * Slots.size()) Grow(count);
}

void tItemKeyTable::Add(const tKey& key) {
    ++Count;
    if (4 * Count > 3 * Slots.size()) Grow(Count);
    Place({key, static_cast<int32_t>(Count)});
}

// A key already there keeps its first record.
void tItemKeyTable::Place(const tEntry& entry) {
    std::size_t slot = Slot(entry.Key);
    while (Slots[slot].Record != 0) {
        if (Slots[slot].Key == entry.Key) return;
        slot = (slot + 1) & Mask;
    }
    Slots[slot] = entry;
}

void tItemKeyTable::Grow(std::size_t count) {
    std::size_t size = 16;
    // Shift is 64 less the bits of a slot number: 16 slots take the top 4 bits, 32 the top 5.
    Shift = 60;
    while (3 * size < 4 * count) {
        size *= 2;
        --Shift;
    }
    std::vector<tEntry> old(size);
    old.swap(Slots);
    Mask = size - 1;
    for (const tEntry& entry : old)
        if (entry.Record != 0) Place(entry);
}
