#include "backup/toolbox/item_file_builds.h"

#include "backup/toolbox/record_store.h"
#include "backup/toolbox/toolbox_kit.h"
#include "framework/data_file.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/import_reading.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"

#include <algorithm>

namespace {

const std::string kUnreached = "***";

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
    // Every line after the heading that holds anything, fields the line does not reach empty.
    template <class Work>
    void EachDataLine(Work work) {
        Next();  // the heading
        while (!Csv.Eof) {
            Next();
            if (!Csv.LineNotEmpty) continue;
            for (int n = 1; n <= 20; ++n)
                if (Csv.Fields[static_cast<std::size_t>(n)] == kUnreached) Csv.Fields[static_cast<std::size_t>(n)].clear();
            work();
        }
    }
    const std::string& F(int n) const { return Csv.Fields[static_cast<std::size_t>(n)]; }
    // Field n as a price, rounded; a price the program cannot hold refuses the file.
    double Price(int n) const { return RoundedHundredths(Line.Figure(F(n), "chybná cena"_cp)); }
    tFormSoub Csv;
    tDeliveredLine Line;  // the line read last

private:
    const tBuildProgress& Progress;
};

std::string Left(const std::string& text, int width) { return PadStr(text, "L", " ", width); }
std::string ZeroPadded(const std::string& text, int width) { return PadStr(text, "P", "0", width); }
std::string Number9(int n) { return ZeroPadded(std::to_string(n), 9); }
// Copy(text, position, length), positions from 1.
std::string Copy(const std::string& text, std::size_t position, std::size_t length) {
    return position - 1 < text.size() ? text.substr(position - 1, length) : std::string();
}

// Quantity, price and their value, rounded; figures the program cannot hold refuse the file.
void SetAmounts(tStockItem& item, const tDeliveredLine& line, const std::string& quantityText,
                const std::string& priceText) {
    double quantity = RoundedHundredths(line.Figure(quantityText, "chybné množství"_cp));
    double price = RoundedHundredths(line.Figure(priceText, "chybná cena"_cp));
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

std::string QrdVatRate(const std::string& field) {
    std::string rate = Left(field, 2);
    if (rate == "19" || rate == "22") return "02";
    if (rate == "5 " || rate == "9 ") return "01";
    if (rate == "0 ") return "00";
    return rate;
}

void AddQrdFile(const std::string& file, const tStockItem& blank, const std::string& revenueAccount,
                const tBuildProgress& progress, std::vector<tStockItem>& items, tFileFigures& figures) {
    tCsvInput in(file, progress, figures);
    in.Next();  // the heading
    if (in.F(3) == kUnreached) return;
    int number = 0;
    for (in.Next(); in.F(3) != kUnreached; in.Next()) {
        tStockItem item = blank;
        item.Warehouse.Set("00" + PadStr(in.F(21), "L", "0", 3));
        item.ItemNo.Set(Number9(++number));
        item.Name1.Set(Left(in.F(2), 20));
        item.Nomenclature.Set(Spaces(9));
        SetAmounts(item, in.Line, in.F(7), in.F(5));
        item.Unit.Set(Left(in.F(4), 4));
        item.SalesPrice1 = item.Price;
        item.SalesPrice2 = 0.0;
        item.VatRateNo.Set(QrdVatRate(in.F(24)));
        item.Designation.Set(Left(in.F(1), 15));
        item.LastReceipt.Set(DeliveredDate(in.Line, in.F(10)));
        item.LastIssue.Set(DeliveredDate(in.Line, in.F(11)));
        item.MinQuantity = item.MaxQuantity = item.PendingReceipt = item.PendingIssue = 0.0;
        item.Name2.Set(Left(in.F(8), 30));
        item.BarCode.Set(Left(in.F(23), 16));
        item.Group.Set(Spaces(3));
        item.ExpiryDays.Set(Spaces(3));
        item.RevenueAccount.Set(revenueAccount);
        item.RevenueCentre.Set("00000");
        item.MovedFlag.Set(" ");
        item.Spare.Set(Spaces(5));
        items.push_back(item);
    }
    // The data end at a line of fewer than three fields; lines after it would be lost unsaid.
    const tDeliveredLine end = in.Line;
    while (!in.Csv.Eof) {
        in.Next();
        if (in.Csv.LineNotEmpty) end.Refuse("chybí pole, další řádky by se nepřevzaly"_cp);
    }
}

// F1 as a delivered item number, "000000000" when it holds none.
std::string DeliveredNumber(const std::string& field) { return ZeroPadded(RemoveSpaces(field), 9); }

std::vector<tStockItem> VariantItems(const std::string& file, const tStockItem& blank, const tBuildProgress& progress,
                                     std::optional<std::string>& refusal, tFileFigures& figures) {
    std::vector<tStockItem> items;
    tCsvInput in(file, progress, figures);
    std::string previous;
    int variant = 0;
    in.EachDataLine([&] {
        const std::string number = DeliveredNumber(in.F(1));
        if (number == "000000000" || refusal) return;
        variant = number == previous ? variant + 1 : 0;
        previous = number;
        if (variant > 9) {
            refusal = "Položka "_cp + number + " má víc než 10 variant, nic nezměněno"_cp;
            return;
        }
        tStockItem item = blank;
        item.ItemNo.Set(number.substr(1) + std::to_string(variant));
        item.Warehouse.Set("00092");
        item.Name1.Set(Left(in.F(2), 20));
        item.Name2.Set(Left(RemoveSpaces(in.F(12)) + " " + RemoveSpaces(in.F(13)) + " " + RemoveSpaces(in.F(14)), 30));
        SetAmounts(item, in.Line, in.F(3), in.F(5));
        item.Unit.Set(Left(in.F(4), 4));
        item.SalesPrice2 = in.Price(6);
        item.SalesPrice1 = item.Price;
        // The delivery's line total against the value: a line that does not add up stands out.
        item.Nomenclature.Set(static_cast<double>(item.SalesPrice2) != static_cast<double>(item.Value) ? "AAAAAAAAA"
                                                                                                     : Left(in.F(12), 9));
        item.Designation.Set(Left(in.F(13), 15));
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
        const std::string number = DeliveredNumber(in.F(1));
        if (number == "000000000") return;
        tStockItem item = blank;
        item.ItemNo.Set(number);
        item.Warehouse.Set("00092");
        item.Name1.Set(Left(in.F(4), 20));
        item.Nomenclature.Set(Left(in.F(2), 9));
        item.Unit.Set(Left(in.F(5), 4));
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
