/*
 * Sets the material requirement of a broken-down plan against the working stock copy, prints the
 * result as RM06 and writes the short items to the shortage list. Print reads the breakdown line
 * by line, gathers neighbouring lines of one warehouse and item into parts and hands each group to
 * Item, which looks up the stock, prints, adds to the warehouse sums and records a shortage.
 * WarehouseTotal then moves those sums into the plan's. AddBreakdownToStockCopy changes the
 * quantities in the same copy, so it shows in the report only when it has run before.
 */
#include "production/plan_vs_stock.h"

#include "closing/report_pages.h"
#include "documents/issue_line.h"
#include "documents/pipeline_keys.h"
#include "documents/stock_copy.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "production/block_writer.h"
#include "production/pair_reader.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/overview_rules.h"
#include "runtime/users.h"

#include <optional>
#include <vector>

namespace {

constexpr const char* kStockCopyOfRun = "=sk03ro.wrk";
constexpr const char* kPlanVsStockNettingFile = "=rm03od.wrk";
constexpr std::size_t kPlanVsStockWidth = 131;
constexpr const char* kPlanVsStockQuantityPic = "########.##-";
constexpr const char* kPlanVsStockValuePic = "#########.##-";
constexpr const char* kTotalPic = "##########.##-";

double Round2(double value) { return RoundCurr2(Currency::FromDouble(value)).ToDouble(); }

// What RM06 shows of an item: the stock copy's record or the placeholder of a missing item.
tStockItem MissingItem(const std::string& warehouse, const std::string& itemNo) {
    tStockItem item;
    // Warehouse and item number are the real ones, so that a missing item can still be identified
    // in the shortage list.
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(itemNo);
    item.Name1.Set("NENÍ POLOŽKA ** !!!!"_cp);
    item.Nomenclature.Set("*********");
    item.Unit.Set("????");
    item.VatRateNo.Set("00");
    item.Designation.Set(std::string(15, ' '));
    item.LastReceipt.Set(std::string(6, ' '));
    item.LastIssue.Set(std::string(6, ' '));
    return item;
}

struct tPlanPart {
    std::string Plan;
    double Requirement = 0;
};

// One run of the report: the constructor settles the plan's name and whether to split by plan,
// Print does the rest. The plan sums are never cleared, so an object serves a single Print.
class tPlanVsStock {
public:
    tPlanVsStock();
    void Print();

private:
    std::string Plan, PlanText, Warehouse, CurrencyText, SeasonLabel;
    bool PerPlan = false;
    // Filled only when PerPlan is set; PlanName dereferences it unchecked and may be called only
    // then.
    std::optional<tPairFile<tPlanHeader>> Plans;
    tStockCopy Stock;
    tRecFile ShortageFile;
    tBlockWriter<tStockItem> Shortages{ShortageFile};
    // Money, not quantities: requirement and shortage times the stock price. WarehouseTotal clears
    // the warehouse pair, while the plan pair runs to the end.
    double WarehouseRequirement = 0, WarehouseShortage = 0, PlanRequirement = 0, PlanShortage = 0;
    tReportPages Pages{kPlanVsStockWidth, 8, [this] { Heading(); }};

