#pragma once
// Item fields and price lists taken over from the files customers delivered, as plain work on
// the records; the click handlers read and write the files under the toolbox's guard.
#include "stock/price_list.h"
#include "stock/stock_item.h"

#include <optional>
#include <string>
#include <vector>

// The column line of tavn.csv ("CENIK"; the list number, then the columns of warehouse, item
// and price as letters, "A" field 1) and the data lines after it.
struct tTavnierFile {
    bool HasColumns = false;
    std::string ListNo;           // as delivered
    int WarehouseColumn = 0;      // read but not used: every row is warehouse 00083's
    int ItemColumn = 0, PriceColumn = 0;
    std::string Path;             // of the file read
    struct tLine {
        std::string ItemNo;       // nine digits; zeros on a line whose figures are all 0
        double Price = 0;         // the price column
        std::optional<double> Next;  // the column right of it; none when it holds no figure
        bool NextMissing = false;    // the line ends at the price column
        int Number = 0;           // of the line in the file, from 1
    };
    std::vector<tLine> Lines;
};
// Lines before the column line are not data; empty lines are skipped. The I/O error of the file is
// raised; a column line without three column letters, a data line short of the columns it names,
// a price that is no figure, an item number the item register would not keep (none at all only
// on a line whose figures are 0), or a line that cannot be read as written, refuses the file
// (tDeliveryRefused, toolbox_kit.h).
tTavnierFile ReadTavnierFile(const std::string& path);

// Minimum := the number right of the price and maximum := the price, for the first item of
// warehouse 00083 with the line's number, when that number is not 0. The items changed; a
// minimum that is missing or no figure refuses the file (tDeliveryRefused) before any is changed.
int SetTavnierLimits(std::vector<tStockItem>& items, const tTavnierFile& file);
// A price list of warehouse 00083 from the lines with a price, in their order.
std::vector<tPriceListRow> TavnierPriceRows(const tTavnierFile& file);

// Name 2 := "FR: " + the name (padded to 30) for the items of warehouse 30093 that the lines of
// PolFranc.csv (number; name) name, after its heading. The I/O error of the file is raised; a line
// without both fields, with an item number the item register would not keep or with a name longer
// than 26 refuses the file (tDeliveryRefused) before any item is changed. The items changed.
int SetFrenchNames(std::vector<tStockItem>& items, const std::string& csvPath);

// For every item in file order, the first of the list's rows of its number, copied for the
// item's warehouse: the rows to append to the list.
std::vector<tPriceListRow> RowsForEveryWarehouse(const std::vector<tPriceListRow>& rows, const std::vector<tStockItem>& items);
// The rows of warehouse 30093, in their order.
std::vector<tPriceListRow> RowsOf30093(const std::vector<tPriceListRow>& rows);
