// The generators as the chains run them: the board, the prompt, the files of the waiting set and
// the pipeline's keys around the core of document_generator_core.cpp.
#include "documents/document_generator.h"

#include "documents/numbering.h"
#include "documents/pipeline_keys.h"
#include "documents/waiting_set_origin.h"
#include "framework/info_board.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

namespace {

std::vector<tIssueLine> ReadIssueLines() {
    std::vector<tIssueLine> lines;
    tRecFile file;
    OpenRecFile(file, kIssueLineFile, "i", sizeof(tIssueLine));
    if (!file.IsOpen()) return lines;
    lines.reserve(file.RecCount);
    tIssueLine line;
    while (!RecEof(file)) {
        ScanRec(file, &line);
        lines.push_back(line);
    }
    CloseRecFile(file);
    return lines;
}

void ShowStateBoard(const tWarehouseState& state) {
    std::array<std::string, kInfoBoardLines> lines;
    lines[0] = "           Pořadové číslo skladové uzávěrky je: "_cp + state.ClosingNo.Get();
    lines[1] = Spaces(40);
    lines[2] = "   Dosud zapsáno: "_cp + IntToStrW(state.DocCount, 5) + " dokladů,    celkem "_cp +
               IntToStrW(state.RowCount, 6) + " řádků"_cp;
    lines[3] = "   Číslo naposled zapsané příjemky: "_cp + state.LastReceiptNo.Get() + ", zapsána dne: "_cp +
               state.LastReceiptDate.Get();
    lines[4] = "   Číslo naposled zapsané  výdejky: "_cp + state.LastIssueNo.Get() + ", zapsána dne: "_cp +
               state.LastIssueDate.Get();
    lines[5] = Spaces(40);
    lines[6] = gAveragePrices ? "   Oceňování zásob - průměrné ceny "_cp
                              : "   Oceňování zásob - předem stanovené ceny pořízení + odchylky "_cp;
    ShowInfoBoard(20, 12, "", lines);
}

// The header text the source's marker asks for. Plan is set to the plan number when the lines
// come from a production breakdown.
std::string DefaultIssueText(std::string& plan) {
    std::string text = "PRODEJ";
    std::string stockTaking = PipelineKey(tPipelineKey::StockTaking);
    if (stockTaking == "1") text = "INVENTURA-ZÁMĚNY"_cp;
    if (stockTaking == "2") text = "INVENTURA-PŘEBYTKY"_cp;
    if (stockTaking == "3") text = "INVENTURA-MANKO"_cp;
    if (PipelineKeySet(tPipelineKey::RetailLink)) text = "MALOOBCHODNÍ PRODEJ "_cp;
    if (PipelineKeySet(tPipelineKey::Breakdown)) {
        plan = PipelineKey(tPipelineKey::Plan);
        text = "Rozpis " + plan;
    }
    if (PipelineKeySet(tPipelineKey::IssueImport)) text = plan + "Spotřeba bílé hmoty"_cp;
    return FitText(text, 20);
}

// The markers the text was made from, consumed once the run goes on.
void ConsumeIssueTextMarks() {
    if (PipelineKeySet(tPipelineKey::Breakdown)) TakePipelineKey(tPipelineKey::Plan);
    for (tPipelineKey key : {tPipelineKey::StockTaking, tPipelineKey::RetailLink, tPipelineKey::Breakdown,
                             tPipelineKey::IssueImport})
        TakePipelineKey(key);
}

// The issue run's text, kind and first number; the window comes back until the kind is an
// issue kind (compared as text). False when the user left it.
bool AskIssueParameters(tGenerationRun& run, const std::string& defaultNo) {
    std::string text = run.Text, number = defaultNo;
    do {
        if (!PromptFields(15, 12, NoDialogCallback, " Zadejte parametry pro výdejky"_cp,
                          {"          Text pro hlavičky výdejek "_cp, text, "Druh pohybu pro výdejky [200 až 299]"_cp,
                           "200", "                Číslo první výdejky "_cp, number}))
            return false;
        text = FitText(gAnswers[0], 20);
        run.MovementKind = gAnswers[1].substr(0, std::min<std::size_t>(gAnswers[1].size(), 3));
        number = NormalizeFirstNumber(gAnswers[2]);
    } while (run.MovementKind < "200" || run.MovementKind > "299");
    run.Text = text;
    run.IssueNo = number;
    return true;
}

// False when the user left the window.
bool AskReceiptIssueParameters(tGenerationRun& run, const tWarehouseState& state) {
    if (!PromptFields(35, 12, NoDialogCallback, " Zadejte parametry pro příjemky-výdejky"_cp,
                      {"                Číslo první příjemky"_cp, ZeroFilledNumber(NextDocumentNumber(state.LastReceiptNo)),
                       "                Číslo první výdejky "_cp, ZeroFilledNumber(NextDocumentNumber(state.LastIssueNo)),
                       "Druh pohybu pro příjemky [100 až 199]"_cp, "101"}))
        return false;
    run.ReceiptNo = NormalizeFirstNumber(gAnswers[0]);
    run.IssueNo = NormalizeFirstNumber(gAnswers[1]);
    run.MovementKind = gAnswers[2].substr(0, std::min<std::size_t>(gAnswers[2].size(), 3));
    return true;
}

// A run whose parameters were left writes nothing: the waiting set and the pipeline's keys stay
// as they were, and the lines go with their source's marks, so that no later run takes them.
bool LeaveRun(tStockCopy& stock) {
    stock.Close();
    DeleteFiles(DataPath(kIssueLineFile));
    ClearLineSourceMarks();
    return false;
}

// The waiting set's rows so far: the last header's first row index plus its row count.
int32_t RowsInWaitingSet() {
    if (FileLength(DataPath(kWaitingHeaderFile)) < static_cast<int64_t>(sizeof(tDocHeader))) return 0;
    tRecFile headers;
    OpenRecFile(headers, kWaitingHeaderFile, "i", sizeof(tDocHeader));
    if (!headers.IsOpen() || headers.RecCount < 1) return 0;
    tDocHeader last;
    SeekRec(headers, headers.RecCount);
    ReadRec(headers, &last);
    CloseRecFile(headers);
    return last.FirstRow + last.RowCount;
}

// Writes the generated documents to the waiting set: created anew, or appended to. Until the
// run has ended without errors nothing may post the set, whatever the previous run left.
void WriteWaitingSet(const tGeneratedSet& set, bool append) {
    tRecFile headers, rows;
    OpenRecFile(headers, kWaitingHeaderFile, append ? "a" : "o", sizeof(tDocHeader));
    OpenRecFile(rows, kWaitingRowFile, append ? "a" : "o", sizeof(tDocRow));
    ClearPipelineKey(tPipelineKey::WaitingSet);
    MarkWaitingSetPostable(false);
    RemoveWaitingSetOrigin();
    if (!headers.IsOpen() || !rows.IsOpen()) return;
    for (const tDocRow& row : set.Rows) WriteRec(rows, &row);
    for (const tDocHeader& header : set.Headers) WriteRec(headers, &header);
    CloseRecFile(rows);
    CloseRecFile(headers);
}

std::string Today() { return ParseDate(WorkDate()); }

// The common end of both generators. False when the run stopped on an amount too large.
bool FinishRun(const tGeneratedSet& set, const std::string& stopWarning) {
    if (set.StoppedAt) {
        const tIssueLine& line = *set.StoppedAt;
        ShowWarning("Částka u pol. "_cp + line.ItemNo.Get() + "/" + line.Warehouse.Get() + " je větší než 999999999 "_cp +
                    gCurrency + ",");
        ShowWarning(stopWarning);
        return false;
    }
    DeleteFiles(DataPath(kIssueLineFile));
    return true;
}

// The origin is stored before the set is marked postable: a posting never sees a postable set
// without it.
void MarkRunEnd(bool errors, const std::string& waitingSet, const std::string& errorWarning,
                const std::optional<tLineSource>& source) {
    if (errors) {
        ClearPipelineKey(tPipelineKey::WaitingSet);
        MarkWaitingSetPostable(false);
        ShowWarning(errorWarning);
    } else {
        if (source) StoreWaitingSetOrigin(*source);
        SetPipelineKey(tPipelineKey::WaitingSet, waitingSet);
        MarkWaitingSetPostable(true);
    }
    SetPipelineKey(tPipelineKey::PrintPending, "A");
}

}  // namespace