    void Heading();
    void Item(const std::string& warehouse, const std::string& itemNo, const std::vector<tPlanPart>& parts);
    void PlanLines(const std::vector<tPlanPart>& parts, double stock, double price);
    void WarehouseTotal();
    std::string PlanName(const std::string& plan) const;
};

tPlanVsStock::tPlanVsStock() {
    // The key is cut or filled with zeros to six characters; an empty one becomes 000000.
    Plan = PipelineKey(tPipelineKey::Plan).substr(0, 6);
    Plan.resize(6, '0');
    std::string currency = GetJobParam("MENA");
    CurrencyText = currency.empty() ? "Kč "_cp : Fitted(currency, 3);
    // Only the label in the heading depends on this parameter; no figure here does.
    SeasonLabel = Fitted(GetJobParamIn(DataPath(""), "SKLETNOR").empty() ? "        Zimní normy"_cp : "        Letní normy"_cp, 20);
    bool composite = false;
    if (FileLength(DataPath(kCompositePlanHeaderFile)) >= 2) {
        tPairFile<tCompositePlanHeader> composites;
        // A match among the composite plans keeps the simple plans from being searched, so a
        // number used in both takes the composite's name. PerPlan can become true only here and
        // stays false for a simple plan.
        for (const tCompositePlanHeader& header : composites.AllHeaders()) {
            if (header.PlanNo.Get() != Plan) continue;
            composite = true;
            PlanText = header.Name.Get();
            PerPlan = AskYesNo(10, 10, "Porovnání se skladem tisknout podle jednotlivých plánů"_cp);
        }
    }
    if (!composite && FileLength(DataPath(kPlanHeaderFile)) >= 2) {
        tPairFile<tPlanHeader> plans;
        tPlanHeader header;
        if (plans.Find(Plan, header) >= 1) PlanText = header.Name.Get();
    }
    if (PerPlan) Plans.emplace();
}

std::string tPlanVsStock::PlanName(const std::string& plan) const {
    tPlanHeader header;
    return Plans->Find(plan, header) >= 1 ? header.Name.Get() : std::string(20, ' ');
}

void tPlanVsStock::Heading() {
    PrintLine(Pages.Cut(gFirmName + "    POROVNÁNÍ PLÁN VÝROBY - ZÁSOBY      Plán:"_cp + Plan + " " + PlanText + "  SKLAD: " +
                        Warehouse + "     D:" + WorkDate() + " L:" + IntToStrW(Pages.Page, 3)));
    PrintLine(std::string(109, ' ') + SeasonLabel);
    PrintLine(" Čís.pol. Název                Nomenklat   Skl.cena MJ    Množ.sklad"_cp + "   Plán [MJ]    Plán ["_cp +
              CurrencyText + "] Rozdíl [MJ]  Rozdíl ["_cp + CurrencyText + "] Zbývá [MJ]"_cp);
    PrintLine(std::string(kPlanVsStockWidth, '='));
    PrintLine("");
}

// Requirement 100 against stock 40 at price 2.50 gives a shortage of 60, values 250 and 150 and no
// surplus; against stock 130 the difference of -30 turns into a surplus of 30 and the shortage is
// 0.
void tPlanVsStock::Item(const std::string& warehouse, const std::string& itemNo, const std::vector<tPlanPart>& parts) {
    double requirement = 0;
    for (const tPlanPart& part : parts) requirement += part.Requirement;
    requirement = RoundQuantity(requirement);
    int32_t recNo = Stock.Find(warehouse, itemNo);
    tStockItem item = recNo >= 1 ? Stock.Read(recNo) : MissingItem(warehouse, itemNo);
    // An item missing in the copy counts with stock 0 and price 0: its whole requirement is short,
    // but it adds nothing to the money totals.
    double price = recNo >= 1 ? double(item.Price) : 0, stock = recNo >= 1 ? double(item.Quantity) : 0;
    double shortage = RoundQuantity(requirement - stock), surplus = 0;
    if (shortage < 0) surplus = -shortage, shortage = 0;
    WarehouseRequirement += requirement * price;
    WarehouseShortage += shortage * price;
    Pages.Line(BlankLeadingZeros(itemNo) + " " + Fitted(item.Name1.Get(), 20) + " " + Fitted(item.Nomenclature.Get(), 9) + " " +
               FormatPic("#######.##", price) + " " + Fitted(item.Unit.Get(), 4) + FormatPic("#########.##-", stock) +
               FormatPic(kPlanVsStockQuantityPic, requirement) + " " + FormatPic(kPlanVsStockValuePic, requirement * price) +
               FormatPic(kPlanVsStockQuantityPic, shortage) + " " + FormatPic(kPlanVsStockValuePic, shortage * price) +
               FormatPic("#######.##", surplus));
    if (shortage > 0) {
        // The local copy of the stock record becomes the shortage record; the stock copy itself is
        // not written here.
        item.Quantity = shortage;
        item.Value = Round2(shortage * price);
        Shortages.Add(item);
    }
    if (PerPlan) PlanLines(parts, stock, price);
}

// The stock allotted to the plans in the order of their numbers: a later plan's shortage
// includes the earlier plans' shortage.
void tPlanVsStock::PlanLines(const std::vector<tPlanPart>& parts, double stock, double price) {
    Pages.Line("");
    double left = stock;
    bool first = true;
    // What is left may fall below zero and is carried on. With stock 10 and plans asking 6, 7 and
    // 5 it runs 4, -3, -8: the first plan shows a surplus of 4, the second a shortage of 3, the
    // third one of 8, which is the item's whole shortage.
    for (std::size_t k = 0; k < parts.size();) {
        std::string plan = parts[k].Plan;
        double requirement = 0;
        // Only neighbouring parts are joined, so the lines of one plan must come together within
        // the item.
        for (; k < parts.size() && parts[k].Plan == plan; ++k) requirement += parts[k].Requirement;
        requirement = RoundQuantity(requirement);
        double shortage = RoundQuantity(requirement - left), surplus = 0;
        if (shortage < 0) surplus = -shortage, shortage = 0;
        left = RoundQuantity(left - requirement);
        Pages.Line("        *" + std::string(22, ' ') + (first ? "Plán:"_cp : std::string(5, ' ')) + "  " +
                   BlankLeadingZeros(plan) + "   " + PlanName(plan) + "  " + FormatPic(kPlanVsStockQuantityPic, requirement) + " " +
                   FormatPic(kPlanVsStockValuePic, requirement * price) + FormatPic(kPlanVsStockQuantityPic, shortage) + " " +
                   FormatPic(kPlanVsStockValuePic, shortage * price) + FormatPic("#######.##", surplus));
        first = false;
    }
    Pages.Line("");
}

void tPlanVsStock::WarehouseTotal() {
    Pages.Line(std::string(kPlanVsStockWidth, '-'));
    Pages.Line("CELKEM Sklad  " + Warehouse.substr(0, 19) + std::string(62, ' ') + FormatPic(kTotalPic, WarehouseRequirement) +
               std::string(12, ' ') + FormatPic(kTotalPic, WarehouseShortage));
    PlanRequirement += WarehouseRequirement;
    PlanShortage += WarehouseShortage;
    WarehouseRequirement = WarehouseShortage = 0;
}

// Relies on the breakdown being grouped by warehouse and item. An item that came back later would
// be a new group, set against its full stock once more.
void tPlanVsStock::Print() {
    tRecFile lines;
    OpenRecFile(lines, kBreakdownLineFile, "i", sizeof(tIssueLine));
    if (!lines.IsOpen()) return;
    OpenRecFile(ShortageFile, kShortageListFile, "o", sizeof(tStockItem));
    if (!ShortageFile.IsOpen() || !Stock.Open(kStockCopyOfRun, "u")) return;
    OpenReport("RM06", static_cast<int>(kPlanVsStockWidth));
    {
        tWaitWindowShown wait((" Porovnávám rozpis se ravoro a vytvářím tiskovou sestavu RM06"_cp + gUserCode).substr(0, 63));
        std::string itemWarehouse, itemNo;
        std::vector<tPlanPart> parts;
        auto endItem = [&](bool last, const std::string& nextWarehouse) {
            // Set before Item prints, since a page begun meanwhile shows this warehouse in its
            // heading.
            Warehouse = itemWarehouse;
            Item(itemWarehouse, itemNo, parts);
            parts.clear();
            // After the last item the total is printed below the loop, so it must not be printed
            // here too.
            if (last || nextWarehouse == itemWarehouse) return;
            WarehouseTotal();
            Pages.LineCount = gPageLines + 1;  // the next warehouse begins a page
        };
        tIssueLine line;
        while (!RecEof(lines)) {
            ScanRec(lines, &line);
            std::string warehouse = line.Warehouse.Get(), item = line.ItemNo.Get();
            // Empty parts mean the first line, when there is no earlier item to close.
            if (!parts.empty() && (warehouse != itemWarehouse || item != itemNo)) endItem(false, warehouse);
            itemWarehouse = warehouse;
            itemNo = item;
            parts.push_back({line.Reference.Get(), double(line.Quantity)});
        }
        // The last item has no following line to close it. With an empty breakdown only the totals
        // are printed, all zero.
        if (!parts.empty()) endItem(true, "");
        WarehouseTotal();
        Pages.Line("");
        Pages.Line("CELKEM Plán   "_cp + Plan.substr(0, 20) + " " + PlanText.substr(0, 41) + std::string(40, ' ') +
                   FormatPic(kTotalPic, PlanRequirement) + std::string(12, ' ') + FormatPic(kTotalPic, PlanShortage));
    }
    CloseRecFile(lines);
    // Flushed before the file is closed, so that records still held by the writer reach it.
    Shortages.Flush();
    CloseRecFile(ShortageFile);
    Stock.Close();
    CloseReport();
    ShowReport("RM06");
}

}  // namespace

