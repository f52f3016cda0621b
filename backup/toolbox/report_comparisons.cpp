/*
 * Reads amounts out of fixed-column report texts, compares two such lists, and corrects or
 * completes the item file. The parsers walk the lines in order and remember the last warehouse and
 * item heading, so a line without its own item number takes the one above it. ClosingDifferences
 * feeds ApplyClosingDifferences, and CompareArchive gives the record numbers that
 * RestoreArchivedItems appends. Both functions that change the item file read it whole and replace
 * it whole, so the caller must hold its lock until they return.
 */
#include "backup/toolbox/report_comparisons.h"

#include "backup/toolbox/repair_constants.h"
#include "backup/toolbox/repair_files.h"
#include "framework/data_file.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <unordered_map>

namespace {

// The literal goes through _cp because LinePart counts bytes: in UTF-8 these five characters take
// seven bytes and could not equal a five-byte cut.
bool IsHeadingColumn(const std::string& line) { return LinePart(line, 1, 5) == " Čís."_cp; }

std::string KeyOf(const tReportAmount& amount, bool byWarehouse) {
    // The zero byte keeps the parts apart: warehouse 1 with item 23 and warehouse 12 with item 3
    // would otherwise share the key 123.
    return byWarehouse ? amount.Warehouse + '\0' + amount.ItemNo : amount.ItemNo;
}

}  // namespace

std::vector<tReportAmount> ReportAmounts(const std::vector<std::string>& lines, tReportLayout layout) {
    std::vector<tReportAmount> amounts;
    tReportAmount current;
    for (const std::string& line : lines) {
        // The turnover summary is read without warehouses, so its amounts carry an empty Warehouse
        // and suit comparison by item number alone.
        if (layout != tReportLayout::TurnoverSummary && LinePart(line, 1, 6) == "Sklad:") {
            current.Warehouse = LinePart(line, 8, 5);
            continue;
        }
        switch (layout) {
        case tReportLayout::TurnoverSummary:
            // Asterisks from column 63 mark an item line, whose number stays current for the
            // amount lines below; a point in column 127, inside the cut of columns 117 to 131,
            // marks an amount.
            if (LinePart(line, 63, 5) == "*****" && !IsHeadingColumn(line)) current.ItemNo = LinePart(line, 1, 9);
            else if (LinePart(line, 127, 1) == ".") amounts.push_back({current.Warehouse, current.ItemNo, StrToReal(LinePart(line, 117, 15))});
            break;
        case tReportLayout::StockCards:
            if (LinePart(line, 62, 5) == "*****" && !IsHeadingColumn(line)) current.ItemNo = LinePart(line, 1, 9);
            else if (LinePart(line, 100, 1) == ".") amounts.push_back({current.Warehouse, current.ItemNo, StrToReal(LinePart(line, 117, 14))});
            break;
        case tReportLayout::ItemListing:
            // Item number and amount share one line here, so current.ItemNo is not used.
            if (LinePart(line, 81, 1) == ".")
                amounts.push_back({current.Warehouse, LinePart(line, 1, 9), StrToReal(LinePart(line, 70, 15))});
            break;
        }
    }
    return amounts;
}

std::vector<std::string> ReportDifferenceLines(const std::vector<tReportAmount>& outer,
                                               const std::vector<tReportAmount>& inner, bool byWarehouse,
                                               const std::function<void(const std::string&)>& progress) {
    std::unordered_map<std::string, double> firstOfKey;
    // try_emplace ignores a key already present: with inner amounts 5 and 7 for one item, each
    // outer amount is compared with 5.
    for (const tReportAmount& amount : inner) firstOfKey.try_emplace(KeyOf(amount, byWarehouse), amount.Amount);
    std::vector<std::string> lines;
    for (const tReportAmount& amount : outer) {
        if (progress) progress(amount.ItemNo);
        auto found = firstOfKey.find(KeyOf(amount, byWarehouse));
        if (found == firstOfKey.end()) {
            lines.push_back(amount.ItemNo + " Nenasla se polozka " + FormatPic("#########.##", amount.Amount));
        } else if (found->second != amount.Amount) {
            if (!byWarehouse) lines.push_back(amount.ItemNo + " nesedi castka");
            else
                lines.push_back(amount.Warehouse + " " + amount.ItemNo + " nesedi castka" +
                                FormatPic(" ### ### ###.##-", amount.Amount) + FormatPic(" ### ### ###.##-", found->second));
        }
    }
    return lines;
}

