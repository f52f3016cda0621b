/*
 * Prints one stock document as a framed form and, outside the journal, a CSV line for each row.
 * PrintDocument resets the totals, writes the heading, reads the header's rows from the rows file
 * and hands them to PrintRow, which finds the item and adds to the totals. The totals line and
 * PrintAccounts come afterwards because they use those sums. PrintInBatch wraps this with page
 * breaks for several documents on one report, counting lines in the object.
 */
#include "documents/document_print.h"

#include "codebooks/own_company.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/item_register.h"

#include <cmath>

namespace {

constexpr int kFrame = 83;         // dashes of the frame
constexpr int kFixedFrame = 109;   // a receipt at fixed prices has two more columns
// The designation takes 15 characters where the nomenclature takes 9.
constexpr int kDesignationExtra = 6;
constexpr const char* kQuantityPic = "#######.##-";
constexpr const char* kAmountPic = "#########.##-";
constexpr const char* kAccountPic = "## ### ###.##-";
// Six blanks, as NewDocHeader fills an account; a header with this value has no accounting line.
constexpr const char* kBlankAccount = "      ";

// One search state for the whole file, shared by all tSecondRegisterLookup objects.
tItemKeySearch gSecondSearch;

double DocumentPrintRound2(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }

// Cut or blank-padded to width bytes: one byte is one column in code page 1250.
std::string Column(const std::string& text, int width) {
    std::string cut = text.substr(0, static_cast<std::size_t>(width));
    return cut + Spaces(width - static_cast<int>(cut.size()));
}

// The frame's top and bottom, 83 dashes whatever the columns.
std::string FrameLine() {
    std::string line(kFrame + 2, '-');
    line.front() = line.back() = '|';
    return line;
}

// The titles are padded to 24 characters each, so the document number after them stays in its
// column. Kinds other than 1 and 2 get the revaluation title.
std::string Title(char kindClass) {
    if (kindClass == '1') return "               PŘÍJEMKA "_cp;
    if (kindClass == '2') return "                VÝDEJKA "_cp;
    return "              PŘECENĚNÍ "_cp;
}

// The journal's own headings are tried first, and its receipts fall through to the common ones.
// The fixed-price test must precede the plain receipt, since such a document is also of class 1.
std::string HeadingTail(char kindClass, bool fixedReceipt, bool journal, bool wide) {
    if (journal && kindClass == '2') return "Vyd.množ. MJ        Cena  Vyd.částka |"_cp;
    if (journal && kindClass == '3') return "Přec.množ MJ   Nová cena  Část.rozd. |"_cp;
    if (fixedReceipt) return " Př.množ. MJ        Cena Přij.částka "_cp + "    Cen.odch.  Cel.příjem |"_cp;
    if (kindClass == '1') return " Př.množ. MJ    Poř.cena Přij.částka |"_cp;
    if (kindClass == '2') return wide ? " Vyd.množ. MJ        Cena  Vyd.částka |"_cp : " Vyd.množ. MJ        Cena Vyd.částka |"_cp;
    return wide ? " Přec.množ MJ   Nová cena  Část.rozd. |"_cp : " Přec.množ MJ   Nová cena  Část.rozd.|"_cp;
}

}  // namespace

tSecondRegisterLookup::tSecondRegisterLookup() { fSK1().OpenItemRegister("SK03.dta"); }

tSecondRegisterLookup::~tSecondRegisterLookup() { fSK1().CloseList(); }

bool tSecondRegisterLookup::FindItem(const std::string& warehouse, const std::string& itemNo, tStockItem& item) {
    // The item file is searched by warehouse and item number joined into one key; a result above
    // zero means found.
    return FindInItemFile(fSK1(), gSecondSearch, warehouse + itemNo, &item) > 0;
}

std::string DocumentApprover() {
    OpenOwnCompany();
    TfFMA& company = fFMA();
    std::string clerk;
    // An empty company file gives an empty name, which DocumentPrintSetup pads to blanks. The name
    // is copied out before the list is closed.
    if (company.RecordCount >= 1) {
        company.ReadRecord(1);
        clerk = company.Record.Clerk.Get();
    }
    company.CloseList();
    return clerk;
}

