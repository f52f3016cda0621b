#pragma once
// The receipts or issues of the selected documents summed by a part of the job order (SK17,
// with the material limits of the contracts for issues) or by a part of the items' designation
// (SK17O, restricted to the selected items, with the sales-price variant). The argument: the
// kind letter ("P" receipts, any other issues), then the closing NNN of a past closing and the
// first closing FFF of a range.
#include <map>
#include <string>

void PrintOverviewByOrder(const std::string& param);
void PrintOverviewByDesignation(const std::string& param);

// The material limits of zakmuv.dta summed by the contracts' masked keys (the first ten
// characters of the contract number, positions position .. position + count - 1 kept).
std::map<std::string, double> ContractLimitsByKey(int position, int count);

// The launchers of the document overviews menu.
void RunIssuesByOrder();
void RunReceiptsByOrder();
void RunIssuesByDesignation();
void RunReceiptsByDesignation();
