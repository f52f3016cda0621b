#include "closing/turnover_summary.h"

#include "closing/card_interval.h"
#include "closing/interval_dialog.h"
#include "closing/period_files.h"
#include "closing/report_pages.h"
#include "closing/turnover_outputs.h"
#include "codebooks/cost_centres.h"
#include "documents/stock_copy.h"
#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/number_picture.h"
#include "runtime/ordered_work.h"
#include "runtime/params.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/short_text.h"
#include "runtime/text_format.h"
#include "stock/stock_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr int kTurnoverSummaryReportWidth = 131;
constexpr std::size_t kTurnoverSummaryLineWidth = 130;
constexpr int kRecapRows = 99;
constexpr const char* kTurnoverSummaryQuantityPic = "#######.##-";
constexpr const char* kTurnoverSummarySkladPar = "par\\Sklad.par";
// Items a formatting thread lays out at a time: a few thousand lines, so that handing them over
// costs little beside laying them out.
constexpr std::size_t kBatchItems = 1024;
// Entries a summing thread reads at a time, and the range it sums: about 4 MB of =sk04.wrk, so
// a thread gets coarse work and the per-item sums it hands back stay small.
constexpr int32_t kBlockEntries = 4096;
constexpr int32_t kRangeEntries = 65536;
constexpr int kProgressStep = 4096;

double Round2(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }
double TurnoverSummarySignificant(double quantity) { return std::abs(quantity) < 0.001 ? 0.0 : quantity; }

const char* AmountPic() { return gBillions ? "##########.##-" : "#########.##-"; }
std::string A(double x) { return FormatPicZ(AmountPic(), x); }
std::string ABlank(double x) { return FormatPic(AmountPic(), x); }

std::string Cut(const std::string& line) {
    std::string room;
    return std::string(FitReportLine(line, kTurnoverSummaryLineWidth, room));
}

// Sums of a warehouse or of the whole run.
struct tSums {
    double RV = 0, IV = 0, RE = 0, CV = 0, PD = 0, RQ = 0, IQ = 0, CQ = 0;
    void Add(const tSums& s) {
        RV += s.RV, IV += s.IV, RE += s.RE, CV += s.CV, PD += s.PD, RQ += s.RQ, IQ += s.IQ, CQ += s.CQ;
    }
    double OpeningValue() const { return Round2(CV - RV + IV + RE); }
};

// A movement's share in its item's sums: receipts ('1'), issues ('2'), revaluations ('3').
void AddMovementTo(tSums& s, const tStockCardEntry& entry, char kind) {
    double quantity = TurnoverSummarySignificant(entry.Quantity), amount = entry.Amount;
    if (kind == '1') s.RQ += quantity, s.RV += amount, s.PD += double(entry.PriceDeviation);
    if (kind == '2') s.IQ += quantity, s.IV += amount;
    if (kind == '3') s.RE += amount;
}

void AddEntryTo(tSums& s, const tStockCardEntry& entry) {
    std::string_view kind = Counted(entry.MovementKind);
    if (!SameText(kind, "000")) AddMovementTo(s, entry, kind.empty() ? ' ' : kind[0]);
}

// Whether the entry belongs to another item than the one before it: a new warehouse or number.
bool StartsItem(const tStockCardEntry& entry, const tStockCardEntry& before) {
    return !SameText(Counted(entry.Warehouse), Counted(before.Warehouse)) ||
           !SameText(Counted(entry.ItemNo), Counted(before.ItemNo));
}

// An item's entries as a summing thread leaves them: its warehouse and number, and its sums.
struct tItemRun {
    std::string Warehouse, ItemNo;
    tSums Sums;
};

// The items whose first entry lies in a stretch of =sk04.wrk, each summed whole: the range
// starts at the first item starting in the stretch and ends where the first item starting after
// it does, so that neighbouring ranges meet and every item falls in one range alone.
struct tRangeSums {
    std::vector<tItemRun> Items;
    int32_t From = 0, To = 0;  // the stretch: records From .. To - 1
    int32_t End = 0;           // the record after the last item's last entry, when it has items
    bool ReadFailed = false;   // the items are then summed again on the report's own file
    std::unique_ptr<char[]> Block;
};

