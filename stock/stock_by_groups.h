#pragma once
// "Stav zásob": the stock quantities of a set of items by item group, a subtotal per group and
// a grand total, with one line per item when asked. The item registers run it on the items of
// the groups of the marked items (sklad.wrk). Quantities of different units add up as plain
// numbers. Its window only shows the progress while the items go into the sort.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "runtime/codecs.h"
#include "stock/stock_item.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tGroupSortRecord {         // 234 bytes
    tStockItem Item;
    CStr<17>  Key;                // group + warehouse + item number
};
#pragma pack(pop)
static_assert(sizeof(tGroupSortRecord) == 234);
static_assert(offsetof(tGroupSortRecord, Key) == 216);

class TfVortaSkup : public tForm {
public:
    TfVortaSkup();
    tProgressBar BarSrt{this, "BarSrt"};
    tLabel LabSrt{this, "LabSrt"};
};

TfVortaSkup& fVortaSkup();

// The report on an item file (216-byte items), written as "Ravoro" and shown.
void RunStockByGroupReport(TfVortaSkup& window, const std::string& itemFile);
// The item registers' "Stav skupin pro výrobu": the report on =sklad.wrk in its own window.
void StockOfGroups();
