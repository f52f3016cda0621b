/*
 * Compares planned with produced quantities per warehouse and product and prints them as RM24.
 * Planned rows, multiplied out for a composite plan, and rows of the receipts' work plan are
 * collected into one list of issue lines, told apart only by the indicator. The list goes through
 * the sort, whose output callback adds up neighbouring lines of one product and passes each
 * finished pair of sums to tProductionReport. The report is shown only if the sort ends with
 * status 0.
 */
#include "production/production_vs_plan.h"

#include "closing/report_pages.h"
#include "documents/issue_line.h"
#include "documents/stock_copy.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "production/breakdown_sort.h"
#include "production/pair_reader.h"
#include "production/work_plans.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/overview_rules.h"
#include "stock/tracked_unit.h"
#include "stockreports/criteria_rows.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kProductionVsPlanWidth = 110;
constexpr const char* kFigurePic = "#### ###.###-";

double AsPrinted(double figure) { return RoundCurr3(Currency::FromDouble(figure)).ToDouble(); }

// The lines of the plans to compare: "P" a planned product, "V" a produced one.
class tComparedLines {
public:
    std::vector<tIssueLine> Lines;

    // Every header numbered plan ("######": the first one, whatever its number), each row times
    // the multiplier. False when there is none.
    bool Collect(const tPairReader& plans, std::string plan, double multiplier, const char* indicator) {
        bool found = false;
        // Once "######" has been replaced by the first header's number, later headers must match
        // that number too. Lines are appended, so several calls build up one list.
        plans.ForEachHeader([&](int32_t, const void* bytes) {
            tPlanHeader header;
            std::memcpy(static_cast<void*>(&header), bytes, sizeof header);
            if (plan == "######") plan = header.PlanNo.Get();
            if (header.PlanNo.Get() != plan) return;
            found = true;
            for (const tPlanRow& row : PlanRowsOf(plans, header)) Lines.push_back(LineOf(row, plan, multiplier, indicator));
        });
        return found;
    }

private:
    std::string Today = UnformatDate(WorkDate());

    tIssueLine LineOf(const tPlanRow& row, const std::string& plan, double multiplier, const char* indicator) const {
        tIssueLine line;
        line.Warehouse.Set(row.Warehouse.Get());
        line.ItemNo.Set(row.Product.Get());
        line.CostCentre.Set(row.CostCentre.Get());
        line.Job.Set(row.Job.Get());
        // The plan number stands behind four blanks here, but bare in Reference.
        line.OutsideDocNo.Set("    " + plan);
        line.Text.Set(std::string(20, ' '));
        line.Date.Set(Today);
        line.Indicator.Set(indicator);
        line.Quantity = RoundQuantity(double(row.Quantity) * multiplier);
        line.ReferenceItem.Set(row.Product.Get());
        line.Reference.Set(plan);
        return line;
    }
};

// The planned lines of the plan, a composite plan standing for its plans. False after "Plán …
// nenalezen".
bool CollectPlanned(tComparedLines& lines, const std::string& plan) {
    tPairFile<tPlanHeader> plans;
    // Reports a missing plan itself, so that callers only have to stop.
    auto collect = [&](const std::string& number, double multiplier) {
        if (lines.Collect(plans, number, multiplier, "P")) return true;
        ShowWarning("Plán "_cp + number + " nenalezen");
        return false;
    };
    if (FileLength(DataPath(kCompositePlanHeaderFile)) >= 2) {
        tPairFile<tCompositePlanHeader> composites;
        for (const tCompositePlanHeader& header : composites.AllHeaders()) {
            if (header.PlanNo.Get() != plan) continue;
            // Each member plan's rows are multiplied by its count: 20 pieces in a plan taken 3
            // times give 60. One missing member ends the whole collection, and the caller then
            // drops the lines gathered so far.
            for (const tCompositePlanRow& row : composites.Rows(header))
                if (!collect(row.PlanNo.Get(), double(row.Count))) return false;
            return true;
        }
    }
    return collect(plan, 1);
}

class tProductionReport {
public:
    tProductionReport(std::string plan, std::string unit, tStockCopy& items)
        : Plan(std::move(plan)), Unit(std::move(unit)), Items(items) {
        // Without a tracked unit Factors stays null and the figures keep the item's own unit.
        if (!Unit.empty()) Factors = std::make_unique<tTrackedUnitFactors>(Unit);
    }

    void Product(const std::string& warehouse, const std::string& product, double planned, double produced);
    void Totals();

private:
    std::string Plan, Unit, LastWarehouse;
    tStockCopy& Items;
    std::unique_ptr<tTrackedUnitFactors> Factors;
    double PlannedTotal = 0, ProducedTotal = 0, DifferenceTotal = 0;
    tReportPages Pages{kProductionVsPlanWidth, 5, [this] { Heading(); }};

    void Heading();
};

void tProductionReport::Heading() {
    PrintLine(Pages.Cut(gFirmName + "      Porovnání produkce s plánem "_cp + Plan + "                  Datum: " + WorkDate() +
                        "  L:" + IntToStrW(Pages.Page, 3)));
    PrintLine("");
    PrintLine("Sklad   Položka Název                Nomenklat Sku MJ  "_cp + "      Plán. množství  Vyrob. možství       Rozdíl"_cp);
    PrintLine(std::string(104, '='));
    PrintLine("");
}

