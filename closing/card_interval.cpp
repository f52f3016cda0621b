/*
 * Places a stock-card entry before, within or after a date interval, and undoes single movements
 * in an item's quantity and value.
 */
#include "closing/card_interval.h"

#include "runtime/dates.h"

tIntervalPlace tCardInterval::Place(const tStockCardEntry& entry) const {
    if (From.empty()) return tIntervalPlace::Within;
    // With the year first, text order is date order: "310124" becomes "240131".
    std::string date = SwapDate6(entry.DocDate.Get());
    if (date < From) return tIntervalPlace::Before;
    return date > To ? tIntervalPlace::After : tIntervalPlace::Within;
}

void tLaterMovements::TakeBack(char kind, double quantity, double amount) {
    if (kind == '1') Quantity -= quantity, Value -= amount;
    if (kind == '2') Quantity += quantity, Value += amount;
    if (kind == '3') Value += amount;  // a revaluation lowered the value by its amount
}
