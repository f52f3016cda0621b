#include "backup/toolbox/stock_rebuild.h"

#include "backup/toolbox/item_balances.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "documents/document_records.h"
#include "documents/last_dates.h"
#include "runtime/file_switch.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/ordered_work.h"
#include "runtime/real6_rounding.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace {

constexpr const char* kStockRebuildItemFile = "sk03.dta";
constexpr const char* kStockRebuildReport = "sk03";
constexpr int kStockRebuildReportWidth = 100;

// The last receipt and issue start from none, as the balances from zero: the archive and the
// documents that stand give them again.
void ZeroBalances(tItemBalances& items, bool averagePrices) {
    for (tItemBalance& balance : items.All()) {
        balance.SetQuantity(0);
        if (averagePrices) balance.SetPrice(0);
        balance.SetValue(0);
        balance.SetLastDates(CStr<6>(), CStr<6>());
    }
}

// Items the archive does not hold keep their balances; of archived records with one key the
// last counts, as each overwrites the one before.
void LoadOpeningBalances(tItemBalances& items, const std::string& archive) {
    tRecordBytes archived;
    if (!archived.Read(archive, sizeof(tStockItem))) throw tIoError(kErrFileMissing, DataPath(archive));
    for (std::size_t i = 0; i < archived.Count<tStockItem>(); ++i) {
        const tStockItem& record = archived.At<tStockItem>(i);
        tItemBalance* balance = items.Find(ItemKey(record.Warehouse, record.ItemNo));
        if (balance == nullptr) continue;
        balance->SetQuantity(record.Quantity);
        balance->SetValue(record.Value);
        balance->SetPrice(record.Price);
        balance->SetLastDates(record.LastReceipt, record.LastIssue);
    }
}

// The posting of the documents again, row by row in file order, and the lines of its report.
class tRepost {
public:
    explicit tRepost(bool averagePrices) : AveragePrices(averagePrices) {}

    // The headers stay held until the texts of the report are made.
    void Run(tItemBalances& items, const tRecordBytes& headers) {
        Rows.Read(kDocRowFile, sizeof(tDocRow));  // missing: every header's rows lie outside
        auto rowsInFile = static_cast<int32_t>(Rows.Count<tDocRow>());
        tVisits visits;
        for (std::size_t h = 0; h < headers.Count<tDocHeader>(); ++h) {
            const tDocHeader& header = headers.At<tDocHeader>(h);
            tRowRange range = HeaderRowRange(header, rowsInFile);
            if (range.Clipped && FirstOutside == 0) FirstOutside = static_cast<int32_t>(h + 1);
            CStr<5> warehouse = header.Warehouse;
            char kind = KindClass(header.MovementKind.Get());
            bool stands = DocumentStands(header);
            if (stands) StandingState.Take(DocumentMovement(header, range), header.DocDate.Get());
            for (int32_t n = range.First; n <= range.Last; ++n) {
                const tDocRow& row = Rows.At<tDocRow>(static_cast<std::size_t>(n - 1));
                tVisit& visit = visits.Batch[visits.Count++];
                visit = {&header, &row, n - header.FirstRow, kind, stands, ItemKey(warehouse, row.ItemNo), nullptr};
                items.Prefetch(visit.Key);
                if (visits.Count == visits.Batch.size()) Post(items, visits);
            }
        }
        Post(items, visits);
    }

    // The lines of the report, made piece by piece on threads of their own while the caller goes
    // on; the caller makes the pieces still left when it comes to FinishTexts, which returns
    // them once all are made. Nothing else is touched and each line has its own place, so the
    // lines are what one thread makes.
    void StartTexts() {
        Texts.assign(Lines.size(), {});
        if (Total != 0) {
            Texts.push_back(std::string(83, '-'));
            Texts.push_back(std::string(71, ' ') + FormatPic("#### ###.##-", Total));
        }
        for (int k = 0; k < std::max(FormattingThreads(), 1); ++k) Making.emplace_back([this] { MakeTexts(); });
    }
    const std::vector<std::string>& FinishTexts() {
        MakeTexts();
        Making.clear();
        return Texts;
    }

    int32_t FirstOutside = 0;  // the first header whose rows run past the rows file (from 1)
    tLastDates StandingState;  // the state's last dates from the standing documents alone

private:
    // A line of the report as its figures: a row whose item is missing, or a price difference
    // (the rest of its figures are the row's).
    struct tLine {
        const tDocHeader* Header;
        const tDocRow* Row;
        int32_t RowInDocument;
        bool Found;
        double StockPrice;
    };

