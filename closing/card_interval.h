#pragma once
// A date interval within a period, over the period's stock-card entries (=sk04.wrk), and how
// an item's states at its ends come out of them. Documents come in any date order and the item
// file holds the states at the period's end: the state at the interval's end is the item file's
// with every movement dated after the interval taken back; the state at its start is that one
// with the interval's own movements taken back, so movements dated before the interval lie in
// both. The entries are built for the whole period, and the turnover summary of an interval
// and the interval's stock cards both count through this, so that they agree.
#include "closing/period_files.h"

#include <string>
#include <utility>

enum class tIntervalPlace { Before, Within, After };

class tCardInterval {
public:
    tCardInterval() = default;  // the whole period: every entry lies within
    // YYMMDD, both inclusive; both empty for the whole period.
    tCardInterval(std::string from, std::string to) : From(std::move(from)), To(std::move(to)) {}
    tIntervalPlace Place(const tStockCardEntry& entry) const;

private:
    std::string From, To;
};

// An item's movements dated after the interval, as they take the item file's state back to the
// state at the interval's end: added to the item file's quantity and value.
struct tLaterMovements {
    double Quantity = 0, Value = 0;
    // kind: the movement kind's first character; quantity: as the sums count it (below 0.001
    // counts as 0).
    void TakeBack(char kind, double quantity, double amount);
};