std::string ClosingReportFile() {
    std::string number = "   ";
    std::string bytes;
    // An unreadable file or one under 100 bytes keeps the three spaces instead of raising an
    // error; the length check also covers the read at offset 39.
    if (ReadWholeFile(DataPath(kWarehouseStateFile), bytes) == 0 && bytes.size() >= 100)
        number = GetCountedString(bytes.data() + 39, 3);
    return "sk41" + number + ".txt";
}

std::vector<tClosingDifference> ClosingDifferences(const std::vector<std::string>& lines) {
    std::vector<tClosingDifference> differences;
    std::string warehouse, itemNo;
    for (const std::string& line : lines) {
        if (line.find("Sklad") != std::string::npos) {
            warehouse = LinePart(line, 8, 5);
        } else if (line.find("*****") == 61) {
            // The 61 in the test counts from 0 and means column 62, as in the StockCards layout.
            itemNo = LinePart(line, 1, 9);
        } else if (line.find("Rozd.") != std::string::npos) {
            double quantity = StrToReal(LinePart(line, 6, 11)), value = StrToReal(LinePart(line, 17, 13));
            if (quantity != 0 || value != 0) differences.push_back({warehouse, itemNo, quantity, value});
        }
    }
    return differences;
}

int ApplyClosingDifferences(const std::string& itemFile, const std::vector<tClosingDifference>& differences) {
    std::vector<tStockItem> items = ReadRecordFile<tStockItem>(itemFile);
    tItemKeyIndex index = ItemIndexOf(items);
    int corrected = 0;
    for (const tClosingDifference& difference : differences) {
        // The index stays valid through the loop, as only Value and Quantity change; several
        // differences of one item add up.
        int32_t found = index.Find(difference.Warehouse, difference.ItemNo);
        if (found == 0) continue;
        tStockItem& item = items[found - 1];
        // A negative difference raises the balance: a quantity of 10 with a difference of -2
        // becomes 12.
        item.Value = item.Value - difference.Value;
        item.Quantity = item.Quantity - difference.Quantity;
        ++corrected;
    }
    if (corrected > 0) ReplaceRecordFile(itemFile, items);
    return corrected;
}

tArchiveCheck CompareArchive(const std::vector<tStockItem>& archive, const std::vector<tStockItem>& items) {
    const char* picture = "### ### ###.##";
    tItemKeyIndex index = ItemIndexOf(items);
    tArchiveCheck check;
    double total = 0;
    for (std::size_t a = 0; a < archive.size(); ++a) {
        const tStockItem& old = archive[a];
        std::string start = "Polozka " + old.Warehouse.Get() + " " + old.ItemNo.Get();
        int32_t found = index.Find(old.Warehouse.Get(), old.ItemNo.Get());
        if (found == 0) {
            check.Lines.push_back(start + FormatPic(picture, old.Quantity) + FormatPic(picture, old.Price) + " neni");
            // A missing item with 3 pieces at 10.00 adds 30.00 to the total; one with no quantity
            // is listed but adds nothing and is not restored.
            total += old.Price * old.Quantity;
            if (old.Quantity != 0.0) check.Restore.push_back(static_cast<int32_t>(a + 1));
        } else if (double(old.Price) != double(items[found - 1].Price)) {
            check.Lines.push_back(start + FormatPic(picture, old.Price) + FormatPic(picture, items[found - 1].Price));
        }
    }
    check.Lines.push_back(FormatPic(picture, total));
    return check;
}

bool RestoreArchivedItems(const std::string& itemFile, const std::vector<tStockItem>& archive,
                          const std::vector<int32_t>& records, std::string& error) {
    // Checked before anything is read, so a list over the limit is refused whole rather than cut.
    if (records.size() > static_cast<std::size_t>(kRestoreLimit)) {
        error = "Chybí "_cp + std::to_string(records.size()) + " položek se stavem, doplnit lze nejvýš "_cp +
                std::to_string(kRestoreLimit) + " - nic se nedoplnilo"_cp;
        return false;
    }
    if (records.empty()) return true;
    std::vector<tStockItem> items = ReadRecordFile<tStockItem>(itemFile);
    // A record number outside the archive makes at throw here, before the counter or the file is
    // touched.
    for (int32_t record : records) items.push_back(archive.at(static_cast<std::size_t>(record - 1)));
    // The counter first: a crash after it leaves a count too high, which costs a longer search;
    // one too low would hide the appended items from the halving search.
    for (std::size_t i = 0; i < records.size(); ++i) RaiseAppendCounter("SK03");
    ReplaceRecordFile(itemFile, items);
    return true;
}
