/*
 * Checks that each item's opening state, counted back from its closing state, equals the state
 * archived by the closing before. Run reads the stock-card entries once, adds up an item's
 * movements and compares when the item changes; items go into warehouse totals and those into the
 * grand total. Only items that occur in the entries are compared. The entry file must already hold
 * the closing being checked, which RunClosingContinuityCheck sees to by building it before each
 * check.
 */
#include "closing/continuity_check.h"

#include "closing/period_files.h"
#include "closing/period_snapshot.h"
#include "closing/report_pages.h"
#include "closing/stock_card_entries.h"
#include "codebooks/cost_centres.h"
#include "documents/stock_copy.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kLineWidth = 131;
constexpr const char* kQuantityPic = "#######.##-";
constexpr const char* kValuePic = "#########.##-";

std::string Q(double x) { return FormatPicZ(kQuantityPic, x); }
std::string V(Currency x) { return FormatPicZ(kValuePic, x.ToDouble()); }
std::string VBlank(Currency x) { return FormatPic(kValuePic, x.ToDouble()); }
Currency Cents(double x) { return Currency::FromDouble(x); }
// Adding the raw amounts keeps the totals exact, with no rounding through double.
Currency Plus(Currency a, Currency b) { return Currency::FromRaw(a.Raw + b.Raw); }
Currency Minus(Currency a, Currency b) { return Currency::FromRaw(a.Raw - b.Raw); }

// A figure as the report prints it, read back; what is below 0.009 counts as nothing.
double Printed(const char* picture, double x) {
    // Both sides of the comparison pass through this, so a difference too small to show in print
    // is not reported. A value of 0.004 reads back as 0.
    double shown = StrToReal(TrimRightBlanks(FormatPicZ(picture, x)));
    return std::abs(shown) < 0.009 ? 0.0 : shown;
}

// Blanks from the fixed width become zeros: 7 gives "007", the form used in archive names.
std::string ClosingNumber(int n) {
    std::string number = IntToStrW(n, 3);
    std::replace(number.begin(), number.end(), ' ', '0');
    return number;
}

struct tValueSums {
    Currency RV, IV, RE, CV, PD, Difference;
    void Add(const tValueSums& s) {
        RV = Plus(RV, s.RV), IV = Plus(IV, s.IV), RE = Plus(RE, s.RE), CV = Plus(CV, s.CV), PD = Plus(PD, s.PD);
        Difference = Plus(Difference, s.Difference);
    }
    // Takes the period's movements back from the closing value. Closing 1000, receipts 300, issues
    // 200 and a revaluation of 50 give 1000 - 300 + 200 + 50 = 950. The revaluation is added
    // because it lowered the value.
    Currency OpeningValue() const { return Plus(Plus(Minus(CV, RV), IV), RE); }
};

// Serves for one Run, as the sums and the warehouse state are not reset at its start.
class tContinuityCheck {
public:
    tContinuityCheck(const std::string& closing, const std::string& currentFile);
    void Run();

private:
    void Line(const std::string& line) { Pages.Line(line); }
    void PageHeading();
    void StartWarehouse(const std::string& warehouse);
    void EndWarehouse();
    void StartItem(const std::string& itemNo);
    void AddMovement(const tStockCardEntry& entry);
    void EndItem();
    std::string TotalLine(const std::string& label, const tValueSums& s) const;

    std::string Closing, Previous, CurrentFile, CurrencyLabel;
    tStockCopy Current, Prior;
    // The heading callback holds this object's address, so the object must not be copied or moved.
    // It also prints CurrencyLabel, which Run therefore sets before the first line.
    tReportPages Pages{kLineWidth, 7, [this] { PageHeading(); }};
    std::string Warehouse, Account, ItemNo;
    bool WarehouseStarted = false;
    tStockItem Item{};
    double RQ = 0, IQ = 0;
    tValueSums ItemSums, WarehouseSums, GrandSums;
};

tContinuityCheck::tContinuityCheck(const std::string& closing, const std::string& currentFile)
    : Closing(closing), Previous(ClosingNumber(StrToInt0(closing) - 1)), CurrentFile(currentFile) {}

// Prints directly and not through Line, so that a heading does not go through the page handling
// that calls for it.
void tContinuityCheck::PageHeading() {
    std::string title = gFirmName + "    Kontrola návaznosti na minulou uzávěrku        Číslo uzávěrky:"_cp + Closing +
                        "                 Datum: " + WorkDate() + " L:" + IntToStrW(Pages.Page, 3);
    PrintLine(Pages.Cut(title));
    PrintLine("");
    PrintLine(" Čís.pol. Název                  Skl.cena MJ   Nomenklat    *****"_cp);
    const std::string& c = CurrencyLabel;
    PrintLine("     P.stav(MJ)  P.stav("_cp + c + ")    Příj(MJ)    Příj("_cp + c + ")   Cen.odchyl   Výdej(MJ)   "_cp +
              "Výdej("_cp + c + ")    Přec("_cp + c + ") Kon.stav(MJ) Kon.stav("_cp + c + ")");
    PrintLine(std::string(kLineWidth, '='));
}

