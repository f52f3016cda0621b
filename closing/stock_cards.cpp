#include "closing/stock_cards.h"

#include "closing/period_files.h"
#include "closing/report_pages.h"
#include "codebooks/cost_centres.h"
#include "documents/stock_copy.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/number_picture.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/short_text.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr std::size_t kLineWidth = 130;
constexpr const char* kQuantityPic = "#######.##-";

// What tells SK42V from SK42; everything else the two print alike.
struct tCardLayout {
    const char* ReportName;
    const char* ColumnsHead;    // heading line 4 before the price label
    const char* ColumnsTail;    // and after it
    bool Billions;              // the wider amount picture under gBillions
    bool Progress;              // the main form's progress bar
    bool ShortPeriodParts;      // period label from the first 10 of UCDAT and 2 of UCROK
    const char* AfterWarehouse; // in the warehouse total, before the opening value
    std::array<int, 3> Gaps;    // blanks before receipts, issues and the closing value
    const char* GrandLabel;
    // Pictures of the summary's opening, receipt and issue quantities ('Q' prints zero, 'X'
    // cuts trailing zeros), at stock prices [0] and at average prices [1].
    std::array<std::array<char, 3>, 2> SummaryQuantities;
};

const tCardLayout kStockCards{"SK42",  " Čís.pol. Název                Nomenklat ",
                              ".cena  MJ      *****", true, true, false, "  ", {9, 7, 8}, "Celkový součet",
                              {{{'X', 'Q', 'X'}, {'X', 'X', 'X'}}}};
const tCardLayout kSelectedCards{"SK42V", " Čís.pol. Název               Nomenklat ",
                                 ".cena MJ      *****", false, false, true, "   ", {12, 11, 14}, "Celkový součet ",
                                 {{{'X', 'X', 'Q'}, {'Q', 'X', 'X'}}}};

Currency Cents(double x) { return Currency::FromDouble(x); }
Currency Plus(Currency a, Currency b) { return Currency::FromRaw(a.Raw + b.Raw); }
Currency Minus(Currency a, Currency b) { return Currency::FromRaw(a.Raw - b.Raw); }
double Significant(double quantity) { return std::abs(quantity) < 0.001 ? 0.0 : quantity; }

// Value sums of an item, a warehouse or the report.
struct tValueSums {
    Currency RV, IV, RE, CV, PD;
    void Add(const tValueSums& s) {
        RV = Plus(RV, s.RV), IV = Plus(IV, s.IV), RE = Plus(RE, s.RE), CV = Plus(CV, s.CV), PD = Plus(PD, s.PD);
    }
    Currency OpeningValue() const { return RoundCurr2(Plus(Plus(Minus(CV, RV), IV), RE)); }
};

// A printed entry of an item, kept from the main pass for its movement line with its figures
// converted once.
struct tMovement {
    tStockCardEntry Entry;
    double Quantity;  // as stored, also below 0.001
    Currency Amount;
    Currency Third;   // the average price or the price deviation, as the third column shows
};

class tStockCards {
public:
    tStockCards(const tCardLayout& layout, const std::string& closing, const std::string& itemFile,
                const std::string& from, const std::string& to);
    void Run(bool show);

private:
    // Lines are built in Text, whose room serves every line of the report; these append a
    // number to it.
    void Q(double x) { QuantityPicture.AppendZ(Text, x); }
    void X(double x) { QuantityPicture.AppendX(Text, x); }
    void A(Currency x) { AmountPicture.AppendZ(Text, x); }
    void ABlank(Currency x) { AmountPicture.Append(Text, x); }
    void XA(double x) { AmountPicture.AppendX(Text, x); }
    void SummaryQuantity(int column, double x) {
        if (Layout.SummaryQuantities[gAveragePrices ? 1 : 0][static_cast<std::size_t>(column)] == 'Q') {
            Q(x);
        } else {
            X(x);
        }
    }
    // A receipt's or an issue's quantity and amount, or their blank fields.
    void MovementFields(bool shown, double quantity, Currency amount);