bool GenerateIssueDocuments() {
    tGenerationRun run;
    run.Kind = tGeneratorKind::Issues;
    run.NegativeStockAllowed = PipelineKey(tPipelineKey::NoNegativeStock).empty();
    run.AveragePrices = gAveragePrices;
    std::optional<tLineSource> source = TakeLineSourceNote();
    std::vector<tIssueLine> lines = ReadIssueLines();
    tStockCopy stock;
    if (!stock.Make()) return false;
    tWarehouseState state = NewWarehouseState();
    ReadWarehouseState(state);
    ShowStateBoard(state);
    std::string plan;
    run.Text = DefaultIssueText(plan);
    if (!AskIssueParameters(run, ZeroFilledNumber(NextDocumentNumber(state.LastIssueNo)))) return LeaveRun(stock);
    ConsumeIssueTextMarks();
    run.WorkDate = Today();
    tGeneratedSet set;
    {
        tOpenCodeLists lists;
        set = GenerateDocuments(lines, stock, lists, run);
    }
    stock.Close();
    WriteWaitingSet(set, false);
    if (FinishRun(set, "proto nelze vytvořit výdejky"_cp))
        MarkRunEnd(set.Errors, plan.empty() ? "SK" : "RM", "Ve vytvořených výdejkách jsou chyby viz. sestava RM19"_cp,
                   source);
    return true;
}

bool GenerateReceiptIssueDocuments() {
    tGenerationRun run;
    run.Kind = tGeneratorKind::ReceiptsAndIssues;
    run.AveragePrices = gAveragePrices;
    bool receiptImport = PipelineKeySet(tPipelineKey::ReceiptImport);
    bool planReceipts = PipelineKeySet(tPipelineKey::PlanReceipts);
    run.KeepOutsideDocNo = receiptImport || planReceipts;
    std::optional<tLineSource> source = TakeLineSourceNote();
    std::vector<tIssueLine> lines = ReadIssueLines();
    tStockCopy stock;
    if (!stock.Make()) return false;
    tWarehouseState state = NewWarehouseState();
    ReadWarehouseState(state);
    if (!AskReceiptIssueParameters(run, state)) return LeaveRun(stock);
    run.WorkDate = Today();
    run.FirstRow = RowsInWaitingSet();
    tGeneratedSet set;
    {
        tOpenCodeLists lists;
        set = GenerateDocuments(lines, stock, lists, run);
    }
    stock.Close();
    WriteWaitingSet(set, run.FirstRow > 0 || FileLength(DataPath(kWaitingHeaderFile)) > 0);
    if (FinishRun(set, "proto nelze vytvořit P-V"_cp)) {
        MarkRunEnd(set.Errors, planReceipts ? "RM" : "PPV",
                   "Ve vytvořených příjemkách a výdejkách jsou chyby viz. sestava RM19"_cp, source);
        ClearPipelineKey(tPipelineKey::ReceiptImport);
        ClearPipelineKey(tPipelineKey::PlanReceipts);
    }
    return true;
}
