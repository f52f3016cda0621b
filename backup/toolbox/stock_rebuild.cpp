#include "backup/toolbox/stock_rebuild.h"

#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "documents/document_records.h"
#include "documents/file_switch.h"
#include "documents/stock_copy.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/real6_rounding.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/whole_file.h"
#include "stock/stock_item.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

namespace {

constexpr const char* kItemFile = "sk03.dta";
constexpr const char* kReport = "sk03";
constexpr int kReportWidth = 100;

double AsStored(double value) { return RoundedAsReal6(value); }
double Rounded(double value) { return AsStored(RoundedHundredths(value)); }

// The three figures of one item as its record holds them, and which of them a step assigned:
// only those are written back, so the others keep their very bytes.
struct tBalance {
    enum : uint8_t { kQuantity = 1, kPrice = 2, kValue = 4 };
    double Quantity = 0, Price = 0, Value = 0;
    uint8_t Assigned = 0;

    void SetQuantity(double value) {
        Quantity = AsStored(value);
        Assigned |= kQuantity;
    }
    void SetPrice(double value) {
        Price = AsStored(value);
        Assigned |= kPrice;
    }
    void SetValue(double value) {
        Value = AsStored(value);
        Assigned |= kValue;
    }
};

double Real6At(const char* bytes) {
    Real6 value;
    std::memcpy(value.Bytes, bytes, sizeof value.Bytes);
    return Real6Value(value);
}

void PutReal6At(char* bytes, double value) {
    Real6 stored = Real6::FromDouble(value);
    std::memcpy(bytes, stored.Bytes, sizeof stored.Bytes);
}

// sk03.dta whole: its bytes (a torn last record kept as it is), the balances of its records and
// their keys.
class tItemFile {
public:
    void Read() {
        std::string path = DataPath(kItemFile);
        std::size_t size = 0;
        auto room = [this](std::size_t bytes) {
            Bytes.resize(bytes);
            return Bytes.data();
        };
        if (int error = ReadWholeFileInto(path, room, size)) throw tIoError(error, path);
        Bytes.resize(size);
        std::size_t count = size / sizeof(tStockItem);
        Balances.resize(count);
        Keys.Reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const char* record = Record(i);
            tBalance& balance = Balances[i];
            balance.Quantity = Real6At(record + offsetof(tStockItem, Quantity));
            balance.Price = Real6At(record + offsetof(tStockItem, Price));
            balance.Value = Real6At(record + offsetof(tStockItem, Value));
            tStockItem item;
            std::memcpy(&item, record, sizeof item);
            Keys.Add(item, static_cast<int32_t>(i + 1));
        }
        Keys.Sort();
    }

    // The balance of the item with that key; nullptr when the file has none.
    tBalance* Find(const tItemKeyIndex::tKey& key) {
        int32_t recNo = Keys.Find(key);
        return recNo == 0 ? nullptr : &Balances[static_cast<std::size_t>(recNo - 1)];
    }
    std::vector<tBalance>& All() { return Balances; }

    // The new file beside the old one, then in its place.
    void Replace() {
        for (std::size_t i = 0; i < Balances.size(); ++i) {
            const tBalance& balance = Balances[i];
            char* record = Record(i);
            if (balance.Assigned & tBalance::kQuantity)
                PutReal6At(record + offsetof(tStockItem, Quantity), balance.Quantity);
            if (balance.Assigned & tBalance::kPrice) PutReal6At(record + offsetof(tStockItem, Price), balance.Price);
            if (balance.Assigned & tBalance::kValue) PutReal6At(record + offsetof(tStockItem, Value), balance.Value);
        }
        std::string path = DataPath(kItemFile);
        tReplacementFile out;
        int error = out.Create(path);
        if (error == 0) error = out.Append(Bytes);
        if (error == 0) error = out.Flush();
        if (error != 0) throw tIoError(error, path);
        ReachSwitchPoint(tSwitchPoint::RunStep, kRebuildStaged);
        if (int committed = out.Commit()) throw tIoError(committed, path);
        ReachSwitchPoint(tSwitchPoint::RunStep, kRebuildCommitted);
    }

private:
    char* Record(std::size_t i) { return Bytes.data() + i * sizeof(tStockItem); }

    std::string Bytes;
    std::vector<tBalance> Balances;
    tItemKeyIndex Keys;
};

void ZeroBalances(tItemFile& items, bool averagePrices) {
    for (tBalance& balance : items.All()) {
        balance.SetQuantity(0);
        if (averagePrices) balance.SetPrice(0);
        balance.SetValue(0);
    }
}

// Items the archive does not hold keep their balances; of archived records with one key the
// last counts, as each overwrites the one before.
void LoadOpeningBalances(tItemFile& items, const std::string& archive) {
    std::string path = DataPath(archive);
    std::vector<tStockItem> archived;
    std::size_t size = 0;
    if (int error = ReadWholeRecords(path, archived, size)) throw tIoError(error, path);
    for (const tStockItem& record : archived) {
        tBalance* balance = items.Find(tItemKeyIndex::KeyOf(record.Warehouse.Get(), record.ItemNo.Get()));
        if (balance == nullptr) continue;
        balance->SetQuantity(record.Quantity);
        balance->SetValue(record.Value);
        balance->SetPrice(record.Price);
    }
}