    void Labels();
    void Line() { Pages.Line(Text.View()); }
    void PageHeading();
    void StartWarehouse(const std::string& warehouse);
    void EndWarehouse();
    void StartItem(const std::string& itemNo);
    void AddMovement(const tStockCardEntry& entry);
    void EndItem();
    void PrintMovements(double quantity, Currency value);
    void PrintTotal(const std::string& label, const tValueSums& s);

    const tCardLayout& Layout;
    std::string Closing, ItemFile, From, To, AmountPic, PeriodLabel, PriceLabel, CurrencyLabel;
    tNumberPicture QuantityPicture{kQuantityPic}, AmountPicture;
    tLineRoom Text;
    // The widths of the empty fields of a movement line: the pictures print zero as blanks.
    std::size_t NoQuantity = 0, NoAmount = 0;
    const std::string ItemRule = std::string(kLineWidth, '-');
    // The page heading but its warehouse, account, date and page: the same on every page.
    std::string TitleStart;
    std::vector<std::string> HeadingLines;
    tRecFile Entries;
    tStockCopy Items;
    tReportPages Pages{kLineWidth, 8, [this] { PageHeading(); }};
    std::string Warehouse, Account;
    bool WarehouseStarted = false;
    tStockItem Item{};
    std::vector<tMovement> ItemMovements;
    double RQ = 0, IQ = 0;
    tValueSums ItemSums, WarehouseSums, GrandSums;
};

tStockCards::tStockCards(const tCardLayout& layout, const std::string& closing, const std::string& itemFile,
                         const std::string& from, const std::string& to)
    : Layout(layout), Closing(closing), ItemFile(itemFile), From(from), To(to),
      AmountPic(Layout.Billions && gBillions ? "###########.##-" : "#########.##-"), AmountPicture(AmountPic) {
    NoQuantity = FormatPicX(kQuantityPic, 0).size();
    NoAmount = FormatPic(AmountPic, 0).size();
}

void tStockCards::Labels() {
    if (Closing.empty()) {
        std::string dataFolder = DataPath("");
        std::string month = GetJobParamIn(dataFolder, "UCDAT"), year = GetJobParamIn(dataFolder, "UCROK");
        if (Layout.ShortPeriodParts) {
            month = month.empty() ? "  " : month.substr(0, std::min<std::size_t>(month.size(), 10));
            year = year.empty() ? "  " : year.substr(0, std::min<std::size_t>(year.size(), 2));
        }
        PeriodLabel = month.empty() || month == "  " ? "  " : ("Obd.: " + month + year).substr(0, 10);
        PriceLabel = gAveragePrices ? " Prům"_cp : "Sklad";
    } else {
        PeriodLabel = std::string(10, ' ');
        PriceLabel = PastClosingPriceLabel(Closing);
    }
    CurrencyLabel = gCurrency.empty() ? "Kč "_cp : PadStr(gCurrency.substr(0, std::min<std::size_t>(gCurrency.size(), 3)), "L", " ", 3);

    TitleStart = gFirmName + "           SKLADOVÉ KARTY         "_cp + PeriodLabel + "  Č.UZ:"_cp + gSelectedClosingNo +
                 "  Sklad: ";
    HeadingLines.clear();
    HeadingLines.push_back(From.empty() ? ""
                                        : "Zápisy vybrány z období "_cp + FormatDate6(SwapDate6(From)) + "-" +
                                              FormatDate6(SwapDate6(To)));
    HeadingLines.push_back(Utf8ToCp1250(Layout.ColumnsHead) + PriceLabel + Layout.ColumnsTail);
    HeadingLines.push_back(" =Čís.PV/ČR Datum  Střed Poh"_cp);
    const std::string& c = CurrencyLabel;
    std::string third = gAveragePrices ? "    Prům.cena"_cp : "   Cen.odchyl";
    std::string columns = "    P.stav(MJ)  P.stav("_cp + c + ")    Příj(MJ)    Příj("_cp + c + ")" + third +
                          "   Výdej(MJ)   Výdej("_cp + c + ")    Přec("_cp + c + ") Kon.stav(MJ) Kon.stav("_cp + c + ")";
    HeadingLines.push_back(Pages.Cut(columns));
    HeadingLines.push_back(std::string(kLineWidth, '='));
}