void tContinuityCheck::StartWarehouse(const std::string& warehouse) {
    Warehouse = warehouse;
    WarehouseStarted = true;
    PrintWarehouseHeader(Pages, warehouse, Account);
}

void tContinuityCheck::StartItem(const std::string& itemNo) {
    ItemNo = itemNo;
    int32_t at = Current.Find(Warehouse, itemNo);
    if (at != 0) {
        Item = Current.Read(at);
        return;
    }
    Item = BlankStockItem(false);
    Item.Name1.Set("???" + std::string(17, ' '));
    Item.Nomenclature.Set(std::string(9, ' '));
    Item.Unit.Set("  ");
    Item.Quantity = 0.0, Item.Price = 0.0, Item.Value = 0.0;
}

void tContinuityCheck::AddMovement(const tStockCardEntry& entry) {
    std::string kind = entry.MovementKind.Get();
    // Such an entry carries no movement, but Run has already started its item, so an item without
    // movements is compared as well.
    if (kind == "000" || kind.empty()) return;
    double quantity = std::abs(double(entry.Quantity)) < 0.001 ? 0.0 : double(entry.Quantity);
    Currency amount = Cents(entry.Amount);
    // The first character decides: receipts, issues and revaluations go into separate sums, and
    // the price deviation is taken from receipts only.
    if (kind[0] == '1') RQ += quantity, ItemSums.RV = Plus(ItemSums.RV, amount),
                        ItemSums.PD = Plus(ItemSums.PD, Cents(entry.PriceDeviation));
    if (kind[0] == '2') IQ += quantity, ItemSums.IV = Plus(ItemSums.IV, amount);
    if (kind[0] == '3') ItemSums.RE = Plus(ItemSums.RE, amount);
}

void tContinuityCheck::EndItem() {
    tValueSums& s = ItemSums;
    s.CV = Cents(Item.Value);
    // Added before the comparison, so the totals cover matching items too. The item's own
    // Difference is still zero here; a difference found below goes straight into the warehouse
    // sum.
    WarehouseSums.Add(s);
    double cq = Item.Quantity;
    // The quantity is counted back like the value: closing 12, received 5 and issued 3 give an
    // opening of 10.
    double oq = Printed(kQuantityPic, cq - RQ + IQ), ov = Printed(kValuePic, s.OpeningValue().ToDouble());
    int32_t at = Prior.Find(Warehouse, ItemNo);
    tStockItem prior = at != 0 ? Prior.Read(at) : tStockItem{};
    // An item absent from the previous closing counts as zero there, so a new item passes when its
    // opening state is also zero.
    double pq = at != 0 ? Printed(kQuantityPic, prior.Quantity) : 0.0;
    double pv = at != 0 ? Printed(kValuePic, prior.Value) : 0.0;
    // Exact comparison works because both sides were read back from text with two decimals.
    if (ov != pv || oq != pq) {
        // HD marks a difference in value, MN one in quantity; both can stand together.
        std::string mark = std::string(ov != pv ? "HD " : "") + (oq != pq ? "MN" : "");
        Line(BlankLeadingZeros(ItemNo) + " " + Item.Name1.Get() + " " + Q(Item.Price) + Item.Unit.Get() + "  " +
             Item.Nomenclature.Get() + "    *****");
        Line(PadStr(mark, "L", " ", 5) + Q(oq) + V(Cents(ov)) + " " + Q(RQ) + V(s.RV) + VBlank(s.PD) + Q(IQ) + V(s.IV) +
             V(s.RE) + FormatPicZ(kValuePic, cq) + " " + V(s.CV));
        Currency difference = Minus(Cents(ov), Cents(pv));
        Line("Rozd." + Q(oq - pq) + V(difference));
        WarehouseSums.Difference = Plus(WarehouseSums.Difference, difference);
    }
    // Cleared for the next item, whether or not a difference was printed.
    ItemSums = {};
    RQ = IQ = 0;
}

std::string tContinuityCheck::TotalLine(const std::string& label, const tValueSums& s) const {
    return label + V(s.OpeningValue()) + std::string(12, ' ') + V(s.RV) + VBlank(s.PD) + std::string(11, ' ') +
           V(s.IV) + V(s.RE) + std::string(14, ' ') + V(s.CV);
}