// Expects the products grouped by warehouse, as a change of warehouse prints a blank line. The
// difference is produced less planned, so 80 made of 100 planned shows -20.
void tProductionReport::Product(const std::string& warehouse, const std::string& product, double planned, double produced) {
    if (!LastWarehouse.empty() && warehouse != LastWarehouse) Pages.Line("");
    LastWarehouse = warehouse;
    std::string name = "NENÍ POLOŽKA        "_cp, nomenclature(9, ' '), unit, group;
    // Stays 0 when no unit was chosen, the item is missing or it has no group.
    double factor = 0;
    if (int32_t recNo = Items.Find(warehouse, product); recNo >= 1) {
        tStockItem item = Items.Read(recNo);
        name = item.Name1.Get();
        nomenclature = item.Nomenclature.Get();
        unit = item.Unit.Get();
        group = item.Group.Get();
        if (Factors && !TrimRightBlanks(group).empty()) factor = Factors->FactorOf(group);
    }
    double difference = produced - planned;
    // Both forms of this part are 11 characters wide, 4 + 7 or 10 + 1, which keeps the figures in
    // their columns.
    std::string unitPart = Fitted(unit, 4) + std::string(7, ' ');
    if (Converts(factor)) {
        unitPart = Fitted(Unit, 10) + " ";
        planned = ToTrackedUnit(planned, factor);
        produced = ToTrackedUnit(produced, factor);
        difference = ToTrackedUnit(difference, factor);
    }
    // Added after the conversion, so each row enters the totals in the unit it is printed in.
    PlannedTotal += AsPrinted(planned);
    ProducedTotal += AsPrinted(produced);
    DifferenceTotal += AsPrinted(difference);
    Pages.Line(warehouse + " " + BlankLeadingZeros(product) + " " + Fitted(name, 20) + " " + Fitted(nomenclature, 9) + " " +
               Fitted(group, 3) + " " + unitPart + FormatPic(kFigurePic, planned) + "   " + FormatPic(kFigurePic, produced) + " " +
               FormatPic(kFigurePic, difference));
}

void tProductionReport::Totals() {
    Pages.Line(std::string(104, '='));
    Pages.Line("Celkem:" + std::string(55, ' ') + FormatPic(kFigurePic, PlannedTotal) + "   " +
               FormatPic(kFigurePic, ProducedTotal) + " " + FormatPic(kFigurePic, DifferenceTotal));
}

}  // namespace

void PrintProductionVsPlanReport() {
    if (FileLength(DataPath(kPlanRowFile)) < 1) return ShowWarning("Nejsou vytvořeny plány výroby"_cp);
    // Leaves without a message when no receipts' work plan has been made.
    if (FileLength(DataPath(ReceiptPlanPair().RowFile)) < 1) return;
    std::string plan = "000000";
    if (!PromptText(20, 12, " Zadejte plán(složený plán) pro porovnání [XXXXXX]"_cp, plan)) return;
    plan = UpperCz(ZeroFilledCode(plan, 6));
    std::string unit;
    AskTrackedUnit(unit);
    tComparedLines lines;
    if (!CollectPlanned(lines, plan)) return;
    // The receipts' plan may carry whatever number it was evaluated under, so the first header is
    // taken. If there is none, the produced quantities are simply 0.
    lines.Collect(tPairReader(ReceiptPlanPair()), "######", 1, "V");
    tStockCopy items;
    if (!items.OpenItems()) return;
    OpenReport("RM24", static_cast<int>(kProductionVsPlanWidth));
    int32_t status = 0;
    {
        tWaitWindowShown wait(" Vytvářím tiskovou sestavu RM24"_cp);
        tProductionReport report(plan, unit, items);
        std::string warehouse, product;
        double planned = 0, produced = 0;
        bool any = false;
        // The first callback feeds the collected lines in, the second receives them sorted. A
        // product is printed when the next one begins, which works only because equal products
        // arrive together.
        status = SortIssueLinesByItemAndPlan(
            [&](const tIssueLineSink& put) {
                for (const tIssueLine& line : lines.Lines) put(line);
            },
            [&](const tIssueLine& line) {
                std::string w = line.Warehouse.Get(), p = line.ReferenceItem.Get();
                // Without any, the first line would print a product with an empty number.
                if (any && (w != warehouse || p != product)) {
                    report.Product(warehouse, product, planned, produced);
                    planned = produced = 0;
                }
                any = true;
                warehouse = w;
                product = p;
                (line.Indicator.Get() == "P" ? planned : produced) += double(line.Quantity);
            });
        if (status == 0) {
            // The last product has no successor to trigger its printing. After a failed sort its
            // sums may be incomplete, so neither it nor the totals are printed.
            if (any) report.Product(warehouse, product, planned, produced);
            report.Totals();
        }
    }
    items.Close();
    CloseReport();
    if (status != 0) return ShowWarning("Třízení skončilo chybou "_cp + FormatPic("###", status));
    ShowReport("RM24");
}
