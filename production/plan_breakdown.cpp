#include "production/plan_breakdown.h"

#include "documents/issue_line.h"
#include "documents/pipeline_keys.h"
#include "framework/flash_window.h"
#include "framework/info_board.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "production/block_writer.h"
#include "production/pair_editing.h"
#include "production/pair_reader.h"
#include "production/plan_register.h"
#include "production/plan_vs_stock.h"
#include "production/work_plans.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_selection.h"
#include "stock/stock_item.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr const char* kPlanBreakdownBreakdownFile = "=rm03.wrk";
constexpr const char* kNettingFile = "=rm03od.wrk";
constexpr const char* kSelectedItemsFile = "=sk03v.wrk";
constexpr const char* kNoItem = "000000000";
constexpr const char* kNettingPlan = "$$$$$$";
constexpr const char* kFirstPlan = "######";
constexpr std::size_t kSubstitutions = 20;
constexpr std::size_t kBoardLines = 19;

#pragma pack(push, 1)
struct tWarehouseSubstitution {  // one record of rmmod.dta, 12 bytes
    CStr<5> Replaced;
    CStr<5> Replacement;
};
#pragma pack(pop)
static_assert(sizeof(tWarehouseSubstitution) == 12);

void SetDataJob(const char* key, const std::string& value) { SetJobParamIn(DataPath(""), key, value); }

