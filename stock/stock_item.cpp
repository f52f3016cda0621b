/*
 * Builds an empty stock item whose text fields are filled to their full width with blanks or
 * zeros, so a new record compares equal to padded text.
 */
#include "stock/stock_item.h"

namespace {
template <std::size_t N>
CStr<N> Blanks() {
    return CStr<N>(std::string(N, ' '));
}
}  // namespace

tStockItem BlankStockItem(bool cashBookKey) {
    tStockItem item;
    item.Warehouse.Set("00000");
    item.ItemNo.Set("000000000");
    item.Name1 = Blanks<20>();
    item.Nomenclature = Blanks<9>();
    item.Unit = Blanks<4>();
    item.VatRateNo.Set("00");
    item.Designation = Blanks<15>();
    item.LastReceipt = Blanks<6>();
    item.LastIssue = Blanks<6>();
    item.Name2 = Blanks<30>();
    item.BarCode = Blanks<16>();
    item.Group = Blanks<3>();
    item.ExpiryDays = Blanks<3>();
    // The cash book variant leaves the account blank instead of six zeros; the other fields are
    // the same.
    item.RevenueAccount.Set(cashBookKey ? "      " : "000000");
    item.RevenueCentre.Set("00000");
    item.MovedFlag.Set(" ");
    item.Spare = Blanks<5>();
    return item;
}