void tContinuityCheck::EndWarehouse() {
    Line(std::string(kLineWidth, '-'));
    Line(TotalLine("Celkem " + Warehouse + "    ", WarehouseSums));
    if (WarehouseSums.Difference.Raw != 0) Line("Rozdíl          "_cp + V(WarehouseSums.Difference));
    // The warehouse passes its sums on once and starts from zero, so nothing is counted twice in
    // the grand total.
    GrandSums.Add(WarehouseSums);
    WarehouseSums = {};
}

void tContinuityCheck::Run() {
    // The first closing has no earlier one to compare with.
    if (Closing == "001") return;
    std::string priorFile = "skn3." + Previous;
    // Catches a missing archive as well as an empty one.
    if (FileLength(DataPath(priorFile)) <= 0) {
        ShowWarning("U závěrku "_cp + Closing + " nelze zkontrolovat, předchozí uzávěrka není k dispozici"_cp);
        return;
    }
    std::string currency = GetJobParam("MENA");
    CurrencyLabel = currency.empty() ? "Kč "_cp : PadStr(currency.substr(0, std::min<std::size_t>(currency.size(), 3)), "L", " ", 3);
    tRecFile entries;
    OpenRecFile(entries, kStockCardFile, "i", sizeof(tStockCardEntry));
    Current.Open(CurrentFile, "i");
    // Taken before the archive is opened and held until Run returns. Deleting closings from the
    // list locks the same path.
    tFileLock priorLock(DataPath(priorFile), "");
    Prior.Open(priorFile, "i");
    OpenCostCentres();
    std::string report = "SK41" + Closing;
    OpenReport(report, static_cast<int>(kLineWidth));
    {
        tWaitWindowShown wait(" Vytvářím tiskovou sestavu "_cp + report);
        tStockCardEntry entry;
        while (entries.IsOpen() && !RecEof(entries)) {
            ScanRec(entries, &entry);
            std::string warehouse = entry.Warehouse.Get(), number = entry.ItemNo.Get();
            // Groups are found by change alone, so the entries must come ordered by warehouse and
            // item. The flag covers the first entry, which has no group before it to end.
            if (!WarehouseStarted || warehouse != Warehouse) {
                if (WarehouseStarted) {
                    // The item ends first, because it adds to the warehouse's sums and is looked
                    // up under the old warehouse.
                    EndItem();
                    EndWarehouse();
                }
                StartWarehouse(warehouse);
                StartItem(number);
            } else if (number != ItemNo) {
                EndItem();
                StartItem(number);
            }
            AddMovement(entry);
        }
        // No later entry ends the last group, so it is ended here. With no entries at all only the
        // final totals are printed.
        if (WarehouseStarted) {
            EndItem();
            EndWarehouse();
        }
        Line("");
        Line(TotalLine("Celkový součet  "_cp, GrandSums));
        Line("Celkový rozdíl  "_cp + V(GrandSums.Difference));
        fCis30().CloseList();
        Current.Close();
        Prior.Close();
        if (entries.IsOpen()) CloseRecFile(entries);
        CloseReport();
    }
    // Comes after the block, so the report is closed and the wait window is gone before it is
    // shown.
    ShowReport(report);
}

}  // namespace

void CheckClosingContinuity(const std::string& closing) {
    // "dta" stands for the open period, whose closing states come from the snapshot; otherwise the
    // first three characters name the archive.
    if (closing.substr(0, 3) == "dta") {
        tContinuityCheck(gCurrentClosingNo, kSnapshotFile).Run();
    } else {
        tContinuityCheck(closing.substr(0, 3), "skn3." + closing.substr(0, 3)).Run();
    }
}

void RunClosingContinuityCheck() {
    int last = StrToInt0(gSelectedClosingNo), first = StrToInt0(gClosingRangeFrom);
    // Without a start of the range only the selected closing is checked. From 010 to 012 it checks
    // 010, 011 and 012, each with its own report.
    if (first == 0) first = last;
    for (int n = first; n <= last; ++n) {
        std::string number = ClosingNumber(n);
        if (number == gCurrentClosingNo) {
            DeleteFiles("sk03v.wrk");
            // When the snapshot cannot be made, only this closing is left out.
            if (!PrepareClosingSnapshot("sk03.dta")) continue;
            BuildStockCardEntries(" ");
            CheckClosingContinuity("dta");
        } else {
            // The entry file is built anew in each pass, because the check reads the same file
            // whichever closing it is given.
            BuildStockCardEntries(" " + number);
            CheckClosingContinuity(number);
        }
    }
}