// Quantities are added to what the copy holds, so a second run over the same copy would count the
// products' materials twice. An item occurring on several lines is read afresh each time and
// accumulates: 10 plus 2.5 at price 4 gives 12.5 and raises the value by 10.
void AddBreakdownToStockCopy() {
    tRecFile lines;
    OpenRecFile(lines, kPlanVsStockNettingFile, "i", sizeof(tIssueLine));
    if (!lines.IsOpen()) return;
    tStockCopy stock;
    if (!stock.Open(kStockCopyOfRun, "u")) return CloseRecFile(lines);
    tIssueLine line;
    while (!RecEof(lines)) {
        ScanRec(lines, &line);
        int32_t recNo = stock.Find(line.Warehouse.Get(), line.ItemNo.Get());
        if (recNo < 1) continue;
        tStockItem item = stock.Read(recNo);
        double quantity = double(line.Quantity);
        item.Quantity = RoundQuantity(double(item.Quantity) + quantity);
        item.Value = double(item.Value) + Round2(quantity * double(item.Price));
        stock.Write(recNo, item);
    }
    stock.Close();
    CloseRecFile(lines);
}

void PrintPlanVsStockReport() {
    // Only a negative length counts as no breakdown; an empty file passes.
    if (FileLength(DataPath(kBreakdownLineFile)) < 0) return ShowWarning("Nemáte rozpis plánu výroby"_cp);
    tPlanVsStock().Print();
}
