#pragma once
// The stock listings over gListingItemFile: SK50 grouped by warehouse (and its variant with the
// designation beside the name), and SK50A by item number across the warehouses. The transfer of
// a branch's stock to the central office reads SK50.TXT back by column ("Sklad:" in 1-6, the
// warehouse in 8-12, the value in 70-84 with its point in 81), so the item line keeps every
// picture's width.
void PrintStockListing();
void PrintDesignationStockListing();
void PrintStockListingByItem();
