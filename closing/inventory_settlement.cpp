/*
 * Turns count rows into issue lines for the document generator. CreateInventoryIssueLines reads
 * the rows, asks for the values common to the lines and for the kind, and lets SettlementQuantity
 * decide row by row whether a line is due and for how much. The lines replace the old work file as
 * a whole, and the pipeline key is set after that has succeeded.
 */
#include "closing/inventory_settlement.h"

#include "documents/pipeline_keys.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <string>
#include <vector>

namespace {

struct tSettlementRun {
    std::string Job;         // 10 characters
    std::string CostCentre;  // 5 characters
    std::string Date;        // DDMMYY
};

// The documents carry the date: the prompt takes none but a real one, and Esc keeps today's.
std::string AskSettlementDate() {
    while (true) {
        std::string answer = WorkDate();
        PromptDate(35, 12, " Zadejte datum pro výdejky z inventury "_cp, answer, tDateCheck::Needed);
        std::string date = TypedDate6(answer);
        if (!TrimRightBlanks(date).empty()) return date;
    }
}

tSettlementRun AskSettlementRun() {
    tSettlementRun run;
    std::string job = Spaces(10);
    PromptText(35, 12, " Zadejte zakázku pro výdejky z inventury "_cp, job);
    run.Job = (job + Spaces(10)).substr(0, 10);
    std::string centre = "00000";
    PromptText(35, 12, " Zadejte středisko pro výdjeky z inventury "_cp, centre);
    // A shorter answer is filled with zeros on the right, so "12" becomes "12000"; a longer one is
    // cut to five characters.
    run.CostCentre = (centre + "00000").substr(0, 5);
    run.Date = AskSettlementDate();
    return run;
}

tIssueLine LineOf(const tInventoryRow& row, double quantity, const tSettlementRun& run) {
    tIssueLine line;
    line.Warehouse = row.Warehouse;
    line.ItemNo = row.ItemNo;
    line.CostCentre.Set(run.CostCentre);
    line.Job.Set(run.Job);
    line.OutsideDocNo.Set(Spaces(10));
    line.Text.Set(Spaces(20));
    line.Date.Set(run.Date);
    line.Indicator.Set("I");
    line.Quantity = quantity;
    line.ReferenceItem.Set("000000000");
    line.KindOverride.Set("000000000");
    line.Reference.Set("000000");
    return line;
}

// The lines go to a temporary beside =rm09.wrk that takes its place once complete.
bool WriteIssueLines(const std::vector<tIssueLine>& lines) {
    std::string bytes;
    // With no lines the text stays empty and is still written, so lines of an earlier run do not
    // remain for the generator.
    if (!lines.empty()) bytes.assign(reinterpret_cast<const char*>(lines.data()), lines.size() * sizeof(tIssueLine));
    int error = WriteFileAtomically(DataPath(kIssueLineFile), bytes);
    if (error == 0) return true;
    ShowWarning(UserPrefix() + "pise soubor: " + kIssueLineFile + " err " + IntToStrW(error, 6));
    return false;
}

}  // namespace

std::optional<double> SettlementQuantity(const tInventoryRow& row, int kind) {
    double difference = row.Difference, total = row.SubstitutionTotal;
    bool takesPart = (kind == 1 && total != 0) || (kind == 2 && difference > 0) || (kind == 3 && difference < 0);
    if (!takesPart) return std::nullopt;
    // Stock moves against the difference, and the substituted part is left to kind 1. A surplus of
    // 5 with total -2 gives -2 under kind 1 and -3 under kind 2, together the 5 pieces returned; a
    // shortage of -5 with total 2 gives 3 under kind 3.
    double quantity = kind == 1 ? total : -difference - total;
    // A difference fully explained by substitutions, such as -5 with total 5, leaves nothing for
    // kind 3 and makes no line.
    if (quantity == 0) return std::nullopt;
    return quantity;
}

bool CreateInventoryIssueLines() {
    if (FileLength(DataPath(kInventoryFile)) < 1) {
        ShowWarning("Nejsou podklady pro inventuru"_cp);
        return false;
    }
    std::vector<tInventoryRow> rows;
    if (!ReadInventoryRows(rows)) return false;
    tSettlementRun run = AskSettlementRun();
    // A result other than 1, 2 or 3 matches no row: the work file is then written empty and the
    // function returns false without a message.
    int kind = PickFromList(35, 12, InventoryMenuHelp, " Zvolte akci",
                            {" Výdejky ze záměn"_cp, " Výdejky z rozdílů kladných-záměny (přebytky)"_cp,
                             " Výdejky z rozdílů záporných-záměny (manka)"_cp});
    std::vector<tIssueLine> lines;
    for (const tInventoryRow& row : rows)
        if (std::optional<double> quantity = SettlementQuantity(row, kind)) lines.push_back(LineOf(row, *quantity, run));
    if (!WriteIssueLines(lines)) return false;
    if (!lines.empty()) {
        // Set once the lines are in place, so the key does not announce a kind whose lines failed
        // to be written.
        SetPipelineKey(tPipelineKey::StockTaking, IntToStrW(kind, 1));
        return true;
    }
    if (kind == 1) ShowWarning("Nenalezeny záměny"_cp);
    if (kind == 2 || kind == 3) ShowWarning("Nenalezeny rozdíly"_cp);
    return false;
}