// Entries of =sk04.wrk read in blocks on a summing thread, through the file's descriptor alone.
class tEntryBlocks {
public:
    tEntryBlocks(const tHostFile& file, int32_t count, char* block) : File(file), Count(count), Block(block) {}
    // Record n (1-based), or nullptr past the records counted at the open or when the read
    // failed (Failed says which).
    const tStockCardEntry* At(int32_t n, tStockCardEntry& entry) {
        if (n > Count || Failed) return nullptr;
        if ((n < First || n >= First + Got) && !Fill(n)) return nullptr;
        std::memcpy(&entry, Block + static_cast<std::size_t>(n - First) * sizeof entry, sizeof entry);
        return &entry;
    }
    bool Failed = false;

private:
    bool Fill(int32_t n) {
        std::size_t want = static_cast<std::size_t>(std::min(kBlockEntries, Count - n + 1)) * sizeof(tStockCardEntry);
        std::size_t got = 0;
        Failed = File.ReadAt(Block, want, static_cast<int64_t>(n - 1) * sizeof(tStockCardEntry), got) != 0 ||
                 got < sizeof(tStockCardEntry);
        First = n;
        Got = Failed ? 0 : static_cast<int32_t>(got / sizeof(tStockCardEntry));
        return !Failed;
    }

    const tHostFile& File;
    int32_t Count, First = 0, Got = 0;
    char* Block;
};

// The first record of n .. to - 1 that starts an item (record 1 does), or to.
int32_t FirstItemStart(tEntryBlocks& blocks, int32_t n, int32_t to) {
    if (n <= 1) return 1;
    tStockCardEntry before, entry;
    if (!blocks.At(n - 1, before)) return to;
    for (; n < to && blocks.At(n, entry); ++n) {
        if (StartsItem(entry, before)) return n;
        before = entry;
    }
    return to;
}

// Sums the items of the stretch out.From .. out.To - 1 of =sk04.wrk (count records), on a
// summing thread. A stretch inside one item's entries has no items of its own.
void SumRange(const tHostFile& file, int32_t count, tRangeSums& out) {
    out.Items.clear();
    if (!out.Block) out.Block = std::make_unique_for_overwrite<char[]>(kBlockEntries * sizeof(tStockCardEntry));
    tEntryBlocks blocks(file, count, out.Block.get());
    tStockCardEntry entry, before;
    int32_t n = FirstItemStart(blocks, out.From, out.To);
    for (int32_t start = n; n < out.To && blocks.At(n, entry); ++n) {
        if (n == start || StartsItem(entry, before)) out.Items.push_back({std::string(Counted(entry.Warehouse)),
                                                                        std::string(Counted(entry.ItemNo)), {}});
        AddEntryTo(out.Items.back().Sums, entry);
        before = entry;
    }
    // The last item goes on past the stretch to its last entry.
    for (; !out.Items.empty() && blocks.At(n, entry) && !StartsItem(entry, before); ++n) {
        AddEntryTo(out.Items.back().Sums, entry);
        before = entry;
    }
    out.End = n;
    out.ReadFailed = blocks.Failed;
}

struct tRecapRow {
    std::string Account, Warehouse;
    int Page = 0;
    tSums Sums;
};

// An item as the pass over the entries leaves it: what its lines show.
struct tItemLines {
    tStockItem Item;
    std::string ItemNo, Group;
    double Coef = 0, OQ = 0, OV = 0;
    tSums Sums;
};

// Items of one warehouse in the order of the entries, with the warehouse's header before them
// when they are its first and its totals after them when they are its last.
struct tItemBatch {
    std::vector<tItemLines> Items;
    std::optional<std::string> StartsWarehouse;
    std::optional<tSums> EndsWarehouse;  // the warehouse's sums
};

// A batch laid out, its lines in the report file's form: cut to the pages' width, padded to the
// report's.
struct tBatchLines {
    tReportBlock Lines{kTurnoverSummaryReportWidth};
    std::optional<std::string> StartsWarehouse;
    std::optional<tSums> EndsWarehouse;

    std::string Fitted;
    void Add(std::string_view line) { Lines.Add(FitReportLine(line, kTurnoverSummaryLineWidth, Fitted)); }
};

// How the lines of items and totals are laid out. The formatting threads read it while the
// report runs, so it is set before they start and not changed after.
class tLineLayout {
public:
    bool Converting = false;

