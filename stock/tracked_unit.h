#pragma once
// The tracked unit: quantity reports of items of different groups can be converted into one
// unit that the user follows across groups. It is kept in master.job as SLMJ1 (characters 1 to
// 8) and SLMJ2 (9 and 10), entered upper-cased without accents; an item's factor comes from
// the units 1 to 6 of its group.
#include "runtime/locks.h"
#include "stock/stock_groups.h"

#include <memory>
#include <string>
#include <vector>

// The answer as it is stored: cut to 10, without accents, upper-cased, and without leading
// blanks unless it is all blank.
std::string NormalizeTrackedUnit(const std::string& answer);
// SLMJ1 padded to 8 and SLMJ2 padded to 2.
std::string StoredTrackedUnit();
void StoreTrackedUnit(const std::string& unit);
// When dlskup.dta holds groups: "Přejete si provést přepočet na zvolenou měrnou jednotku", then
// the unit proposed from master.job, edited and stored. False when the report is not to
// convert; unit then is ''.
bool AskTrackedUnit(std::string& unit);

// The factor of the first of units 1 to 6 of the group that equals the unit upper-cased (not
// stripped of accents) with a factor above 0.000009; 0 when none does.
double GroupUnitFactor(const tStockGroup& group, const std::string& unit);
// quantity / factor when the factor's magnitude is above 0.00001, else the quantity as it is.
double ToTrackedUnit(double quantity, double factor);
bool Converts(double factor);

// dlskup.dta read once for a whole report, under a shared lock held while the object lives.
class tTrackedUnitFactors {
public:
    explicit tTrackedUnitFactors(std::string unit);
    // The factor of an item's group: 0 for three blanks, a missing group, or no matching unit.
    double FactorOf(const std::string& groupCode) const;

private:
    std::string Unit;
    std::unique_ptr<tFileLock> Lock;
    std::vector<tStockGroup> Groups;
};
