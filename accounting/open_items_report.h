#pragma once
// Report SA03 "SALDOKONTO NEPÁRY": open items line by line with the open-item account first,
// the side of the entry it stands on, and the total of their amounts.
#include "accounting/open_items.h"

#include <string>
#include <vector>

// period: the accounting year and period for the heading.
void PrintOpenItems(const std::vector<OpenItem>& items, const std::string& period);