    void Figures(tLineRoom& text, double oq, double ov, const tSums& s, const char* beforeClosing) const;
    void Batch(const tItemBatch& batch, tBatchLines& out) const;

private:
    void Item(const tItemLines& item, tLineRoom& text, tBatchLines& out) const;

    tNumberPicture QuantityPicture{kTurnoverSummaryQuantityPic}, AmountPicture{AmountPic()};
    std::string CoefficientLabel = "  Koef. pro přepočet: "_cp;
};

// The figures of an item or a total, the price deviation blank at zero.
void tLineLayout::Figures(tLineRoom& text, double oq, double ov, const tSums& s, const char* beforeClosing) const {
    const tNumberPicture &q = QuantityPicture, &a = AmountPicture;
    text.Clear();
    text.Add("    ");
    q.AppendZ(text, oq);
    a.AppendZ(text, ov);
    text.Add(' ');
    q.AppendZ(text, s.RQ);
    a.AppendZ(text, s.RV);
    a.Append(text, s.PD);
    q.AppendZ(text, s.IQ);
    a.AppendZ(text, s.IV);
    a.AppendZ(text, s.RE);
    text.Add(std::string_view(beforeClosing));
    q.AppendZ(text, s.CQ);
    text.Add(' ');
    a.AppendZ(text, s.CV);
}

// An item's heading line, its second name's line when it has one, and its figures line.
void tLineLayout::Item(const tItemLines& item, tLineRoom& text, tBatchLines& out) const {
    text.Clear();
    AddItemNames(text, item.ItemNo, item.Item);
    QuantityPicture.AppendZ(text, item.Item.Price);
    AddCounted(text, item.Item.Unit);
    text.Add("      *****");
    if (Converting) {
        text.Add("  Skupina: ");
        text.Add(item.Group);
        text.Add(CoefficientLabel);
        text.Add(FormatPic("########.#####", item.Coef));
    }
    out.Add(text.View());
    if (SecondNameLine(text, item.Item)) out.Add(text.View());
    Figures(text, item.OQ, item.OV, item.Sums, "");
    out.Add(text.View());
}

void tLineLayout::Batch(const tItemBatch& batch, tBatchLines& out) const {
    out.Lines.Clear();
    tLineRoom text;
    for (const tItemLines& item : batch.Items) Item(item, text, out);
    out.StartsWarehouse = batch.StartsWarehouse;
    out.EndsWarehouse = batch.EndsWarehouse;
}

class tTurnoverSummary {
public:
    tTurnoverSummary(const std::string& mode, int threads, int32_t rangeEntries);
    void Run();

private:
    bool AskDialogs();
    bool AskConversion();  // sets Converting; false when the unit was left
    bool AskInterval();
    bool AskWarehouses();
    void LoadGroups();

    void Line(std::string_view line) { Pages.Line(line); }
    void Line() { Pages.Line(Text.View()); }
    void BuildHeadingLines();
    void PageHeading();
    void PrintWarehouses(tRecFile& entries);
    int32_t SumRanges(tRecFile& entries);
    void TakeRange(const tRangeSums& range);
    void ScanEntries(tRecFile& entries, int32_t from);
    void NextEntry(std::string_view warehouse, std::string_view itemNo);
    void BeginWarehouse(std::string_view warehouse);
    void CloseWarehouse();
    void StartItem(const std::string& itemNo);
    void AddMovement(const tStockCardEntry& entry, char kind);
    void EndItem();
    void HandIn();
    void PrintBatch(tBatchLines& lines);
    void StartWarehouse(const std::string& warehouse);
    void EndWarehouse(const tSums& s);
    void PrintTotalLine(const tSums& s);
    void PrintGrandTotal();
    void PrintRecapitulation();
    std::string RecapAmounts(double ov, const tSums& s);
    double Coefficient(const tStockItem& item) const;
    bool Selected(std::string_view warehouse) const;

    std::string Mode, Closing, ItemFile, PeriodLabel, PriceLabel, CurrencyLabel;
    int Threads = 0;
    int32_t RangeEntries = kRangeEntries;
    bool Interval = false, Converting = false;
    std::string From, To, TrackedUnit;
    std::array<std::string, 6> Warehouses;
    bool EveryWarehouse = true;  // no warehouse chosen: set once they are
    std::map<std::string, tStockGroup> Groups;
    std::unique_ptr<tFileLock> GroupLock;

