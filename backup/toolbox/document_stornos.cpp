#include "backup/toolbox/document_stornos.h"

#include "backup/toolbox/item_balances.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "documents/document_browsers.h"
#include "documents/document_records.h"
#include "documents/last_dates.h"
#include "runtime/file_switch.h"
#include "framework/data_file.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "stock/item_lookup.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>

namespace {

constexpr const char* kItemFile = "sk03.dta";
constexpr const char* kRecreatedFrom = "sk03.072";
constexpr const char* kReport = "sk03";
constexpr int kReportWidth = 100;

// The documents taken back one after another into the items, and the lines of the report.
class tTakeBack {
public:
    // marked: the arithmetic and the lines of the marked documents (Button1, Button19), else of
    // the documents from a date.
    tTakeBack(tItemBalances& items, bool marked) : Items(items), Marked(marked) {}
    // An item missing in the item file made there (Button19); nullptr leaves it missing.
    std::function<tItemBalance*(const std::string& warehouse, const std::string& itemNo)> Recreate;

    void Document(const tDocHeader& header, const tRecordBytes& rows) {
        tRowRange range = HeaderRowRange(header, static_cast<int32_t>(rows.Count<tDocRow>()));
        std::string warehouse = header.Warehouse.Get();
        char kind = KindClass(header.MovementKind.Get());
        for (int32_t n = range.First; n <= range.Last; ++n) {
            const tDocRow& row = rows.At<tDocRow>(static_cast<std::size_t>(n - 1));
            std::string itemNo = row.ItemNo.Get();
            tItemBalance* item = Items.Find(warehouse, itemNo);
            if (item == nullptr && Recreate) item = Recreate(warehouse, itemNo);
            if (item == nullptr) Lines.push_back(NotFoundLine(warehouse, itemNo));
            else if (Marked) TakeBackMarked(kind, header, row, *item);
            else TakeBackFromDate(kind, header, row, *item);
        }
    }

    void Totals() {
        if (Total == 0) return;
        Lines.push_back(std::string(80, '-'));
        Lines.push_back(std::string(61, ' ') + FormatPic("#### ###.##-", Total));
    }

    std::vector<std::string> Lines;

private:
    std::string NotFoundLine(const std::string& warehouse, const std::string& itemNo) const {
        if (!Marked) return (warehouse + " " + itemNo).substr(0, 15);
        return (((warehouse + " ").substr(0, 6) + itemNo).substr(0, 15) + " neexistuje").substr(0, 26);
    }

    void PriceDifference(const tDocHeader& header, const tDocRow& row, const tItemBalance& item) {
        double price = row.Price, difference = (price - item.Price) * double(row.Quantity);
        Total += difference;
        std::string warehouse = header.Warehouse.Get(), itemNo = row.ItemNo.Get();
        std::string start = (warehouse + " " + itemNo).substr(0, 15);
        if (Marked) {
            start = ((header.DocNo.Get() + " ").substr(0, 7) + warehouse).substr(0, 12);
            start = (start + " " + itemNo).substr(0, 22);
        }
        Lines.push_back(start + PriceDifferenceTail(item.Price, price, difference));
    }

    void TakeBackFromDate(char kind, const tDocHeader& header, const tDocRow& row, tItemBalance& item) {
        if (kind == '2' && item.Price != double(row.Price)) PriceDifference(header, row, item);
        PostAtStockPrice(item, kind, row.Price, row.Quantity, true);
    }

    void TakeBackMarked(char kind, const tDocHeader& header, const tDocRow& row, tItemBalance& item) {
        double price = row.Price, quantity = row.Quantity;
        switch (kind) {
        case '1':
        case '2':
            if (item.Price != price) PriceDifference(header, row, item);
            item.SetPrice(price);
            item.SetQuantity(kind == '1' ? item.Quantity - quantity : item.Quantity + quantity);
            item.SetValue(RoundedStored(item.Price * item.Quantity));
            break;
        case '3':
            // The whole header amount goes to each item of the document.
            if (item.Quantity != 0)
                item.SetPrice(RoundedStored((item.Price * item.Quantity + double(header.Amount)) / item.Quantity));
            item.SetValue(RoundedStored(item.Price * item.Quantity));
            break;
        default:
            break;
        }
    }

    tItemBalances& Items;
    bool Marked;
    double Total = 0;
};

// The report of a storno: the marked documents' heading first.
void WriteReport(const std::vector<std::string>& lines, bool marked) {
    OpenReport(kReport, kReportWidth);
    if (marked) {
        PrintLine("Doklad sklad polozka   ");
        PrintLine(std::string(44, '-'));
    }
    for (const std::string& line : lines) PrintLine(line);
    CloseReport();
}

// The documents of a storno and the files they come from (missing header or row files read as
// empty).
struct tStornoFiles {
    tItemBalances Items;
    tRecordBytes Headers, Rows;

