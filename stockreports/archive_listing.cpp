#include "stockreports/archive_listing.h"

#include "documents/document_print.h"
#include "documents/document_records.h"
#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_picture.h"
#include "runtime/real6_rounding.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/criteria_rows.h"
#include "stockreports/register_choice.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kPicture = "#########.##-";
constexpr const char* kNoUpperDate = "311219";
constexpr int kWidth = 130;
constexpr std::size_t kLeftPart = 58;  // the document's columns before its rows

// The text cut or padded with blanks to width.
std::string Fitted(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

// A record's counted string blank-padded to its full width, as the columns show it: the bytes
// past its length are not blanks in every record.
template <std::size_t N>
void AddPadded(tLineRoom& out, const CStr<N>& text) {
    std::size_t length = Counted(text).size();
    char* field = out.End();
    for (std::size_t k = 0; k < N; ++k) field[k] = k < length ? text.Data[k] : ' ';
    out.Keep(N);
}

// Record bytes are read as words: byte n of a word is its bits 8n to 8n + 7.
static_assert(std::endian::native == std::endian::little);

// The bytes of a word below byte n.
constexpr uint64_t BytesBelow(std::size_t n) { return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1; }

// A row's item number in its 9 places, blank-padded, its leading zeros blank. Worked out on the
// record's first eight bytes as one word and stored at once, for the million rows of a period:
// places blanked one by one in the line would be read back while their stores are in flight.
void AddItemNo(tLineRoom& out, const CStr<9>& itemNo) {
    constexpr uint64_t kZeros = 0x3030303030303030, kBlanks = 0x2020202020202020;
    std::size_t length = Counted(itemNo).size();
    uint64_t first = 0;
    std::memcpy(&first, itemNo.Data, sizeof first);
    std::size_t zeros = first == kZeros ? 8 + (itemNo.Data[8] == '0') : std::countr_zero(first ^ kZeros) / 8;
    zeros = std::min(zeros, length);
    uint64_t kept = BytesBelow(length) & ~BytesBelow(zeros);
    uint64_t shown = (first & kept) | (kBlanks & ~kept);
    char* field = out.End();
    std::memcpy(field, &shown, sizeof shown);
    field[8] = length == 9 && zeros < 9 ? itemNo.Data[8] : ' ';
    out.Keep(9);
}

struct tListingCriteria {
    std::string Warehouse = "00000";
    std::string Kind = "***";
    std::string From, To;     // YYMMDD; To empty: no upper limit
    std::string ShownFrom = Spaces(6), ShownTo = kNoUpperDate;  // DDMMYY as answered
    char Switch = ' ';        // ' ' documents with their rows, anything else one line each
    int32_t First = 1, Last = 99999;
};

// The criteria dialog; a date that is not one is asked again.
void AskCriteria(tListingCriteria& c) {
    std::vector<std::string> answers = {"00000", "***", Spaces(6), kNoUpperDate, " "};
    for (;;) {
        PromptFields(25, 12, NoDialogCallback, "Zadejte kriteria pro výběr dokladů"_cp,
                     {" Sklad                XXXXX nebo 00000 -> všechny ravoro   "_cp, answers[0],
                      " Druh pohybu Příjemky = 1**  Výdejky = 2**  Přecenění = 3**"_cp, answers[1],
                      " Datum, od kterého tisknout                        [DDMMRR]"_cp, answers[2],
                      " Datum, do kterého tisknout                        [DDMMRR]"_cp, answers[3],
                      " S->Tisk pouze seznamu dokladů, Mezera->tisk dokladů           "_cp, answers[4]});
        for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = gAnswers[i];
        std::string from = ParseDate(answers[2]), to = ParseDate(answers[3]);
        bool fromBlank = TrimRightBlanks(answers[2]).empty(), toBlank = TrimRightBlanks(answers[3]).empty();
        if ((!fromBlank && TrimRightBlanks(from).empty()) || (!toBlank && TrimRightBlanks(to).empty())) {
            ShowWarning("Chybný datum"_cp);
            continue;
        }
        c.Warehouse = ZeroFilledCode(answers[0], 5);
        c.Kind = PatternOfThree(answers[1], true);
        c.ShownFrom = fromBlank ? Spaces(6) : from;
        c.ShownTo = toBlank ? kNoUpperDate : to;
        c.From = fromBlank ? "" : SwapDate6(from);
        c.To = c.ShownTo == kNoUpperDate ? "" : SwapDate6(to);
        c.Switch = answers[4].empty() ? ' ' : answers[4][0];
        return;
    }
}

class tArchiveListing {
public:
    tArchiveListing(const std::string& headerFile, std::string periodLabel, const tListingCriteria& criteria)
        : HeaderFile(headerFile), PeriodLabel(std::move(periodLabel)), Criteria(criteria),
          EveryKind(Fitted(Criteria.Kind, 3) == "***") {
        if (TrimRightBlanks(Criteria.ShownFrom).empty() && Criteria.ShownTo == kNoUpperDate) {
            DateLine = "";
        } else {
            DateLine = "Od: " + FormatDate6(Criteria.ShownFrom) + "   Do: " + FormatDate6(Criteria.ShownTo);
        }
        ListLabel = Criteria.Switch == ' ' ? Spaces(8) : "(seznam)";
        TitleStart = gFirmName + "        PŘÍJEMKY  A  VÝDEJKY  "_cp + ListLabel + "        " + PeriodLabel +
                     "    Č.UZ.: "_cp + gSelectedClosingNo + "          " + "  Datum: ";
        if (Criteria.Switch == ' ') {
            ColumnsLine = "Čís.PV Sklad Střed Datum  DP  Text                 Ind         Č.pol    Množství       Částka"_cp +
                          "      Č.pol    Množství       Částka"_cp;
        } else {
            ColumnsLine =
                "Čís.PV Sklad Střed Datum  DP  PR Text                 Doklad     Zakázka    Ind   Cen.odchyl.  Celk.částka"_cp;
        }
    }

    void Print() {
        tRecFile headers, rows;
        OpenRecFile(headers, HeaderFile, "I", sizeof(tDocHeader));
        OpenRecFile(rows, RowsFileOf(HeaderFile), "I", sizeof(tDocRow));
        if (headers.IsOpen() && rows.IsOpen()) {
            tDocHeader header;
            int32_t last = std::min(Criteria.Last, headers.RecCount);
            int32_t count = std::max(last - Criteria.First + 1, 0);
            MainFormControls().ShowProgress("Vstup   počet dokladů: "_cp + IntToStrW(count, 7), count);
            if (Criteria.First <= last) SeekRec(headers, Criteria.First);
            for (int32_t n = Criteria.First; n <= last; ++n) {
                ScanRec(headers, &header);
                if (Takes(header)) Document(n, header, rows);
                if ((n - Criteria.First + 1) % 1024 == 0) MainFormControls().SetProgress(n - Criteria.First + 1);
            }
            MainFormControls().HideProgress();
        }
        if (rows.IsOpen()) CloseRecFile(rows);
        if (headers.IsOpen()) CloseRecFile(headers);
        if (!Printed) Line("    PODLE ZADANÉHO VÝBĚRU NENALEZENY ŽÁDNÉ ZÁZNAMY"_cp);
        Totals();
    }

private:
    std::string HeaderFile, PeriodLabel, DateLine, ListLabel;
    // The page heading but its date and page: the same on every page.
    std::string TitleStart, ColumnsLine, Title;
    const std::string HeadingRule = FillStr(kWidth, '=');
    tListingCriteria Criteria;
    bool EveryKind;  // the closing's listing: no kind to match a document against
    int Page = 0, Lines = 0;
    bool Printed = false;
    int Documents = 0, DeviatingReceipts = 0;
    // Stored as Real6 after every addition: doubles holding what the Real6 would.
    double Received = 0, Deviation = 0, Issued = 0, Revalued = 0;

    // A document's lines are built in Text and handed to the report as they stand. Its rows are
    // kept in Rows until their quantity, which the third line shows before the rows that follow,
    // is summed. Their room serves every document.
    tLineRoom Text;
    std::vector<tDocRow> Rows;
    tNumberPicture Picture{kPicture};
    const std::string QuantityLabel = "Množ."_cp, Rule = FillStr(kWidth, '-');

    // Whether the criteria take the document; no string of its own for the closing's listing,
    // which takes every document but the excluded.
    bool Takes(const tDocHeader& header) const {
        std::string_view indicator = Counted(header.Indicator);
        if (indicator.starts_with('X') || indicator.starts_with('V')) return false;
        if (!EveryKind && !MatchesWildcard(Counted(header.MovementKind), Criteria.Kind, 3)) return false;
        if (Criteria.Warehouse != "00000" && Criteria.Warehouse != Counted(header.Warehouse)) return false;
        if (Criteria.From.empty() && Criteria.To.empty()) return true;
        std::string date = SwapDate6(Counted(header.DocDate));
        return date >= Criteria.From && (Criteria.To.empty() || date <= Criteria.To);
    }

    void Line(std::string_view text) {
        if (Page == 0 || Lines > gPageLines) Heading();
        PrintLine(text.substr(0, kWidth));
        ++Lines;
    }
    void Line() { Line(Text.View()); }

    void Heading() {
        ++Page;
        PrintLine("\f");
        Title.assign(TitleStart);
        AppendAll(Title, WorkDate(), "   L:", IntToStrW(Page, 4));
        if (Title.size() > static_cast<std::size_t>(kWidth)) Title.resize(kWidth);
        PrintLine(Title);
        PrintLine(DateLine);
        PrintLine(ColumnsLine);
        PrintLine(HeadingRule);
        PrintLine("");
        Lines = 8;
    }

    // KindClass of the document, read in the record.
    static char KindOf(const tDocHeader& header) {
        std::string_view kind = Counted(header.MovementKind);
        return kind.empty() ? ' ' : kind[0];
    }

    void Document(int32_t n, const tDocHeader& header, tRecFile& rows) {
        char kindClass = KindOf(header);
        double amount = Real6Value(header.Amount), deviation = Real6Value(header.PriceDeviation);
        if (kindClass == '1') {
            Received = RoundedAsReal6(Received + amount);
            Deviation = RoundedAsReal6(Deviation + deviation);
            if (deviation != 0) ++DeviatingReceipts;
        } else if (kindClass == '2') {
            Issued = RoundedAsReal6(Issued + amount);
        } else if (kindClass == '3') {
            Revalued = RoundedAsReal6(Revalued + amount);
        }
        ++Documents;
        if (Criteria.Switch != ' ') {
            ListLine(header, amount, deviation);
        } else {
            WithRows(n, header, rows, amount, deviation);
        }
        Printed = true;
    }

    // Text started anew with the document's number, warehouse, cost centre, date and kind.
    void StartWithKey(const tDocHeader& header) {
        Text.Clear();
        AddCounted(Text, header.DocNo);
        Text.Add(' ');
        AddCounted(Text, header.Warehouse);
        Text.Add(' ');
        AddCounted(Text, header.CostCentre);
        Text.Add(' ');
        AddCounted(Text, header.DocDate);
        Text.Add(' ');
        AddCounted(Text, header.MovementKind);
        Text.Add(' ');
    }

    // The document in one line.
    void ListLine(const tDocHeader& header, double amount, double deviation) {
        StartWithKey(header);
        Text.Add(IntToStrW(header.RowCount, 2));
        Text.Add(' ');
        AddPadded(Text, header.Text);
        Text.Add(' ');
        AddPadded(Text, header.OutsideDocNo);
        Text.Add(' ');
        AddPadded(Text, header.Job);
        Text.Add(' ');
        AddPadded(Text, header.Indicator);
        Text.Add(' ');
        Picture.Append(Text, deviation);
        Text.Add(' ');
        Picture.Append(Text, amount);
        Line();
    }

    // The rows of the range into Rows; their quantity summed as a Real6, row by row.
    double ReadRows(const tRowRange& range, tRecFile& rows) {
        double quantity = 0;
        Rows.resize(static_cast<std::size_t>(std::max(range.Last - range.First + 1, 0)));
        if (Rows.empty()) return quantity;
        SeekRec(rows, range.First);
        for (tDocRow& row : Rows) {
            std::memcpy(&row, ScanRecInPlace(rows), sizeof row);
            quantity = RoundedAsReal6(quantity + Real6Value(row.Quantity));
        }
        return quantity;
    }

    // A row's entry: the item number, the quantity and the amount.
    void AddEntry(const tDocRow& row) {
        Text.Add(' ');
        AddItemNo(Text, row.ItemNo);
        Picture.AppendX(Text, Real6Value(row.Quantity));
        Picture.Append(Text, Real6Value(row.Amount));
    }

    // Rows 2 × line and the next, as the document's lines show them two by two.
    void AddEntryPair(std::size_t line) {
        for (std::size_t k = 2 * line; k < std::min(2 * line + 2, Rows.size()); ++k) AddEntry(Rows[k]);
    }

    // The document's lines with its rows, two to a line; every row is printed however many.
    void WithRows(int32_t n, const tDocHeader& header, tRecFile& rows, double amount, double deviation) {
        tRowRange range = HeaderRows(header, rows.RecCount);
        if (range.Clipped)
            ShowWarning("Soubor "_cp + HeaderFile + ", věta "_cp + std::to_string(n) + ": řádky mimo soubor řádků"_cp);
        double quantity = ReadRows(range, rows);
        StartWithKey(header);
        AddPadded(Text, header.Text);
        Text.Add(' ');
        AddPadded(Text, header.Indicator);
        Text.Add("    ");
        AddEntryPair(0);
        Line();
        Text.Clear();
        Text.Add("Celk.");
        Picture.Append(Text, amount);
        if (KindOf(header) == '1' && deviation != 0) {
            Text.Add(" Cen.odch.");
            Picture.Append(Text, deviation);
            Text.Add(" Zak: ");
        } else {
            Text.Add(" Doklad: ");
            AddPadded(Text, header.OutsideDocNo);
            Text.Add("  Zak: ");
        }
        AddPadded(Text, header.Job);
        if (Rows.size() > 2) {
            Text.Add("    ");
            AddEntryPair(1);
        }
        Line();
        Text.Clear();
        Text.Add(QuantityLabel);
        Picture.AppendX(Text, quantity);
        if (Rows.size() > 4) {
            Text.AddBlanks(40);
            AddEntryPair(2);
        }
        Line();
        for (std::size_t line = 3; 2 * line < Rows.size(); ++line) {
            Text.Clear();
            Text.AddBlanks(kLeftPart);
            AddEntryPair(line);
            Line();
        }
        Line(Rule);
    }

    void Totals() {
        Line("");
        Line(" Poč. dokladů:     "_cp + IntToStrW(Documents, 5));
        Line(" Poč. příj. s cenovou odchylkou:     "_cp + IntToStrW(DeviatingReceipts, 5));
        Line("       Příjem: "_cp + FormatPic(kPicture, Received) + " " + gCurrency);
        if (Deviation != 0) Line("    Cen.odch.: " + FormatPic(kPicture, Deviation) + " " + gCurrency);
        Line("        Výdej: "_cp + FormatPic(kPicture, Issued) + " " + gCurrency);
        if (Revalued != 0) Line("    Přecenění: "_cp + FormatPic(kPicture, Revalued) + " " + gCurrency);
    }
};

std::string OpenPeriodLabel() {
    std::string month = GetJobParamIn(DataPath(""), "UCDAT");
    if (month.empty()) return Spaces(2);
    return ("Obd.: " + month + GetJobParamIn(DataPath(""), "UCROK")).substr(0, 10);
}

// The stretch marked in the register; false when nothing was marked.
bool MarkStretch(const std::string& headerFile, tListingCriteria& c) {
    tRegisterChoice choice(headerFile, "  Ctrl Z - začátek úseku Ctrl K - konec úseku   F3-Hledej  Esc-konec  "_cp);
    c.First = choice.Form.RangeStart == 0 ? 1 : choice.Form.RangeStart;
    c.Last = choice.Form.RangeEnd;
    return c.First <= c.Last;
}

}  // namespace

void PrintDocumentArchiveListing(const std::string& argument) {
    bool openPeriod = argument.empty() || argument == "V";
    std::string headerFile = openPeriod ? kDocHeaderFile : "skn1h." + argument;
    if (FileLength(DataPath(headerFile)) < 1) {
        ShowWarning("Žádná data pro tisk"_cp);
        return;
    }
    tListingCriteria criteria;
    std::string label = openPeriod ? OpenPeriodLabel() : Spaces(10);
    if (argument.empty()) {
        OpenReport("SK15", kWidth);
        tArchiveListing(headerFile, label, criteria).Print();
        CloseReport();
        return;
    }
    if (!MarkStretch(headerFile, criteria)) return;
    if (criteria.First != criteria.Last) AskCriteria(criteria);
    OpenReport("SK15A", kWidth);
    tArchiveListing(headerFile, label, criteria).Print();
    CloseReport();
    ShowReport("SK15A");
}

void RunDocumentArchiveListing() {
    PrintDocumentArchiveListing(gSelectedClosingNo == gCurrentClosingNo ? "V" : gSelectedClosingNo);
}