    tStockCopy Items;
    tTurnoverOutputs Outputs;
    // The pass over the entries: the warehouse and item it is in, and what it sums.
    bool WarehouseStarted = false;
    std::string Warehouse, ItemNo;
    tStockItem Item{};
    bool Missing = false;
    double Coef = 0;
    std::string Group;
    tSums ItemSums, WarehouseSums;
    tCardInterval Window;   // From .. To once asked
    tLaterMovements Later;  // the item's movements after the interval
    std::string CurrencyKey;
    // Summing ranges on threads: the record from which the entries not yet taken go on (an item's
    // first), and whether a range's read failed, so the rest is read here again.
    int32_t ResumeAt = 1;
    bool RangeFailed = false;
    // The items it ended, laid out ahead on the formatting threads and printed in their order.
    tLineLayout Layout;
    tItemBatch Pending;
    std::optional<tOrderedWork<tBatchLines>> Work;  // after Layout: its threads end before the layout goes
    // The printing: the warehouse and account the pages show, and what the totals need.
    tReportPages Pages{kTurnoverSummaryLineWidth, 7, [this] { PageHeading(); }};
    std::string PrintedWarehouse, Account;
    tSums GrandSums;
    std::vector<tRecapRow> Recap;
    tLineRoom Text;  // the total line being built
    // The page heading but its warehouse, account, date and page: the same on every page.
    std::string TitleStart;
    std::vector<std::string> HeadingLines;
};

tTurnoverSummary::tTurnoverSummary(const std::string& mode, int threads, int32_t rangeEntries)
    : Mode(mode), Threads(threads), RangeEntries(std::max(rangeEntries, 1)) {
    Interval = Mode.substr(0, 2) == "VY";
    bool open = Mode.empty() || Mode == "VY" || Mode == "UZ";
    Closing = open ? "" : Mode.substr(2, 3);
    ItemFile = open ? kSnapshotFile : "skn3." + Closing;
    Warehouses.fill("");
    Warehouses[0] = "     ";
}

bool tTurnoverSummary::Selected(std::string_view warehouse) const {
    return EveryWarehouse || std::find(Warehouses.begin(), Warehouses.end(), warehouse) != Warehouses.end();
}

bool tTurnoverSummary::AskConversion() {
    Converting = false;
    if (FileLength(DataPath(kGroupFile)) <= 0) return true;
    if (!AskYesNo(35, 12, "Přejete si provést přepočet na zvolenou měrnou jednotku"_cp)) return true;
    std::string unit = PadStr(GetJobParam("SLMJ1"), "L", " ", 8) + PadStr(GetJobParam("SLMJ2"), "L", " ", 2);
    if (!PromptText(35, 12, " Zadejte sledovanou měrnou jednotku: "_cp, unit)) return false;
    unit = UpperCz(StripAccents(unit.substr(0, std::min<std::size_t>(unit.size(), 10))));
    if (unit != std::string(10, ' ')) unit = PadStr(unit, "L", " ", 10);
    SetJobParam("SLMJ1", unit.substr(0, 8));
    SetJobParam("SLMJ2", unit.substr(8, 2));
    TrackedUnit = unit;
    LoadGroups();
    Converting = true;
    return true;
}

// The item groups are read once, under their shared lock held for the run.
void tTurnoverSummary::LoadGroups() {
    GroupLock = std::make_unique<tFileLock>(DataPath(kGroupFile), "");
    tRecFile groups;
    OpenRecFile(groups, kGroupFile, "i", sizeof(tStockGroup));
    tStockGroup group;
    while (groups.IsOpen() && !RecEof(groups)) {
        ScanRec(groups, &group);
        Groups.emplace(group.Code.Get(), group);
    }
}

double tTurnoverSummary::Coefficient(const tStockItem& item) const {
    auto found = Groups.find(item.Group.Get());
    if (found == Groups.end()) return 0;
    for (int k = 0; k < 6; ++k) {
        tGroupUnit pair = found->second.Units[k];
        double factor = pair.Factor;
        if (UpperCz(PadStr(pair.Unit.Get(), "L", " ", 10)) == TrackedUnit && factor > 0.000009) return factor;
    }
    return 0;
}

bool tTurnoverSummary::AskInterval() {
    if (!AskCardInterval(From, To)) return false;
    Window = tCardInterval(From, To);
    return true;
}

