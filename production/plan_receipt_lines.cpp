/*
 * Turns a production plan, or the plans a composite plan lists, into issue-line records and writes
 * them sorted to the breakdown work file. The plan number comes from the pipeline keys; EmitPlan
 * settles whether it names a composite or a plain plan, and tPlanReceipts gathers the lines in
 * memory until the sort takes them. The closing pipeline key is set after the sort has returned 0,
 * so a run that stopped earlier does not announce its file.
 */
#include "production/plan_receipt_lines.h"

#include "documents/issue_line.h"
#include "documents/pipeline_keys.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/breakdown_sort.h"
#include "production/pair_reader.h"
#include "production/plan_records.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <vector>

namespace {

class tPlanReceipts {
public:
    std::vector<tIssueLine> Lines;

    // The product rows of every header of the plan ("######": the first plan), each quantity
    // times the multiplier. False after "Plán … nenalezen".
    bool Emit(std::string plan, double multiplier) {
        bool found = false;
        for (const tPlanHeader& header : Headers) {
            // The number is replaced on the first pass and no longer reads ###### afterwards. The
            // scan goes on after a match, so headers sharing a number would all add their rows.
            if (plan == "######") plan = header.PlanNo.Get();
            if (header.PlanNo.Get() != plan) continue;
            found = true;
            for (const tPlanRow& row : Plans.Rows(header)) Lines.push_back(LineOf(row, plan, multiplier));
        }
        if (!found) ShowWarning("Plán "_cp + plan + " nenalezen");
        return found;
    }

private:
    tPairFile<tPlanHeader> Plans;
    // Members initialise in declaration order, so Plans must stay above Headers.
    std::vector<tPlanHeader> Headers = Plans.AllHeaders();
    std::string Today = UnformatDate(WorkDate());

    tIssueLine LineOf(const tPlanRow& row, const std::string& plan, double multiplier) const {
        tIssueLine line;
        line.Warehouse = row.Warehouse;
        line.ItemNo = row.Product;
        line.CostCentre = row.CostCentre;
        line.Job = row.Job;
        line.OutsideDocNo.Set("    " + plan);
        std::string text = "Produkce " + plan;
        text.resize(20, ' ');
        line.Text.Set(text);
        line.Date.Set(Today);
        line.Indicator.Set("R");
        // Multiplied first, then rounded: 2.5 in a plan counted 4 times gives 10.
        line.Quantity = RoundQuantity(double(row.Quantity) * multiplier);
        line.ReferenceItem = row.Product;
        line.Reference.Set(plan);
        return line;
    }
};

// The plan's lines; a composite plan of that number stands for its plans.
bool EmitPlan(tPlanReceipts& receipts, const std::string& plan) {
    // Composite plans are searched first, so a number present in both registers means the
    // composite one.
    if (FileLength(DataPath(kCompositePlanHeaderFile)) > 1) {
        tPairFile<tCompositePlanHeader> composite;
        for (const tCompositePlanHeader& header : composite.AllHeaders()) {
            if (header.PlanNo.Get() != plan) continue;
            for (const tCompositePlanRow& row : composite.Rows(header))
                if (!receipts.Emit(row.PlanNo.Get(), double(row.Count))) return false;
            return true;
        }
    }
    return receipts.Emit(plan, 1);
}

// 0 or the sort's error.
int32_t SortByItemAndPlan(const std::vector<tIssueLine>& lines) {
    tRecFile out;
    OpenRecFile(out, kBreakdownLineFile, "o", sizeof(tIssueLine));
    int32_t status = SortIssueLinesByItemAndPlan(
        [&](const tIssueLineSink& put) {
            for (const tIssueLine& line : lines) put(line);
        },
        [&](const tIssueLine& line) { WriteRec(out, &line); });
    CloseRecFile(out);
    return status;
}

}  // namespace

bool CollectPlanReceiptLines() {
    // Deleted first, so that a failure below leaves no lines of an earlier run.
    DeleteFiles(DataPath(kBreakdownLineFile));
    if (FileLength(DataPath(kPlanRowFile)) < 1) {
        ShowWarning("Nejsou vytvořeny plány výroby"_cp);
        return false;
    }
    std::string plan = PipelineKey(tPipelineKey::ReceiptPlan);
    tFileLock items(DataPath("sk03.dta"), "R");
    tPlanReceipts receipts;
    if (!EmitPlan(receipts, plan)) return false;
    if (int32_t status = SortByItemAndPlan(receipts.Lines)) {
        ShowWarning("Třízení skončilo chybou "_cp + FormatPic("###", status));
        DeleteFiles(DataPath(kBreakdownLineFile));
        return false;
    }
    SetPipelineKey(tPipelineKey::PlanReceipts, "A");
    return true;
}
