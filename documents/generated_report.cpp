/*
 * Prints the waiting documents one after another in a single pass. PrintGeneratedDocuments checks
 * the pending key and runs a temporary tRm19, whose Print reads the headers in file order and
 * hands each to PrintDocument, which fetches its rows and passes them to PrintRow. PrintRow adds
 * to the document sums that the total line and PrintAccounts use before PrintDocument zeroes them.
 * Quantities written back to the stock copy carry over from one document to the next, so the order
 * of the documents decides which rows get marked.
 */
#include "documents/generated_report.h"

#include "documents/document_generator.h"
#include "documents/document_records.h"
#include "documents/issue_line.h"
#include "documents/pipeline_keys.h"
#include "documents/stock_copy.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 112;
constexpr const char* kGeneratedReportQuantityPic = "#######.##-";
constexpr const char* kPricePic = "#######.##-";
constexpr const char* kGeneratedReportAmountPic = "#########.##-";

double GeneratedReportRound2(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }
std::string Amount(double x) { return FormatPic(kGeneratedReportAmountPic, x); }
// DashLine(83) gives 85 characters: 83 dashes between two bars, so the argument is the inner width
// of the frame.
std::string DashLine(int dashes) {
    std::string line(static_cast<std::size_t>(dashes) + 2, '-');
    line.front() = line.back() = '|';
    return line;
}

std::string GeneratedReportTitle(char kindClass) {
    if (kindClass == '1') return "               PŘÍJEMKA "_cp;
    if (kindClass == '2') return "                VÝDEJKA "_cp;
    if (kindClass == '3') return "              PŘECENĚNÍ "_cp;
    return "";
}

class tRm19 {
public:
    void Print();

private:
    // Page 0 means that nothing has been printed yet, so the first line opens page 1. StartPage
    // leaves LineCount at 1, which lets gPageLines lines follow beneath the page number before the
    // next break.
    void Line(const std::string& line) {
        if (Page == 0 || LineCount > gPageLines) StartPage();
        PrintLine(line);
        ++LineCount;
    }
    void StartPage() {
        PrintLine("\f");
        ++Page;
        PrintLine("L:" + IntToStrW(Page, 4));
        LineCount = 1;
    }
    void PrintDocument(const tDocHeader& header);
    void PrintRow(const tDocHeader& header, const tDocRow& row, int rowNo);
    void PrintAccounts(const tDocHeader& header);

    tStockCopy Items;
    tRecFile Rows;
    // Followed means that quantities are deducted in the stock copy. FixedReceipt belongs to the
    // current document and adds two columns to its form.
    bool Followed = false, FixedReceipt = false, Errors = false;
    int Page = 0, LineCount = 0, Documents = 0;
    // The first three sums belong to one document and must be zero when the next one starts;
    // GrandTotal runs through the whole report.
    double DocAmount = 0, DocDeviation = 0, DocReceiptValue = 0, GrandTotal = 0;
    std::vector<std::string> ErrorLines;
};

void tRm19::Print() {
    // This test stands ahead of clearing the key: when it refuses, PrintPending stays set and a
    // later call tries again.
    if (!WholeDocumentFiles(kWaitingHeaderFile)) return;
    ClearPipelineKey(tPipelineKey::PrintPending);
    bool negativeAllowed = PipelineKey(tPipelineKey::NoNegativeStock).empty();
    // With fixed prices and an empty NoNegativeStock key the items are opened just to look up
    // names and units, and no quantity is written back.
    Followed = gAveragePrices || !negativeAllowed;
    if (!(Followed ? Items.Make() : Items.OpenItems())) return;
    tRecFile headers;
    OpenRecFile(headers, kWaitingHeaderFile, "i", sizeof(tDocHeader));
    OpenRecFile(Rows, kWaitingRowFile, "i", sizeof(tDocRow));
    OpenReport("RM19", kWidth);
    tDocHeader header;
    while (headers.IsOpen() && !RecEof(headers)) {
        ReadRec(headers, &header);
        // Counted before printing, because PrintDocument passes the count to HeaderRows as the
        // position of this header.
        ++Documents;
        PrintDocument(header);
    }
    if (headers.IsOpen()) CloseRecFile(headers);
    if (Rows.IsOpen()) CloseRecFile(Rows);
    Items.Close();
    if (Followed) DeleteFiles(DataPath(kStockCopyFile));
    Line("                                                      CELKOVÁ ČÁSTKA : "_cp + Amount(GrandTotal));
    Line("                                                       POČET DOKLADŮ : "_cp + IntToStrW(Documents, 5));
    if (Errors) {
        // Called directly to put the error list on a page of its own, however full the current one
        // is.
        StartPage();
        Line("");
        Line("Seznam chyb");
        Line(std::string(60, '-'));
        // The error list follows the report as its own lines, so that it is scrambled with them.
        for (const std::string& line : ErrorLines) PrintLine(line);
    }
    CloseReport();
    ShowReport("RM19");
}

