/*
 * Quantities are folded into a small vector by a linear scan over normalised unit names, and the
 * two factories choose what a full table does.
 */
#include "stockreports/unit_recap.h"

#include "runtime/czech_text.h"
#include "runtime/exact_sums.h"
#include "runtime/text_format.h"

tUnitRecap tUnitRecap::CountSheet() { return tUnitRecap(50, true, true); }

tUnitRecap tUnitRecap::ClosingSheet() { return tUnitRecap(20, false, false); }

void tUnitRecap::Add(const std::string& unit, double quantity) {
    std::string key = UpperCz(StripKey ? StripAccents(unit) : unit);
    // Runs before the scan, so the total keeps amounts that a replaced entry loses.
    Grand = AddedExactly(Grand, quantity);
    for (tEntry& entry : Table)
        if (entry.Unit == key) {
            entry.Sum = AddedExactly(entry.Sum, quantity);
            return;
        }
    if (Table.size() < Capacity) {
        Table.push_back({key, AtTenThousandths(quantity)});
    } else if (ReplaceLast) {
        Table.back() = {key, AtTenThousandths(quantity)};
    } else {
        // The old name's next quantity counts as new again.
        Table.back().Unit = key;
        Table.back().Sum = AddedExactly(Table.back().Sum, quantity);
    }
}