// Leaves WideHeadings, Journal and Emit at their defaults for the caller to set.
tDocumentPrintSetup DocumentPrintSetup(const std::string& approvedBy) {
    tDocumentPrintSetup setup;
    setup.AveragePrices = gAveragePrices;
    setup.Designation = gInstallNo == StrToInt0(InstallationSetting("DesignationInstallNo", "381"));
    std::string brova = UpperCz(InstallationSetting("BrovaFirmPrefix", "BROVA"));
    // Both sides are upper-cased and cut to five characters, so neither case nor the rest of the
    // firm's name matters.
    setup.FormFeedFirst = UpperCz(gFirmName).substr(0, 5) == brova.substr(0, 5);
    setup.IssuedBy = Column(UserName(gUserCode), 11);
    setup.ApprovedBy = Column(approvedBy, 11);
    return setup;
}

// The rows file's name is derived from the header file's, which is kept only to name it in the
// warning about rows outside the file.
tDocumentPrint::tDocumentPrint(tItemLookup& items, const std::string& headerFile, tDocumentPrintSetup setup)
    : Items(items), HeaderFile(headerFile), Setup(std::move(setup)) {
    OpenRecFile(Rows, RowsFileOf(headerFile), "I", sizeof(tDocRow));
}

tDocumentPrint::tDocumentPrint(tItemLookup& items, const tRowsFile& rowsFile, tDocumentPrintSetup setup)
    : Items(items), HeaderFile(rowsFile.HeaderFile), Setup(std::move(setup)) {
    OpenRecFile(Rows, rowsFile.Name, "I", sizeof(tDocRow));
}

tDocumentPrint::~tDocumentPrint() {
    if (Rows.IsOpen()) CloseRecFile(Rows);
}

std::string tDocumentPrint::DashLine(int dashes) const {
    // The 2 is for the bars at both ends: 83 dashes give 85 columns, or 91 with the designation; a
    // fixed-price receipt gives 111.
    std::string line(static_cast<std::size_t>(dashes + (Setup.Designation ? kDesignationExtra : 0) + 2), '-');
    line.front() = line.back() = '|';
    return line;
}

void tDocumentPrint::PrintDocument(const tDocHeader& header, int32_t record) {
    char kindClass = KindClass(header.MovementKind.Get());
    bool fixedReceipt = kindClass == '1' && !Setup.AveragePrices;
    int frame = fixedReceipt ? kFixedFrame : kFrame;
    // Reset here rather than at the end, so TotalDeviation can still be read after printing.
    Quantity = Amount = Deviation = Received = 0;
    if (Setup.FormFeedFirst) Line("\f");
    if (!Setup.Journal) Line("");
    Line(FrameLine());
    Line("| Sklad: " + header.Warehouse.Get() + "  Střed: "_cp + header.CostCentre.Get() + "      Doklad: " +
         header.OutsideDocNo.Get() + " " + Title(kindClass) + header.DocNo.Get() + " |");
    Line("| DP: " + header.MovementKind.Get() + "       Datum: " + header.DocDate.Get() +
         "             Zakázka: "_cp + header.Job.Get() + "  " + header.Text.Get() + " |");
    Line(DashLine(frame));
    Line("|     Čís.pol. Název                "_cp + (Setup.Designation ? "Označení         "_cp : "Nomenklat  ") +
         HeadingTail(kindClass, fixedReceipt, Setup.Journal, Setup.WideHeadings));
    Line(DashLine(frame));
    // With the rows file not open the count is zero, so no row is read and a header that has rows
    // brings the warning.
    tRowRange range = HeaderRows(header, Rows.IsOpen() ? Rows.RecCount : 0, {HeaderFile, record});
    tDocRow row;
    for (int32_t n = range.First, rowNo = 1; n <= range.Last; ++n, ++rowNo) {
        SeekRec(Rows, n);
        ReadRec(Rows, &row);
        PrintRow(header, rowNo, row, fixedReceipt);
    }
    // The 4 characters and 41 blanks match the 45 that PrintRow writes before the quantity, so the
    // sums stand under their columns.
    std::string totals = "|  *" + Spaces(41 + (Setup.Designation ? kDesignationExtra : 0)) +
                         FormatPicX(kQuantityPic, Quantity) + "      Celkem : " + FormatPic(kAmountPic, Amount);
    Line(fixedReceipt ? totals + FormatPic(kAmountPic, Deviation) + FormatPic(kAmountPic, Received) + "|"
                      : totals + "|");
    Line(DashLine(frame));
    Line("|  Vystavil:" + Setup.IssuedBy + " Schválil:"_cp + Setup.ApprovedBy +
         " Přijal:             Vydal:             |"_cp);
    Line(FrameLine());
    PrintAccounts(header);
    Line("");
}

