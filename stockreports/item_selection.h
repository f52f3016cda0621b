#pragma once
// The item selection: each user keeps 40 rows of criteria in skvk<user>.dta, edits them in the
// window TfSKVK, and closing the window picks the items of a source item file that pass them
// (and, when asked, value bounds) into =sk03v.wrk, in one of six orders. The listings, the stock
// cards of selected items, the overviews, the price lists and the production planning call it.
//
// =sk03v.wrk is shared by all of them; only the listings' own selections ("$1010", and "$0610"
// of SK50A) point gListingItemFile at it. Every other evaluation that rewrites it first sends the
// listings back to the period's item file (ForgetListingSelection), so no listing prints another
// routine's selection as the user's.
#include "runtime/codecs.h"
#include "stock/stock_item.h"
#include "stockreports/criteria_rows.h"
#include "stockreports/criteria_window.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tItemCriteria {            // one criteria row of skvkNN.dta, 105 bytes
    CStr<5>   Warehouse;          // wildcard columns: "*" any character, all "*" no restriction
    CStr<9>   ItemNo;
    CStr<9>   Nomenclature;
    CStr<4>   Unit;               // text columns: blanks no restriction
    CStr<2>   VatRateNo;
    CStr<15>  Designation;
    CStr<3>   Group;
    CStr<6>   RevenueAccount;
    CStr<5>   RevenueCentre;
    CStr<16>  BarCode;
    CStr<20>  Name;
};
#pragma pack(pop)
static_assert(sizeof(tItemCriteria) == 105);
static_assert(offsetof(tItemCriteria, ItemNo) == 6);
static_assert(offsetof(tItemCriteria, Nomenclature) == 16);
static_assert(offsetof(tItemCriteria, Unit) == 26);
static_assert(offsetof(tItemCriteria, VatRateNo) == 31);
static_assert(offsetof(tItemCriteria, Designation) == 34);
static_assert(offsetof(tItemCriteria, Group) == 50);
static_assert(offsetof(tItemCriteria, RevenueAccount) == 54);
static_assert(offsetof(tItemCriteria, RevenueCentre) == 61);
static_assert(offsetof(tItemCriteria, BarCode) == 67);
static_assert(offsetof(tItemCriteria, Name) == 84);

// The eleven columns in record order.
const std::vector<tCriterionColumn>& ItemCriteriaColumns();

// Lower and upper bound (inclusive) of the five figures an item is tested on.
struct tItemBounds {
    double PriceFrom = 0, PriceTo = 9'999'999;
    double Sales1From = 0, Sales1To = 9'999'999;
    double Sales2From = 0, Sales2To = 9'999'999;
    double ValueFrom = -99'999'999, ValueTo = 99'999'999;
    double QuantityFrom = -99'999'999, QuantityTo = 99'999'999;
    bool Contain(const tStockItem& item) const;
};

// The sort key of an item in order '1'..'6' (at most 30 characters). Order 5 sorts quantities
// as text: negative ones, most negative first, before the others in ascending order.
std::string ItemSelectionKey(const tStockItem& item, char order, const tDesignationPart& part);

class TfSKVK : public tCriteriaWindow {
public:
    TfSKVK();
    tItemCriteria Record{}, Shown{};

    // Creates the criteria file when it is missing or empty, takes the five flags (below) and
    // opens the window on the file; the caller shows it or not and then calls CloseList, which
    // runs the selection. Flags: 1 "$" or " " tell "nothing found"; 2 "1" asks the bounds and
    // the zero-quantity question; 3 the order, "0" to ask it; 4 "1" tests criteria and bounds;
    // 5 "1" copies the sort-index files of sk03.dta beside the result.
    void PrepareItemSelection(const std::string& sourceFile, const std::string& flags);
    // Compacts the criteria and writes them back; unless only compacting, asks what the flags
    // ask and writes the chosen items into =sk03v.wrk.
    void EvaluateItemSelection(bool compactOnly);
    // The item against the compacted criteria.
    bool MatchItemCriteria(const tStockItem& item) const;

    // The state of the last evaluation.
    char Order = '1';
    tItemBounds Bounds;
    bool IncludeZeroQuantity = true;
    tDesignationPart DesignationPart;
    int Selected = 0;  // items that passed, before the zero-quantity rule
    int Written = 0;   // items written to =sk03v.wrk

private:
    std::string SourceFile, Flags;
    std::vector<std::string> Criteria;  // the compacted rows
    std::vector<std::vector<std::string>> ColumnTests;  // per column its values; empty passes

    void Evaluate(bool compactOnly) override { EvaluateItemSelection(compactOnly); }
    void AskBounds();
    bool SourceInKeyOrder() const;
    int RunSelection();
    void CopySortIndexes();
};

TfSKVK& fSKVK();

// The criteria file of the user.
std::string CriteriaFileName();

// The listings' selection over the period's item file under the shared store lock; on success
// gListingItemFile names =sk03v.wrk.
void SelectItemsForListings();

// The real selection behind the price lists' interface (stock/item_selection.h).
void InstallItemSelection();
