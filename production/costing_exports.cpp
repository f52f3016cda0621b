/*
 * Writes tab-separated text files for costing: two from the material sheets, without and with
 * material loss, and one of stock movements grouped by warehouse, item, date and kind. The sheets
 * are chosen by periods the user confirms. The movements go through a merge sort first, so that
 * each group's records stand together and one running total is enough. Output goes through
 * tExportFile and takes its place only at Commit, so a return or an exception before that leaves
 * the previous export. File errors travel as tIoError.
 */
#include "production/costing_exports.h"

#include "closing/period_files.h"
#include "documents/stock_copy.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "production/material_loss.h"
#include "production/pair_reader.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/outside_names.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kPeriodFile = "VELM.PAR";
// Paired by index with the labels and the targets in AskPeriods, so the three lists must keep the
// same order.
constexpr const char* kPeriodKeys[] = {"LetNorOd", "LetNorDo", "ZimNorOd", "ZimNorDo", "AktObd"};

// The leading zeros of the first ten characters as blanks.
std::string Blanked(const std::string& number) {
    std::string text = number;
    // Stops at the first character that is not a zero: "0000120" becomes four blanks and "120". A
    // number of up to ten zeros turns wholly blank.
    for (std::size_t k = 0; k < std::min<std::size_t>(text.size(), 10) && text[k] == '0'; ++k) text[k] = ' ';
    return text;
}

// A number by a picture whose decimal separator is ",".
std::string Comma(std::string picture, double x) {
    // FormatPic works with a dot as the decimal mark, so the picture is translated on the way in
    // and the result on the way out.
    std::replace(picture.begin(), picture.end(), ',', '.');
    std::string text = FormatPic(picture, x);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// Padded with blanks or cut to the width.
std::string PadTo(const std::string& text, std::size_t width) {
    std::string padded = text;
    padded.resize(width, ' ');
    return padded;
}

std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    // An empty field still gets its tab, so the columns after it keep their places.
    for (std::size_t k = 0; k < fields.size(); ++k) line += (k == 0 ? "" : "\t") + fields[k];
    return line + "\r\n";
}

// The folder of the exports: the setting "Disk ExpVelm" of par\sys.par, else \velm\ of the
// program folder.
std::string ExportFolder() {
    std::string folder = GetReg("par\\sys.par", "Disk ExpVelm");
    return folder.empty() ? ProgPath("\\velm\\") : folder;
}

// On a fresh installation the folder does not exist yet and is made; each export has had the
// folder checked (DataMadePathAccepted) before it comes here.
std::string ExportPath(const std::string& name) {
    MakeDirPath(ExportFolder() + name);
    return MapHostPath(ExportFolder() + name);
}

// An export file written whole or not at all.
class tExportFile {
public:
    // Creating, writing and committing all throw on failure, so the exports need no status checks
    // and a failed write never reaches Commit.
    explicit tExportFile(const std::string& name) : Host(ExportPath(name)) {
        if (int error = File.CreateForHost(Host)) throw tIoError(error, Host);
    }
    void Put(const std::vector<std::string>& fields) {
        if (int error = File.Append(Line(fields))) throw tIoError(error, Host);
    }
    void Commit() {
        if (int error = File.Commit()) throw tIoError(error, Host);
    }

private:
    std::string Host;
    tReplacementFile File;
};

// ---- The sheets ----

struct tPeriods {
    // Periods are six-character texts, year and then month, so comparing them as strings puts them
    // in order of time.
    std::string SummerFrom, SummerTo, WinterFrom, WinterTo, Current;

    // Both bounds belong to the span.
    bool Within(const std::string& from, const std::string& to) const { return !(Current < from) && !(Current > to); }
    // A winter sheet is left out in the summer span, a summer sheet in the winter span.
    bool Exported(const std::string& type) const {
        // With summer from 202404 to 202409 and the current period 202405, type "Z" is left out
        // and "L" goes out. Blank bounds leave nothing out, as a filled period ranks above six
        // blanks. Types other than these two are exported in each period.
        if (type == "Z" && Within(SummerFrom, SummerTo)) return false;
        if (type == "L" && Within(WinterFrom, WinterTo)) return false;
        return true;
    }
    // "202405" becomes "2024/05". The text needs at least four characters or substr throws;
    // AskPeriods pads it to six.
    std::string Shown() const { return Current.substr(0, 4) + "/" + Current.substr(4, 2); }
};