void tStockCards::PageHeading() {
    std::string title = TitleStart + Warehouse + "  Účet: "_cp + Account + "  Datum: " + WorkDate() + " L:" +
                        IntToStrW(Pages.Page, 4);
    PrintLine(Pages.Cut(title));
    for (const std::string& line : HeadingLines) PrintLine(line);
}

void tStockCards::StartWarehouse(const std::string& warehouse) {
    Warehouse = warehouse;
    WarehouseStarted = true;
    PrintWarehouseHeader(Pages, warehouse, Account);
}

void tStockCards::StartItem(const std::string& itemNo) {
    ItemMovements.clear();
    int32_t at = Items.Find(Warehouse, itemNo);
    if (at == 0) {
        Item = BlankStockItem(false);
        Item.Name1.Set("???" + std::string(17, ' '));
        Item.Nomenclature.Set(std::string(9, ' '));
        Item.Unit.Set("  ");
        Item.Name2.Set(std::string(30, ' '));
        Item.Quantity = 0.0, Item.Price = 0.0, Item.Value = 0.0;
    } else {
        Item = Items.Read(at);
    }
    Text.Clear();
    AddItemNames(Text, itemNo, Item);
    Q(Item.Price);
    Text.Add(' ');
    AddCounted(Text, Item.Unit);
    Text.Add("    *****");
    Line();
    if (SecondNameLine(Text, Item)) Line();
}

void tStockCards::AddMovement(const tStockCardEntry& entry) {
    std::string_view kind = Counted(entry.MovementKind);
    if (SameText(kind, "000") || kind.empty()) return;
    const tMovement& m = ItemMovements.emplace_back(
        entry, entry.Quantity, Cents(entry.Amount),
        Cents(gAveragePrices ? double(entry.Price) : double(entry.PriceDeviation)));
    double quantity = Significant(m.Quantity);
    if (kind[0] == '1') RQ += quantity, ItemSums.RV = Plus(ItemSums.RV, m.Amount),
                        ItemSums.PD = Plus(ItemSums.PD, gAveragePrices ? Cents(entry.PriceDeviation) : m.Third);
    if (kind[0] == '2') IQ += quantity, ItemSums.IV = Plus(ItemSums.IV, m.Amount);
    if (kind[0] == '3') ItemSums.RE = Plus(ItemSums.RE, m.Amount);
}

void tStockCards::MovementFields(bool shown, double quantity, Currency amount) {
    if (shown) {
        X(quantity);
        ABlank(amount);
    } else {
        Text.AddBlanks(NoQuantity + NoAmount);
    }
}

void tStockCards::PrintMovements(double quantity, Currency value) {
    for (const tMovement& m : ItemMovements) {
        const tStockCardEntry& entry = m.Entry;
        char kind = entry.MovementKind.Data[0];  // the kept entries' kinds are not empty
        double q = m.Quantity;
        Currency amount = m.Amount;
        if (kind == '1') quantity += q, value = Plus(value, amount);
        if (kind == '2') quantity -= q, value = Minus(value, amount);
        if (kind == '3') value = Minus(value, amount);
        Text.Clear();
        Text.Add(" =");
        AddCounted(Text, entry.DocNo);
        Text.Add('/');
        std::size_t rowAt = Text.Size();
        AddCounted(Text, entry.RowNo);
        Text.Add(' ');
        AddCounted(Text, entry.DocDate);
        Text.Add(' ');
        AddCounted(Text, entry.CostCentre);
        Text.Add(' ');
        AddCounted(Text, entry.MovementKind);
        Text.Add(' ');
        if (Text[rowAt] == ' ' && entry.RowNo.Len > 0) Text[rowAt] = '0';
        MovementFields(kind == '1', q, amount);
        ABlank(m.Third);
        MovementFields(kind == '2', q, amount);
        if (kind == '3') {
            ABlank(amount);
        } else {
            Text.AddBlanks(NoAmount);
        }
        XA(quantity);
        Text.Add(' ');
        A(value);
        Line();
    }
}

