/*
 * Prints two reports of production plans: RM08 lists plans with their product rows, RM08S lists
 * composite plans, either plan by plan or summed by product. The public functions check the data
 * files, ask for a number when the caller gives none, and run a report object once. Run walks all
 * headers of its pair, prints those that match and shows the finished report. Body lines go
 * through Pages, which calls back Heading for the page head. Product names and units come from the
 * norms.
 */
#include "production/plan_listings.h"

#include "closing/report_pages.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "production/listing_basics.h"
#include "production/pair_reader.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <optional>
#include <vector>

namespace {

// Serves both as the preset answer and as the wildcard of both reports, so a plan that really bore
// this number could not be listed alone.
constexpr const char* kAllPlans = "000000";
constexpr const char* kQuantityPic = "#########.##-";
constexpr std::size_t kPlanTableSize = 2000;
constexpr std::size_t kPlanListingsPlanTableTaken = 1997;  // entries one composite plan may take

std::string Code(const std::string& code) { return BlankLeadingZeros(code); }

// The name, nomenclature and unit a product line shows: its norm's, or the marks of a product
// without one.
struct tProductNames {
    std::string Name, Nomenclature, Unit;
};

// The norm is looked up by warehouse and product joined without a separator, the same key the
// breakdown uses. A position below 1 means not found; the line is then still printed, with the
// marks in place of the names.
tProductNames NamesOf(const tPairFile<tNormHeader>& norms, const std::string& warehouse, const std::string& product) {
    tNormHeader norm;
    if (norms.Find(warehouse + product, norm) < 1)
        return {"** VÝROBEK NENALEZEN"_cp, "*********", "????"};
    return {PaddedField(norm.Name), PaddedField(norm.Nomenclature), PaddedField(norm.Unit)};
}

// The checks stop at the first one that fails. The composite plans are looked at only for the
// report that needs them, so plain plans can be listed where no composite plan exists.
bool PlanFilesPresent(bool composite) {
    if (!StockItemsPresent()) return false;
    if (!FileHoldsRecords(kNormRowFile, "Nejsou vytvořeny normy spotřeby"_cp)) return false;
    if (!FileHoldsRecords(kPlanRowFile, "Nejsou vytvořeny plány výroby"_cp)) return false;
    return !composite || FileHoldsRecords(kCompositePlanRowFile, "Nejsou vytvořeny složené plány výroby"_cp);
}

// The number asked for, zero-filled; nothing when the question was left.
std::optional<std::string> AskNumber(const std::string& label) {
    // The question opens with 000000 filled in, so confirming it unchanged asks for all plans.
    // Characters past the sixth are dropped.
    std::string answer = kAllPlans;
    if (!PromptText(20, 10, label, answer)) return std::nullopt;
    return ZeroFilledAnswer(answer.substr(0, 6), 6);
}

class tPlansReport {
public:
    tPlansReport(std::string plan, bool pagePerPlan) : Asked(std::move(plan)), PagePerPlan(pagePerPlan) {}
    void Run();

private:
    void Heading();
    void PrintPlan(const tPlanHeader& plan);

