// The toolbox buttons of the report comparisons and the report-driven corrections.
#include "backup/toolbox/report_comparisons.h"

#include "backup/toolbox/repair_constants.h"
#include "backup/toolbox/repair_files.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "platform/messages.h"

namespace {

constexpr const char* kReportComparisonActionsItemFile = "sk03.dta";

std::vector<std::string> ReportLines(const std::string& file) {
    std::vector<std::string> lines;
    if (int error = ReadTextLines(file, lines)) throw tIoError(error, file);
    return lines;
}

// The error file is made empty first: a missing report leaves it so.
void CompareReports(TfSOS& window, const char* errorFile, const char* outerFile, tReportLayout outerLayout,
                    const char* innerFile, tReportLayout innerLayout, bool byWarehouse) {
    WriteTextLines(errorFile, {});
    std::vector<tReportAmount> outer = ReportAmounts(ReportLines(outerFile), outerLayout);
    std::vector<tReportAmount> inner = ReportAmounts(ReportLines(innerFile), innerLayout);
    WriteTextLines(errorFile, ReportDifferenceLines(outer, inner, byWarehouse, [&](const std::string& item) {
                       window.ShowProgress("bFermiloObr", item);
                   }));
}

}  // namespace

void bFermiloObrClick(TfSOS& window) {
    // The turnover summary is the outer report here, so an item found just in the stock cards
    // yields no line; bFermiloPolObrClick runs the same pair the other way round.
    CompareReports(window, "ERR.txt", "sk41.txt", tReportLayout::TurnoverSummary, "sk42.txt", tReportLayout::StockCards,
                   false);
}

void bFermiloPolObrClick(TfSOS& window) {
    CompareReports(window, "ERR.txt", "sk42.txt", tReportLayout::StockCards, "sk41.txt", tReportLayout::TurnoverSummary,
                   false);
}

void Button15Click(TfSOS& window) {
    // Compared by warehouse: an item number kept in two warehouses is matched in each separately,
    // and a mismatch prints both amounts.
    CompareReports(window, "skerr.txt", "sk42.txt", tReportLayout::StockCards, "sk50.txt", tReportLayout::ItemListing,
                   true);
}

void bSrovnejClick(TfSOS& window) {
    std::string report = ClosingReportFile();
    // Parsed before the guard is taken, so a missing report raises its error with the item file
    // untouched.
    std::vector<tClosingDifference> differences = ClosingDifferences(ReportLines(report));
    std::string input = "=" + report;
    // The differences are subtracted from the stored balances, so a second run on the same report
    // would subtract them twice; a refusal returns before anything is changed.
    if (!MayRunAgain("bSrovnej", input)) return;
    tToolboxGuard guard;
    if (!guard.Begin(window.RunningCaption(), {kReportComparisonActionsItemFile})) return;
    ApplyClosingDifferences(kReportComparisonActionsItemFile, differences);
    // An I/O error thrown while applying skips this step, so a failed run is not recorded.
    RecordApplied("bSrovnej", input);
}

void bkontrCenClick(TfSOS& window) {
    std::vector<tStockItem> archive = ReadRecordFile<tStockItem>(kComparedArchive);
    tArchiveCheck check = CompareArchive(archive, ReadRecordFile<tStockItem>(kReportComparisonActionsItemFile));
    // The report is shown before the guard is requested, and also when there is nothing to
    // restore.
    PrintAndShowReport("SK3", 100, check.Lines);
    if (check.Restore.empty()) return;
    tToolboxGuard guard;
    if (!guard.Begin(window.RunningCaption(), {kReportComparisonActionsItemFile})) return;
    // The items again under the guard: what another user stored meanwhile counts.
    check = CompareArchive(archive, ReadRecordFile<tStockItem>(kReportComparisonActionsItemFile));
    std::string error;
    // The second comparison may leave nothing to restore, which counts as success; a list over the
    // limit comes back as false with its message.
    if (!RestoreArchivedItems(kReportComparisonActionsItemFile, archive, check.Restore, error)) Messages().ShowWarning(error);
}
