#pragma once
// SK18 by movement kind: the receipts, issues and revaluations of the selected items grouped by
// class (the kind's first character), movement kind, warehouse and item, each class summed on
// its own. The argument: the closing NNN of a past closing and the first closing FFF of a range.
#include <string>

void PrintMovementKindOverview(const std::string& param);

// The launcher of the document overviews menu: the item selection first, then the documents.
void RunMovementKindOverview();