    std::string Asked;
    bool PagePerPlan;
    tPairFile<tNormHeader> Norms;
    tPairFile<tPlanHeader> Plans;
    // The callback holds this object's address, so the report must not be copied or moved once
    // built; the callers run it in place as a temporary.
    tReportPages Pages{88, 7, [this] { Heading(); }};
};

// Writes with PrintLine and not through Pages, because Pages itself calls it to begin a page.
void tPlansReport::Heading() {
    PrintLine(gFirmName + "    PŘEHLED PLÁNů VÝROBY        "_cp + "              D: " + WorkDate() + " L:" +
              IntToStrW(Pages.Page, 3));
    PrintLine("");
    PrintLine("Sklad    Výrobek  Název                 Nomenklat   Pl.množství  MJ   Střed Zakázka"_cp);
    PrintLine(std::string(87, '='));
    PrintLine("");
}

void tPlansReport::PrintPlan(const tPlanHeader& plan) {
    Pages.Line("  PLÁN: "_cp + plan.PlanNo.Get() + " NÁZEV: "_cp + PaddedField(plan.Name) + "   POČET VÝROBKU: "_cp +
               IntToStrW(plan.RowCount, 3));
    Pages.Line("");
    // A plan without rows ends after its title: it gets no closing rule and forces no new page,
    // even with a page per plan.
    if (plan.RowCount == 0) return;
    for (const tPlanRow& row : Plans.Rows(plan)) {
        tProductNames names = NamesOf(Norms, row.Warehouse, row.Product);
        Pages.Line(Code(PaddedField(row.Warehouse)) + "  " + Code(PaddedField(row.Product)) + "  " + names.Name + "  " +
                   names.Nomenclature + "  " + FormatPic(kQuantityPic, row.Quantity) + " " + names.Unit + " " +
                   PaddedField(row.CostCentre) + " " + PaddedField(row.Job));
    }
    Pages.Line(std::string(87, '-'));
    Pages.Line("");
    // Pushing the count past the page length leaves the break to the next line printed, so nothing
    // is started here after the last plan.
    if (PagePerPlan) Pages.LineCount = gPageLines + 1;
}

void tPlansReport::Run() {
    OpenReport("RM08", 88);
    bool found = false;
    {
        tWaitWindowShown wait(" Vytvářím tiskovou sestavu RM08"_cp + gUserCode);
        for (const tPlanHeader& plan : Plans.AllHeaders()) {
            // The scan goes on after a match, so if several headers bear the number asked for,
            // each of them is listed.
            if (Asked != kAllPlans && plan.PlanNo.Get() != Asked) continue;
            // Set before the rows are checked: a plan that exists but has unreadable rows is
            // skipped without being reported as not found.
            found = true;
            if (RowsReadable(Plans, &plan)) PrintPlan(plan);
        }
    }
    if (!found) Pages.Line("   PLÁN: "_cp + Asked + "  NENALEZEN   ************");
    // The pairs are released before the report is shown, so they are not kept in use while the
    // user reads it.
    Plans.Release();
    Norms.Release();
    CloseReport();
    ShowReport("RM08");
}

// One entry of the sums per product: the plan row's layout.
struct tProductSum {
    std::string Warehouse, Product, CostCentre, Job;
    double Quantity = 0;
};

class tCompositePlansReport {
public:
    tCompositePlansReport(std::string asked, bool paging, bool byProducts)
        : Asked(std::move(asked)), Paging(paging), ByProducts(byProducts) {}
    void Run();

private:
    void Heading();
    // False when the sums ran over their limit: the run ends.
    bool PrintCompositePlan(const tCompositePlanHeader& composite);
    // False comes only from the limit on the product sums; a plan with no rows to print returns
    // true and the composite plan goes on.
    bool AddPlan(const tCompositePlanRow& row);
    bool AddToSums(const tPlanRow& row, double count);
    void ProductLine(const std::string& warehouse, const std::string& product, const std::string& middle, double total,
                     const std::string& costCentre, const std::string& job);

