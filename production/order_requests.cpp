#include "production/order_requests.h"

#include "codebooks/calendar.h"
#include "runtime/file_switch.h"
#include "documents/stock_copy.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "production/order_exports.h"
#include "production/pair_reader.h"
#include "production/protocol_pause.h"
#include "production/replacement_locks.h"
#include "production/request_records.h"
#include "production/request_register.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "runtime/whole_file.h"

#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

enum class tVariant { Plain, NewFirst };

#pragma pack(push, 1)
struct tMergeRecord {       // a request in the merge's sort, 208 bytes
    tProductionRequest Request;
    CStr<35> Key;           // order, warehouse, product and the tag of its source
    uint32_t Input;         // its place in the input: equal keys keep that order
};
#pragma pack(pop)
static_assert(sizeof(tMergeRecord) == 208);

constexpr int32_t kSortRecord = sizeof(tMergeRecord);
const tCountedKeyLess kByKey{offsetof(tMergeRecord, Key), 35};
const std::string kDeletedMark = "VYMAZ   \x01";

std::string Filled(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

void Check(int error, const std::string& path) {
    if (error) throw tIoError(error, path);
}

// ---- The requests of the orders ----

bool TakenForRequests(const tOrderExportHeader& header) {
    std::string kind = Filled(header.Kind.Get(), 5);
    return header.RowCount > 0 && !OrderCancelled(header) && kind[3] == ' ' && kind[4] == ' ';
}

// DD.MM.YY as YYMMDD.
std::string RowDelivery(const tOrderExportRow& row) {
    std::string date = Filled(row.Delivery.Get(), 8);
    return date.substr(6, 2) + date.substr(3, 2) + date.substr(0, 2);
}

// Adjacent rows of one key make one request.
std::string GroupKey(const tOrderExportRow& row, tVariant variant) {
    std::string key = (row.Warehouse.Get() + row.ItemNo.Get()).substr(0, 14);
    return variant == tVariant::Plain ? key : (key + row.Delivery.Get()).substr(0, 23);
}

class tRequestBuilder {
public:
    explicit tRequestBuilder(tVariant variant) : Variant(variant) {}
    // False when the export is broken or the items cannot be read (the user was told).
    bool Build();

private:
    // What a request takes of its item and norm. The builder holds both files, so each product is
    // looked up once: an order file names the same products again and again.
    struct tProductData {
        tStockItem Item;
        tNormHeader Norm;
    };

    tVariant Variant;
    std::string Made;  // the requests' bytes
    std::unordered_map<std::string, std::optional<tProductData>> Known;  // by warehouse + item

    const std::optional<tProductData>& Product(const std::string& warehouse, const std::string& product,
                                               tStockCopy& items, const tPairFile<tNormHeader>& norms);
    void Add(const tOrderExportHeader& header, const tOrderExportRow& row, double quantity, tStockCopy& items,
             const tPairFile<tNormHeader>& norms);
};

const std::optional<tRequestBuilder::tProductData>& tRequestBuilder::Product(const std::string& warehouse,
                                                                           const std::string& product, tStockCopy& items,
                                                                           const tPairFile<tNormHeader>& norms) {
    auto [at, added] = Known.try_emplace(warehouse + product);
    if (!added) return at->second;
    int32_t recNo = items.Find(warehouse, product);
    tProductData data;
    if (recNo >= 1 && norms.Find(warehouse + product, data.Norm) >= 1) {
        data.Item = items.Read(recNo);
        at->second = data;
    }
    return at->second;
}

void tRequestBuilder::Add(const tOrderExportHeader& header, const tOrderExportRow& row, double quantity,
                          tStockCopy& items, const tPairFile<tNormHeader>& norms) {
    std::string warehouse = row.Warehouse.Get(), product = row.ItemNo.Get();
    if (warehouse == ".....") return;
    const std::optional<tProductData>& known = Product(warehouse, product, items, norms);
    if (!known) return;
    const tStockItem& item = known->Item;
    const tNormHeader& norm = known->Norm;
    tProductionRequest request{};
    request.Received.Set(SwapDate6(Filled(header.OrderDate.Get(), 6)));
    request.Delivery.Set(Variant == tVariant::Plain ? SwapDate6(Filled(header.DeliveryDate.Get(), 6)) : RowDelivery(row));
    request.Warehouse.Set(warehouse);
    request.Product.Set(product);
    request.Quantity = quantity;
    request.Unit = norm.Unit;
    request.ProductName = norm.Name;
    request.CostCentre = item.RevenueCentre;
    request.CustomerNo = header.PartnerNo;
    // The sales program counts the name by its own length; a typed request holds all 30.
    request.CustomerName.Set(Filled(header.PartnerName.Get(), 30));
    request.Order.Set(OrderNumber(header));
    // The order's note is filled to its 12 characters, so that the mark lands on the 30th.
    request.Note.Set(Variant == tVariant::Plain ? Spaces(29) + "$" : Filled(header.OrderNote.Get(), 12) + Spaces(17) + "$");
    request.Plan.Set(Spaces(6));
    request.Indicator.Set(IntToStrW(norm.ProductionDays, 3));
    request.IntoProduction.Set(Spaces(6));
    request.Produced.Set(Spaces(6));
    Made.append(reinterpret_cast<const char*>(&request), sizeof request);
}

bool tRequestBuilder::Build() {
    tOrderExport orders;
    if (!ReadOrderExport(orders, TakenForRequests)) return false;
    {
        // The opens hold both files shared, so nobody changes the items or the norms while the
        // requests take their data; where nobody else reads them either, they are held alone.
        // (This user's own second lock on a file it holds alone would wait for itself.)
        tStockCopy items;
        if (!items.OpenItems()) return false;
        tPairFile<tNormHeader> norms(tPairLocking::UnderPairLock);
        LockExclusive(DataPath("sk03.dta"));
        LockExclusive(DataPath(kNormHeaderFile));
        for (const tOrderExportHeader& header : orders.Headers) {
            if (!TakenForRequests(header)) continue;
            std::vector<tOrderExportRow> rows = orders.RowsOf(header);
            for (std::size_t k = 0; k < rows.size();) {
                std::string key = GroupKey(rows[k], Variant);
                std::size_t first = k;
                double quantity = 0;
                for (; k < rows.size() && GroupKey(rows[k], Variant) == key; ++k) quantity += double(rows[k].Quantity);
                Add(header, rows[first], quantity, items, norms);
            }
        }
        items.Close();
    }
    std::string path = DataPath(kOrderRequestFile);
    tReplacementFile file;
    Check(file.Create(path), path);
    Check(file.Append(Made), path);
    Check(file.CommitWorkFile(), path);
    return true;
}

// ---- The merge ----

bool OrderMade(const tProductionRequest& request) {
    std::string note = request.Note.Get();
    return note.size() >= 30 && note[29] == '$';
}

bool DeletionMarked(const tProductionRequest& request) {
    return request.CustomerName.Get().starts_with(kDeletedMark);
}

// Order, warehouse and product: the requests the merge sets against each other.
std::string MergeKey(const tProductionRequest& request) {
    return ((request.Order.Get() + request.Warehouse.Get()).substr(0, 15) + request.Product.Get()).substr(0, 24);
}

// The delivery moved back by the production days the indicator carries, in working days; the
// mark of the note gone; the indicator of a request made from an order.
void Finish(tProductionRequest& request) {
    std::string delivery = request.Delivery.Get();
    if (!TrimRightBlanks(delivery).empty())
        request.IntoProduction.Set(SwapDate6(pracovni(SwapDate6(delivery), -StrToInt0(request.Indicator.Get()))));
    std::string note = request.Note.Get();
    if (note.size() >= 30 && note[29] == '$') {
        note[29] = ' ';
        request.Note.Set(note);
    }
    request.Indicator.Set("DL ");
}

class tRequestMerge {
public:
    tRequestMerge(tVariant variant, tReplacementFile& file) : Variant(variant), File(file) {}
    void Take(tProductionRequest request);
    void End();
    int Error = 0;

private:
    tVariant Variant;
    tReplacementFile& File;
    std::optional<tProductionRequest> Held;
    std::unordered_set<std::string> OrdersMade;  // order-first: orders whose requests were written

    void Write(const tProductionRequest& request) {
        if (Error == 0) Error = File.Append(&request, sizeof request);
    }
    // A request as it goes out: finished when made from an order, not at all when marked deleted.
    void Emit(tProductionRequest request) {
        if (DeletionMarked(request)) return;
        if (OrderMade(request)) Finish(request);
        Write(request);
    }
    void TakeNewFirst(tProductionRequest request);
};

void tRequestMerge::TakeNewFirst(tProductionRequest request) {
    if (OrderMade(request)) {
        Finish(request);
        Write(request);
        OrdersMade.insert(request.Order.Get());
    } else if (!request.Indicator.Get().starts_with("DL") || !OrdersMade.contains(request.Order.Get())) {
        Write(request);
    }
}

void tRequestMerge::Take(tProductionRequest request) {
    if (Variant == tVariant::NewFirst) return TakeNewFirst(request);
    if (!Held) {
        Held = request;
        return;
    }
    if (MergeKey(request) != MergeKey(*Held)) {
        Emit(*Held);
        Held = request;
        return;
    }
    const tProductionRequest& held = *Held;
    if (OrderMade(request) && Filled(held.Indicator.Get(), 3)[1] != 'V' && TrimRightBlanks(held.Produced.Get()).empty()) {
        // The open request gives way; what the user noted on it, and its centre, stay.
        request.Note = held.Note;
        request.CostCentre = held.CostCentre;
        if (!DeletionMarked(request)) {
            Finish(request);
            Write(request);
        }
    } else {
        Emit(held);
        if (!OrderMade(request)) Emit(request);
    }
    Held.reset();
}

void tRequestMerge::End() {
    if (Held) Emit(*Held);
    Held.reset();
}

std::vector<tProductionRequest> ReadRequests(const std::string& path) {
    std::vector<tProductionRequest> requests;
    std::size_t size = 0;
    if (FileLength(path) > 1) Check(ReadWholeRecords(path, requests, size), path);
    return requests;
}

tMergeRecord MergeRecord(const tProductionRequest& request, char tag, uint32_t input) {
    tMergeRecord record{};
    record.Request = request;
    record.Key.Set((MergeKey(request) + tag).substr(0, 25));
    record.Input = input;
    return record;
}

// False when skpnv.dta stayed as it was (the user was told why).
bool MergeRequests(tVariant variant) {
    std::string path = DataPath(kRequestFile);
    {
        tReplacementLocks held;
        if (!held.Take(path)) {
            ShowWarning("Probíhá aktualizace požadavků na výrobu -> nelze provést"_cp);
            return false;
        }
        std::vector<tProductionRequest> stored = ReadRequests(path), fresh = ReadRequests(DataPath(kOrderRequestFile));
        char storedTag = variant == tVariant::Plain ? '1' : '2', freshTag = variant == tVariant::Plain ? '2' : '1';
        tReplacementFile merged;
        Check(merged.Create(path), path);
        tRequestMerge merge(variant, merged);
        tSrtRecord sort;
        sort.SortInput = [&] {
            uint32_t input = 0;
            for (const tProductionRequest& request : stored) {
                tMergeRecord record = MergeRecord(request, storedTag, input++);
                sort.SortPut(&record);
            }
            for (const tProductionRequest& request : fresh) {
                tMergeRecord record = MergeRecord(request, freshTag, input++);
                sort.SortPut(&record);
            }
        };
        sort.SortLess = [](const void* first, const void* second) {
            if (kByKey(first, second)) return true;
            if (kByKey(second, first)) return false;
            uint32_t a, b;
            std::memcpy(&a, static_cast<const char*>(first) + offsetof(tMergeRecord, Input), sizeof a);
            std::memcpy(&b, static_cast<const char*>(second) + offsetof(tMergeRecord, Input), sizeof b);
            return a < b;
        };
        sort.SortOutput = [&] {
            tProductionRequest request;
            while (!sort.SortDone()) {
                std::memcpy(&request, sort.SortTake(), sizeof request);
                merge.Take(request);
            }
            merge.End();
        };
        if (int32_t result = sort.RunSort(kSortRecord)) {
            ShowWarning("Havárie - chyba "_cp + IntToStrW(result, 3) + " při třízení"_cp);
            return false;
        }
        Check(merge.Error, path);
        // The merged file is in the merge's order: the register must sort it, also when this
        // run stops right after the replacement.
        SetJobParamIn(DataPath(""), kRequestCountKey, "A");
        ReachSwitchPoint(tSwitchPoint::RunStep, 0);
        Check(merged.Commit(), path);
        ReachSwitchPoint(tSwitchPoint::RunStep, 1);
    }
    // The register sorts the merged file as it closes, when nobody else holds it.
    fPNV().OpenRequestRegister();
    fPNV().CloseList();
    return true;
}

void ImportOrders(tVariant variant) {
    tProtocolPause pause(variant == tVariant::Plain);  // the order-first import leaves the log on
    if (!tRequestBuilder(variant).Build()) return;
    if (FileLength(DataPath(kOrderRequestFile)) > 1 && !MergeRequests(variant)) return;
    DeleteFiles(DataPath(kOrderRequestFile));
    DeleteOrderExport();
}

}  // namespace

void RequestsFromOrders() { ImportOrders(tVariant::Plain); }

void RequestsFromOrdersNewFirst() { ImportOrders(tVariant::NewFirst); }
