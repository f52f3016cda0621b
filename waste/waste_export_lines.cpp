/*
 * Rearranges the fixed columns of a waste line into the body of an import record and into a
 * shorter listing line. Both start with the same quantity columns, then branch on the line's
 * length: a stock line is completed from the operation, a movement line from its own partner
 * columns. Input is padded first, so cutting columns never runs past its end.
 */
#include "waste/waste_export_lines.h"

#include "platform/codepage.h"
#include "waste/waste_text.h"

namespace {

constexpr std::size_t kInputWidth = 166;

// Columns from..to (from 1) of the input line.
std::string Cols(const std::string& line, std::size_t from, std::size_t to) { return line.substr(from - 1, to - from + 1); }

// Must be asked of the line as read: after padding to 166 characters no line would be short.
bool IsStockLine(const std::string& inputLine) { return inputLine.size() < 71; }

// What the body says of the partner of a movement line.
struct tExportPartner {
    std::string Name = std::string(60, ' ');
    std::string Country = std::string(2, ' ');
    char Kind = ' ';
};

// Column 101 holds the kind. For '2' the columns 45-46 are the country's letters, and '3' has only
// a town to name; a character other than '1' to '4' leaves name, country and kind blank.
tExportPartner ExportPartner(const std::string& line, const tCountryNames& countries) {
    tExportPartner p;
    const char kind = line[100];
    if (kind == '1' || kind == '4') p.Name = Fit(Cols(line, 71, 100), 60);
    if (kind == '2') {
        p.Country = Cols(line, 45, 46);
        p.Name = Fit(countries(p.Country), 60);
    }
    if (kind == '3') p.Name = Fit(std::string("Občané obce "_cp).append(Cols(line, 102, 131)), 60);
    static const std::string kLetters = "FZBM";  // of the kinds 1 to 4
    if (kind >= '1' && kind <= '4') p.Kind = kLetters[static_cast<std::size_t>(kind - '1')];
    return p;
}

// Waste code, category, handling or stock code, two blanks, quantity: both forms begin so.
std::string QuantityColumns(const std::string& line) {
    return Cols(line, 1, 6) + Cols(line, 7, 7) + Cols(line, 23, 26) + "  " + Cols(line, 8, 22);
}

}  // namespace

tExportOperation ExportOperation(const tOperation& o) {
    tExportOperation e;
    e.Header = Fit(o.Ico.Get(), 8) + Fit(o.Code.Get(), 12) + Fit(o.Name.Get(), 60) + Fit(o.Street.Get(), 40) +
               Fit(o.Place.Get(), 40) + Fit(o.Postcode.Get(), 5) + std::string(6, ' ');
    // Kept apart from the header because the body carries it in other columns.
    e.Zuj = Fit(o.Zuj.Get(), 6);
    return e;
}

std::string ExportBody(const std::string& inputLine, const tExportOperation& operation, const tCountryNames& countries) {
    std::string line = Fit(inputLine, kInputWidth);
    // The header's last six blanks are cut so that Zuj takes body columns 194-199, where a
    // movement line has its columns 53-58: 28 + 165 + 6 + 189 + 1 + 107 = 496.
    if (IsStockLine(inputLine))
        return QuantityColumns(line) + operation.Header.substr(0, 165) + operation.Zuj + std::string(189, ' ') + "F" +
               std::string(107, ' ');
    tExportPartner p = ExportPartner(line, countries);
    return QuantityColumns(line) + Cols(line, 45, 52) + Cols(line, 59, 70) + p.Name + Cols(line, 137, 166) +
           std::string(10, ' ') + Cols(line, 102, 131) + std::string(10, ' ') + Cols(line, 132, 136) +
           Cols(line, 53, 58) + std::string(94, ' ') + p.Country + std::string(93, ' ') + p.Kind +
           std::string(107, ' ');
}

std::string ExportListingLine(const std::string& inputLine, const tExportOperation& operation,
                              const tCountryNames& countries) {
    std::string line = Fit(inputLine, kInputWidth);
    const std::string& h = operation.Header;
    if (IsStockLine(inputLine))
        return QuantityColumns(line) + h.substr(0, 8) + h.substr(8, 12) + h.substr(20, 60) + h.substr(120, 30) +
               operation.Zuj + "  F";
    tExportPartner p = ExportPartner(line, countries);
    return QuantityColumns(line) + Cols(line, 45, 52) + Cols(line, 59, 70) + p.Name + Cols(line, 137, 166) +
           Cols(line, 102, 131) + Cols(line, 132, 136) + Cols(line, 53, 58) + p.Country + p.Kind;
}