    tStornoFiles() {
        Items.Read(kItemFile);
        Headers.Read(kDocHeaderFile, sizeof(tDocHeader));
        Rows.Read(kDocRowFile, sizeof(tDocRow));
    }
    bool Holds(int32_t n) const { return n >= 1 && static_cast<std::size_t>(n) <= Headers.Count<tDocHeader>(); }
    void TakeBack(tTakeBack& takeBack, const std::vector<int32_t>& documents) {
        for (int32_t n : documents)
            if (Holds(n)) takeBack.Document(Headers.At<tDocHeader>(static_cast<std::size_t>(n - 1)), Rows);
        takeBack.Totals();
    }
    // The stock keys of the documents' rows.
    std::set<std::string> ItemsOf(const std::vector<int32_t>& documents) const {
        std::set<std::string> keys;
        for (int32_t n : documents) {
            if (!Holds(n)) continue;
            const tDocHeader& header = Headers.At<tDocHeader>(static_cast<std::size_t>(n - 1));
            tRowRange range = HeaderRowRange(header, static_cast<int32_t>(Rows.Count<tDocRow>()));
            for (int32_t r = range.First; r <= range.Last; ++r)
                keys.insert(header.Warehouse.Get() + Rows.At<tDocRow>(static_cast<std::size_t>(r - 1)).ItemNo.Get());
        }
        return keys;
    }
    // Documents emptied stand no more: the last receipt and issue of their items come from what
    // stands, with the items' figures; the state's are returned.
    tLastDates FollowWhatStands(const std::set<std::string>& keys) {
        std::span<const tDocHeader> headers(reinterpret_cast<const tDocHeader*>(Headers.Content().data()),
                                            Headers.Count<tDocHeader>());
        std::span<const tDocRow> rows(reinterpret_cast<const tDocRow*>(Rows.Content().data()), Rows.Count<tDocRow>());
        tStandingDates standing = StandingDatesOf(OpenPeriodFiles(), keys, headers, rows);
        for (const auto& [key, dates] : standing.Items)
            if (tItemBalance* item = Items.Find(key.substr(0, 5), key.substr(5)))
                item->SetLastDates(CStr<6>(dates.Receipt), CStr<6>(dates.Issue));
        return standing.State;
    }
    // The header emptied in the file's bytes: its rows stay in the rows file, referred to by none.
    void Empty(int32_t n) {
        uint16_t none = 0;
        std::size_t at = static_cast<std::size_t>(n - 1) * sizeof(tDocHeader) + offsetof(tDocHeader, RowCount);
        std::memcpy(Headers.Data() + at, &none, sizeof none);
    }
};

// The lookup on the item file, for the user to look at the result.
void ShowItems() {
    TfSK3& items = fSK3();
    items.OpenItemFile(kItemFile);
    items.ShowModal();
    items.CloseList();
}

// The header browser shown for the user to mark documents (with the rows and items its Enter and
// F10 show); the marked header record numbers, the last first.
std::vector<int32_t> MarkedDocuments() {
    TfPVHlav& headers = fPVHlav();
    TfPVRadk& rows = fPVRadk();
    TfSK3& items = fSK3();
    headers.OpenDocumentHeaders(kDocHeaderFile);
    rows.OpenDocumentRows(kDocRowFile);
    items.OpenItemFile(kItemFile);
    headers.ShowModal();
    std::vector<int32_t> marked;
    for (int n = headers.RecordCount; n >= 1; --n)
        if (headers.IsMarked(n)) marked.push_back(n);
    items.CloseList();
    rows.CloseList();
    headers.CloseList();
    return marked;
}

// A marked storno: the documents marked, then taken back under the guard of the files it
// writes; the report and the items shown after the guard let go.
void RunMarked(TfSOS& form, const std::string& button, const std::vector<std::string>& files,
               bool (*storno)(const std::vector<int32_t>&)) {
    if (!MayRunAgain(button, kDocHeaderFile)) return;
    bool reported = false;
    if (RecordsIn(kDocHeaderFile, static_cast<int32_t>(sizeof(tDocHeader))) > 0) {
        std::vector<int32_t> marked = MarkedDocuments();
        if (!marked.empty()) {
            tToolboxGuard guard;
            if (!guard.Begin(form.RunningCaption(), files)) return;
            reported = storno(marked);
            RecordApplied(button, kDocHeaderFile);
        }
    }
    if (reported) ShowReport(kReport);
    ShowItems();
}

// An item of Button19 that the item file lacks: the record of sk03.072 with nothing on stock, or
// a new item "Nová".
class tRecreatedItems {
public:
    explicit tRecreatedItems(tItemBalances& items) : Items(items) {
        Archive->Read(kRecreatedFrom, sizeof(tStockItem));  // missing: every item is new
        for (std::size_t i = 0; i < Archive->Count<tStockItem>(); ++i)
            Keys.Add(Archive->At<tStockItem>(i), static_cast<int32_t>(i + 1));
        Keys.Sort();
    }
    tItemBalance* operator()(const std::string& warehouse, const std::string& itemNo) {
        tStockItem item;
        if (int32_t found = Keys.Find(warehouse, itemNo)) {
            item = Archive->At<tStockItem>(static_cast<std::size_t>(found - 1));
            item.Quantity = 0.0;
            item.Value = 0.0;
        } else {
            item.Warehouse.Set(warehouse);
            item.ItemNo.Set(itemNo);
            item.Name1.Set(PadStr("Nová"_cp, "L", " ", 20));
        }
        return &Items.Append(item);
    }

private:
    tItemBalances& Items;
    std::shared_ptr<tRecordBytes> Archive = std::make_shared<tRecordBytes>();  // the handler is copied
    tItemKeyIndex Keys;
};

}  // namespace

