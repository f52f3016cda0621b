#pragma once
// New item files built from the files customers delivered, one layout a routine. The items are
// built in memory and take the place of sk03.dta only once every input was read, so a missing
// or broken input, or a full disk, leaves the old item file as it was. A quantity, price or value
// that is no figure the program can hold (ReadImportFigure) or that rounds to nothing, a date
// that does not exist, a line that cannot be read as written (import_reading.h), a line short of
// the fields its layout needs, a text longer than its field or an item number the item register
// would not keep (import_fields.h) refuses the build: tDeliveryRefused (toolbox_kit.h) names the
// file and the line. Empty lines are skipped.
#include "stock/stock_item.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Told the size of each CSV input as it is opened, then the bytes read after every line.
struct tBuildProgress {
    std::function<void(int64_t size)> Opened;
    std::function<void(int64_t read)> Read;
};

// "QRD": the data lines of each file (program paths) in turn, numbered from 1 in each; the
// revenue account of every item is given. The I/O error of an input is raised.
std::vector<tStockItem> ItemsFromQrdFiles(const std::vector<std::string>& files, const tStockItem& blank,
                                          const std::string& revenueAccount, const tBuildProgress& progress);
// "Import CSV": warehouse 00092, the delivered number shifted left by one digit and followed by
// the variant of the line (0 for the first line of a number, then 1, 2 ...); a delivered number
// of nine digits, whose first the shift would drop, is refused. An item number on more lines in a
// row than one digit can tell apart gives the refusal text and no items.
std::vector<tStockItem> ItemsFromVariantCsv(const std::string& file, const tStockItem& blank,
                                            const tBuildProgress& progress, std::optional<std::string>& refusal);
// The Sorfa layout: warehouse 00092, the delivered numbers.
std::vector<tStockItem> ItemsFromSorfaCsv(const std::string& file, const tStockItem& blank, const tBuildProgress& progress);
// The fixed columns of stav.txt: warehouse 00091, the lines with "." in column 54, numbered. A
// value that runs on into the blank between two columns is refused, not cut.
std::vector<tStockItem> ItemsFromStockText(const std::string& file, const tStockItem& blank);

// The items as the new content of the item file at path, and the file's append counter set to
// their number, as appending them one by one would have left it: nothing of the new file is in
// key order yet. 0 or the error number; on an error the file and the counter are unchanged.
int ReplaceItemFile(const std::string& path, const std::vector<tStockItem>& items);