void tStockCards::EndItem() {
    tValueSums& s = ItemSums;
    WarehouseSums.RV = Plus(WarehouseSums.RV, s.RV);
    WarehouseSums.IV = Plus(WarehouseSums.IV, s.IV);
    WarehouseSums.RE = Plus(WarehouseSums.RE, s.RE);
    double cq = Item.Quantity;
    s.CV = Cents(Item.Value);
    double oq = cq - RQ + IQ;
    Currency ov = s.OpeningValue();
    WarehouseSums.CV = Plus(WarehouseSums.CV, s.CV);
    WarehouseSums.PD = Plus(WarehouseSums.PD, s.PD);
    PrintMovements(oq, ov);
    cq = RoundCurr2(Cents(cq)).ToDouble();
    Text.Clear();
    Text.Add("    ");
    SummaryQuantity(0, oq);
    A(ov);
    Text.Add(' ');
    SummaryQuantity(1, RQ);
    A(s.RV);
    A(gAveragePrices ? Cents(Item.Price) : s.PD);
    SummaryQuantity(2, IQ);
    A(s.IV);
    A(s.RE);
    XA(cq);
    Text.Add(' ');
    A(s.CV);
    Line();
    Pages.Line(ItemRule);
    ItemSums = {};
    RQ = IQ = 0;
}

void tStockCards::PrintTotal(const std::string& label, const tValueSums& s) {
    Text.Clear();
    Text.Add(label);
    A(s.OpeningValue());
    Text.AddBlanks(static_cast<std::size_t>(Layout.Gaps[0]));
    A(s.RV);
    ABlank(s.PD);
    Text.AddBlanks(static_cast<std::size_t>(Layout.Gaps[1]));
    A(s.IV);
    A(s.RE);
    Text.AddBlanks(static_cast<std::size_t>(Layout.Gaps[2]));
    A(s.CV);
    Line();
}

void tStockCards::EndWarehouse() {
    PrintTotal("Celkem " + Warehouse + Layout.AfterWarehouse, WarehouseSums);
    GrandSums.Add(WarehouseSums);
    WarehouseSums = {};
}

void tStockCards::Run(bool show) {
    Labels();
    OpenRecFile(Entries, kStockCardFile, "i", sizeof(tStockCardEntry));
    Items.Open(ItemFile, "i");
    OpenCostCentres();
    OpenReport(Layout.ReportName, static_cast<int>(kLineWidth));
    int32_t count = Entries.IsOpen() ? Entries.RecCount : 0;
    if (Layout.Progress) MainFormControls().ShowProgress("Vstup   počet položek: "_cp + IntToStrW(count, 7), count);
    std::string itemNo;
    tStockCardEntry entry;
    while (Entries.IsOpen() && !RecEof(Entries)) {
        int32_t at = Entries.RecNo;
        ScanRec(Entries, &entry);
        if (Layout.Progress && at % 4096 == 0) MainFormControls().SetProgress(at);
        std::string_view warehouse = Counted(entry.Warehouse);
        std::string_view number = Counted(entry.ItemNo);
        if (!WarehouseStarted || !SameText(warehouse, Warehouse)) {
            if (WarehouseStarted) {
                EndItem();
                EndWarehouse();
            }
            StartWarehouse(std::string(warehouse));
            StartItem(itemNo = number);
        } else if (!SameText(number, itemNo)) {
            EndItem();
            StartItem(itemNo = number);
        }
        AddMovement(entry);
    }
    if (WarehouseStarted) {
        EndItem();
        EndWarehouse();
    }
    Pages.Line("");
    PrintTotal(Utf8ToCp1250(Layout.GrandLabel), GrandSums);
    Items.Close();
    fCis30().CloseList();
    if (Entries.IsOpen()) CloseRecFile(Entries);
    CloseReport();
    if (Layout.Progress) MainFormControls().HideProgress();
    if (show) ShowReport(Layout.ReportName);
}

}  // namespace

void PrintStockCards(const std::string& mode, const std::string& from, const std::string& to) {
    std::string closing = mode.empty() || mode == "UZ" ? "" : mode;
    std::string itemFile = closing.empty() ? kSnapshotFile : "skn3." + closing;
    gCurrentItemFile = itemFile;
    tStockCards(kStockCards, closing, itemFile, from, to).Run(mode != "UZ");
}

void PrintSelectedStockCards(const std::string& closing) {
    tStockCards(kSelectedCards, closing == "UZ" ? "" : closing, kSnapshotFile, "", "").Run(true);
}
