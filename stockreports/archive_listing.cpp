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
#include <vector>

namespace {

constexpr const char* kPicture = "#########.##-";
constexpr const char* kNoUpperDate = "311219";
constexpr int kWidth = 130;
constexpr int kLeftPart = 58;  // the document's columns before its rows

// The text cut or padded with blanks to width, appended to out.
void AppendFitted(std::string& out, const std::string& text, std::size_t width) {
    out.append(text, 0, width);
    out.append(width - std::min(text.size(), width), ' ');
}

std::string Fitted(const std::string& text, std::size_t width) {
    std::string s;
    AppendFitted(s, text, width);
    return s;
}

struct tListingCriteria {
    std::string Warehouse = "00000";
    std::string Kind = "***";
    std::string From, To;     // YYMMDD; To empty: no upper limit
    std::string ShownFrom = Spaces(6), ShownTo = kNoUpperDate;  // DDMMYY as answered
    char Switch = ' ';        // ' ' documents with their rows, anything else one line each
    int32_t First = 1, Last = 99999;

    bool Takes(const tDocHeader& header) const {
        char flag = Fitted(header.Indicator.Get(), 1)[0];
        if (flag == 'X' || flag == 'V') return false;
        if (!MatchesWildcard(header.MovementKind.Get(), Kind, 3)) return false;
        if (Warehouse != "00000" && Warehouse != header.Warehouse.Get()) return false;
        std::string date = SwapDate6(header.DocDate.Get());
        return date >= From && (To.empty() || date <= To);
    }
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
        : HeaderFile(headerFile), PeriodLabel(std::move(periodLabel)), Criteria(criteria) {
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
                if (Criteria.Takes(header)) Document(n, header, rows);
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
    int Page = 0, Lines = 0;
    bool Printed = false;
    int Documents = 0, DeviatingReceipts = 0;
    Real6 Received, Deviation, Issued, Revalued;

    // A document's lines are built in Text and its rows' entries in Entries (where entry k ends
    // at EntryEnds[k]); their room serves every document.
    std::string Text, Entries;
    std::vector<std::size_t> EntryEnds;
    tNumberPicture Picture{kPicture};
    const std::string QuantityLabel = "Množ."_cp, Rule = FillStr(kWidth, '-');

    void Line(const std::string& text) {
        if (Page == 0 || Lines > gPageLines) Heading();
        if (text.size() <= static_cast<std::size_t>(kWidth)) {
            PrintLine(text);
        } else {
            PrintLine(text.substr(0, kWidth));
        }
        ++Lines;
    }

    // Entries 2 × line and the next, as the document's lines show them two by two.
    std::string_view EntryPair(std::size_t line) const {
        std::size_t first = 2 * line, count = EntryEnds.size();
        if (first >= count) return {};
        std::size_t from = first == 0 ? 0 : EntryEnds[first - 1], to = EntryEnds[std::min(first + 2, count) - 1];
        return std::string_view(Entries).substr(from, to - from);
    }

    void Heading() {
        ++Page;
        PrintLine("\f");
        // Its own buffer: the line that starts the page may be in Text.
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

    void Document(int32_t n, const tDocHeader& header, tRecFile& rows) {
        char kindClass = KindClass(header.MovementKind.Get());
        double amount = header.Amount, deviation = header.PriceDeviation;
        if (kindClass == '1') {
            Received = double(Received) + amount;
            Deviation = double(Deviation) + deviation;
            if (deviation != 0) ++DeviatingReceipts;
        } else if (kindClass == '2') {
            Issued = double(Issued) + amount;
        } else if (kindClass == '3') {
            Revalued = double(Revalued) + amount;
        }
        ++Documents;
        if (Criteria.Switch != ' ') {
            Line(header.DocNo.Get() + " " + header.Warehouse.Get() + " " + header.CostCentre.Get() + " " + header.DocDate.Get() +
                 " " + header.MovementKind.Get() + " " + IntToStrW(header.RowCount, 2) + " " + Fitted(header.Text.Get(), 20) +
                 " " + Fitted(header.OutsideDocNo.Get(), 10) + " " + Fitted(header.Job.Get(), 10) + " " +
                 Fitted(header.Indicator.Get(), 3) + " " + FormatPic(kPicture, deviation) + " " + FormatPic(kPicture, amount));
        } else {
            WithRows(n, header, rows);
        }
        Printed = true;
    }

    // The item number in 9 places, its leading zeros blank.
    void AppendItemNo(const std::string& itemNo) {
        std::size_t at = Entries.size();
        AppendFitted(Entries, itemNo, 9);
        for (std::size_t k = at; k < Entries.size() && Entries[k] == '0'; ++k) Entries[k] = ' ';
    }

    // The document's lines with its rows, two to a line; every row is printed however many.
    void WithRows(int32_t n, const tDocHeader& header, tRecFile& rows) {
        tRowRange range = HeaderRows(header, rows.RecCount);
        if (range.Clipped)
            ShowWarning("Soubor "_cp + HeaderFile + ", věta "_cp + std::to_string(n) + ": řádky mimo soubor řádků"_cp);
        Entries.clear();
        EntryEnds.clear();
        double quantity = 0;  // summed as a Real6, row by row
        tDocRow row;
        for (int32_t r = range.First; r <= range.Last; ++r) {
            SeekRec(rows, r);
            ScanRec(rows, &row);
            double rowQuantity = row.Quantity;
            quantity = RoundedAsReal6(quantity + rowQuantity);
            Entries += ' ';
            AppendItemNo(row.ItemNo.Get());
            Picture.AppendX(Entries, rowQuantity);
            Picture.Append(Entries, row.Amount);
            EntryEnds.push_back(Entries.size());
        }
        double amount = header.Amount, deviation = header.PriceDeviation;
        bool deviates = KindClass(header.MovementKind.Get()) == '1' && deviation != 0;
        Text.clear();
        AppendAll(Text, Counted(header.DocNo), ' ', Counted(header.Warehouse), ' ', Counted(header.CostCentre), ' ',
                  Counted(header.DocDate), ' ', Counted(header.MovementKind), ' ');
        AppendFitted(Text, header.Text.Get(), 20);
        Text += ' ';
        AppendFitted(Text, header.Indicator.Get(), 3);
        AppendAll(Text, "    ", EntryPair(0));
        Line(Text);
        Text.assign("Celk.");
        Picture.Append(Text, amount);
        if (deviates) {
            Text += " Cen.odch.";
            Picture.Append(Text, deviation);
            Text += " Zak: ";
        } else {
            Text += " Doklad: ";
            AppendFitted(Text, header.OutsideDocNo.Get(), 10);
            Text += "  Zak: ";
        }
        AppendFitted(Text, header.Job.Get(), 10);
        std::size_t count = EntryEnds.size();
        if (count > 2) AppendAll(Text, "    ", EntryPair(1));
        Line(Text);
        Text.assign(QuantityLabel);
        Picture.AppendX(Text, quantity);
        if (count > 4) {
            Text.append(40, ' ');
            Text += EntryPair(2);
        }
        Line(Text);
        for (std::size_t line = 3; 2 * line < count; ++line) {
            Text.assign(kLeftPart, ' ');
            Text += EntryPair(line);
            Line(Text);
        }
        Line(Rule);
    }

    void Totals() {
        Line("");
        Line(" Poč. dokladů:     "_cp + IntToStrW(Documents, 5));
        Line(" Poč. příj. s cenovou odchylkou:     "_cp + IntToStrW(DeviatingReceipts, 5));
        Line("       Příjem: "_cp + FormatPic(kPicture, Received) + " " + gCurrency);
        if (double(Deviation) != 0) Line("    Cen.odch.: " + FormatPic(kPicture, Deviation) + " " + gCurrency);
        Line("        Výdej: "_cp + FormatPic(kPicture, Issued) + " " + gCurrency);
        if (double(Revalued) != 0) Line("    Přecenění: "_cp + FormatPic(kPicture, Revalued) + " " + gCurrency);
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