    std::string Asked;
    bool Paging, ByProducts;
    tPairFile<tNormHeader> Norms;
    tPairFile<tPlanHeader> Plans;
    tPairFile<tCompositePlanHeader> Composites;
    tReportPages Pages{117, 6, [this] { Heading(); }};
    // Filled by AddToSums across all plans of one composite plan and emptied by PrintCompositePlan
    // once printed; used only when listing by products.
    std::vector<tProductSum> Sums;
};

void tCompositePlansReport::Heading() {
    PrintLine(gFirmName + "      PŘEHLED SLOŽENÝCH PLÁNU VÝROBY    "_cp +
              (ByProducts ? "PODLE VÝROBKŮ"_cp : "PODLE PLÁNŮ  "_cp) + "                Datum: " + WorkDate() + " L:" +
              IntToStrW(Pages.Page, 4));
    PrintLine("");
    PrintLine(std::string(52, ' ') + "*******   PLÁNOVANÉ   MNOŽSTVÍ  *******"_cp);
    PrintLine(" Sklad   Výrobek  Název výrobku         Nomenklat   *      Plán    x   Počet   =   Celkem *  MJ   Střed Zakázka"_cp);
    PrintLine(std::string(115, '='));
    PrintLine("");
}

// The middle part fills the 28 columns between nomenclature and total: two blanks and two
// 13-character numbers when listing by plans, all blanks when listing by products, so the totals
// line up in both.
void tCompositePlansReport::ProductLine(const std::string& warehouse, const std::string& product,
                                        const std::string& middle, double total, const std::string& costCentre,
                                        const std::string& job) {
    tProductNames names = NamesOf(Norms, warehouse, product);
    std::string line = " ";
    line += Code(warehouse) + " " + Code(product) + "  " + names.Name + "  " + names.Nomenclature + middle +
            FormatPic(kQuantityPic, total) + "   " + names.Unit + " " + costCentre + " " + job;
    Pages.Line(line);
}

bool tCompositePlansReport::AddToSums(const tPlanRow& row, double count) {
    double planned = PlannedQuantity(row.Quantity, count);
    // Warehouse, product, cost centre and job together make the key, so one product planned for
    // two jobs stays on two lines. Sums print in the order their keys first appeared. A plan row
    // of 12.5 taken 3 times and another of 10 taken once under the same key give 37.5 + 10 = 47.5.
    for (tProductSum& sum : Sums)
        if (sum.Warehouse == PaddedField(row.Warehouse) && sum.Product == PaddedField(row.Product) &&
            sum.CostCentre == PaddedField(row.CostCentre) && sum.Job == PaddedField(row.Job)) {
            // Rounding after each addition keeps binary noise from building up over many plans.
            sum.Quantity = RoundQuantity(sum.Quantity + planned);
            return true;
        }
    // Only a new key can hit the limit; rows of known keys are still added to a full table. With
    // 1997 entries held, the next new key makes 1998, which is the number the warning shows.
    if (Sums.size() + 1 > kPlanListingsPlanTableTaken) {
        ShowWarning("Ve složeném plánu více než "_cp + IntToStrW(static_cast<int64_t>(Sums.size() + 1), 4) +
                    " výrobků - nelze zpracovat"_cp);
        return false;
    }
    Sums.push_back({PaddedField(row.Warehouse), PaddedField(row.Product), PaddedField(row.CostCentre), PaddedField(row.Job), planned});
    return true;
}

bool tCompositePlansReport::AddPlan(const tCompositePlanRow& row) {
    tPlanHeader plan;
    if (Plans.Find(row.PlanNo.Get(), plan) < 1) {
        plan = tPlanHeader{};
        plan.Name.Set("** PLÁN NENALEZEN   "_cp);
        plan.RowCount = 0;
    }
    if (plan.RowCount == 0 || !RowsReadable(Plans, &plan)) return true;
    double count = row.Count;
    std::string line = "  ***     Plán: "_cp + PaddedField(row.PlanNo) + " Název: "_cp + PaddedField(plan.Name) + "  Počet výrobků:  "_cp +
                       IntToStrW(plan.RowCount, 3);
    // The product lines leave the quantity and count columns blank, so the number of times the
    // plan is taken is shown here instead.
    if (ByProducts) line += "    Počet plánů:"_cp + FormatPic("#######.##-", count);
    Pages.Line(line);
    for (const tPlanRow& planRow : Plans.Rows(plan)) {
        // When listing by products, the rows are only collected here, so the plan titles stand
        // together and the summed lines follow after the last plan.
        if (ByProducts) {
            if (!AddToSums(planRow, count)) return false;
            continue;
        }
        ProductLine(PaddedField(planRow.Warehouse), PaddedField(planRow.Product),
                    std::string("  ") + FormatPic(kQuantityPic, planRow.Quantity) + FormatPic(kQuantityPic, count),
                    PlannedQuantity(planRow.Quantity, count), PaddedField(planRow.CostCentre), PaddedField(planRow.Job));
    }
    if (!ByProducts) {
        Pages.Line(std::string(115, '-'));
        Pages.Line("");
    }
    return true;
}

bool tCompositePlansReport::PrintCompositePlan(const tCompositePlanHeader& composite) {
    Pages.Line("  Složený plán: "_cp + composite.PlanNo.Get() + "  Název: "_cp + PaddedField(composite.Name) +
               "   Počet plánů:    "_cp + IntToStrW(composite.RowCount, 3));
    Pages.Line("");
    if (composite.RowCount == 0) return true;
    for (const tCompositePlanRow& row : Composites.Rows(composite))
        if (!AddPlan(row)) return false;
    if (ByProducts) {
        for (const tProductSum& sum : Sums)
            ProductLine(sum.Warehouse, sum.Product, std::string(28, ' '), sum.Quantity, sum.CostCentre, sum.Job);
        Pages.Line(std::string(115, '#'));
        // Without this the next composite plan would start from the totals of this one.
        Sums.clear();
    } else {
        Pages.Line(std::string(108, '#'));
    }
    Pages.Line("");
    if (Paging) Pages.LineCount = gPageLines + 1;
    return true;
}

void tCompositePlansReport::Run() {
    OpenReport("RM08S", 117);
    bool found = false;
    // Room for more entries than the limit allows, so the table never has to grow during the run.
    Sums.reserve(kPlanTableSize);
    {
        tWaitWindowShown wait(" Vytvářím tiskovou sestavu RM08S"_cp);
        for (const tCompositePlanHeader& composite : Composites.AllHeaders()) {
            if (Asked != kAllPlans && composite.PlanNo.Get() != Asked) continue;
            found = true;
            if (!RowsReadable(Composites, &composite)) continue;
            // Running over the limit ends the whole run, not just this composite plan: the report
            // is closed but not shown, since its sums would be incomplete.
            if (!PrintCompositePlan(composite)) {
                CloseReport();
                return;
            }
        }
    }
    if (!found) Pages.Line("   SLOŽENÝ PLÁN: "_cp + Asked + "  NENALEZEN  ************");
    Composites.Release();
    Plans.Release();
    Norms.Release();
    CloseReport();
    ShowReport("RM08S");
}

}  // namespace