// The periods of VELM.PAR, as the user confirms them; false when the form was left.
bool AskPeriods(tPeriods& periods) {
    std::string file = DataPath(kPeriodFile);
    // A period file of one byte or less counts as none, and the form then starts with blank
    // fields.
    bool stored = FileLength(file) > 1;
    std::vector<std::string> pairs;
    const std::string labels[] = {"Platnost letních norem od [RRRRMM]"_cp, "Platnost letních norem do [RRRRMM]"_cp,
                                  "Platnost zimních norem od [RRRRMM]"_cp, "Platnost zimních norem do [RRRRMM]"_cp,
                                  "          Aktuální období [RRRRMM]"_cp};
    for (int k = 0; k < 5; ++k) {
        pairs.push_back(labels[k]);
        pairs.push_back(PadTo(stored ? GetReg(file, kPeriodKeys[k]) : std::string(), 6));
    }
    if (!PromptFields(10, 8, NoDialogCallback, "Zadejte hranice hodnot pro export", pairs)) return false;
    std::string* targets[] = {&periods.SummerFrom, &periods.SummerTo, &periods.WinterFrom, &periods.WinterTo,
                              &periods.Current};
    for (int k = 0; k < 5; ++k) {
        *targets[k] = PadTo(gAnswers[static_cast<std::size_t>(k)], 6);
        // Saved as soon as the form is confirmed, so the next form offers the values even if this
        // export stops at a missing file.
        SetReg(file, kPeriodKeys[k], *targets[k]);
    }
    return true;
}

// The lines of both sheet files: the item looked up once per row.
class tSheetExport {
public:
    tSheetExport(tStockCopy& items, const tPeriods& periods) : Items(items), Periods(periods) {}

    // Called once for each output file, with withLoss choosing the layout. Deleted sheets and
    // those outside their season are passed over with all their rows.
    void Write(const tPairFile<tMaterialSheetHeader>& sheets, bool withLoss, tExportFile& out) {
        for (const tMaterialSheetHeader& sheet : sheets.AllHeaders()) {
            if (IsDeletedHeader(sheets.Pair(), &sheet) || !Periods.Exported(sheet.RecipeType.Get())) continue;
            for (const tMaterialSheetRow& row : sheets.Rows(sheet)) out.Put(withLoss ? WithLoss(sheet, row) : Plain(sheet, row));
        }
    }

private:
    tStockCopy& Items;
    const tPeriods& Periods;

    static std::string Key(const CStr<5>& warehouse, const CStr<9>& number) {
        // Warehouse and number have 14 characters at most, so the cut to 15 takes nothing away.
        // The zeros are blanked in the joined text: "00100" and "000012345" give two blanks and
        // "100000012345", the item's own zeros staying because they follow a digit other than
        // zero.
        return Blanked((warehouse.Get() + number.Get()).substr(0, 15));
    }
    // Without a match the item is left as it was, so callers look at the result before they use
    // it.
    bool Find(const tMaterialSheetRow& row, tStockItem& item) {
        int32_t found = Items.Find(row.Warehouse.Get(), row.ItemNo.Get());
        if (found > 0) item = Items.Read(found);
        return found > 0;
    }
    std::vector<std::string> Plain(const tMaterialSheetHeader& sheet, const tMaterialSheetRow& row) {
        tStockItem item;
        bool found = Find(row, item);
        double perProduct = row.PerProduct;
        // The order of the fields is the column order of the file. Values from the stock item
        // become blanks when it is not found, while the quantity comes from the row and is written
        // either way.
        return {Periods.Shown(), sheet.RecipeType.Get(), Key(sheet.Warehouse, sheet.Product), sheet.Name.Get(),
                sheet.PackingLine.Get(), Comma("-########,##", sheet.Output), Key(row.Warehouse, row.ItemNo),
                found ? item.Name1.Get() : Spaces(20), Comma("#####,######", perProduct), found ? item.Unit.Get() : Spaces(4),
                found ? Comma("###,########", static_cast<double>(item.Price) * perProduct) : Spaces(12), row.Pump.Get()};
    }
    std::vector<std::string> WithLoss(const tMaterialSheetHeader& sheet, const tMaterialSheetRow& row) {
        tStockItem item;
        bool found = Find(row, item);
        double loss = found ? MaterialLoss(item) : 0;
        double perProduct = row.PerProduct;
        // The loss is a percentage added on top: 2 per product with a loss of 5 gives 2.1, and at
        // a price of 10 the cost column shows 21. For a missing item the loss is 0, and the
        // quantity is left blank too.
        double withLoss = perProduct * loss / 100 + perProduct;
        return {Periods.Shown(), Key(sheet.Warehouse, sheet.Product), sheet.Name.Get(), sheet.PackingLine.Get(),
                Comma("-########,##", sheet.Output), found ? Comma("##,###", loss) : Spaces(6), Key(row.Warehouse, row.ItemNo),
                found ? item.Name1.Get() : Spaces(20), found ? Comma("#####,######", withLoss) : Spaces(12),
                found ? item.Unit.Get() : Spaces(4),
                found ? Comma("###,########", static_cast<double>(item.Price) * withLoss) : Spaces(12), row.Pump.Get()};
    }
};