bool tTurnoverSummary::AskWarehouses() {
    std::vector<std::string> pairs;
    for (int k = 1; k <= 6; ++k) {
        std::string stored = GetReg(kTurnoverSummarySkladPar, "SKV" + std::to_string(k));
        pairs.push_back(std::string(25, ' ') + std::to_string(k) + ". sklad ");
        pairs.push_back(stored.empty() ? "     " : stored);
    }
    if (!PromptFields(30, 12, NoDialogCallback, " Zadejte ravoro, pro které dělat obratovou soupisku "_cp, pairs))
        return false;
    for (int k = 0; k < 6; ++k) {
        std::string answer = UpperCz(gAnswers[static_cast<std::size_t>(k)]);
        answer = answer.substr(0, std::min<std::size_t>(answer.size(), 5));
        Warehouses[static_cast<std::size_t>(k)] = answer;
        // A shorter code serves this run only: it matches no warehouse.
        if (answer.size() == 5 || answer.empty()) SetReg(kTurnoverSummarySkladPar, "SKV" + std::to_string(k + 1), answer);
    }
    return true;
}

// False when the user left one of them: the run ends with nothing written.
bool tTurnoverSummary::AskDialogs() {
    if (!AskConversion()) return false;
    bool workbook = AskYesNo(10, 10, "Přejete si i výstup do Excelu?"_cp);
    if (!AskInterval() || !AskWarehouses()) return false;
    Outputs.StartInterval(From, To, Converting);
    if (workbook) Outputs.StartWorkbook();
    return true;
}

// The parts of the page heading that are the same on every page, built once a run.
void tTurnoverSummary::BuildHeadingLines() {
    TitleStart = gFirmName + "         OBRATOVÁ SOUPISKA         "_cp + PeriodLabel + "  Č.UZ:"_cp + gSelectedClosingNo +
                 "  Sklad: ";
    std::string third;
    if (Interval) {
        third = std::string(74, ' ') + "OD: " + FormatDate6(SwapDate6(From)) + "  DO: " + FormatDate6(SwapDate6(To));
        if (Converting) third += "  Měrná jednotka : "_cp + TrackedUnit;
    }
    const std::string& c = CurrencyLabel;
    HeadingLines = {Cut(third), " Čís.pol. Název                Nomenklat "_cp + PriceLabel + ".cena MJ        *****",
                    Cut("    P.stav(MJ)  P.stav("_cp + c + ")    Příj(MJ)    Příj("_cp + c + ")   Cen.odchyl   Výdej(MJ)   "_cp +
                        "Výdej("_cp + c + ")    Přec("_cp + c + ") Kon.stav(MJ) Kon.stav("_cp + c + ")"),
                    std::string(kTurnoverSummaryLineWidth, '=')};
}

void tTurnoverSummary::PageHeading() {
    PrintLine(Cut(TitleStart + PrintedWarehouse + "  Účet: "_cp + Account + "  Datum: " + WorkDate() + " L:" +
                  IntToStrW(Pages.Page, 3)));
    for (const std::string& line : HeadingLines) PrintLine(line);
}

// The warehouse's header, printed when its first items' lines are.
void tTurnoverSummary::StartWarehouse(const std::string& warehouse) {
    PrintedWarehouse = warehouse;
    PrintWarehouseHeader(Pages, warehouse, Account);
}

void tTurnoverSummary::PrintTotalLine(const tSums& s) {
    Layout.Figures(Text, s.CQ - s.RQ + s.IQ, s.OpeningValue(), s, "  ");
    Line();
}

// The warehouse's totals, printed after its last item's lines.
void tTurnoverSummary::EndWarehouse(const tSums& s) {
    Line(std::string(kTurnoverSummaryLineWidth, '-'));
    Line("Celkem " + PrintedWarehouse);
    PrintTotalLine(s);
    GrandSums.Add(s);
    Recap.push_back({Account, PrintedWarehouse, Pages.Page, s});
}

void tTurnoverSummary::PrintBatch(tBatchLines& lines) {
    if (lines.StartsWarehouse) StartWarehouse(*lines.StartsWarehouse);
    Pages.Lines(lines.Lines);
    if (lines.EndsWarehouse) EndWarehouse(*lines.EndsWarehouse);
}

// The items ended so far go to a formatting thread.
void tTurnoverSummary::HandIn() {
    Work->Submit([&layout = Layout, batch = std::move(Pending)](tBatchLines& out) { layout.Batch(batch, out); });
    Pending = {};
    Pending.Items.reserve(kBatchItems);
}