void PrintPlansReport(const std::string& plan) {
    if (!PlanFilesPresent(false)) return;
    std::string asked = plan;
    bool paging = false;
    if (asked.empty()) {
        std::optional<std::string> answer = AskNumber(" Zadejte plán pro tisk [XXXXXX](000000 -> všechny plány)"_cp);
        if (!answer) return;
        asked = *answer;
        // Paging is asked about only when the user chose all plans; a single number, or any number
        // passed by the caller, prints without forced page breaks.
        if (asked == kAllPlans) paging = AskYesNo(20, 10, "Stránkovat pri změně plánu ?"_cp);
    }
    tPlansReport(asked, paging).Run();
}

void PrintCompositePlansReport(const std::string& compositePlan) {
    if (!PlanFilesPresent(true)) return;
    std::string asked = compositePlan;
    bool paging = false;
    if (asked.empty()) {
        std::optional<std::string> answer = AskNumber(" Zadejte složený plán [XXXXXX] 000000 -> všechno"_cp);
        if (!answer) return;
        asked = *answer;
        if (asked == kAllPlans) paging = AskYesNo(20, 10, "Stránkovat pri změně složeného plánu ?"_cp);
    }
    // Asked in every case, also when the caller has already given the composite plan's number.
    bool byProducts = AskYesNo(20, 10, "Tisknout podle vyrobku ?"_cp);
    tCompositePlansReport(asked, paging, byProducts).Run();
}
