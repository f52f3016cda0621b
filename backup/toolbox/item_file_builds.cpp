#include "backup/toolbox/item_file_builds.h"

#include "backup/toolbox/record_store.h"
#include "backup/toolbox/toolbox_kit.h"
#include "framework/data_file.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/import_fields.h"
#include "runtime/import_reading.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"

#include <algorithm>

namespace {

// The fields each layout needs on a data line that names an item: up to the last figure or key
// it reads. A shorter line (a file saved with another separator is one field a line) is refused;
// the texts after those fields may be missing and are then empty.
constexpr int kQrdFields = 21;      // the warehouse
constexpr int kVariantFields = 6;   // the delivery's line total
constexpr int kSorfaFields = 9;     // the quantity

// The CSV file open from its heading on; closed with the object.
class tCsvInput {
public:
    tCsvInput(const std::string& file, const tBuildProgress& progress, tFileFigures& figures)
        : Line{file, 0, &figures}, Progress(progress) {
        OpenCsv(Csv, file);
        if (Progress.Opened) Progress.Opened(Csv.FileSize);
    }
    ~tCsvInput() {
        if (Csv.File.IsOpen()) Csv.File.Close();
    }
    tCsvInput(const tCsvInput&) = delete;
    tCsvInput& operator=(const tCsvInput&) = delete;