void tRm19::PrintDocument(const tDocHeader& header) {
    char kindClass = KindClass(header.MovementKind.Get());
    FixedReceipt = kindClass == '1' && !gAveragePrices;
    Line(DashLine(83));
    Line("| Sklad: " + header.Warehouse.Get() + "  Střed: "_cp + header.CostCentre.Get() + "      Doklad: " +
         header.OutsideDocNo.Get() + " " + GeneratedReportTitle(kindClass) + header.DocNo.Get() + " |");
    Line("| DP: " + header.MovementKind.Get() + "       Datum: " + header.DocDate.Get() + "             Zakázka: "_cp +
         header.Job.Get() + "  " + header.Text.Get() + " |");
    // A job text containing CHYBY marks a document with errors. The page number is taken after the
    // heading lines went out, since printing them may itself have started a new page.
    if (header.Job.Get().find("CHYBY") != std::string::npos) {
        Errors = true;
        ErrorLines.push_back(FitText("Doklad: " + header.DocNo.Get() + " " + header.Job.Get() + " " + header.Text.Get() +
                                        " na listu:" + FormatPic("###", Page),
                                    kWidth));
    }
    // The two extra columns of a fixed-price receipt are 13 characters each, the width of the
    // amount picture: 83 + 26 = 109.
    int dashes = FixedReceipt ? 109 : 83;
    Line(DashLine(dashes));
    if (kindClass == '1' && FixedReceipt)
        Line("|     Čís.pol. Název                Nomenklat   Př.množ. MJ       Cena  Přij.částka "_cp +
             "    Cen.odch.  Cel.příjem |"_cp);
    else if (kindClass == '1')
        Line("|     Čís.pol. Název                Nomenklat   Př.množ. MJ   Poř.cena  Přij.částka |"_cp);
    else if (kindClass == '3')
        Line("|     Čís.pol. Název                Nomenklat  Přec.množ MJ  Nová cena   Část.rozd. |"_cp);
    else
        Line("|     Čís.pol. Název                Nomenklat  Vyd.množ. MJ       Cena   Vyd.částka |"_cp);
    Line(DashLine(dashes));
    // If the row file is not open, a row count of 0 is passed on. A range whose Last lies below
    // First prints no rows, but the total line and the signatures still follow.
    tRowRange range = HeaderRows(header, Rows.IsOpen() ? Rows.RecCount : 0, {kWaitingHeaderFile, Documents});
    tDocRow row;
    for (int32_t n = range.First, rowNo = 1; n <= range.Last; ++n, ++rowNo) {
        SeekRec(Rows, n);
        ReadRec(Rows, &row);
        PrintRow(header, row, rowNo);
    }
    std::string total = "|  *                                                          Celkem : " + Amount(DocAmount);
    Line(FixedReceipt ? total + Amount(DocDeviation) + Amount(DocReceiptValue) + "|" : total + "|");
    Line(DashLine(dashes));
    Line("|  Vystavil:            Schválil:            Přijal:             Vydal:             |"_cp);
    Line(DashLine(83));
    PrintAccounts(header);
    Line("");
    // Zeroed only after PrintAccounts, which still needs DocDeviation.
    DocAmount = DocDeviation = DocReceiptValue = 0;
}

