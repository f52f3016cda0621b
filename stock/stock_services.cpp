/*
 * Calls go through one plain pointer to the installed services, or to a static base object whose
 * StockCard only shows a message; an installed object must outlive its use here.
 */
#include "stock/stock_services.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {
void NotAvailable(const std::string& what) { Messages().ShowMessage(what + " není k dispozici"_cp); }

tStockServices gStandIns;
tStockServices* gStockServicesInstalled = nullptr;
}  // namespace

void tStockServices::StockCard(const tStockItem&) { NotAvailable("Skladová karta"_cp); }

void SetStockServices(tStockServices* services) { gStockServicesInstalled = services; }
tStockServices& StockServices() { return gStockServicesInstalled ? *gStockServicesInstalled : gStandIns; }