// ---- The stock ----

constexpr int32_t kStockKey = 21;  // warehouse, item, date, kind
constexpr int32_t kSortKey = kStockKey + 8;  // and the record's place in the file: the first stays first

#pragma pack(push, 1)
// The length byte comes first because the sort compares a counted key at offset 0. Of the movement
// itself only quantity and amount travel along.
struct tStockSortRecord {
    uint8_t KeyLength;
    char Key[kSortKey];
    Real6 Quantity;
    Real6 Amount;
};
#pragma pack(pop)

tStockSortRecord SortRecordOf(const tStockCardEntry& entry, uint64_t place) {
    tStockSortRecord record{};
    record.KeyLength = kSortKey;
    // Each part is padded to its full width, 5 + 9 + 6 + 1 = 21 characters, so that Flush can cut
    // the key apart again by position.
    std::string key = PadTo(entry.Warehouse.Get(), 5) + PadTo(entry.ItemNo.Get(), 9) + PadTo(entry.DocDate.Get(), 6) +
                      PadTo(entry.MovementKind.Get(), 1);
    std::memcpy(record.Key, key.data(), kStockKey);
    // The highest byte goes first, so that comparing bytes gives the order of the numbers: place
    // 258 ends in the bytes 1 and 2. Without the place, equal keys would leave the merge sort in
    // reverse order, and Take would see the wrong record as the first of its group.
    for (int k = 0; k < 8; ++k) record.Key[kStockKey + k] = static_cast<char>(place >> (8 * (7 - k)));
    record.Quantity = entry.Quantity;
    record.Amount = entry.Amount;
    return record;
}

// Accents and case are removed before the comparison, so "Kč" counts as well as "KC".
bool CountedInCrowns(const tStockItem& item) { return UpperCz(StripAccents(item.Unit.Get())).starts_with("KC"); }

// Adds up sorted records and writes one line for each group. Take needs the records in key order,
// because a change of key is what closes a group, and a last Flush has to follow the final record,
// or its group would be missing.
class tStockExport {
public:
    tStockExport(tStockCopy& items, tExportFile& out) : Items(items), Out(out) {}

    void Take(const tStockSortRecord& record) {
        std::string key(record.Key, kStockKey);
        if (key != Key) {
            Flush();
            Key = key;
            Quantity = 0;
            // The amount comes from the first record of the group in file order, and only
            // quantities add up: quantities 5 and 3 with amounts 100 and 60 give 8 and 100.
            Amount = record.Amount;
        }
        Quantity += static_cast<double>(record.Quantity);
    }
    void Flush() {
        // An empty key means that no group is open, as before the first record, so a sort without
        // records writes no line.
        if (Key.empty()) return;
        std::string warehouse = Key.substr(0, 5), itemNo = Key.substr(5, 9), date = Key.substr(14, 6), kind = Key.substr(20, 1);
        tStockItem item{};
        int32_t found = Items.Find(warehouse, itemNo);
        if (found > 0) item = Items.Read(found);
        // A letter O or l in place of the first digit is turned into 0 or 1: "O50131" goes out as
        // "20050131".
        if (date[0] == 'O') date[0] = '0';
        if (date[0] == 'l') date[0] = '1';
        // An item whose unit is crowns is exported with quantity 0, and its amount alone carries
        // the value.
        double quantity = found > 0 && CountedInCrowns(item) ? 0 : Quantity;
        Out.Put({"20" + date, Blanked(itemNo), Blanked(warehouse), kind, Comma("-########,###", quantity),
                 Comma("-########,##", Amount), found > 0 ? item.Nomenclature.Get() : std::string()});
        Key.clear();
    }

private:
    tStockCopy& Items;
    tExportFile& Out;
    std::string Key;
    double Quantity = 0, Amount = 0;
};

