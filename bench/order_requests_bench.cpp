// The import of 50,000 requests from sales orders into 200,000 stored ones (the requests made,
// merged, the file replaced and sorted by the register) beside LC_ALL=C sort of the 250,000
// merge keys as lines plus one copy of skpnv.dta.
#include "bench_support.h"
#include "documents/order_export.h"
#include "platform/messages.h"
#include "production/norm_records.h"
#include "production/order_requests.h"
#include "production/request_records.h"
#include "runtime/master_job.h"
#include "stock/stock_item.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kStored = 200'000;
constexpr int kOrders = 5'000;
constexpr int kRowsPerOrder = 10;  // 50,000 new requests
constexpr int kProducts = 5'000;

fs::path gRoot;
tRecordingMessages gMessages;
std::string gStored, gHeaders, gRows;

// The remainder keeps each number within 0 to 4,999, the products for which Prepare writes an item
// and a norm.
std::string Product(int n) { return PaddedDigits(n % kProducts, 9); }
// Half the orders of the export are stored already.
std::string OrderNo(int n) { return PaddedDigits(n, 7); }

tProductionRequest StoredRequest(int n) {
    tProductionRequest r;
    r.Received.Set("250102");
    // Year, month, day. Days stop at 28, so the date exists in any month: request 13 gets 250214.
    r.Delivery.Set("25" + PaddedDigits(1 + n % 12, 2) + PaddedDigits(1 + n % 28, 2));
    r.Warehouse.Set("00001");
    r.Product.Set(Product(n * 7));
    r.Quantity = 1.0 + n % 7;
    r.Unit.Set("ks  ");
    r.ProductName.Set("Vyrobek            ");
    r.CostCentre.Set("00700");
    r.CustomerName.Set(std::string(30, ' '));
    // 50,000 order numbers for 200,000 requests, four to each. Requests 7, 50,007, 100,007 and
    // 150,007 all belong to order 7, and all four are for product 49.
    r.Order.Set(OrderNo(n % (kStored / 4)) + "001");
    r.Note.Set(std::string(30, ' '));
    r.Plan.Set("      ");
    r.Indicator.Set(n % 3 ? "DL " : " V ");
    r.IntoProduction.Set(r.Delivery.Get());
    // Goes with the indicator above: each third request, marked V, has a production date equal to
    // its delivery, and the others have a blank one.
    r.Produced.Set(n % 3 ? "      " : r.Delivery.Get());
    return r;
}

