#include "backup/toolbox/stock_rebuild.h"

#include "backup/toolbox/item_balances.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "documents/document_records.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cmath>
#include <optional>

namespace {

constexpr const char* kStockRebuildItemFile = "sk03.dta";
constexpr const char* kStockRebuildReport = "sk03";
constexpr int kStockRebuildReportWidth = 100;

void ZeroBalances(tItemBalances& items, bool averagePrices) {
    for (tItemBalance& balance : items.All()) {
        balance.SetQuantity(0);
        if (averagePrices) balance.SetPrice(0);
        balance.SetValue(0);
    }
}

// Items the archive does not hold keep their balances; of archived records with one key the
// last counts, as each overwrites the one before.
void LoadOpeningBalances(tItemBalances& items, const std::string& archive) {
    tRecordBytes archived;
    if (!archived.Read(archive)) throw tIoError(kErrFileMissing, DataPath(archive));
    for (std::size_t i = 0; i < archived.Count<tStockItem>(); ++i) {
        const tStockItem& record = archived.At<tStockItem>(i);
        tItemBalance* balance = items.Find(record.Warehouse.Get(), record.ItemNo.Get());
        if (balance == nullptr) continue;
        balance->SetQuantity(record.Quantity);
        balance->SetValue(record.Value);
        balance->SetPrice(record.Price);
    }
}

// The rows of sk01r.dta read in blocks as the documents ask for them: in file order, as they
// mostly lie, each block is read once and no copy of the whole file is made.
class tRowReader {
public:
    tRowReader() {
        // An open would make a missing file; without one every header's rows lie outside.
        if (FileLength(DataPath(kDocRowFile)) > 0) OpenRecFile(File, kDocRowFile, "i", sizeof(tDocRow));
    }
    int32_t Count() const { return File.IsOpen() ? File.RecCount : 0; }
    // Valid until the next row is asked for.
    const tDocRow& Row(int32_t n) {
        if (File.RecNo != n) SeekRec(File, n);
        return *static_cast<const tDocRow*>(ScanRecInPlace(File));
    }

private:
    tRecFile File;
};

// The posting of the documents again, row by row in file order, and the lines of its report.
class tRepost {
public:
    explicit tRepost(bool averagePrices) : AveragePrices(averagePrices) {}

    void Run(tItemBalances& items, const tRecordBytes& headers) {
        tRowReader rows;
        int32_t rowsInFile = rows.Count();
        for (std::size_t h = 0; h < headers.Count<tDocHeader>(); ++h) {
            const tDocHeader& header = headers.At<tDocHeader>(h);
            tRowRange range = HeaderRowRange(header, rowsInFile);
            if (range.Clipped && FirstOutside == 0) FirstOutside = static_cast<int32_t>(h + 1);
            std::string warehouse = header.Warehouse.Get();
            char kind = KindClass(header.MovementKind.Get());
            for (int32_t n = range.First; n <= range.Last; ++n) {
                const tDocRow& row = rows.Row(n);
                std::string itemNo = row.ItemNo.Get();
                tItemBalance* balance = items.Find(warehouse, itemNo);
                if (balance == nullptr) {
                    Lines.push_back((warehouse + " " + itemNo).substr(0, 15));
                    continue;
                }
                tPosted posted{header, row, n - header.FirstRow, *balance};
                if (AveragePrices) PostAtAveragePrices(kind, posted);
                else PostAtStockPrices(kind, posted);
            }
        }
        if (Total != 0) {
            Lines.push_back(std::string(83, '-'));
            Lines.push_back(std::string(71, ' ') + FormatPic("#### ###.##-", Total));
        }
    }

    std::vector<std::string> Lines;
    int32_t FirstOutside = 0;  // the first header whose rows run past the rows file (from 1)

private:
    struct tPosted {
        const tDocHeader& Header;
        const tDocRow& Row;
        int32_t RowInDocument;  // from 1
        tItemBalance& Item;
    };

    void PostAtStockPrices(char kind, tPosted& p) {
        if (kind == '2' && p.Item.Price != double(p.Row.Price)) PriceDifference(p);
        PostAtStockPrice(p.Item, kind, p.Row.Price, p.Row.Quantity, false);
    }

    // Revaluations are not posted at average prices.
    void PostAtAveragePrices(char kind, tPosted& p) {
        tItemBalance& item = p.Item;
        double quantity = p.Row.Quantity, amount = p.Row.Amount;
        if (kind == '1') {
            item.SetValue(RoundedStored(item.Value + amount));
            item.SetQuantity(item.Quantity + quantity);
            if (item.Quantity != 0) item.SetPrice(RoundedStored(item.Value / item.Quantity));
        } else if (kind == '2') {
            if (std::fabs(item.Price - double(p.Row.Price)) > 0.009) PriceDifference(p);
            item.SetQuantity(item.Quantity - quantity);
            item.SetValue(RoundedStored(item.Value - amount));
            if (!IsNonZero(item.Quantity)) item.SetValue(0);
        }
    }

    void PriceDifference(const tPosted& p) {
        double price = p.Row.Price;
        double difference = (price - p.Item.Price) * double(p.Row.Quantity);
        Total += difference;
        Lines.push_back((p.Header.DocNo.Get() + "/").substr(0, 7) + FormatPic("@@", p.RowInDocument) + " " +
                        p.Header.Warehouse.Get() + " " + p.Row.ItemNo.Get() +
                        PriceDifferenceTail(p.Item.Price, price, difference));
    }

    bool AveragePrices;
    double Total = 0;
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
    if (!guard.Begin(form.RunningCaption(), {kStockRebuildItemFile})) return std::nullopt;
    return RebuildStock(plan);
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

bool RebuildStock(const tRebuildPlan& plan) {
    tItemBalances items;
    items.Read(kStockRebuildItemFile);
    if (plan.Zero) ZeroBalances(items, plan.AveragePrices);
    if (!plan.Archive.empty()) LoadOpeningBalances(items, plan.Archive);
    bool reported = false;
    tRepost repost(plan.AveragePrices);
    if (plan.Repost) {
        tRecordBytes headers;
        headers.Read(kDocHeaderFile);
        reported = headers.Count<tDocHeader>() > 0;
        if (reported) repost.Run(items, headers);
        if (plan.AveragePrices) AveragePricesFromValues(items);
    }
    items.Replace(kRebuildStaged, kRebuildCommitted);
    if (reported) WriteReport(repost.Lines);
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
