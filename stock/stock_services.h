#pragma once
// Functions of the item windows that later parts of the program build: the item groups (the
// group picker, the stock of groups for production, their sort), the reservations and the
// stock card. Until they install theirs, each call says that the function is not available,
// SortGroups does nothing and ReservedQuantity is 0.
#include <string>

struct tStockItem;

class tStockServices {
public:
    virtual ~tStockServices() = default;
    // Field 21 of the item editor: the group register positioned at code; a choice replaces it.
    virtual void PickGroup(std::string& code);
    // "Stav skupin pro výrobu" over the items of sklad.wrk in the current folder.
    virtual void StockOfGroups();
    virtual void SortGroups() {}
    virtual void OpenReservations(const std::string& fileName) { (void)fileName; }
    virtual void CloseReservations() {}
    virtual double ReservedQuantity(const std::string& warehouse, const std::string& itemNo) {
        (void)warehouse, (void)itemNo;
        return 0;
    }
    // F6: the reservations of the item.
    virtual void ShowReservations(const tStockItem& item);
    // F5: the stock card of the item.
    virtual void StockCard(const tStockItem& item);
};

// nullptr puts the stand-ins back. The caller keeps ownership.
void SetStockServices(tStockServices* services);
tStockServices& StockServices();
