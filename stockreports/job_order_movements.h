#pragma once
// The movements by job order (report "SK18", the same name as the overview by movement kind):
// the received and issued quantities of the selected items per job key (the job order's 5th
// character and its first four), warehouse and item. The argument: the closing NNN of a past
// closing and the first closing FFF of a range; it heads the report only.
#include <string>

void PrintMovementsByJobOrder(const std::string& param);

// The launcher of the document overviews menu: the item selection first, then the documents.
void RunMovementOverviewByOrder();