bool StornoDate(const std::string& typed, std::string& ddmmyy) {
    bool letters = std::any_of(typed.begin(), typed.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    return ReadTypedDate6(typed, ddmmyy) == tTypedDate::Valid && !letters;
}

std::vector<int32_t> DocumentsFromDate(const std::string& ddmmyy) {
    std::vector<tDocHeader> headers = ReadDocHeaders(kDocHeaderFile);
    std::string limit = SwapDate6(ddmmyy);
    std::vector<int32_t> documents;
    for (int32_t n = static_cast<int32_t>(headers.size()); n >= 1; --n) {
        const tDocHeader& header = headers[static_cast<std::size_t>(n - 1)];
        if (header.RowCount > 0 && SwapDate6(header.DocDate.Get()) >= limit) documents.push_back(n);
    }
    return documents;
}

bool StornoFromDate(const std::vector<int32_t>& documents) {
    tStornoFiles files;
    tTakeBack takeBack(files.Items, false);
    files.TakeBack(takeBack, documents);
    files.Items.Replace(kStornoStaged, kStornoCommitted);
    if (files.Headers.Count<tDocHeader>() == 0) return false;
    WriteReport(takeBack.Lines, false);
    return true;
}

bool StornoMarked(const std::vector<int32_t>& documents) {
    tStornoFiles files;
    tTakeBack takeBack(files.Items, true);
    files.TakeBack(takeBack, documents);
    std::set<std::string> taken = files.ItemsOf(documents);
    for (int32_t n : documents)
        if (files.Holds(n)) files.Empty(n);
    tLastDates state = files.FollowWhatStands(taken);
    tFileSwitch change(kToolboxSwitch);
    std::string_view items = files.Items.Content(), headers = files.Headers.Content();
    change.Stage(kItemFile).Append(items.data(), items.size());
    change.Stage(kDocHeaderFile).Append(headers.data(), headers.size());
    change.Commit();
    WriteStateLastDates(kWarehouseStateFile, state);
    if (files.Headers.Count<tDocHeader>() == 0) return false;
    WriteReport(takeBack.Lines, true);
    return true;
}

bool StornoMarkedRecreating(const std::vector<int32_t>& documents) {
    tStornoFiles files;
    tTakeBack takeBack(files.Items, true);
    takeBack.Recreate = tRecreatedItems(files.Items);
    files.TakeBack(takeBack, documents);
    files.Items.Replace(kStornoStaged, kStornoCommitted);
    // The appended items lie unsorted at the end: the register's halving searches skip them.
    std::string counter = AppendCounterKey(kItemFile);
    for (int32_t i = 0; i < files.Items.Appended(); ++i) RaiseAppendCounter(counter);
    if (files.Headers.Count<tDocHeader>() == 0) return false;
    WriteReport(takeBack.Lines, true);
    return true;
}

void bStornoClick(TfSOS& form) {
    std::string typed = "01.12.09";
    if (!PromptText(10, 10, "Zadejte datum, od kterého doklady odečíst (včetně) DD.MM.RR"_cp, typed)) return;
    std::string ddmmyy;
    if (!StornoDate(typed, ddmmyy)) {
        ShowWarning("Chybné datum: "_cp + typed);
        return;
    }
    if (!MayRunAgain("bStorno", kDocHeaderFile)) return;
    bool reported = false;
    {
        std::vector<int32_t> documents = DocumentsFromDate(ddmmyy);
        std::string caption = form.RunningCaption() + " " + FormatDate6(ddmmyy) + ", dokladů: "_cp +
                              std::to_string(documents.size());
        tToolboxGuard guard;
        if (!guard.Begin(caption, {kItemFile})) return;
        reported = StornoFromDate(DocumentsFromDate(ddmmyy));
        RecordApplied("bStorno", kDocHeaderFile);
    }
    if (reported) ShowReport(kReport);
    ShowItems();
}

void Button1Click(TfSOS& form) { RunMarked(form, "Button1", {kItemFile, kDocHeaderFile}, StornoMarked); }

void Button19Click(TfSOS& form) { RunMarked(form, "Button19", {kItemFile}, StornoMarkedRecreating); }
