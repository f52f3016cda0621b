#pragma once
// The receipts or issues of the selected documents summed by a part of the job order (SK17,
// with the material limits of the contracts for issues) or by a part of the items' designation
// (SK17O, restricted to the selected items, with the sales-price variant). The argument: the
// kind letter ("P" receipts, any other issues), then the closing NNN of a past closing and the
// first closing FFF of a range.
#include <string>
#include <utility>
#include <vector>

void PrintOverviewByOrder(const std::string& param);
void PrintOverviewByDesignation(const std::string& param);

// The material limits of zakmuv.dta summed by the contracts' masked keys (the first ten
// characters of the contract number, positions position .. position + count - 1 kept), each key
// once, sorted by key; each sum is added up in the order of the file.
using tContractLimits = std::vector<std::pair<std::string, double>>;
tContractLimits ContractLimitsByKey(int position, int count);
// The summed limit of a key; 0 when no contract has it.
double LimitOf(const tContractLimits& limits, const std::string& key);

// The launchers of the document overviews menu.
void RunIssuesByOrder();
void RunReceiptsByOrder();
void RunIssuesByDesignation();
void RunReceiptsByDesignation();