// The order export of the sales program left per user: "DL" + the first line of UZIVATEL. Only
// a plain name is taken, so that the line cannot lead the deletion out of the data folder or
// widen it to other files.
void DeleteUsersOrderExport() {
    std::string user = TrimRightBlanks(ReadFirstLine(DataPath("UZIVATEL")));
    bool plain = !user.empty() && user.size() <= 8 &&
                 std::all_of(user.begin(), user.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (!plain) return;
    DeleteFiles(DataPath("DL" + user + "h.sss"));
    DeleteFiles(DataPath("DL" + user + "r.sss"));
}

// The plan the user picks in TfPLH1; nothing when the picker is left without a choice.
std::optional<std::string> PickPlan() {
    TfPLH1& picker = fPLH1();
    picker.OpenPlanPicker();
    picker.LastKey = 0;
    picker.ShowModal();
    tPlanHeader header;
    bool chosen = picker.LastKey == 13 && picker.CurrentRecord >= 1 && ReadAtPosition(picker, picker.CurrentRecord, &header);
    picker.CloseList();
    if (!chosen) return std::nullopt;
    return header.PlanNo.Get();
}

// The warehouse substitutions the user wants, each the 10 characters replaced + replacement.
std::vector<std::string> AskSubstitutions() {
    std::vector<std::string> table;
    if (FileLength(DataPath("rmmod.dta")) < 2 || !AskYesNo(10, 10, "Modifikovat ravoro v normách spotřeby"_cp)) return table;
    tRecFile f;
    OpenRecFile(f, "rmmod.dta", "i", sizeof(tWarehouseSubstitution));
    if (!f.IsOpen()) return table;
    tWarehouseSubstitution record;
    while (!RecEof(f) && table.size() < kSubstitutions) {
        ScanRec(f, &record);
        table.push_back((record.Replaced.Get() + record.Replacement.Get()).substr(0, 10));
    }
    bool more = f.RecCount > static_cast<int32_t>(kSubstitutions);
    CloseRecFile(f);
    if (more) ShowWarning("Zjištěno více než "_cp + std::to_string(kSubstitutions) + " modif. skladů -> modifikace jen pro prvních 20 !!!"_cp);
    return table;
}

// Whether the finished products on stock are to be broken down too: the items chosen in the
// item selection end up in =sk03v.wrk.
bool AskNetting() {
    if (UpperCz(InstallationSetting("FinishedProductNetting", "")) != "A") return false;
    if (!AskYesNo(10, 10, "Brát v úvahu výrobky na skladě ?"_cp)) return false;
    bool selected = ItemSelection().PrepareItemSelection("sk03.dta", "$1110", true);
    return selected && FileLength(DataPath(kSelectedItemsFile)) > 0;
}

// One plan row as the breakdown holds it.
struct tSlot {
    std::string ProductType = " ";
    tPlanRow Row;     // the quantity already times the multiplier
};

using tLineWriter = tBlockWriter<tIssueLine>;

class tPlanBreakdown {
public:
    tPlanBreakdown(bool summer, std::vector<std::string> substitutions)
        : Summer(summer), Substitutions(std::move(substitutions)), Today(UnformatDate(WorkDate())) {}

    // Breaks down the plan's rows (their quantities times the multiplier) into out. False after
    // the board of the norms missing.
    bool Explode(const std::string& plan, const std::vector<tPlanRow>& rows, double multiplier, tLineWriter& out);
    bool HasNorm(const std::string& warehouse, const std::string& product) { return NormOf(warehouse, product).Found; }

private:
    struct tNorm {
        bool Found = false;
        tNormHeader Header{};
        std::vector<tNormRow> Rows;
    };

    bool Summer;
    std::vector<std::string> Substitutions;
    std::string Today;
    tPairFile<tNormHeader> Norms;
    std::map<std::string, std::unique_ptr<tNorm>> Known;  // by key: a semi-product is read once

    const tNorm& NormOf(const std::string& warehouse, const std::string& product);
    std::string Substituted(const std::string& warehouse) const;
    std::string SummerItem(const tNormRow& row) const;
    tIssueLine Line(const tSlot& slot, const std::string& plan) const;
};

const tPlanBreakdown::tNorm& tPlanBreakdown::NormOf(const std::string& warehouse, const std::string& product) {
    std::unique_ptr<tNorm>& norm = Known[warehouse + product];
    if (norm) return *norm;
    norm = std::make_unique<tNorm>();
    norm->Found = Norms.Find(warehouse + product, norm->Header) >= 1;
    if (!norm->Found) return *norm;
    if (!Norms.RowsInside(&norm->Header)) WriteProtocol("Chybná adresa řádků "_cp + warehouse + product);
    norm->Rows = Norms.Rows(norm->Header);
    return *norm;
}

std::string tPlanBreakdown::Substituted(const std::string& warehouse) const {
    for (const std::string& entry : Substitutions)
        if (entry.substr(0, 5) == warehouse) return entry.size() >= 5 ? entry.substr(entry.size() - 5) : entry;
    return warehouse;
}

// A semi-product row of "1…" stands for its summer variant "2…" while summer norms are in force.
std::string tPlanBreakdown::SummerItem(const tNormRow& row) const {
    std::string item = row.ItemNo.Get();
    if (Summer && row.RowType.Get() == "P" && !item.empty() && item[0] == '1') item[0] = '2';
    return item;
}

tIssueLine tPlanBreakdown::Line(const tSlot& slot, const std::string& plan) const {
    tIssueLine line;
    line.CostCentre.Set(slot.Row.CostCentre.Get());
    line.Job.Set(slot.Row.Job.Get());
    line.OutsideDocNo.Set("    " + plan);
    line.Text.Set(std::string(20, ' '));
    line.Date.Set(Today);
    line.Indicator.Set("R");
    line.ReferenceItem.Set(slot.Row.Product.Get());
    line.KindOverride.Set(kNoItem);
    line.Reference.Set(plan);
    return line;
}

// A quantity of the breakdown as the lines store it: products of a plan and its norms at the
// quantities' three decimals, with no binary noise to pass on to documents and shortages.
Real6 Stored(long double quantity) { return Real6(RoundQuantity(static_cast<double>(quantity))); }

bool tPlanBreakdown::Explode(const std::string& plan, const std::vector<tPlanRow>& rows, double multiplier,
                             tLineWriter& out) {
    std::vector<tSlot> slots(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        slots[k].Row = rows[k];
        slots[k].Row.Quantity = Stored(static_cast<long double>(double(rows[k].Quantity)) * multiplier);
    }
    tWaitWindowShown wait(" Násobím plán "_cp + plan + " normami spotřeby"_cp);
    std::vector<std::string> missing;
    for (tSlot& slot : slots) {
        const tNorm& norm = NormOf(slot.Row.Warehouse.Get(), slot.Row.Product.Get());
        if (!norm.Found) {
            missing.push_back(slot.Row.Warehouse.Get() + "/" + slot.Row.Product.Get());
            continue;
        }
        slot.ProductType = norm.Header.ProductType.Get();
    }
    if (!missing.empty()) {
        CloseWaitWindow();
        std::array<std::string, kInfoBoardLines> board{};
        for (std::size_t k = 0; k < missing.size() && k < kBoardLines; ++k)
            board[k] = ("      " + missing[k] + std::string(64, ' ')).substr(0, 64);
        ShowInfoBoard(5, 3, "Nenalezeny normy spotřeby pro následující výrobky a polotovary:"_cp, board);
        return false;
    }
    std::vector<tIssueLine> semiMissing;
    for (const tSlot& slot : slots) {
        long double quantity = double(slot.Row.Quantity);
        const tNorm& norm = NormOf(slot.Row.Warehouse.Get(), slot.Row.Product.Get());
        for (const tNormRow& row : norm.Rows) {
            std::string item = SummerItem(row);
            tIssueLine line = Line(slot, plan);
            long double perHundred = double(row.Quantity);
            if (slot.ProductType != "P" && row.RowType.Get() == "P") {
                const tNorm& semi = NormOf(row.Warehouse.Get(), item);
                line.KindOverride.Set(item);
                if (!semi.Found) {
                    line.Warehouse.Set(slot.Row.Warehouse.Get());
                    line.ItemNo.Set(kNoItem);
                    line.Text.Set(row.Warehouse.Get() + std::string(15, ' '));
                    line.Quantity = 0.0;
                    semiMissing.push_back(line);
                    out.Add(line);
                    continue;
                }
                for (const tNormRow& semiRow : semi.Rows) {
                    line.Warehouse.Set(Substituted(semiRow.Warehouse.Get()));
                    line.ItemNo.Set(SummerItem(semiRow));
                    line.Quantity = Stored(quantity * static_cast<long double>(double(semiRow.Quantity)) * perHundred / 10000);
                    out.Add(line);
                }
                continue;
            }
            line.Warehouse.Set(Substituted(row.Warehouse.Get()));
            line.ItemNo.Set(item);
            line.Quantity = Stored(quantity * perHundred / 100);
            out.Add(line);
        }
    }
    if (semiMissing.empty()) return true;
    std::array<std::string, kInfoBoardLines> board{};
    for (std::size_t k = 0; k < semiMissing.size() && k < kBoardLines; ++k) {
        const tIssueLine& line = semiMissing[k];
        board[k] = (" Polotovar: "_cp + line.Text.Get().substr(0, 5) + "/" + line.KindOverride.Get() +
                    " zařazený ve výrobku: "_cp + line.Warehouse.Get() + "/" + line.ReferenceItem.Get())
                       .substr(0, 64);
    }
    CloseWaitWindow();
    ShowInfoBoard(5, 3, "Nenalezeny normy spotřeby pro následující polotovary:"_cp, board);
    return false;
}

// The plans read forward from where the last search ended: the plans of a composite plan are
// found when its rows follow the order of the plan file.
class tPlanCursor {
public:
    explicit tPlanCursor(tPairReader& plans) : Plans(plans) {}

    // The rows of the next plan numbered plan ("######": the next plan, whose number plan then
    // becomes). False at the end of the file.
    bool Next(std::string& plan, std::vector<tPlanRow>& rows) {
        tPlanHeader header;
        for (; Position <= Plans.HeaderCount(); ++Position) {
            Plans.ReadHeader(Position, &header);
            if (plan == kFirstPlan) plan = header.PlanNo.Get();
            if (header.PlanNo.Get() != plan) continue;
            ++Position;
            rows = PlanRowsOf(Plans, header);
            return true;
        }
        return false;
    }

private:
    tPairReader& Plans;
    int32_t Position = 1;
};

// One plan of the run into the writer; false after its message, the work file then to go.
bool ExplodeOne(tPlanBreakdown& breakdown, tPlanCursor& plans, std::string& plan, double multiplier, tLineWriter& out) {
    std::vector<tPlanRow> rows;
    if (!plans.Next(plan, rows)) {
        ShowWarning("Plán "_cp + plan + " nenalezen");
        return false;
    }
    return breakdown.Explode(plan, rows, multiplier, out);
}

// The plan chosen broken down into =rm03.wrk; false after a message, the file deleted. composite
// tells whether the number was a composite plan's.
bool ExplodeChosenPlan(tPlanBreakdown& breakdown, const std::string& mode, std::string& selected, bool& composite) {
    bool receipts = mode == "PR";
    std::unique_ptr<tPairReader> plans = receipts ? std::make_unique<tPairReader>(ReceiptPlanPair())
                                                  : std::make_unique<tPairFile<tPlanHeader>>();
    tPlanCursor cursor(*plans);
    tRecFile file;
    OpenRecFile(file, kPlanBreakdownBreakdownFile, "o", sizeof(tIssueLine));
    if (!file.IsOpen()) return false;
    tLineWriter out(file);
    bool ok = true;
    composite = false;
    if (!receipts && FileLength(DataPath(kCompositePlanHeaderFile)) >= 2) {
        tPairFile<tCompositePlanHeader> composites;
        for (const tCompositePlanHeader& header : composites.AllHeaders()) {
            if (header.PlanNo.Get() != selected) continue;
            composite = true;
            for (const tCompositePlanRow& row : composites.Rows(header)) {
                std::string plan = row.PlanNo.Get();
                if (!(ok = ExplodeOne(breakdown, cursor, plan, double(row.Count), out))) break;
            }
            break;
        }
    }
    if (!composite) {
        if (receipts) selected = kFirstPlan;
        ok = ExplodeOne(breakdown, cursor, selected, 1, out);
    }
    if (ok) out.Flush();
    CloseRecFile(file);
    if (!ok) DeleteFiles(DataPath(kPlanBreakdownBreakdownFile));
    return ok;
}

// The finished products on stock chosen in the item selection as the pseudo-plan "$$$$$$"
// (=plhod.wrk / =plrod.wrk), broken down into =rm03od.wrk.
void ExplodeStockedProducts(tPlanBreakdown& breakdown) {
    std::vector<tPlanRow> rows;
    {
        tRecFile items;
        OpenRecFile(items, kSelectedItemsFile, "i", sizeof(tStockItem));
        if (!items.IsOpen()) return;
        while (!RecEof(items)) {
            tStockItem item;
            ScanRec(items, &item);
            if (double(item.Quantity) == 0) continue;
            if (!breakdown.HasNorm(item.Warehouse.Get(), item.ItemNo.Get())) {
                ShowWarning("Pro výrobek "_cp + item.Warehouse.Get() + " / " + item.ItemNo.Get() + " nenalezena norma !!!");
                continue;
            }
            tPlanRow row;
            row.Warehouse.Set(item.Warehouse.Get());
            row.Product.Set(item.ItemNo.Get());
            row.Quantity = item.Quantity;
            row.CostCentre.Set("00000");
            row.Job.Set(std::string(10, ' '));
            rows.push_back(row);
        }
        CloseRecFile(items);
    }
    WriteWorkPlan(NettingPlanPair(), kNettingPlan, rows, false);
    if (rows.empty()) return;
    tPairReader plans(NettingPlanPair());
    tPlanCursor cursor(plans);
    tRecFile file;
    OpenRecFile(file, kNettingFile, "o", sizeof(tIssueLine));
    if (!file.IsOpen()) return;
    tLineWriter out(file);
    std::string plan = kNettingPlan;
    bool ok = ExplodeOne(breakdown, cursor, plan, 1, out);
    if (ok) out.Flush();
    CloseRecFile(file);
    if (!ok) DeleteFiles(DataPath(kNettingFile));
}

}  // namespace

