/*
 * Turns delivered CSV lines into stock limits, item names and price rows, and copies or filters
 * the rows of price lists. A CSV file is read to its end before any item changes, and a bad line
 * ends the reading by an exception. Items are then found through a map from warehouse and item
 * number together to the first record of that key. Nothing is stored here: the callers write the
 * changed items and the rows returned.
 */
#include "backup/toolbox/price_list_takeovers.h"

#include "backup/toolbox/toolbox_kit.h"
#include "platform/codepage.h"
#include "runtime/import_fields.h"
#include "runtime/import_reading.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"

#include <unordered_map>

namespace {

// Handed out by reference for a field outside the range, so it must outlive every call. As a
// column letter it gives 0.
const std::string kPriceListTakeoversUnreached = "***";

// The field that a column letter names: "A" field 1; 0 for anything else.
int ColumnOf(const std::string& field) {
    std::string letters = RemoveSpaces(field);
    if (letters.empty()) return 0;
    // Only the first letter counts: "c" gives 3 and "AB" gives 1.
    char letter = letters[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
}

const std::string& Field(const tFormSoub& csv, int n) {
    return n >= 1 && n <= kCsvFields ? csv.Fields[static_cast<std::size_t>(n)] : kPriceListTakeoversUnreached;
}

// Tells whether the line really has the column, which the text from Field alone does not show.
bool Reaches(const tFormSoub& csv, int n) { return n >= 1 && n <= csv.FieldIndex; }

// The record number (from 0) of the first item of each key.
std::unordered_map<std::string, std::size_t> FirstOfKeys(const std::vector<tStockItem>& items) {
    std::unordered_map<std::string, std::size_t> first;
    first.reserve(items.size());
    // A later item with the same key does not replace the first one.
    for (std::size_t n = 0; n < items.size(); ++n) first.try_emplace(StockKey(&items[n]), n);
    return first;
}

// Every line of a CSV file that holds anything but blanks and separators, the heading included,
// with its place; its figures read through figures when given.
template <class Work>
void EachCsvLine(const std::string& path, Work work, tFileFigures* figures = nullptr) {
    tFormSoub csv;
    OpenCsv(csv, path);
    tDeliveredLine line{path, 0, figures};
    while (!csv.Eof) {
        ReadCsvLine(csv);
        // Counted before blank lines are dropped, so a refusal names the line's true place in the
        // file.
        ++line.Number;
        if (!csv.LineFault.empty()) line.Refuse(csv.LineFault);
        if (!BlankCsvLine(csv)) work(csv, line);
    }
    CloseCsv(csv);
}

tTavnierFile TavnierLines(const std::string& path, tFileFigures& figures) {
    tTavnierFile file;
    file.Path = path;
    EachCsvLine(path, [&](const tFormSoub& csv, const tDeliveredLine& line) {
        if (!file.HasColumns) {
            // Lines above the column line are skipped. Fields CENIK, 7, A, C, E mean list 7,
            // warehouse in column 1, item in column 3 and price in column 5.
            if (Field(csv, 1) != "CENIK") return;
            file.HasColumns = true;
            file.ListNo = Field(csv, 2);
            file.WarehouseColumn = ColumnOf(Field(csv, 3));
            file.ItemColumn = ColumnOf(Field(csv, 4));
            file.PriceColumn = ColumnOf(Field(csv, 5));
            if (!file.WarehouseColumn || !file.ItemColumn || !file.PriceColumn) line.Refuse("chybné písmeno sloupce"_cp);
            return;
        }
        // A line of another separator is one field: refused rather than read as empty columns.
        if (!Reaches(csv, std::max({file.WarehouseColumn, file.ItemColumn, file.PriceColumn}))) line.Refuse(MissingFieldsText());
        double price = line.Figure(Field(csv, file.PriceColumn), BadPriceText());
        // The column after the price is needed for the limits but not for the price rows, so its
        // absence is noted here and left to the limits to refuse.
        const bool nextReached = Reaches(csv, file.PriceColumn + 1);
        std::optional<double> next = nextReached ? figures.Read(Field(csv, file.PriceColumn + 1), line.Number) : std::nullopt;
        if (!figures.Contradiction().empty()) line.Refuse(figures.Contradiction());
        // A line that names no item carries nothing as long as its figures are 0.
        const std::string& itemField = Field(csv, file.ItemColumn);
        std::optional<std::string> item = ImportItemNumber(itemField);
        // Without a usable number the line passes only if its field names no item and its figures
        // are 0. It is kept under nine zeros, and its zero figures keep it out of both take-overs.
        if (!item && (!NamesNoItem(itemField) || price != 0 || (next && *next != 0))) line.Refuse(BadItemNumberText());
        file.Lines.push_back({item.value_or(std::string(9, '0')), price, next, !nextReached, line.Number});
    }, &figures);
    return file;
}

}  // namespace

tTavnierFile ReadTavnierFile(const std::string& path) {
    // Each call starts from an empty result, so nothing carries over from an earlier reading.
    return ReadFiguresOneWay([&](tFileFigures& figures) { return TavnierLines(path, figures); });
}

int SetTavnierLimits(std::vector<tStockItem>& items, const tTavnierFile& file) {
    // All lines are checked before the first item changes, and after this pass each line has a
    // second figure to use.
    for (const tTavnierFile::tLine& line : file.Lines) {
        if (line.NextMissing) tDeliveredLine{file.Path, line.Number}.Refuse(MissingFieldsText());
        if (!line.Next) tDeliveredLine{file.Path, line.Number}.Refuse(BadQuantityText());
    }
    const auto first = FirstOfKeys(items);
    int changed = 0;
    for (const tTavnierFile::tLine& line : file.Lines) {
        // A 0 leaves the item's present limits alone.
        if (*line.Next == 0) continue;
        auto found = first.find("00083" + line.ItemNo);
        if (found == first.end()) continue;
        tStockItem& item = items[found->second];
        // The figure after the price column is the minimum and the price column itself the
        // maximum: 40 followed by 10 gives limits 10 to 40. A later line for the same item
        // overwrites them and is counted again.
        item.MinQuantity = *line.Next;
        item.MaxQuantity = line.Price;
        ++changed;
    }
    return changed;
}

std::vector<tPriceListRow> TavnierPriceRows(const tTavnierFile& file) {
    std::vector<tPriceListRow> rows;
    for (const tTavnierFile::tLine& line : file.Lines)
        if (line.Price != 0) rows.push_back(PriceRow("00083", line.ItemNo, 0.0, line.Price));
    return rows;
}

int SetFrenchNames(std::vector<tStockItem>& items, const std::string& csvPath) {
    const auto first = FirstOfKeys(items);
    int changed = 0;
    bool heading = true;
    // Read whole before any item changes: a refused line leaves every name as it was.
    std::vector<std::pair<std::string, std::string>> names;
    EachCsvLine(csvPath, [&](const tFormSoub& csv, const tDeliveredLine& line) {
        // The first line that is not blank is taken as the heading, whatever it says.
        if (heading) {
            heading = false;
            return;
        }
        if (!Reaches(csv, 2)) line.Refuse(MissingFieldsText());
        std::optional<std::string> number = ImportItemNumber(Field(csv, 1));
        if (!number) line.Refuse(BadItemNumberText());
        std::string name = "FR: " + TrimRightBlanks(Field(csv, 2));
        // The prefix takes 4 of the 30 places, so a name of 26 characters just fits and one of 27
        // is refused.
        if (name.size() > 30) line.Refuse(FieldTooLongText(2, 30 - 4));
        // Blanks fill the rest, so every name is set at its full width.
        name.resize(30, ' ');
        names.emplace_back(*number, name);
    });
    for (const auto& [number, name] : names) {
        auto found = first.find("30093" + number);
        if (found == first.end()) continue;
        items[found->second].Name2.Set(name);
        ++changed;
    }
    return changed;
}

std::vector<tPriceListRow> RowsForEveryWarehouse(const std::vector<tPriceListRow>& rows, const std::vector<tStockItem>& items) {
    std::unordered_map<std::string, std::size_t> firstRow;
    // The first row of an item number serves as the pattern, whatever its warehouse.
    for (std::size_t n = 0; n < rows.size(); ++n) firstRow.try_emplace(rows[n].ItemNo.Get(), n);
    std::vector<tPriceListRow> added;
    for (const tStockItem& item : items) {
        auto found = firstRow.find(item.ItemNo.Get());
        if (found == firstRow.end()) continue;
        // Everything but the warehouse is copied. An item held in three warehouses gets three new
        // rows, in item-file order, even where the list already has a row for one of them.
        tPriceListRow row = rows[found->second];
        row.Warehouse = item.Warehouse;
        added.push_back(row);
    }
    return added;
}

std::vector<tPriceListRow> RowsOf30093(const std::vector<tPriceListRow>& rows) {
    // The rows keep their order, which the caller relies on when it limits the append counter.
    std::vector<tPriceListRow> kept;
    for (const tPriceListRow& row : rows)
        if (row.Warehouse.Get() == "30093") kept.push_back(row);
    return kept;
}
