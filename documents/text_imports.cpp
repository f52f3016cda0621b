#include "documents/text_imports.h"

#include "documents/issue_line.h"
#include "documents/pipeline_keys.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/import_fields.h"
#include "runtime/import_reading.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/record_file.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"

#include <cctype>
#include <optional>
#include <vector>

namespace {

constexpr char kCtrlZ = '\x1a';

// The text blank-padded to the width, or nothing when it is longer.
std::optional<std::string> Fit(const std::string& text, std::size_t width) {
    std::string fitted = TrimRightBlanks(text);
    if (fitted.size() > width) return std::nullopt;
    fitted.resize(width, ' ');
    return fitted;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// A final Ctrl+Z ends the text, not a line.
void DropEndOfText(std::vector<std::string>& lines) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->empty()) continue;
        if (line->back() == kCtrlZ) line->pop_back();
        return;
    }
}

// A quantity as every import reads a figure of its file, rounded to three decimals; width 0 for
// none. Nothing for a blank field, which a tab too many leaves where the quantity should stand,
// and for a figure that rounds to nothing: the line would be left out for a 0 the file does not
// say.
std::optional<double> Quantity(tFileFigures& figures, int line, const std::string& field, std::size_t width = 0) {
    if (BlankText(field)) return std::nullopt;
    std::optional<double> quantity = figures.Read(field, line, width);
    if (!quantity) return std::nullopt;
    double rounded = RoundCurr3(Currency::FromDouble(*quantity)).ToDouble();
    if (RoundsToNothing(*quantity, rounded)) return std::nullopt;
    return rounded;
}

// The consumption file's quantity field: 12 characters wide, after the third tab.
constexpr std::size_t kConsumptionQuantityWidth = 12;
std::string ConsumptionQuantity(const std::string& text) {
    std::size_t at = 0;
    for (int k = 0; k < 3; ++k) at = text.find('\t', at) + 1;
    std::string quantity = text.substr(at);
    return quantity.substr(0, quantity.find('\t'));
}

tIssueLine BlankImportLine(const std::string& date) {
    tIssueLine line;
    line.Job.Set(Spaces(10));
    line.ReferenceItem.Set("000000000");
    line.KindOverride.Set("000000000");
    line.Date.Set(date);
    return line;
}

// One line of the file, or why it is malformed (Error not empty); a quantity of 0 is the
// caller's to skip.
struct tParsedLine {
    tIssueLine Line;
    std::string Error;
};

tParsedLine ParseLine(const std::string& text, bool receipt, const std::string& date, tFileFigures& figures, int n) {
    tParsedLine parsed{BlankImportLine(date), ""};
    if (text.size() < 6 || text[5] != '\t') return {parsed.Line, BadWarehouseText()};
    std::vector<std::string> fields = SplitTabs(text);
    if (fields.size() < (receipt ? 5u : 4u)) return {parsed.Line, MissingFieldsText()};
    std::optional<std::string> item = ImportItemNumber(fields[receipt ? 3 : 1]);
    if (!item) return {parsed.Line, BadItemNumberText()};
    // A receipt quantity counts only when a tab ends it; the line then counts as one of 0.
    const bool counted = !receipt || fields.size() >= 6;
    const std::string quantityText = receipt ? fields[4] : ConsumptionQuantity(text);
    std::optional<double> quantity = counted ? Quantity(figures, n, quantityText, receipt ? 0 : kConsumptionQuantityWidth)
                                             : figures.Read(quantityText, n);
    if (!quantity) return {parsed.Line, figures.Contradiction().empty() ? BadQuantityText() : figures.Contradiction()};
    tIssueLine& line = parsed.Line;
    std::string warehouse = text.substr(0, 5);
    line.Warehouse.Set(warehouse);
    line.ItemNo.Set(*item);
    line.Quantity = counted ? *quantity : 0.0;
    if (receipt) {
        std::optional<std::string> outsideNo = Fit(fields[1], 10), lineText = Fit(fields[2], 20);
        if (!outsideNo) return {parsed.Line, FieldTooLongText(2, 10)};
        if (!lineText) return {parsed.Line, FieldTooLongText(3, 20)};
        line.CostCentre.Set(warehouse);
        line.OutsideDocNo.Set(*outsideNo);
        line.Text.Set(*lineText);
        line.Indicator.Set("F");
        line.Reference.Set("100   ");
    } else {
        if (TrimRightBlanks(fields[2]).size() > 5) return {parsed.Line, FieldTooLongText(3, 5)};
        line.CostCentre.Set((fields[2] + "00000").substr(0, 5));
        line.OutsideDocNo.Set(Spaces(10));
        line.Text.Set(Spaces(20));
        line.Indicator.Set("B");
        line.Reference.Set("00000");
    }
    return parsed;
}