void ExplodePlan(const std::string& mode) {
    if (FileLength(DataPath(kNormRowFile)) < 1) return ShowWarning("Nejsou vytvořeny normy spotřeby na výrobky"_cp);
    if (FileLength(DataPath(kPlanRowFile)) < 1) return ShowWarning("Nejsou vytvořeny plány výroby"_cp);
    bool summer = !GetJobParamIn(DataPath(""), "SKLETNOR").empty();
    // A shifted substitution would move rows to other warehouses: a file of a wrong length stops
    // the evaluation before the last one's keys go.
    if (!WholeRecordFile(DataPath("rmmod.dta"), sizeof(tWarehouseSubstitution))) return;
    // Leaving the picker ends the evaluation before anything is written: the last evaluation's
    // plan keys and shortage list stay with its documents, which may still wait to be posted.
    std::string selected;
    if (mode != "PR") {
        std::optional<std::string> picked = PickPlan();
        if (!picked) return DeleteFiles(DataPath(kPlanBreakdownBreakdownFile));
        selected = *picked;
    }
    ClearPipelineKey(tPipelineKey::Plan);
    for (const char* key : {"PLSLOZ", "PLNORM", "ROZPIS"}) SetDataJob(key, "");
    DeleteFiles(DataPath(kShortageListFile));
    DeleteUsersOrderExport();
    tPlanBreakdown breakdown(summer, AskSubstitutions());
    bool netting = AskNetting();
    bool composite = false;
    if (!ExplodeChosenPlan(breakdown, mode, selected, composite)) return;
    if (netting) ExplodeStockedProducts(breakdown);
    SetPipelineKey(tPipelineKey::Plan, selected);
    SetPipelineKey(tPipelineKey::ReceiptPlan, selected);
    SetDataJob(composite ? "PLSLOZ" : "PLNORM", selected);
}
