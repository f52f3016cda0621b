#pragma once
// The stock card of an item (F5 of the item register) belongs to the period closing, which
// stands above the stock items. Until it installs its own, the call says that the function is
// not available.
#include <string>

struct tStockItem;

class tStockServices {
public:
    virtual ~tStockServices() = default;
    // F5: the stock card of the item.
    virtual void StockCard(const tStockItem& item);
};

// nullptr puts the stand-in back. The caller keeps ownership.
void SetStockServices(tStockServices* services);
tStockServices& StockServices();