bool OpenStockItems(tStockCopy& items, const std::string& branch) {
    // Only a branch of exactly three digits with a stock file of its own is read from that file:
    // "012" uses skn3.012 if it exists. Otherwise the current stock items are used.
    bool archive = branch.size() == 3 && std::all_of(branch.begin(), branch.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                   FileLength(DataPath("skn3." + branch)) >= 0;
    return archive ? items.Open("skn3." + branch, "i") : items.OpenItems();
}

std::string SortLabel(const std::string& stage, int count) { return stage + IntToStrW(count, 7); }

// The movements of =skvelm.wrk to the sort, read in blocks, shown on the main form's progress bar.
void PutMovements(tSrtRecord& sort) {
    tHostFile file;
    std::string path = DataPath(kCostingRequestFile);
    if (int error = file.Open(path, O_RDONLY)) {
        // A missing file counts as no movements and the sort simply stays empty; other errors stop
        // the export.
        if (error == kErrFileMissing) return;
        throw tIoError(error, path);
    }
    int count = static_cast<int>(FileLength(path) / static_cast<int64_t>(sizeof(tStockCardEntry)));
    MainFormControls().ShowProgress(SortLabel("Vstup do třízení   počet položek: "_cp, count), count);
    // A multiple of the record size, so no record is split between two blocks.
    constexpr std::size_t kBlock = 4096 * sizeof(tStockCardEntry);
    std::string block(kBlock, '\0');
    uint64_t place = 0;
    for (int64_t offset = 0;;) {
        std::size_t got = 0;
        if (int error = file.ReadAt(block.data(), kBlock, offset, got)) throw tIoError(error, path);
        // An incomplete record at the end of the file is not taken.
        std::size_t whole = got / sizeof(tStockCardEntry);
        for (std::size_t k = 0; k < whole; ++k) {
            tStockCardEntry entry;
            std::memcpy(static_cast<void*>(&entry), block.data() + k * sizeof entry, sizeof entry);
            tStockSortRecord record = SortRecordOf(entry, place++);
            sort.SortPut(&record);
        }
        MainFormControls().SetProgress(static_cast<int>(place));
        // A short block means the end of the file. A file that ends exactly on a block takes one
        // more read, which brings nothing.
        if (got < kBlock) return;
        offset += static_cast<int64_t>(got);
    }
}

}  // namespace

void ExportSheetsForCosting() {
    if (!DataMadePathAccepted(ExportFolder())) return;
    tPeriods periods;
    if (!AskPeriods(periods)) return;
    if (FileLength(DataPath("sk03.dta")) < 1) return ShowWarning("Není soubor skladových položek -> nelze provést"_cp);
    if (FileLength(DataPath(kMaterialSheetRowFile)) < 1) return ShowWarning("Nejsou vytvořeny materiálové listy"_cp);
    tStockCopy items;
    if (!items.OpenItems()) return;
    tWaitWindowShown wait(" Provádím export Mat. listů a norem pro VELM"_cp);
    tPairFile<tMaterialSheetHeader> sheets;
    tSheetExport lines(items, periods);
    tExportFile plain("kalk_cista.txt"), withLoss("kalk.txt");
    lines.Write(sheets, false, plain);
    lines.Write(sheets, true, withLoss);
    // Both files are committed only after both are written, so a failure during the writing leaves
    // the previous pair in place.
    plain.Commit();
    withLoss.Commit();
}

void ExportStockForCosting(const std::string& branch) {
    if (!DataMadePathAccepted(ExportFolder())) return;
    // No request file: the turnover summary was left or refused and said why; the last export stays.
    if (FileLength(DataPath(kCostingRequestFile)) < 0) return;
    tStockCopy items;
    if (!OpenStockItems(items, branch)) return;
    tExportFile out("zasoby.txt");
    tStockExport groups(items, out);
    tSrtRecord sort;
    sort.SortInput = [&] { PutMovements(sort); };
    // Compares all 29 characters, the place included, while Take groups by the first 21 only.
    sort.SortLess = tCountedKeyLess{0, kSortKey};
    sort.SortOutput = [&] {
        MainFormControls().ShowProgress(SortLabel("Výstup ze třízení   počet položek: "_cp, sort.Count()),
                                        sort.Count());
        while (!sort.SortDone()) {
            tStockSortRecord record;
            std::memcpy(static_cast<void*>(&record), sort.SortTake(), sizeof record);
            groups.Take(record);
        }
        // The last group has no following record to close it.
        groups.Flush();
    };
    int32_t status = sort.RunSort(sizeof(tStockSortRecord));
    MainFormControls().HideProgress();
    if (status) {
        ShowWarning("Havárie - chyba "_cp + IntToStrW(status, 3) + " při třízení"_cp);
        // Leaves without Commit, so lines already put from an unfinished sort do not replace the
        // last export.
        return;
    }
    out.Commit();
    Messages().ShowMessage("Export zásob pro VELM je hotov"_cp);
}