void Prepare() {
    std::vector<int> order(kStored);
    for (int n = 0; n < kStored; ++n) order[static_cast<std::size_t>(n)] = n;
    // The stored requests are put out of order, with a fixed seed so that each run starts from the
    // same file.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<std::string> keys;
    for (int n : order) {
        tProductionRequest r = StoredRequest(n);
        gStored.append(reinterpret_cast<const char*>(&r), sizeof r);
        // The merge key ends in 1 for a stored request and in 2 for a new one, so with equal keys
        // the stored one sorts first.
        keys.push_back(r.Order.Get() + r.Warehouse.Get() + r.Product.Get() + "1");
    }
    for (int o = 0; o < kOrders; ++o) {
        // Orders 47,500 to 52,499. The stored requests use orders 0 to 49,999, so the first 2,500
        // are known and the other 2,500 are new.
        int number = kStored / 4 - kOrders / 2 + o;
        tOrderExportHeader h{};
        h.Number.Set(OrderNo(number));
        h.NumberPart2.Set("001");
        h.Kind.Set("     ");
        h.PartnerName.Set("Odberatel                     ");
        h.OrderDate.Set("050125");
        // The export has the day first, unlike the stored requests: order 0 gets 010225.
        h.DeliveryDate.Set(PaddedDigits(1 + o % 28, 2) + "0225");
        h.RowCount = kRowsPerOrder;
        // Counted from 0 and dependent on the rows being appended in header order: order 3 owns
        // rows 30 to 39.
        h.FirstRow = o * kRowsPerOrder;
        gHeaders.append(reinterpret_cast<const char*>(&h), sizeof h);
        for (int k = 0; k < kRowsPerOrder; ++k) {
            tOrderExportRow row{};
            row.Warehouse.Set("00001");
            // The steps of 101 add up to at most 909, less than the number of products, so the ten
            // rows of an order have ten different products.
            row.ItemNo.Set(Product(o * 13 + k * 101));
            row.Quantity = 1.0 + k;
            row.Delivery.Set("20.02.25");
            gRows.append(reinterpret_cast<const char*>(&row), sizeof row);
            keys.push_back(OrderNo(number) + "001" + "00001" + Product(o * 13 + k * 101) + "2");
        }
    }
    // Shuffled again so that the keys of the new requests do not stand in one block at the end of
    // the sort's input.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
    std::ofstream lines(gRoot / "keys.txt", std::ios::binary);
    for (const std::string& key : keys) lines << key << '\n';
    // Both files are written in ascending product order, one item and one norm for each product.
    std::ofstream items(gRoot / "DATA" / "sk03.dta", std::ios::binary), norms(gRoot / "DATA" / kNormHeaderFile, std::ios::binary);
    for (int p = 0; p < kProducts; ++p) {
        tStockItem item{};
        item.Warehouse.Set("00001");
        item.ItemNo.Set(Product(p));
        item.Name1.Set("Vyrobek            ");
        item.RevenueCentre.Set("00700");
        Put(items, item);
        tNormHeader norm{};
        norm.Warehouse.Set("00001");
        norm.Product.Set(Product(p));
        norm.Name.Set("Vyrobek            ");
        norm.Unit.Set("ks  ");
        norm.ProductionDays = static_cast<uint16_t>(p % 5);
        Put(norms, norm);
    }
    // Opening the stream is enough to create the file: the norms have headers here but no rows.
    std::ofstream(gRoot / "DATA" / kNormRowFile, std::ios::binary);
}

// Restores what an import starts from. The import replaces the request file, so without this the
// second iteration would merge into the result of the first. The stored count is emptied too, so
// that it does not carry over.
void PutInPlace() {
    std::ofstream(gRoot / "DATA" / kRequestFile, std::ios::binary) << gStored;
    std::ofstream(gRoot / "dlh.rrr", std::ios::binary) << gHeaders;
    std::ofstream(gRoot / "dlr.rrr", std::ios::binary) << gRows;
    SetJobParamIn(DataPath(""), kRequestCountKey, "");
}

void BM_RequestsFromOrders(benchmark::State& state) {
    double sortSeconds = 0, copySeconds = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PutInPlace();
        // Both references run while the timing is paused and before the import, so the copy is of
        // the 200,000 stored requests. The counters keep the values of the last iteration.
        sortSeconds = Seconds([] {
            RunToEnd({"/usr/bin/env", "LC_ALL=C", "/usr/bin/sort", "-o", (gRoot / "sorted.txt").string(),
                      (gRoot / "keys.txt").string()});
        });
        copySeconds = Seconds([] {
            RunToEnd({"/bin/cp", (gRoot / "DATA" / kRequestFile).string(), (gRoot / "copy.dta").string()});
        });
        state.ResumeTiming();
        RequestsFromOrders();
        state.PauseTiming();
        // The file holds bare records with no header, so its size divided by the record size is
        // the number of requests after the merge.
        requests = fs::file_size(gRoot / "DATA" / kRequestFile) / sizeof(tProductionRequest);
        state.ResumeTiming();
    }
    state.counters["sort_c_seconds"] = sortSeconds;
    state.counters["copy_seconds"] = copySeconds;
    state.counters["requests_after"] = static_cast<double>(requests);
    // The log is not emptied between iterations here, so this figure covers all of them together.
    state.counters["warnings"] = static_cast<double>(gMessages.Log.size());
}
BENCHMARK(BM_RequestsFromOrders)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        // The folder comes first because Prepare writes the key, item and norm files into it; the
        // request and export files wait for PutInPlace.
        gRoot = MakeBenchDataFolder();
        SetMessageSink(&gMessages);
        Prepare();
    });
}