// The posting of the documents again, row by row in file order, and the lines of its report.
class tRepost {
public:
    explicit tRepost(bool averagePrices) : AveragePrices(averagePrices) {}

    void Run(tItemFile& items, const std::vector<tDocHeader>& headers, const std::vector<tDocRow>& rows) {
        for (std::size_t h = 0; h < headers.size(); ++h) {
            const tDocHeader& header = headers[h];
            tRowRange range = HeaderRowRange(header, static_cast<int32_t>(rows.size()));
            if (range.Clipped && FirstOutside == 0) FirstOutside = static_cast<int32_t>(h + 1);
            std::string warehouse = header.Warehouse.Get();
            char kind = KindClass(header.MovementKind.Get());
            for (int32_t n = range.First; n <= range.Last; ++n) {
                const tDocRow& row = rows[static_cast<std::size_t>(n - 1)];
                std::string itemNo = row.ItemNo.Get();
                tBalance* balance = items.Find(tItemKeyIndex::KeyOf(warehouse, itemNo));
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
        tBalance& Item;
    };

    void PostAtStockPrices(char kind, tPosted& p) {
        tBalance& item = p.Item;
        double price = p.Row.Price, quantity = p.Row.Quantity;
        switch (kind) {
        case '1':
            item.SetPrice(price);
            item.SetValue(item.Value + Rounded(price * quantity));
            item.SetQuantity(item.Quantity + quantity);
            break;
        case '2':
            if (item.Price != price) PriceDifference(p);
            item.SetPrice(price);
            item.SetValue(item.Value - Rounded(price * quantity));
            item.SetQuantity(item.Quantity - quantity);
            item.SetValue(Rounded(item.Price * item.Quantity));
            break;
        case '3':
            item.SetPrice(price);
            item.SetValue(Rounded(item.Price * item.Quantity));
            break;
        default:
            break;
        }
    }

    // Revaluations are not posted at average prices.
    void PostAtAveragePrices(char kind, tPosted& p) {
        tBalance& item = p.Item;
        double quantity = p.Row.Quantity, amount = p.Row.Amount;
        if (kind == '1') {
            item.SetValue(Rounded(item.Value + amount));
            item.SetQuantity(item.Quantity + quantity);
            if (item.Quantity != 0) item.SetPrice(Rounded(item.Value / item.Quantity));
        } else if (kind == '2') {
            if (std::fabs(item.Price - double(p.Row.Price)) > 0.009) PriceDifference(p);
            item.SetQuantity(item.Quantity - quantity);
            item.SetValue(Rounded(item.Value - amount));
            if (!IsNonZero(item.Quantity)) item.SetValue(0);
        }
    }

    void PriceDifference(const tPosted& p) {
        double price = p.Row.Price;
        double difference = (price - p.Item.Price) * double(p.Row.Quantity);
        Total += difference;
        Lines.push_back((p.Header.DocNo.Get() + "/").substr(0, 7) + FormatPic("@@", p.RowInDocument) + " " +
                        p.Header.Warehouse.Get() + " " + p.Row.ItemNo.Get() + ": Rozdil cen: SK=" +
                        FormatPic("######.###-", p.Item.Price) + "  PV=" + FormatPic("#### ###.###-", price) +
                        FormatPic("#### ###.##-", difference));
    }

    bool AveragePrices;
    double Total = 0;
};

// At average prices every item's stock price follows from its value and quantity at the end.
void AveragePricesFromValues(tItemFile& items) {
    for (tBalance& balance : items.All())
        if (balance.Quantity != 0) balance.SetPrice(Rounded(balance.Value / balance.Quantity));
}

std::vector<tDocRow> ReadRows() {
    std::string path = DataPath(kDocRowFile);
    std::vector<tDocRow> rows;
    std::size_t size = 0;
    int error = ReadWholeRecords(path, rows, size);
    if (error != 0 && error != kErrFileMissing) throw tIoError(error, path);
    return rows;
}

void WriteReport(const std::vector<std::string>& lines) {
    OpenReport(kReport, kReportWidth);
    for (const std::string& line : lines) PrintLine(line);
    CloseReport();
}

// The plan run under the guard of sk03.dta (held alone, backed up first), which is let go before
// anything is shown: whether a report was written, nothing when the guard refused.
std::optional<bool> RunGuarded(const TfSOS& form, const tRebuildPlan& plan) {
    tToolboxGuard guard;
    if (!guard.Begin(form.RunningCaption(), {kItemFile})) return std::nullopt;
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
    tItemFile items;
    items.Read();
    if (plan.Zero) ZeroBalances(items, plan.AveragePrices);
    if (!plan.Archive.empty()) LoadOpeningBalances(items, plan.Archive);
    bool reported = false;
    tRepost repost(plan.AveragePrices);
    if (plan.Repost) {
        std::vector<tDocHeader> headers = ReadDocHeaders(kDocHeaderFile);
        reported = !headers.empty();
        if (reported) repost.Run(items, headers, ReadRows());
        if (plan.AveragePrices) AveragePricesFromValues(items);
    }
    items.Replace();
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
    if (*reported) ShowReport(kReport);
    ShowDoneWindow();
}

void bAllInOneClick(TfSOS& form) {
    std::string archive;
    if (!FindOpeningArchive(archive)) return;
    if (RunGuarded(form, Plan(true, archive, true)).value_or(false)) ShowReport(kReport);
}
