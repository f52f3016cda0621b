#pragma once
// Checks and corrections driven by printed reports and item archives: the turnover summary
// (sk41.txt), the stock cards (sk42.txt) and the item listing (sk50.txt) compared amount by
// amount, the items corrected by the difference lines of the closing report, and the item
// archive of an old closing compared with the item file, its missing items restored.
#include "stock/stock_item.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TfSOS;

// The amount lines of a report text, each with the item (and warehouse) it belongs to.
enum class tReportLayout { TurnoverSummary, StockCards, ItemListing };
struct tReportAmount {
    std::string Warehouse, ItemNo;
    double Amount = 0;
};
std::vector<tReportAmount> ReportAmounts(const std::vector<std::string>& lines, tReportLayout layout);

// The lines of the error file: for every outer amount, the first inner amount of the same item
// (with the warehouse: of the same warehouse and item) compared exactly. progress gets the item
// number of each outer amount.
std::vector<std::string> ReportDifferenceLines(const std::vector<tReportAmount>& outer,
                                               const std::vector<tReportAmount>& inner, bool byWarehouse,
                                               const std::function<void(const std::string&)>& progress);

// bSrovnej: "sk41" + the closing number of sk02.dta + ".txt" ("sk41   .txt" without one).
std::string ClosingReportFile();
struct tClosingDifference {
    std::string Warehouse, ItemNo;
    double Quantity = 0, Value = 0;
};
// The difference lines with a quantity or value difference, with their warehouse and item.
std::vector<tClosingDifference> ClosingDifferences(const std::vector<std::string>& lines);
// Each found item's value and quantity lowered by its differences; the items corrected.
int ApplyClosingDifferences(const std::string& itemFile, const std::vector<tClosingDifference>& differences);

// bkontrCen: the report "SK3" lines and the archive records (from 1) to restore: the archived
// items missing in the item file with a quantity.
struct tArchiveCheck {
    std::vector<std::string> Lines;
    std::vector<int32_t> Restore;
};
tArchiveCheck CompareArchive(const std::vector<tStockItem>& archive, const std::vector<tStockItem>& items);
// The archived records appended whole to the item file, the append counter SK03 raised for
// each. False, with the message in error, for more than 1000 (nothing is then appended).
bool RestoreArchivedItems(const std::string& itemFile, const std::vector<tStockItem>& archive,
                          const std::vector<int32_t>& records, std::string& error);

void bFermiloObrClick(TfSOS& window);
void bFermiloPolObrClick(TfSOS& window);
void Button15Click(TfSOS& window);
void bSrovnejClick(TfSOS& window);
void bkontrCenClick(TfSOS& window);