void tTurnoverSummary::BeginWarehouse(std::string_view warehouse) {
    Warehouse = warehouse;
    WarehouseStarted = true;
    Pending.StartsWarehouse = Warehouse;
}

void tTurnoverSummary::CloseWarehouse() {
    EndItem();
    Pending.EndsWarehouse = WarehouseSums;
    WarehouseSums = {};
    HandIn();
}

void tTurnoverSummary::StartItem(const std::string& itemNo) {
    ItemNo = itemNo;
    int32_t at = Items.Find(Warehouse, itemNo);
    Missing = at == 0;
    if (Missing) {
        Item = BlankStockItem(false);
        Item.Warehouse.Set(Warehouse);
        Item.ItemNo.Set(itemNo);
        Item.Name1.Set("???" + std::string(17, ' '));
        Item.Nomenclature.Set(std::string(9, ' '));
        Item.Unit.Set("    ");
        Item.Name2.Set(std::string(30, ' '));
    } else {
        Item = Items.Read(at);
    }
    Group = Missing ? "???" : Item.Group.Get();
    Coef = Converting && !Missing && Group != "   " ? Coefficient(Item) : 0;
}

void tTurnoverSummary::AddMovement(const tStockCardEntry& entry, char kind) {
    double quantity = TurnoverSummarySignificant(entry.Quantity), amount = entry.Amount;
    if (Interval) {
        tIntervalPlace place = Window.Place(entry);
        if (place == tIntervalPlace::Before) return;
        if (place == tIntervalPlace::After) {
            Later.TakeBack(kind, quantity, amount);
            return;
        }
        if (kind == '1') Outputs.Movement(entry, "100", quantity, amount);
        if (kind == '2') Outputs.Movement(entry, "200", quantity, amount);
    }
    AddMovementTo(ItemSums, entry, kind);
}

void tTurnoverSummary::EndItem() {
    tSums& s = ItemSums;
    WarehouseSums.RV += s.RV, WarehouseSums.IV += s.IV, WarehouseSums.RE += s.RE;
    bool convertible = std::abs(Coef) > 0.00001;
    if (Converting) {
        s.RQ = convertible ? s.RQ / Coef : 0;
        s.IQ = convertible ? s.IQ / Coef : 0;
    }
    // An item kept in money: its receipt and issue quantities are amounts, not pieces.
    std::string unit = UpperCz(StripAccents(Item.Unit.Get())).substr(0, 3);
    if (unit != CurrencyKey) WarehouseSums.RQ += s.RQ, WarehouseSums.IQ += s.IQ;
    s.CV = Missing ? 0 : double(Item.Value);
    s.CQ = Missing ? 0 : double(Item.Quantity);
    if (Interval) {
        s.CV += Later.Value;
        if (Converting) {
            s.CQ = convertible ? s.CQ / Coef : 0;
            Later.Quantity = convertible ? Later.Quantity / Coef : 0;
        }
        s.CQ += Later.Quantity;
    }
    double oq = s.CQ - s.RQ + s.IQ, ov = s.OpeningValue();
    WarehouseSums.CV += s.CV, WarehouseSums.CQ += s.CQ, WarehouseSums.PD += s.PD;
    tTurnoverFigures figures{oq, ov, s.RQ, s.RV, s.PD, s.IQ, s.IV, s.RE, s.CQ, s.CV};
    s.CQ = Round2(s.CQ);
    Pending.Items.push_back({Item, ItemNo, Group, Coef, oq, ov, s});
    Outputs.ItemDone(Item, figures);
    ItemSums = {};
    Later = {};
    if (Pending.Items.size() == kBatchItems) HandIn();
}

// The next entry's item: the one before goes on, or ends and the entry's starts.
void tTurnoverSummary::NextEntry(std::string_view warehouse, std::string_view itemNo) {
    if (!WarehouseStarted || !SameText(warehouse, Warehouse)) {
        if (WarehouseStarted) CloseWarehouse();
        BeginWarehouse(warehouse);
        StartItem(std::string(itemNo));
    } else if (!SameText(itemNo, ItemNo)) {
        EndItem();
        StartItem(std::string(itemNo));
    }
}