void tDocumentPrint::PrintRow(const tDocHeader& header, int rowNo, const tDocRow& row, bool fixedReceipt) {
    tStockItem item = BlankStockItem(false);
    // These stand in when the item is not found: the row is still printed and counted in the
    // totals.
    std::string name = Setup.Journal ? "Není položka        "_cp : Spaces(20), unit = Spaces(4);
    std::string itemColumn = Spaces(Setup.Designation ? 15 : 9);
    if (Items.FindItem(header.Warehouse.Get(), row.ItemNo.Get(), item)) {
        name = item.Name1.Get();
        unit = item.Unit.Get();
        itemColumn = Setup.Designation ? item.Designation.Get() : item.Nomenclature.Get();
    }
    double quantity = row.Quantity, amount = row.Amount, price = row.Price;
    // The price is worked back from the amount: 10.00 for 3 pieces shows 3.33. Quantities within
    // 0.001 of zero show 0 instead of dividing.
    if (Setup.AveragePrices) price = std::fabs(quantity) > 0.001 ? DocumentPrintRound2(amount / quantity) : 0;
    std::string line = "| " + IntToStrW(rowNo, 2) + "." + Column(ZerosToSpaces(row.ItemNo.Get()), 9) + " " +
                       Column(name, 20) + " " + itemColumn + FormatPicX(kQuantityPic, quantity) + " " +
                       Column(unit, 4) + FormatPic("#######.##", price) + FormatPic(kAmountPic, amount);
    double deviation = 0;
    if (fixedReceipt) {
        // Rounded again: the amount is a 6-byte real, and a difference of its last bits is no
        // deviation (it would print an accounting line of no amount).
        deviation = DocumentPrintRound2(DocumentPrintRound2(quantity * double(row.Price)) - amount);
        line += FormatPic(kAmountPic, deviation) + FormatPic(kAmountPic, amount + deviation);
    }
    line += "|";
    // Added after the closing bar, so the note stands outside the frame.
    if (RowNote) line += RowNote(row);
    Line(line);
    auto number = [](double x) { return TrimLeftBlanks(FixedStr(x, 14, 2)); };
    if (!Setup.Journal)
        PrintCsvLine(header.DocNo.Get() + ";" + row.ItemNo.Get() + ";" + TrimRightBlanks(name) + ";" + number(quantity) +
                     ";" + TrimRightBlanks(unit) + ";" + number(price) + ";" + number(amount));
    Quantity += quantity;
    Amount += amount;
    Deviation += deviation;
    Received += amount + deviation;
}

void tDocumentPrint::PrintAccounts(const tDocHeader& header) {
    std::string warehouse = header.Warehouse.Get(), centre = header.CostCentre.Get();
    if (header.DebitAccount.Get() != kBlankAccount) {
        // The warehouse goes with the stock account's side: credit for an issue, debit for other
        // kinds. The cost centre takes the opposite side.
        bool issue = KindClass(header.MovementKind.Get()) == '2';
        Line("   Má dáti: "_cp + header.DebitAccount.Get() + "/" + (issue ? centre : warehouse) + "  Dal: " +
             header.CreditAccount.Get() + "/" + (issue ? warehouse : centre) + "    Částka: "_cp +
             FormatPic(kAccountPic, header.Amount));
    }
    // Uses the sum gathered by PrintRow, not the header's PriceDeviation, so the rows must be
    // printed first. It stays zero except for fixed-price receipts.
    if (header.DeviationAccount.Get() != kBlankAccount && Deviation != 0)
        Line("   Má dáti: "_cp + header.DeviationAccount.Get() + "/" + warehouse + "  Dal: " +
             header.CreditAccount.Get() + "/" + centre + "    Částka: "_cp + FormatPic(kAccountPic, Deviation));
}

// The form's lines pass through here so that Emit receives them; CSV lines and the batch's page
// breaks go straight to the report.
void tDocumentPrint::Line(const std::string& line) {
    if (Setup.Emit) {
        Setup.Emit(line);
    } else {
        PrintLine(line);
    }
}

void tDocumentPrint::PrintInBatch(const tDocHeader& header, int32_t record) {
    // With gPageLines at 60, a first document of 20 rows needs 31 lines and leaves LinesUsed at
    // 33; a second one would reach 64 and so starts a new page. The count lasts as long as the
    // object, so each report needs a new one.
    if (LinesUsed + header.RowCount + 11 > gPageLines) {
        PrintLine("\f");
        LinesUsed = 0;
    }
    PrintDocument(header, record);
    PrintLine("");
    PrintLine("");
    LinesUsed += header.RowCount + 13;
}
