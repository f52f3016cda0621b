#pragma once
// The overviews by cost centre over the document selection's =sk01.wrk: SK16 lists receipts or
// issues by cost centre, warehouse and item; SK16PV receipts and issues side by side. The
// argument: the kind letter ("P" receipts; SK16PV ignores it), then the closing NNN of a past
// closing and the first closing FFF of a range.
//
// SK16's item totals of receipts in a tracked unit can go to another program of the suite
// through skexc<user>.wrk; the shell installs how that program is started.
#include "stockreports/document_line.h"

#include <functional>
#include <string>

void PrintCostCentreOverview(const std::string& param);
void PrintCostCentreReceiptsIssues(const std::string& param);

// Starts the suite's program that takes the receipt sums and waits for its end. Until one is
// installed the call tells the user that the function is not available.
using tReceiptTransfer = std::function<void()>;
void SetReceiptTransfer(tReceiptTransfer transfer);
std::string ReceiptSumFile();  // skexc<user>.wrk

// The launchers of the document overviews menu.
void RunIssuesByCostCentre();
void RunReceiptsByCostCentre();
void RunReceiptsIssuesByCostCentre();