// The entries from record from on, read and summed here one by one.
void tTurnoverSummary::ScanEntries(tRecFile& entries, int32_t from) {
    if (from > 1) SeekRec(entries, from);
    tStockCardEntry entry;
    for (int n = from; entries.IsOpen() && !RecEof(entries); ++n) {
        std::memcpy(&entry, ScanRecInPlace(entries), sizeof entry);
        if (n % kProgressStep == 0) MainFormControls().SetProgress(n);
        std::string_view warehouse = Counted(entry.Warehouse);
        if (!Selected(warehouse)) continue;
        NextEntry(warehouse, Counted(entry.ItemNo));
        std::string_view kind = Counted(entry.MovementKind);
        if (!SameText(kind, "000")) AddMovement(entry, kind.empty() ? ' ' : kind[0]);
    }
}

// A range's items, summed on a thread, go on as if their entries had been read here. After a
// range whose read failed nothing more is taken: the entries from its first item on are read
// here again, so that the error comes where and as a single pass would meet it.
void tTurnoverSummary::TakeRange(const tRangeSums& range) {
    if (RangeFailed || range.ReadFailed) {
        RangeFailed = true;
        return;
    }
    for (const tItemRun& run : range.Items) {
        NextEntry(run.Warehouse, run.ItemNo);
        ItemSums = run.Sums;
    }
    int32_t end = range.Items.empty() ? ResumeAt : range.End;
    for (int32_t n = (ResumeAt + kProgressStep - 1) / kProgressStep * kProgressStep; n < end; n += kProgressStep)
        MainFormControls().SetProgress(n);
    ResumeAt = end;
}

// The entries summed per item on the threads, each reading a range of =sk04.wrk of its own, and
// their items taken here in order. Gives the record from which the entries are still to be read.
int32_t tTurnoverSummary::SumRanges(tRecFile& entries) {
    const int32_t count = entries.RecCount;
    tOrderedWork<tRangeSums> sums(Threads, 2 * static_cast<std::size_t>(Threads) + 1,
                                  [this](tRangeSums& range) { TakeRange(range); });
    for (int32_t from = 1; from <= count && !RangeFailed;) {
        int32_t to = count - from < RangeEntries ? count + 1 : from + RangeEntries;
        sums.Submit([&file = entries.File, count, from, to](tRangeSums& out) {
            out.From = from, out.To = to;
            SumRange(file, count, out);
        });
        from = to;
    }
    if (!RangeFailed) sums.Finish();
    return RangeFailed ? ResumeAt : count + 1;
}

// The pass over the entries, the items' lines laid out on the formatting threads as their
// items end and printed in the entries' order, each warehouse's header and totals around them.
// Outside an interval every entry counts towards its item alone, so ranges of the entries are
// summed on threads; an interval's entries feed its outputs one by one.
void tTurnoverSummary::PrintWarehouses(tRecFile& entries) {
    Work.emplace(Threads, 2 * static_cast<std::size_t>(Threads) + 1, [this](tBatchLines& lines) { PrintBatch(lines); });
    Pending.Items.reserve(kBatchItems);
    int32_t from = 1;
    if (Threads > 0 && !Interval && EveryWarehouse && entries.IsOpen()) from = SumRanges(entries);
    if (from <= entries.RecCount) ScanEntries(entries, from);
    if (WarehouseStarted) CloseWarehouse();
    Work->Finish();
    Work.reset();
}

void tTurnoverSummary::PrintGrandTotal() {
    Line("");
    Line("Celkový součet "_cp);
    PrintTotalLine(GrandSums);
}

std::string tTurnoverSummary::RecapAmounts(double ov, const tSums& s) {
    return A(ov) + std::string(6, ' ') + A(s.RV) + std::string(6, ' ') + ABlank(s.PD) + "   " + A(s.IV) + "   " +
           ABlank(s.RE) + "   " + A(s.CV);
}