    void Next() {
        ReadCsvLine(Csv);
        ++Line.Number;
        if (!Csv.LineFault.empty()) Line.Refuse(Csv.LineFault);
        if (Progress.Read) Progress.Read(Csv.BytesRead);
    }
    // Nothing in the line but blanks and separators.
    bool Blank() const { return BlankCsvLine(Csv); }
    void Needs(int fields) const {
        if (Csv.FieldIndex < fields) Line.Refuse(MissingFieldsText());
    }
    // Every line after the heading that holds anything.
    template <class Work>
    void EachDataLine(Work work) {
        Next();  // the heading
        while (!Csv.Eof) {
            Next();
            if (!Blank()) work();
        }
    }
    // Field n; empty where the line does not reach it.
    const std::string& F(int n) const {
        static const std::string unreached;
        return n <= Csv.FieldIndex ? Csv.Fields[static_cast<std::size_t>(n)] : unreached;
    }
    // Field n left-aligned in width; a longer text refuses the line.
    std::string Text(int n, std::size_t width) const {
        std::optional<std::string> text = FittedText(F(n), width);
        if (!text) Line.Refuse(FieldTooLongText(n, width));
        return *text;
    }
    // Field n as an item number the item register keeps; anything else refuses the line.
    std::string ItemNumber(int n) const {
        std::optional<std::string> number = ImportItemNumber(F(n));
        if (!number) Line.Refuse(BadItemNumberText());
        return *number;
    }
    // Field n as a price, rounded; a price the program cannot hold, or one that rounds to
    // nothing, refuses the file.
    double Price(int n) const { return Line.Rounded(F(n), BadPriceText()); }
    tFormSoub Csv;
    tDeliveredLine Line;  // the line read last

private:
    const tBuildProgress& Progress;
};

std::string ZeroPadded(const std::string& text, int width) { return PadStr(text, "P", "0", width); }
std::string Number9(int n) { return ZeroPadded(std::to_string(n), 9); }
// Copy(text, position, length), positions from 1.
std::string Copy(const std::string& text, std::size_t position, std::size_t length) {
    return position - 1 < text.size() ? text.substr(position - 1, length) : std::string();
}

// Quantity, price and their value, rounded; figures the program cannot hold refuse the file.
void SetAmounts(tStockItem& item, const tDeliveredLine& line, const std::string& quantityText,
                const std::string& priceText) {
    double quantity = line.Rounded(quantityText, BadQuantityText());
    double price = line.Rounded(priceText, BadPriceText());
    if (!FitsFigures(quantity * price)) line.Refuse("chybná hodnota"_cp);
    item.Quantity = quantity;
    item.Price = price;
    item.Value = RoundedHundredths(quantity * price);
}

// A date field as DDMMYY (blanks when empty); a date that does not exist refuses the line.
std::string DeliveredDate(const tDeliveredLine& line, const std::string& field) {
    std::optional<std::string> date = ReadImportDate(field);
    if (!date) line.Refuse(BadDateText());
    return date->empty() ? Spaces(6) : *date;
}

std::string QrdVatRate(const std::string& rate) {
    if (rate == "19" || rate == "22") return "02";
    if (rate == "5 " || rate == "9 ") return "01";
    if (rate == "0 ") return "00";
    return rate;
}

// F21 as the middle of the warehouse "00" + F21 + zeros: one to three digits.
std::string QrdWarehouse(const tCsvInput& in) {
    std::string digits = TrimLeftBlanks(TrimRightBlanks(in.F(21)));
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
        in.Line.Refuse(BadWarehouseText());
    return "00" + PadStr(digits, "L", "0", 3);
}

void AddQrdFile(const std::string& file, const tStockItem& blank, const std::string& revenueAccount,
                const tBuildProgress& progress, std::vector<tStockItem>& items, tFileFigures& figures) {
    tCsvInput in(file, progress, figures);
    in.Next();  // the heading
    int number = 0;
    // The data end at a line of fewer than three fields, the heading's own when it has none.
    for (bool data = in.Csv.FieldIndex >= 3; data && !in.Csv.Eof;) {
        in.Next();
        if (in.Blank()) continue;
        if (in.Csv.FieldIndex < 3) break;
        in.Needs(kQrdFields);
        tStockItem item = blank;
        item.Warehouse.Set(QrdWarehouse(in));
        item.ItemNo.Set(Number9(++number));
        item.Name1.Set(in.Text(2, 20));
        item.Nomenclature.Set(Spaces(9));
        SetAmounts(item, in.Line, in.F(7), in.F(5));
        item.Unit.Set(in.Text(4, 4));
        item.SalesPrice1 = item.Price;
        item.SalesPrice2 = 0.0;
        item.VatRateNo.Set(QrdVatRate(in.Text(24, 2)));
        item.Designation.Set(in.Text(1, 15));
        item.LastReceipt.Set(DeliveredDate(in.Line, in.F(10)));
        item.LastIssue.Set(DeliveredDate(in.Line, in.F(11)));
        item.MinQuantity = item.MaxQuantity = item.PendingReceipt = item.PendingIssue = 0.0;
        item.Name2.Set(in.Text(8, 30));
        item.BarCode.Set(in.Text(23, 16));
        item.Group.Set(Spaces(3));
        item.ExpiryDays.Set(Spaces(3));
        item.RevenueAccount.Set(revenueAccount);
        item.RevenueCentre.Set("00000");
        item.MovedFlag.Set(" ");
        item.Spare.Set(Spaces(5));
        items.push_back(item);
    }
    // Lines after the end of the data would be lost unsaid.
    const tDeliveredLine end = in.Line;
    while (!in.Csv.Eof) {
        in.Next();
        if (!in.Blank()) end.Refuse("chybí pole, další řádky by se nepřevzaly"_cp);
    }
}

// The gaps between the columns of stav.txt hold blanks: a character in one is a value run on
// past its column, which the column would cut. Figures stand right-aligned and run on to the
// left, texts to the right.
void CheckStockTextGaps(const std::string& line, const tDeliveredLine& at) {
    auto filled = [&](std::size_t position) { return position <= line.size() && line[position - 1] != ' '; };
    if (filled(69) && filled(70)) at.Refuse(BadPriceText());
    if (filled(58)) at.Refuse(filled(59) ? BadPriceText() : BadQuantityText());
    if (filled(43) && filled(44)) at.Refuse(BadQuantityText());
    const std::pair<std::size_t, const char*> texts[] = {{15, "1-14"}, {40, "16-39"}, {43, "41-42"}};
    for (const auto& [gap, columns] : texts)
        if (filled(gap)) at.Refuse("text přesahuje pozice "_cp + columns);
}

std::vector<tStockItem> VariantItems(const std::string& file, const tStockItem& blank, const tBuildProgress& progress,
                                     std::optional<std::string>& refusal, tFileFigures& figures) {
    std::vector<tStockItem> items;
    tCsvInput in(file, progress, figures);
    std::string previous;
    int variant = 0;
    in.EachDataLine([&] {
        if (NamesNoItem(in.F(1)) || refusal) return;
        in.Needs(kVariantFields);
        const std::string number = in.ItemNumber(1);
        // The first digit gives way to the variant: a number of nine would lose it.
        if (number[0] != '0') in.Line.Refuse(BadItemNumberText());
        variant = number == previous ? variant + 1 : 0;
        previous = number;
        if (variant > 9) {
            refusal = "Položka "_cp + number + " má víc než 10 variant, nic nezměněno"_cp;
            return;
        }
        tStockItem item = blank;
        item.ItemNo.Set(number.substr(1) + std::to_string(variant));
        item.Warehouse.Set("00092");
        item.Name1.Set(in.Text(2, 20));
        std::optional<std::string> name2 =
            FittedText(RemoveSpaces(in.F(12)) + " " + RemoveSpaces(in.F(13)) + " " + RemoveSpaces(in.F(14)), 30);
        if (!name2) in.Line.Refuse("pole 12 až 14 spolu delší než 30 znaků"_cp);
        item.Name2.Set(*name2);
        SetAmounts(item, in.Line, in.F(3), in.F(5));
        item.Unit.Set(in.Text(4, 4));
        item.SalesPrice2 = in.Price(6);
        item.SalesPrice1 = item.Price;
        // The delivery's line total against the value: a line that does not add up stands out.
        const std::string nomenclature = in.Text(12, 9);
        item.Nomenclature.Set(static_cast<double>(item.SalesPrice2) != static_cast<double>(item.Value) ? "AAAAAAAAA"
                                                                                                     : nomenclature);
        item.Designation.Set(in.Text(13, 15));
        item.VatRateNo.Set("02");
        items.push_back(item);
    });
    if (refusal) items.clear();
    return items;
}

std::vector<tStockItem> SorfaItems(const std::string& file, const tStockItem& blank, const tBuildProgress& progress,
                                   tFileFigures& figures) {
    std::vector<tStockItem> items;
    tCsvInput in(file, progress, figures);
    in.EachDataLine([&] {
        if (NamesNoItem(in.F(1))) return;
        in.Needs(kSorfaFields);
        tStockItem item = blank;
        item.ItemNo.Set(in.ItemNumber(1));
        item.Warehouse.Set("00092");
        item.Name1.Set(in.Text(4, 20));
        item.Nomenclature.Set(in.Text(2, 9));
        item.Unit.Set(in.Text(5, 4));
        SetAmounts(item, in.Line, in.F(9), in.F(6));
        item.SalesPrice1 = item.Price;
        item.VatRateNo.Set("02");
        items.push_back(item);
    });
    return items;
}

}  // namespace