void tRm19::PrintRow(const tDocHeader& header, const tDocRow& row, int rowNo) {
    // These texts stay when the item is not found; the row is still printed and counted in the
    // sums.
    std::string name = "Není položka        "_cp, unit = Spaces(4), nomenclature = Spaces(9);
    int32_t recNo = Items.Find(header.Warehouse.Get(), row.ItemNo.Get());
    tStockItem item;
    if (recNo > 0) {
        item = Items.Read(recNo);
        name = item.Name1.Get();
        unit = item.Unit.Get();
        nomenclature = item.Nomenclature.Get();
    }
    double quantity = row.Quantity, amount = row.Amount, price = row.Price;
    // The average price is derived from the row itself: amount 250 for quantity 8 gives 31.25.
    // Quantities within 0.001 of zero show price 0, which avoids dividing by zero.
    if (gAveragePrices) price = std::fabs(quantity) <= 0.001 ? 0 : GeneratedReportRound2(amount / quantity);
    std::string line = "| " + IntToStrW(rowNo, 2) + "." + FitText(BlankLeadingZeros(row.ItemNo.Get()), 9) + " " + FitText(name, 20) +
                       " " + FitText(nomenclature, 9) + FormatPicD(kGeneratedReportQuantityPic, quantity) + FitText(unit, 4) +
                       FormatPic(kPricePic, price) + Amount(amount);
    if (KindClass(header.MovementKind.Get()) == '1') {
        // The deviation is the value at the fixed price less the amount: 10 pieces at 12.50 with
        // amount 120 give 125 - 120 = 5, and the last column shows 125.
        double deviation = gAveragePrices ? 0 : GeneratedReportRound2(price * quantity) - amount;
        line += FixedReceipt ? Amount(deviation) + Amount(amount + deviation) + "|" : "|";
        DocDeviation += deviation;
        DocReceiptValue += amount + deviation;
    } else {
        line += "|";
        if (Followed && recNo > 0) {
            // The result is written back even when negative, so later rows see it: from a stock of
            // 10, a first row of 6 leaves 4 and a second one leaves -2 and is marked. Rounding
            // before the test keeps a remainder such as -0.001 from being marked.
            double left = double(item.Quantity) - quantity;
            if (GeneratedReportRound2(left) < 0) line.append(" ").append(Amount(left)).append(" ").append(FitText(unit, 4)).append(" ?");
            item.Quantity = left;
            Items.Write(recNo, item);
        }
    }
    DocAmount += amount;
    GrandTotal += amount;
    Line(line);
}

void tRm19::PrintAccounts(const tDocHeader& header) {
    const char* picture = "## ### ###.##-";
    std::string warehouse = header.Warehouse.Get(), centre = header.CostCentre.Get();
    if (header.DebitAccount.Get() != Spaces(6)) {
        // An issue debits the cost centre and credits the warehouse; the other kinds are printed
        // the other way round. A blank debit account suppresses this line, while the deviation
        // line below has its own condition.
        bool issue = KindClass(header.MovementKind.Get()) == '2';
        Line("   Má dáti: "_cp + header.DebitAccount.Get() + "/" + (issue ? centre : warehouse) + "  Dal: " +
             header.CreditAccount.Get() + "/" + (issue ? warehouse : centre) + "    Částka: "_cp +
             FormatPic(picture, header.Amount));
    }
    if (header.DeviationAccount.Get() != Spaces(6) && DocDeviation != 0)
        Line("   Má dáti: "_cp + header.DeviationAccount.Get() + "/" + warehouse + "  Dal: " + header.CreditAccount.Get() +
             "/" + centre + "    Částka: "_cp + FormatPic(picture, DocDeviation));
}

}  // namespace


void PrintGeneratedDocuments() {
    if (!PipelineKeySet(tPipelineKey::PrintPending)) return;
    tRm19().Print();
}
