/*
 * Turns semicolon-separated text files into price lists, each file replacing one whole list. A
 * header line starting with CENIK gives the list number and the letters of the warehouse, item and
 * price columns, and the lines after it become price rows. Parsing finishes before the list is
 * locked and written, so a refused line leaves the old list as it was. Refusals travel as texts,
 * with an empty text meaning success. ImportCsvPriceLists goes through the data folder and deletes
 * each file it has imported, while ImportTavnierPriceList takes one file with a fixed warehouse
 * and leaves it in place.
 */
#include "stock/price_list_imports.h"

#include "framework/data_file.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/import_fields.h"
#include "runtime/import_reading.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/settings.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/price_list.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <vector>

namespace {
constexpr int kLineFields = 50;
constexpr const char* kNotReached = "*";

// One line of the file as the import reads it (import_reading.h); fields past the fiftieth are
// dropped.
struct tCsvLine {
    int Number = 0;
    int Count = 0;  // fields the line reached; the others read "*"
    std::vector<std::string> Fields;
    const std::string& Field(int column) const {
        static const std::string notReached = kNotReached;
        // Columns count from 1. The marker is static so that the returned reference stays valid
        // after the call.
        return column >= 1 && column <= Count ? Fields[static_cast<std::size_t>(column - 1)] : notReached;
    }
};

// The lines of the file one by one; Fault tells why the line cannot be read as written.
class tCsvReader {
public:
    explicit tCsvReader(const std::string& bytes) : Text(ReadImportLines(bytes)) {}
    // LineNumber serves both as the index of the next line and, once raised, as the number
    // reported to the user, counted from 1. Next returns true for a faulty line too, so the caller
    // has to look at fault before using the fields.
    bool Next(tCsvLine& line, std::string& fault) {
        if (static_cast<std::size_t>(LineNumber) >= Text.Lines.size()) return false;
        line.Number = ++LineNumber;
        fault.clear();
        const std::string& text = Text.Lines[static_cast<std::size_t>(LineNumber - 1)];
        if (!SplitCsvLine(text, ';', line.Fields)) fault = UnclosedQuotesText();
        if (LineNumber == Text.BadLine) fault = UnreadableCharText();
        // An empty line counts as no fields, and a line of 60 fields as 50.
        line.Count = text.empty() ? 0 : std::min(static_cast<int>(line.Fields.size()), kLineFields);
        return true;
    }

private:
    tImportLines Text;
    int LineNumber = 0;
};

bool OnlyDigits(const std::string& s, std::size_t most) {
    return !s.empty() && s.size() <= most && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only the first letter counts, in either case: "C" and "c" give 3. The result 0 means that no
// column was named.
int ColumnOf(const std::string& field) {
    std::string letters = RemoveSpaces(field == kNotReached ? std::string() : field);
    if (letters.empty()) return 0;
    char c = letters[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    return 0;
}

// Turns the marker into an empty text, so that the parsing below does not take "*" for a value.
std::string Column(const tCsvLine& line, int column) {
    const std::string& value = line.Field(column);
    return value == kNotReached ? std::string() : value;
}

// Keeps no state outside its result and figures, so the same bytes can be parsed again from the
// start. If no header turns up, Error stays empty and HeaderFound false, and callers must test
// both.
tParsedPriceCsv ParsePriceLines(const std::string& bytes, const std::string& fileName, const std::string& fixedWarehouse,
                                tFileFigures& figures) {
    tParsedPriceCsv result;
    tCsvReader reader(bytes);
    tCsvLine line;
    std::string fault;
    int warehouseColumn = 0, itemColumn = 0, priceColumn = 0;
    while (reader.Next(line, fault)) {
        // Tested before the header is looked for, so a damaged line refuses the file even when it
        // stands above the header.
        if (!fault.empty()) {
            result.Error = LineRefusal(fileName, line.Number, fault);
            return result;
        }
        if (BlankFields(line.Fields)) continue;
        if (!result.HeaderFound) {
            // Lines above the header are passed over. "CENIK;012;A;B;D" sets warehouse column 1,
            // item column 2 and price column 4, and each later line that is not blank must then
            // reach four fields.
            if (line.Field(1) != "CENIK") continue;
            tCodeRules rules;
            rules.SingleChar = true;
            rules.CutToThree = false;
            if (NormalisePriceListCode(Column(line, 2), rules, result.Number) != tCodeResult::Ok) {
                result.Error = LineRefusal(fileName, line.Number, "chybné číslo ceníku"_cp);
                return result;
            }
            warehouseColumn = ColumnOf(line.Field(3));
            itemColumn = ColumnOf(line.Field(4));
            priceColumn = ColumnOf(line.Field(5));
            // All three letters are required, the warehouse letter too when the caller gives a
            // fixed warehouse.
            if (!warehouseColumn || !itemColumn || !priceColumn) {
                result.Error = LineRefusal(fileName, line.Number, "chybné písmeno sloupce"_cp);
                return result;
            }
            result.HeaderFound = true;
            continue;
        }
        // A line of another separator is one field: refused rather than read as empty columns.
        if (line.Count < std::max({warehouseColumn, itemColumn, priceColumn})) {
            result.Error = LineRefusal(fileName, line.Number, MissingFieldsText());
            return result;
        }
        std::optional<double> read = figures.Read(Column(line, priceColumn), line.Number);
        if (!read) {
            // Read fails either on the price itself or because it contradicts how earlier figures
            // were written. The contradiction text is the more exact one and goes first.
            const std::string& contradiction = figures.Contradiction();
            result.Error = LineRefusal(fileName, line.Number, contradiction.empty() ? BadPriceText() : contradiction);
            return result;
        }
        double price = *read;
        std::string warehouseText = Column(line, warehouseColumn);
        // Lines without a price are skipped, not refused, and so are lines whose warehouse reads
        // as zero unless the warehouse is fixed. This comes before the warehouse and item checks,
        // so such lines cannot stop the import.
        if (price == 0 || (fixedWarehouse.empty() && StrToInt0(warehouseText) == 0)) continue;
        std::string warehouse = fixedWarehouse;
        if (warehouse.empty()) {
            std::string trimmed = TrimLeftBlanks(TrimRightBlanks(warehouseText));
            if (!OnlyDigits(trimmed, 5)) {
                result.Error = LineRefusal(fileName, line.Number, BadWarehouseText());
                return result;
            }
            // Warehouse codes in the rows have five characters, so shorter numbers are filled up
            // with zeros.
            warehouse = PadStr(trimmed, "P", "0", 5);
        }
        std::optional<std::string> item = ImportItemNumber(Column(line, itemColumn));
        if (!item) {
            result.Error = LineRefusal(fileName, line.Number, BadItemNumberText());
            return result;
        }
        // The from quantity is 0, so the imported price holds from the first piece. Rows collects
        // the raw bytes of the records in the order of the file; sorting is left to the write.
        tPriceListRow row = PriceRow(warehouse, *item, 0, price);
        result.Rows.append(reinterpret_cast<const char*>(&row), sizeof row);
    }
    return result;
}

}  // namespace

tParsedPriceCsv ParsePriceCsv(const std::string& bytes, const std::string& fileName, const std::string& fixedWarehouse) {
    // The reading of figures is decided for the file as a whole, which is why the parse is handed
    // over as a function instead of being called directly.
    return ReadFiguresOneWay([&](tFileFigures& figures) { return ParsePriceLines(bytes, fileName, fixedWarehouse, figures); });
}

namespace {
// Replaces the list by the file's rows. "" when done, else the refusal.
std::string ReplaceList(const tParsedPriceCsv& parsed, const std::string& fileName) {
    // A file with a header but no usable line is refused here; otherwise it would empty the
    // existing list.
    if (parsed.Rows.empty()) return "Soubor "_cp + fileName + " neobsahuje žádnou položku"_cp;
    std::string path = PriceListPath(parsed.Number);
    // The lock is held until the function returns, so it covers both the write and the clearing of
    // the counter.
    tExclusiveListLock lock(path);
    if (!lock.Held) return lock.Refusal();
    int error = WriteSortedPriceList(path, parsed.Rows);
    if (error) return UserPrefix() + " pise soubor: " + path + " err " + FormatPicD("######", error);
    // The list has just been written in order, so no appended rows are left to count. After a
    // failed write the counter stays.
    ClearAppendCounter(PriceListCounterKey(parsed.Number));
    return {};
}

// Reads and parses one file; "" with parsed filled, or the refusal.
std::string ReadCsvFile(const std::string& path, const std::string& fileName, const std::string& fixedWarehouse,
                        tParsedPriceCsv& parsed) {
    std::string bytes;
    // On a read error parsed is left as the caller passed it, and only the returned text tells of
    // the failure.
    if (int error = ReadWholeFile(path, bytes))
        return UserPrefix() + " cte soubor: " + path + " err " + FormatPicD("######", error);
    parsed = ParsePriceCsv(bytes, fileName, fixedWarehouse);
    return parsed.Error;
}

// The regular files *.csv of the data folder with two bytes or more, by name; no folders and
// no links, whatever their names, and only plain names: each file is read and deleted by its
// name, in which a backslash would lead elsewhere.
std::vector<std::string> CsvFiles() {
    std::vector<std::string> names;
    std::string folder = DataPath("");
    for (const tFolderEntry& entry : FolderEntries(folder)) {
        if (entry.IsFolder || entry.Size < 2 || !MaskMatches("*.csv", entry.Name) || !PlainFileName(entry.Name)) continue;
        std::error_code error;
        // symlink_status looks at the entry itself, so a link to a regular file is dropped as
        // well. With the error argument a failed query does not throw, and the entry is skipped.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(MapHostPath(folder + entry.Name), error)))
            continue;
        names.push_back(entry.Name);
    }
    // The order matters when two files name the same list: both are imported, and the later name
    // replaces the rows of the earlier.
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

void ImportCsvPriceLists() {
    int count = 0;
    std::vector<std::string> withoutHeader;
    for (const std::string& name : CsvFiles()) {
        std::string path = DataPath(name);
        tParsedPriceCsv parsed;
        std::string refusal = ReadCsvFile(path, name, "", parsed);
        // A file without the header may be some other CSV, so it is neither refused nor deleted,
        // only named in the closing message.
        if (refusal.empty() && !parsed.HeaderFound) {
            withoutHeader.push_back(name);
            continue;
        }
        if (refusal.empty()) refusal = ReplaceList(parsed, name);
        if (!refusal.empty()) {
            Messages().ShowWarning(refusal);
            continue;
        }
        ++count;
        // Reached only after the list has been written. A refused file stays in the folder and is
        // tried again at the next import.
        DeleteFiles(path);
    }
    std::string text = "Naimportováno "_cp + FormatPic("##@", count) + " ceníků"_cp;
    if (!withoutHeader.empty()) {
        text += ", bez hlavičky CENIK:"_cp;
        for (const std::string& name : withoutHeader) text += " " + name;
    }
    Messages().ShowWarning(text);
}

void ImportTavnierPriceList() {
    const std::string name = "tavnier.csv";
    std::string path = DataPath(name);
    if (FileLength(path) < 2) {
        Messages().ShowWarning("Soubor tavnier.csv nenalezen"_cp);
        return;
    }
    tParsedPriceCsv parsed;
    // The warehouse comes from the installation's settings, with "00083" as the default, and the
    // file's own warehouse column is then not used for the rows.
    std::string refusal = ReadCsvFile(path, name, InstallationSetting("TavnierImportWarehouse", "00083"), parsed);
    // Here a missing header is a refusal, since the user asked for this very file.
    if (refusal.empty() && !parsed.HeaderFound) refusal = "Soubor tavnier.csv nemá hlavičku CENIK"_cp;
    if (refusal.empty()) refusal = ReplaceList(parsed, name);
    if (refusal.empty()) Messages().ShowMessage("Hotovo");
    else Messages().ShowWarning(refusal);
}
