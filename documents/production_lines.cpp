#include "documents/production_lines.h"

#include "documents/document_generator.h"
#include "documents/generated_posting.h"
#include "documents/generated_report.h"
#include "documents/issue_line.h"
#include "documents/pipeline_keys.h"
#include "documents/stock_copy.h"
#include "documents/summed_groups.h"
#include "framework/dialog_results.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

#pragma pack(push, 1)
struct tProductionSortRecord {  // 156 bytes
    tIssueLine Line;
    CStr<48> Key;
};
#pragma pack(pop)
static_assert(sizeof(tProductionSortRecord) == 156);

// What the lines become: a breakdown takes each item's own movement kind, the receipt import
// kind 100, a plan's receipts the text and kind the user gave.
struct tProductionMode {
    bool ReceiptImport = false, PlanReceipts = false;
    std::string Text, Kind;
};

std::string KeyOf(const tIssueLine& line) {
    return line.Warehouse.Get() + line.CostCentre.Get() + line.Job.Get() + line.OutsideDocNo.Get() +
           line.KindOverride.Get() + line.ItemNo.Get();
}

// The text and receipt kind of a plan's receipts: false on Esc.
bool AskReceiptParameters(tProductionMode& mode) {
    std::string text = "Produkce " + TakePipelineKey(tPipelineKey::ReceiptPlan);
    if (!PromptFields(15, 12, NoDialogCallback, " Zadejte parametry pro příjemky"_cp,
                      {"          Text pro hlavičky příjmek"_cp, text, "   Druh pohybu pro příjemky [XXX]"_cp, "101"}))
        return false;
    mode.Text = gAnswers[0].substr(0, 20);
    mode.Text.resize(20, ' ');
    mode.Kind = (gAnswers[1] + "000").substr(0, 3);
    return true;
}

std::vector<tIssueLine> BreakdownLines() {
    std::string bytes;
    ReadWholeFile(DataPath(kBreakdownLineFile), bytes);  // missing: no lines
    std::vector<tIssueLine> lines(bytes.size() / sizeof(tIssueLine));
    if (!lines.empty()) std::memcpy(static_cast<void*>(lines.data()), bytes.data(), lines.size() * sizeof(tIssueLine));
    return lines;
}

// The override that gives the line a movement kind of its own: "DP" + kind, nine characters.
std::string KindOverride(const std::string& kind) { return ("DP" + kind + Spaces(9)).substr(0, 9); }

// The line's movement kind as the mode and its item decide.
void ApplyMode(tIssueLine& line, const tProductionMode& mode, tStockCopy& items) {
    std::string override = Spaces(9);
    if (mode.ReceiptImport) {
        override = KindOverride("100");
    } else if (mode.PlanReceipts) {
        override = KindOverride(mode.Kind);
        line.Text.Set(mode.Text);
    } else if (int32_t n = items.Find(line.Warehouse.Get(), line.ItemNo.Get())) {
        std::string kind = items.Read(n).ExpiryDays.Get();
        if (kind != "   ") override = KindOverride(kind);
    }
    line.KindOverride.Set(override);
}

// 0 or the sort's error.
int32_t SortBreakdown(std::vector<tIssueLine>& lines) {
    tRecFile out;
    OpenRecFile(out, kIssueLineFile, "o", sizeof(tIssueLine));
    tSrtRecord sort;
    sort.SortInput = [&] {
        for (const tIssueLine& line : lines) {
            tProductionSortRecord record{line, {}};
            record.Key.Set(KeyOf(line));
            sort.SortPut(&record);
        }
    };
    sort.SortLess = [](const void* a, const void* b) {
        return static_cast<const tProductionSortRecord*>(a)->Key.Get() <
               static_cast<const tProductionSortRecord*>(b)->Key.Get();
    };
    sort.SortOutput = [&] {
        TakeSummedGroups<tProductionSortRecord>(
            sort, [](const tProductionSortRecord& r) { return double(r.Line.Quantity); },
            [](const tProductionSortRecord& a, const tProductionSortRecord& b) { return a.Key.Get() == b.Key.Get(); },
            [&](tProductionSortRecord& first, double sum) {
                if (sum == 0) return;
                first.Line.Quantity = sum;
                WriteRec(out, &first.Line);
            });
    };
    int32_t status;
    {
        tWaitWindowShown wait(" Třídím rozpis podle středisek a zakázek"_cp);
        status = sort.RunSort(sizeof(tProductionSortRecord));
    }
    CloseRecFile(out);
    return status;
}

}  // namespace

bool CollectProductionReceiptLines(int) {
    DeleteFiles(DataPath(kIssueLineFile));
    tProductionMode mode;
    mode.ReceiptImport = PipelineKeySet(tPipelineKey::ReceiptImport);
    mode.PlanReceipts = PipelineKeySet(tPipelineKey::PlanReceipts);
    std::vector<tIssueLine> lines = BreakdownLines();
    bool collected = !mode.PlanReceipts || AskReceiptParameters(mode);
    if (collected) {
        tStockCopy items;
        collected = items.Make();
        if (collected)
            for (tIssueLine& line : lines) ApplyMode(line, mode, items);
    }
    if (int32_t status = collected ? SortBreakdown(lines) : 0) {
        ShowWarning("Třízení skončilo chybou "_cp + FormatPic("###", status));
        collected = false;
    }
    if (!collected) {
        // The chain stops here: no lines, and no source's mark left for a later run to misread.
        DeleteFiles(DataPath(kIssueLineFile));
        ClearLineSourceMarks();
        return false;
    }
    DeleteFiles(DataPath(kBreakdownLineFile));
    // Only a breakdown is marked: a receipt run's mark would give the next sales run the
    // breakdown's text and a waiting set of kind "RM".
    if (!mode.ReceiptImport && !mode.PlanReceipts) SetPipelineKey(tPipelineKey::Breakdown, "A");
    return true;
}

bool CreateIssuesFromPlanEvaluation() {
    RecoverGeneratedPosting();
    if (!PostingGuardPasses()) return true;
    gSelectedClosingNo = gCurrentClosingNo;
    std::optional<tFileLock> store;
    if (gAveragePrices) store.emplace(DataPath("SKxxx.DTA"), "W");
    if (!CollectProductionReceiptLines(0)) return true;
    if (FileLength(DataPath(kIssueLineFile)) < 1) {
        ShowWarning("Nulový rozpis -> nelze vytvořit výdejky"_cp);
        return true;
    }
    if (!GenerateIssueDocuments()) return false;
    PrintGeneratedDocuments();
    return true;
}
