#pragma once
// Quantities summed per unit of measure, in the order the units first appear, for the
// recapitulation that closes an inventory sheet. The table is small and fixed in size, as the
// sheets always printed it; the two sheets differ in how a unit's key is written and in what
// happens to a unit once the table is full.
#include "runtime/codecs.h"

#include <string>
#include <vector>

class tUnitRecap {
public:
    // The count sheets: 50 units keyed without accents in upper case; a new unit on a full
    // table takes the last entry's place, and that entry's sum is lost.
    static tUnitRecap CountSheet();
    // The closing sheets: 20 units keyed in upper case with their accents; a new unit on a full
    // table gives the last entry its name and is added into its sum.
    static tUnitRecap ClosingSheet();

    void Add(const std::string& unit, double quantity);

    // The sums are kept as exact decimals (runtime/exact_sums.h).
    struct tEntry {
        std::string Unit;
        double Sum = 0;
    };
    const std::vector<tEntry>& Entries() const { return Table; }
    double Total() const { return Grand; }  // every quantity added, whatever its unit

private:
    tUnitRecap(std::size_t capacity, bool stripAccents, bool replaceLast)
        : Capacity(capacity), StripKey(stripAccents), ReplaceLast(replaceLast) {}

    std::size_t Capacity;
    bool StripKey, ReplaceLast;
    std::vector<tEntry> Table;
    double Grand = 0;
};