// The file's lines with a quantity, checked whole: nothing, with the refusal, when a line is
// malformed. receipt: the receipt layout (five fields), else the consumption layout (four).
std::optional<std::vector<tIssueLine>> ParseImportText(const std::string& name, const std::vector<std::string>& texts,
                                                       bool receipt, const std::string& date, tFileFigures& figures,
                                                       std::string& refusal) {
    std::vector<tIssueLine> lines;
    for (std::size_t n = 0; n < texts.size(); ++n) {
        if (BlankFields(SplitTabs(texts[n]))) continue;
        tParsedLine parsed = ParseLine(texts[n], receipt, date, figures, static_cast<int>(n + 1));
        if (!parsed.Error.empty()) {
            refusal = LineRefusal(name, static_cast<int>(n + 1), parsed.Error);
            return std::nullopt;
        }
        if (double(parsed.Line.Quantity) != 0) lines.push_back(parsed.Line);
    }
    return lines;
}

// The text file's checked lines with a quantity, or nothing after telling the user.
std::optional<std::vector<tIssueLine>> ReadImportFile(const std::string& path, const std::string& name, bool receipt,
                                                      const std::string& date) {
    std::string bytes;
    if (int error = ReadWholeFile(path, bytes)) {
        ShowWarning("Chyba " + IntToStrW(error, 3) + " při čtení "_cp + path);
        return std::nullopt;
    }
    tImportLines text = ReadImportLines(bytes);
    DropEndOfText(text.Lines);
    if (text.BadLine != 0) {
        ShowWarning(LineRefusal(name, text.BadLine, UnreadableCharText()));
        return std::nullopt;
    }
    std::string refusal;
    std::optional<std::vector<tIssueLine>> lines = ReadFiguresOneWay(
        [&](tFileFigures& figures) { return ParseImportText(name, text.Lines, receipt, date, figures, refusal); });
    if (!lines) ShowWarning(refusal);
    return lines;
}

void WriteLines(const char* file, const std::vector<tIssueLine>& lines) {
    tRecFile out;
    OpenRecFile(out, file, "o", sizeof(tIssueLine));
    for (const tIssueLine& line : lines) WriteRec(out, &line);
    CloseRecFile(out);
}

// The drive letter of the consumption file, asked with the one kept last: false on Esc.
bool AskDrive(std::string& drive) {
    std::string kept = GetReg("par\\Sklad.par", "DiskBilaHmota");
    std::string answer = kept.empty() ? std::string(1, 'H') : kept;
    for (;;) {
        if (!PromptText(30, 10, " Zadejte disk s výdejkami: "_cp, answer)) return false;
        std::string letter = TrimLeftBlanks(TrimRightBlanks(answer));
        if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
        // The letter names a folder: nothing else may reach the path.
        if (letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0]))) {
            drive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0]))));
            SetReg("par\\Sklad.par", "DiskBilaHmota", drive);
            return true;
        }
        ShowWarning("Chybný disk"_cp);
    }
}

// The date of the lines as DDMMYY, asked with today's: false on Esc.
bool AskDate(const std::string& label, tDateCheck check, std::string& date) {
    std::string answer = WorkDate();
    if (!PromptDate(30, 10, label, answer, check)) return false;
    date = TypedDate6(answer);
    return true;
}

}  // namespace

bool ImportIssueLinesFromText() {
    std::string date, drive;
    if (!AskDate(" Zadejte datum pro výdejky: "_cp, tDateCheck::Needed, date)) return false;
    if (!AskDrive(drive)) return false;
    std::optional<std::vector<tIssueLine>> lines =
        ReadImportFile(drive + ":\\vydejka\\vydejka.txt", "vydejka.txt", false, date);
    if (!lines) {
        DeleteFiles(DataPath(kBreakdownLineFile));
        return false;
    }
    // Every line without a cost centre makes a document of its own.
    int counter = 0;
    for (tIssueLine& line : *lines)
        if (line.CostCentre.Get() == "00000") line.CostCentre.Set(".." + FormatPicD("@@@", ++counter));
    WriteLines(kBreakdownLineFile, *lines);
    SetPipelineKey(tPipelineKey::IssueImport, "A");
    return true;
}

bool ImportReceiptLinesFromText() {
    std::string date;
    if (!AskDate(" Zadejte datum pro příjemky: "_cp, tDateCheck::MayBeEmpty, date)) return false;
    // The tens of the year 0 are kept as the letter O; no date is the zero date, whose form
    // "0000O0" gives the first document the working date.
    if (TrimRightBlanks(date).empty()) date = "000000";
    if (date[4] == '0') date[4] = 'O';
    std::vector<tIssueLine> lines;
    for (int n = 1; n <= 99; ++n) {
        std::string name = "prijem" + FormatPicD("@@", n) + ".txt";
        std::string path = "h:\\prijem\\" + name;
        if (FileLength(path) < 1) continue;
        std::optional<std::vector<tIssueLine>> file = ReadImportFile(path, name, true, date);
        if (!file) {
            DeleteFiles(DataPath(kIssueLineFile));
            return false;
        }
        lines.insert(lines.end(), file->begin(), file->end());
    }
    WriteLines(kIssueLineFile, lines);
    SetPipelineKey(tPipelineKey::ReceiptImport, "A");
    return true;
}