void tTurnoverSummary::PrintRecapitulation() {
    // Beyond 99 warehouses the last row sums the 99th and every further one, so that the rows
    // still add up to the total.
    if (Recap.size() > kRecapRows) {
        tRecapRow rest{"******", "*****", 0, {}};
        for (std::size_t k = kRecapRows - 1; k < Recap.size(); ++k) rest.Sums.Add(Recap[k].Sums);
        Recap.resize(kRecapRows - 1);
        Recap.push_back(rest);
    }
    std::sort(Recap.begin(), Recap.end(), [](const tRecapRow& a, const tRecapRow& b) {
        return a.Account + a.Warehouse < b.Account + b.Warehouse;
    });
    if (Pages.LineCount + static_cast<int>(Recap.size()) + 16 > gPageLines) {
        PrintLine("\f");
    } else {
        for (int k = 0; k < 3; ++k) PrintLine("");
    }
    PrintLine(Cut(gFirmName + "    OBRATOVÁ SOUPISKA   rekapitulace     "_cp + PeriodLabel + "  Č.UZ:"_cp +
                  gSelectedClosingNo + std::string(24, ' ') + "Datum: " + WorkDate()));
    PrintLine(Interval ? std::string(83, ' ') + "OD: " + FormatDate6(SwapDate6(From)) + "  DO: " + FormatDate6(SwapDate6(To))
                       : "");
    PrintLine("Účet   Sklad List      Počáteční stav             Příjem    Cenová odchylka     "_cp +
              "      Výdej       Přecenění    Konečný stav "_cp);
    PrintLine(std::string(124, '='));
    tSums accountSums;
    auto subtotal = [&](const std::string& account) {
        PrintLine(Cut(account + " " + "*****             " + RecapAmounts(accountSums.OpeningValue(), accountSums)));
        accountSums = {};
    };
    for (std::size_t k = 0; k < Recap.size(); ++k) {
        const tRecapRow& row = Recap[k];
        if (k > 0 && row.Account != Recap[k - 1].Account) subtotal(Recap[k - 1].Account);
        PrintLine(Cut(row.Account + " " + row.Warehouse + "  " + IntToStrW(row.Page, 3) + std::string(8, ' ') +
                      RecapAmounts(row.Sums.OpeningValue(), row.Sums)));
        accountSums.Add(row.Sums);
    }
    if (!Recap.empty()) subtotal(Recap.back().Account);
    PrintLine("");
    PrintLine(Cut("Celkem                   " + RecapAmounts(GrandSums.OpeningValue(), GrandSums)));
}

void tTurnoverSummary::Run() {
    Outputs.TakeExportRequest();
    if (Closing.empty()) {
        std::string dataFolder = DataPath("");
        std::string month = GetJobParamIn(dataFolder, "UCDAT");
        PeriodLabel = month.empty() ? "  " : ("Obd.: " + month + GetJobParamIn(dataFolder, "UCROK")).substr(0, 10);
        PriceLabel = gAveragePrices ? " Prům"_cp : "Sklad";
    } else {
        PeriodLabel = std::string(10, ' ');
        PriceLabel = PastClosingPriceLabel(Closing);
    }
    CurrencyLabel = gCurrency.empty() ? "Kč "_cp : PadStr(gCurrency, "L", " ", 3);
    CurrencyKey = UpperCz(StripAccents(CurrencyLabel)).substr(0, 3);
    if (Interval && !AskDialogs()) return;
    BuildHeadingLines();
    gCurrentItemFile = ItemFile;
    tRecFile entries;
    OpenRecFile(entries, kStockCardFile, "i", sizeof(tStockCardEntry));
    OpenCostCentres();
    OpenReport(Interval ? "SK41V" : "SK41", kTurnoverSummaryReportWidth);
    Items.Open(ItemFile, "i");
    int count = entries.RecCount;
    MainFormControls().ShowProgress("Vstup   počet položek: "_cp + IntToStrW(count, 7), count);
    PrintedWarehouse = Warehouses[0];
    EveryWarehouse = SameText(Warehouses[0], "     ");
    Layout.Converting = Converting;
    PrintWarehouses(entries);
    PrintGrandTotal();
    Items.Close();
    fCis30().CloseList();
    PrintRecapitulation();
    if (entries.IsOpen()) CloseRecFile(entries);
    CloseReport();
    MainFormControls().HideProgress();
    GroupLock.reset();
    if (!Interval && Mode != "UZ") ShowReport("SK41");
    Outputs.Finish(Interval);
}

}  // namespace

void PrintTurnoverSummary(const std::string& mode) { PrintTurnoverSummaryOn(mode, FormattingThreads(), kRangeEntries); }

void PrintTurnoverSummaryOn(const std::string& mode, int threads, int32_t rangeEntries) {
    tTurnoverSummary(mode, threads, rangeEntries).Run();
}
