/*
 * Lists the received and issued quantities of the selected items by job key, warehouse and item,
 * with their difference. Ask has to run first: it checks the item selection, takes the print mode
 * and filters the movement lines. Run then walks those lines, Line adds their quantities to the
 * item sums, and CloseGroup prints item and job totals from Keys and Sum as groups end. The
 * filtered lines file is deleted after Run.
 */
#include "stockreports/job_order_movements.h"

#include "closing/period_files.h"
#include "framework/pick_list.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/document_selection.h"
#include "stockreports/overview_engine.h"
#include "stockreports/overview_rules.h"

namespace {

enum tLevel { kItem = 1, kWarehouse = 2, kJob = 3 };
enum tFigure { kReceived = 0, kIssued = 1 };

constexpr const char* kJobOrderMovementsWide = "#########.##-";

class tJobOrderMovements : public tDocumentOverview {
public:
    explicit tJobOrderMovements(const std::string& param) : tDocumentOverview("SK18", 130, param) {
        // Matches tFigure: two sums per level, indexed kReceived and kIssued. A further figure
        // needs a higher count here.
        SumCount = 2;
        ItemsFromSelection = true;
        LinesFile = kSelectedLinesFile;
    }

    bool Ask() {
        // With no item selected there is nothing to report: no dialog opens and the caller skips
        // Run.
        if (FileLength(DataPath(kItemSelectionFile)) < 1) return false;
        int choice = PickFromList(35, 12, NoDialogCallback, " Tisk ",
                                  {"Všech dokladů a součtů"_cp, "Pouze součty za Zakázky a skladové položky "_cp,
                                   "Pouze součty za Zakázky "_cp});
        // A choice outside 1 to 3 falls back to 1, the full listing.
        Mode = choice >= 1 && choice <= 3 ? choice : 1;
        // The unit asked is only kept as the next overview's default: this report converts nothing.
        if (Mode != 3) AskConversion();
        Conversion = false;
        return FilterSelectedLines(false);
    }

private:
    int Mode = 1;
    std::string Label = "Příj"_cp;
    mutable std::string AskedJobKey;  // what KeyOf gave last for the job level

    std::string Key(int level) const { return Keys[static_cast<std::size_t>(level)]; }
    // The third figure is computed here, not summed: 12 received and 5 issued give 7.
    std::string Figures(int level) const {
        return FormatPic(kJobOrderMovementsWide, Sum(level, kReceived)) + " " + FormatPic(kJobOrderMovementsWide, Sum(level, kIssued)) + " " +
               FormatPic(kJobOrderMovementsWide, Sum(level, kReceived) - Sum(level, kIssued));
    }

    // The result is a view, so the computed job key is held in AskedJobKey; a local string would
    // be gone before the caller read it. The view lasts only until the job level is asked for
    // again.
    std::string_view KeyOf(const tDocumentLine& line, int level) const override {
        if (level == kItem) return FieldKey(line.ItemNo);
        if (level == kWarehouse) return FieldKey(line.Warehouse);
        AskedJobKey = JobKey(line.Job.Get());
        return AskedJobKey;
    }
    // The job key is computed from Job alone, so lines with equal Job have equal job keys.
    tKeyField KeyField(int level) const override {
        if (level == kItem) return LineField(&tDocumentLine::ItemNo);
        if (level == kWarehouse) return LineField(&tDocumentLine::Warehouse);
        return LineField(&tDocumentLine::Job);  // the job key
    }

    std::vector<std::string> Heading() override {
        std::string title = gFirmName + "   PŘÍJEM-VÝDEJ-PŘECENĚNÍ podle Zakázek      "_cp;
        if (Mode != 3) title += "Zakázka: "_cp + Key(kJob);
        return {title + "    D:" + WorkDate() + " L:" + IntToStrW(Page, 4), DatesLine(),
                " Čís.pol. Název                Nomenklat  "_cp + "      Cena" + "/MJ " + Spaces(13) + "  příjem         výdej  "_cp,
                FillStr(119, '=')};
    }

    void Line(const tDocumentLine& line) override {
        std::string kind = line.MovementKind.Get();
        char kindClass = kind.empty() ? ' ' : kind[0];
        double q = line.Quantity;
        // Revaluations are listed but counted nowhere.
        if (kindClass == '1') Add(kItem, kReceived, q);
        if (kindClass == '2') Add(kItem, kIssued, q);
        // The sums come before this return because modes 2 and 3 list no lines but still print
        // totals.
        if (Mode != 1) return;
        UpdateKindLabel(line, Label);
        std::string text = Label + "./ČŘ: "_cp + line.DocNo.Get() + "/" + line.RowNo.Get() + " " +
                           FormatDate6(line.DocDate.Get()) + " " + Fitted(line.Text.Get(), 20) + " Zak:" +
                           Fitted(line.Job.Get(), 10) + " ";
        // Class '1' fills the received column; a line of another class, a revaluation included,
        // shows its quantity in the issued column.
        text += kindClass == '1' ? FormatPicX(kJobOrderMovementsWide, q) + " " + FormatPic(kJobOrderMovementsWide, 0)
                                 : FormatPicX(kJobOrderMovementsWide, 0) + " " + FormatPic(kJobOrderMovementsWide, q);
        Print(text);
    }

    // The warehouse level has no line of its own. It keeps the same item number in two warehouses
    // apart, and the item line looks its item up by both keys.
    void CloseGroup(int level, const tDocumentLine*) override {
        if (level == kItem) {
            if (Mode == 3) return;
            Print(ItemColumns(Key(kItem), ItemFor(Key(kWarehouse), Key(kItem))) + " " + Spaces(7) + Figures(kItem));
            return;
        }
        if (level == kWarehouse) return;
        Print(Spaces(51) + "Zakázka: "_cp + Key(kJob) + " " + Figures(kJob));
        if (Mode != 3) Print("");
    }

    // The report ends with the last job's total.
    void GrandTotal() override {}

    void Finished() override { DeleteSelectionFile(); }
};

}  // namespace

void PrintMovementsByJobOrder(const std::string& param) {
    tJobOrderMovements report(param);
    if (!report.Ask()) return;
    report.Run();
    DeleteFiles(DataPath(kSelectedLinesFile));
}

void RunMovementOverviewByOrder() {
    RunDocumentOverview(" 7", tOverviewItems::BeforeDocuments, "PrintMovementsByJobOrder", PrintMovementsByJobOrder);
}