    // The movement of a standing document for the state's last dates: one of its rows that is a
    // receipt or an issue.
    char DocumentMovement(const tDocHeader& header, const tRowRange& range) const {
        char kind = KindClass(header.MovementKind.Get());
        for (int32_t n = range.First; n <= range.Last; ++n)
            if (char movement = LastDateMovement(kind, Real6Value(Rows.At<tDocRow>(static_cast<std::size_t>(n - 1)).Quantity)))
                return movement;
        return 0;
    }

    static double Difference(double rowPrice, double stockPrice, const tDocRow& row) {
        return (rowPrice - stockPrice) * Real6Value(row.Quantity);
    }

    static std::string Text(const tLine& line) {
        CStr<5> warehouse = line.Header->Warehouse;
        CStr<9> itemNo = line.Row->ItemNo;
        if (!line.Found) return (warehouse.Get() + " " + itemNo.Get()).substr(0, 15);
        double price = Real6Value(line.Row->Price);
        double difference = Difference(price, line.StockPrice, *line.Row);
        return (line.Header->DocNo.Get() + "/").substr(0, 7) + FormatPic("@@", line.RowInDocument) + " " +
               warehouse.Get() + " " + itemNo.Get() + PriceDifferenceTail(line.StockPrice, price, difference);
    }

    struct tPosted {
        const tDocHeader& Header;
        const tDocRow& Row;
        int32_t RowInDocument;  // from 1
        tItemBalance& Item;
        double Quantity, Price;  // the row's
    };

    // The rows to post, in the order of the files, gathered in batches: the items of a batch are
    // looked up one after another while the memory of the next is already on its way.
    struct tVisit {
        const tDocHeader* Header;
        const tDocRow* Row;
        int32_t RowInDocument;  // from 1
        char Kind;
        bool Stands;            // the document's receipts and issues move the last dates
        tItemKeyIndex::tKey Key;
        tItemBalance* Item;
    };
    struct tVisits {
        std::array<tVisit, 256> Batch;
        std::size_t Count = 0;
    };

    void Post(tItemBalances& items, tVisits& visits) {
        for (std::size_t i = 0; i < visits.Count; ++i) {
            tVisit& visit = visits.Batch[i];
            visit.Item = items.Find(visit.Key);
            if (visit.Item != nullptr) __builtin_prefetch(visit.Item);
        }
        for (std::size_t i = 0; i < visits.Count; ++i) Post(visits.Batch[i]);
        visits.Count = 0;
    }

    void Post(const tVisit& visit) {
        const tDocRow& row = *visit.Row;
        if (visit.Item == nullptr) {
            Lines.push_back({visit.Header, &row, 0, false, 0});
            return;
        }
        tPosted posted{*visit.Header, row, visit.RowInDocument, *visit.Item, Real6Value(row.Quantity),
                       Real6Value(row.Price)};
        if (visit.Stands) visit.Item->TakeLastDate(LastDateMovement(visit.Kind, posted.Quantity), visit.Header->DocDate);
        if (AveragePrices) PostAtAveragePrices(visit.Kind, posted);
        else PostAtStockPrices(visit.Kind, posted);
    }

    void PostAtStockPrices(char kind, tPosted& p) {
        if (kind == '2' && p.Item.Price != p.Price) PriceDifference(p);
        PostAtStockPrice(p.Item, kind, p.Price, p.Quantity, false);
    }

    // Revaluations are not posted at average prices.
    void PostAtAveragePrices(char kind, tPosted& p) {
        tItemBalance& item = p.Item;
        double quantity = p.Quantity, amount = Real6Value(p.Row.Amount);
        if (kind == '1') {
            item.SetValue(RoundedStored(item.Value + amount));
            item.SetQuantity(item.Quantity + quantity);
            if (item.Quantity != 0) item.SetPrice(RoundedStored(item.Value / item.Quantity));
        } else if (kind == '2') {
            if (std::fabs(item.Price - p.Price) > 0.009) PriceDifference(p);
            item.SetQuantity(item.Quantity - quantity);
            item.SetValue(RoundedStored(item.Value - amount));
            if (!IsNonZero(item.Quantity)) item.SetValue(0);
        }
    }

    void PriceDifference(const tPosted& p) {
        Total += Difference(p.Price, p.Item.Price, p.Row);
        Lines.push_back({&p.Header, &p.Row, p.RowInDocument, true, p.Item.Price});
    }

    void MakeTexts() {
        constexpr std::size_t kPiece = 4096;
        for (std::size_t first; (first = NextPiece.fetch_add(kPiece)) < Lines.size();)
            for (std::size_t i = first; i < std::min(Lines.size(), first + kPiece); ++i) Texts[i] = Text(Lines[i]);
    }

    bool AveragePrices;
    tRecordBytes Rows;
    std::vector<tLine> Lines;
    double Total = 0;
    std::vector<std::string> Texts;
    std::atomic<std::size_t> NextPiece = 0;
    std::vector<std::jthread> Making;  // the last: joined before the rest goes
};