std::vector<tStockItem> ItemsFromQrdFiles(const std::vector<std::string>& files, const tStockItem& blank,
                                          const std::string& revenueAccount, const tBuildProgress& progress) {
    std::vector<tStockItem> items;
    for (const std::string& file : files) {
        std::vector<tStockItem> ofFile = ReadFiguresOneWay([&](tFileFigures& figures) {
            std::vector<tStockItem> read;
            AddQrdFile(file, blank, revenueAccount, progress, read, figures);
            return read;
        });
        items.insert(items.end(), ofFile.begin(), ofFile.end());
    }
    return items;
}

std::vector<tStockItem> ItemsFromVariantCsv(const std::string& file, const tStockItem& blank,
                                            const tBuildProgress& progress, std::optional<std::string>& refusal) {
    return ReadFiguresOneWay([&](tFileFigures& figures) {
        refusal.reset();
        return VariantItems(file, blank, progress, refusal, figures);
    });
}

std::vector<tStockItem> ItemsFromSorfaCsv(const std::string& file, const tStockItem& blank, const tBuildProgress& progress) {
    return ReadFiguresOneWay([&](tFileFigures& figures) { return SorfaItems(file, blank, progress, figures); });
}

namespace {

// Where the columns of stav.txt begin (positions from 1): designation, name, unit, quantity (its
// point at 54), price, and what follows them.
constexpr std::size_t kStockTextColumns[] = {1, 16, 41, 44, 59, 70};

bool PointAt54(const std::string& line) { return line.size() >= 54 && line[53] == '.'; }

// A UTF-8 stav.txt whose writer padded its columns by bytes, not by characters: a name with a
// Czech letter is then longer in bytes than its converted text, and every column after it
// shifts, column 54 holding no point. The file is taken so when more of its lines hold the point
// of column 54 in bytes than in characters. Each column of such a line is then converted alone
// and padded back to its width in bytes, so that the columns stand where the layout has them; a
// column that parts a character refuses its line.
void TakeColumnsInBytes(const std::string& file, std::string_view bytes, tImportLines& text) {
    if (StartsWithUtf8Mark(bytes)) bytes.remove_prefix(3);
    std::vector<std::string> raw = SplitImportLines(bytes);
    if (std::count_if(raw.begin(), raw.end(), PointAt54) <= std::count_if(text.Lines.begin(), text.Lines.end(), PointAt54))
        return;
    for (std::size_t n = 0; n < raw.size(); ++n) {
        const std::string& line = raw[n];
        if (!PointAt54(line)) {
            text.Lines[n] = line;  // no line of the stock, counted in bytes
            continue;
        }
        std::string columns;
        for (std::size_t k = 0; k < std::size(kStockTextColumns) && kStockTextColumns[k] <= line.size(); ++k) {
            bool last = k + 1 == std::size(kStockTextColumns);
            std::size_t from = kStockTextColumns[k] - 1;
            std::string column = line.substr(from, last ? std::string::npos : kStockTextColumns[k + 1] - 1 - from);
            std::size_t bytesWide = column.size();
            if (!Utf8LineToCp1250(column)) tDeliveredLine{file, static_cast<int>(n) + 1}.Refuse(UnreadableCharText());
            if (!last && from + bytesWide < line.size()) column.resize(bytesWide, ' ');
            columns += column;
        }
        text.Lines[n] = columns;
    }
}

std::vector<tStockItem> StockTextItems(const std::string& file, const std::vector<std::string>& lines,
                                       const tStockItem& blank, tFileFigures& figures) {
    std::vector<tStockItem> items;
    tDeliveredLine at{file, 0, &figures};
    for (const std::string& line : lines) {
        ++at.Number;
        if (line.size() < 54 || line[53] != '.') continue;
        CheckStockTextGaps(line, at);
        figures.Show('.', at.Number);  // the point of the quantity in column 54
        tStockItem item = blank;
        item.Warehouse.Set("00091");
        item.ItemNo.Set(Number9(static_cast<int>(items.size()) + 1));
        const std::string name = Copy(line, 16, 24);
        item.Name1.Set(name.substr(0, 20));
        std::string name2 = name;
        name2.resize(30, ' ');
        item.Name2.Set(name2);
        std::string designation = Copy(line, 1, 14);
        designation.resize(15, ' ');
        item.Designation.Set(designation);
        SetAmounts(item, at, Copy(line, 44, 14), Copy(line, 59, 11));
        item.Unit.Set(Copy(line, 41, 2) + "  ");
        item.VatRateNo.Set("02");
        items.push_back(item);
    }
    return items;
}

}  // namespace

std::vector<tStockItem> ItemsFromStockText(const std::string& file, const tStockItem& blank) {
    std::string bytes;
    if (int error = ReadWholeFile(file, bytes)) throw tIoError(error, file);
    tImportLines text = ReadImportLines(bytes);
    if (text.BadLine != 0) tDeliveredLine{file, text.BadLine}.Refuse(UnreadableCharText());
    if (text.Utf8) TakeColumnsInBytes(file, bytes, text);
    return ReadFiguresOneWay([&](tFileFigures& figures) { return StockTextItems(file, text.Lines, blank, figures); });
}

int ReplaceItemFile(const std::string& path, const std::vector<tStockItem>& items) {
    if (int error = WriteRecords(path, items)) return error;
    const std::string key = AppendCounterKey(path.substr(path.find_last_of('\\') + 1));
    if (items.empty()) ClearAppendCounter(key);
    else SetJobParamIn(DataPath(""), key, IntToStrW(static_cast<int64_t>(items.size()), 5));
    return 0;
}