// At average prices every item's stock price follows from its value and quantity at the end.
void AveragePricesFromValues(tItemBalances& items) {
    for (tItemBalance& balance : items.All())
        if (balance.Quantity != 0) balance.SetPrice(RoundedStored(balance.Value / balance.Quantity));
}

void WriteReport(const std::vector<std::string>& lines) {
    OpenReport(kStockRebuildReport, kStockRebuildReportWidth);
    for (const std::string& line : lines) PrintLine(line);
    CloseReport();
}

// The plan run under the guard of sk03.dta (held alone, backed up first), which is let go before
// anything is shown: whether a report was written, nothing when the guard refused.
std::optional<bool> RunGuarded(const TfSOS& form, const tRebuildPlan& plan) {
    tToolboxGuard guard;
    if (!guard.BeginBackingUpBehind(form.RunningCaption(), {kStockRebuildItemFile})) return std::nullopt;
    return RebuildStock(plan, &guard);
}

// The steps at the valuation the window read at its activation.
tRebuildPlan Plan(bool zero, const std::string& archive, bool repost) { return {zero, archive, repost, gAveragePrices}; }

}  // namespace

std::string OpeningArchiveName(const std::string& currentClosingNo) {
    int previous = StrToInt0(currentClosingNo) - 1;
    if (previous < 1) previous = 999;
    return "SKN3." + FormatPic("@@@", previous);
}

bool FindOpeningArchive(std::string& archive) {
    std::string name = OpeningArchiveName(gCurrentClosingNo);
    if (FileLength(DataPath(name)) > 2) {
        archive = name;
        return true;
    }
    archive.clear();
    if (StrToInt0(gCurrentClosingNo) == 1)
        return Messages().AskYesNo("Chybí archiv "_cp + name + ", začít od nulových stavů ?"_cp);
    ShowWarning("Chybí archiv "_cp + name);
    return false;
}

std::optional<bool> RebuildStock(const tRebuildPlan& plan, tToolboxGuard* guard) {
    tItemBalances items;
    items.Read(kStockRebuildItemFile);
    if (plan.Zero) ZeroBalances(items, plan.AveragePrices);
    if (!plan.Archive.empty()) LoadOpeningBalances(items, plan.Archive);
    bool reported = false;
    tRecordBytes headers;  // before the repost: its texts' threads read the headers until joined
    tRepost repost(plan.AveragePrices);
    if (plan.Repost) {
        headers.Read(kDocHeaderFile, sizeof(tDocHeader));
        reported = headers.Count<tDocHeader>() > 0;
        if (reported) repost.Run(items, headers);
        if (plan.AveragePrices) AveragePricesFromValues(items);
    }
    ReachSwitchPoint(tSwitchPoint::RunStep, kRebuildComputed);
    // The report's texts are made while the item file is written and synced; the threads are
    // joined before anything else can start a process.
    if (reported) repost.StartTexts();
    bool replaced = items.Replace(kRebuildStaged, kRebuildCommitted,
                                  [guard] { return guard == nullptr || guard->SecureBackup(); });
    if (!replaced) return std::nullopt;
    // The whole rebuild gives the state its last receipt and issue as it gives the items theirs:
    // from the closing before and the documents that stand.
    if (plan.Zero && plan.Repost) {
        tLastDates state = CarriedStateDates(plan.Archive.empty() ? "" : "sk02." + plan.Archive.substr(5));
        state.Take('1', repost.StandingState.Receipt);
        state.Take('2', repost.StandingState.Issue);
        WriteStateLastDates(kWarehouseStateFile, state);
    }
    if (reported) WriteReport(repost.FinishTexts());
    if (repost.FirstOutside != 0) ShowRowsOutside({kDocHeaderFile, repost.FirstOutside});
    return reported;
}

void bNulujClick(TfSOS& form) {
    if (RunGuarded(form, Plan(true, "", false))) ShowDoneWindow();
}

void bPrenosClick(TfSOS& form) {
    std::string archive;
    if (!FindOpeningArchive(archive)) return;
    if (RunGuarded(form, Plan(false, archive, false))) ShowDoneWindow();
}

void bPVClick(TfSOS& form) {
    std::optional<bool> reported = RunGuarded(form, Plan(false, "", true));
    if (!reported) return;
    if (*reported) ShowReport(kStockRebuildReport);
    ShowDoneWindow();
}

void bAllInOneClick(TfSOS& form) {
    std::string archive;
    if (!FindOpeningArchive(archive)) return;
    if (RunGuarded(form, Plan(true, archive, true)).value_or(false)) ShowReport(kStockRebuildReport);
}
