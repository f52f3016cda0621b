// The item reports, the count sheets and the item selection over 1,000,000 items in 50
// warehouses, a main item for every ten by the bar code. The reference of
// each is a plain sequential read of the same file through the buffered reader (ScanRec) that
// decodes the summed fields and writes nothing. SK56 is also measured against SQLite's GROUP BY
// over the same items, with and without an index; SK50 against the read plus a buffered write of
// the same output, and so SK53; the grouped count sheet (its sort into =sk03.wrk and the report)
// against the read plus the system sort of its keys; the selection in order 1 against cp, in
// order 2 against the read plus the system sort of the same keys.
#include "bench_support.h"
#include "codebooks/cost_centres.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/stock_item.h"
#include "stockreports/count_sheets.h"
#include "stockreports/item_selection.h"
#include "stockreports/stock_listings.h"
#include "stockreports/stock_value_reports.h"

#include <sqlite3.h>

#include <fstream>

namespace {

constexpr int kItems = 1'000'000;
constexpr int kWarehouses = 50;

std::filesystem::path gRoot;

tStockItem BenchItem(int i) {
    tStockItem item = BlankStockItem(false);
    char text[16];
    std::snprintf(text, sizeof text, "%05d", 1 + i / (kItems / kWarehouses));
    item.Warehouse.Set(text);
    std::snprintf(text, sizeof text, "%09d", i + 1);
    item.ItemNo.Set(text);
    std::snprintf(text, sizeof text, "Polozka %07d", static_cast<int>(static_cast<long long>(i) * 7919 % kItems));
    std::string name = text;
    name.resize(20, ' ');
    item.Name1.Set(name);
    // Groups of ten under the number of their first item, in an order unlike the file's.
    char code[24];
    std::snprintf(code, sizeof code, "%09lld%07d", (static_cast<long long>(i) * 7919 % kItems) / 10 * 10 + 1, i);
    item.BarCode.Set(code);
    item.Quantity = i % 7 == 0 ? 0.0 : i % 13;
    item.Price = 1 + i % 101;
    item.Value = static_cast<double>(item.Quantity) * static_cast<double>(item.Price);
    item.Unit.Set("ks  ");
    item.VatRateNo.Set("2 ");
    return item;
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    {
        std::ofstream out(gRoot / "DATA" / "sk03.dta", std::ios::binary);
        std::ofstream keys(gRoot / "keys.txt", std::ios::binary), groupKeys(gRoot / "groupkeys.txt", std::ios::binary);
        for (int i = 0; i < kItems; ++i) {
            tStockItem item = BenchItem(i);
            out.write(reinterpret_cast<const char*>(&item), sizeof item);
            keys << Padded(item.Warehouse) << UpperCz(Padded(item.Name1)) << '\n';
            groupKeys << Padded(item.Warehouse) << Padded(item.BarCode) << Padded(item.ItemNo) << '\n';
        }
    }
    tCostCentre centre;
    centre.Code.Set("00001");
    centre.Name.Set("Sklad                         ");
    centre.Heading.Set(" ");
    centre.Account.Set("131000");
    std::ofstream(gRoot / "DATA" / "CI30.DTA", std::ios::binary).write(reinterpret_cast<const char*>(&centre), sizeof centre);
    gCurrentClosingNo = gSelectedClosingNo = "007";
    gListingItemFile = "sk03.dta";
    gSelOrder = "1";
    gPageLines = 60;
    gVatRate2 = 21;
    InstallReportFiles();
}

void BM_ScanRecPass(benchmark::State& state) {
    tStockItem item;
    for (auto _ : state) {
        tRecFile f;
        OpenRecFile(f, "sk03.dta", "i", sizeof item);
        double quantity = 0, value = 0;
        while (!RecEof(f)) {
            ScanRec(f, &item);
            quantity += item.Quantity;
            value += item.Value;
        }
        CloseRecFile(f);
        benchmark::DoNotOptimize(quantity + value);
    }
}
BENCHMARK(BM_ScanRecPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// A report run by its menu routine, its questions answered by script.
void RunReport(benchmark::State& state, void (*report)(), const std::function<void(tHeadless&)>& answers) {
    tRecordingMessages log;
    for (auto _ : state) {
        tHeadless ui;
        SetMessageSink(&log);
        answers(ui);
        report();
        SetMessageSink(nullptr);
    }
}

void BM_StockByWarehouseSK56(benchmark::State& state) {
    RunReport(state, PrintStockByWarehouse, [](tHeadless& ui) { ui.Key(vkEnter); });
}
BENCHMARK(BM_StockByWarehouseSK56)->Unit(benchmark::kMillisecond)->Iterations(3);

void SqliteGroupBy(benchmark::State& state, bool index) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE items(warehouse TEXT, qty REAL, value REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kItems; ++i) {
        tStockItem item = BenchItem(i);
        std::string warehouse = Padded(item.Warehouse);
        sqlite3_bind_text(insert, 1, warehouse.data(), 5, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, item.Quantity);
        sqlite3_bind_double(insert, 3, item.Value);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, index ? "COMMIT; CREATE INDEX items_w ON items(warehouse)" : "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT warehouse, SUM(value), SUM(qty = 0), SUM(qty <> 0) FROM items GROUP BY warehouse", -1,
                       &query, nullptr);
    for (auto _ : state) {
        double sum = 0;
        while (sqlite3_step(query) == SQLITE_ROW) sum += sqlite3_column_double(query, 1);
        sqlite3_reset(query);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
}
void BM_SqliteGroupByWithoutIndex(benchmark::State& state) { SqliteGroupBy(state, false); }
void BM_SqliteGroupByWithIndex(benchmark::State& state) { SqliteGroupBy(state, true); }
BENCHMARK(BM_SqliteGroupByWithoutIndex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteGroupByWithIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StockListingSK50(benchmark::State& state) {
    RunReport(state, PrintStockListing, [](tHeadless& ui) { ui.Key(vkEnter).Key('N'); });
}
BENCHMARK(BM_StockListingSK50)->Unit(benchmark::kMillisecond)->Iterations(3);

// The read and a buffered write of as many bytes as the report wrote, in lines of its width,
// up to perItem of them for each item.
void ScanRecPassAndWriteOf(benchmark::State& state, const char* report, std::size_t width, int perItem) {
    std::error_code missing;
    auto size = std::filesystem::file_size(gRoot / report, missing);
    std::string line(width + 2, ' ');
    tStockItem item;
    for (auto _ : state) {
        tRecFile f;
        OpenRecFile(f, "sk03.dta", "i", sizeof item);
        std::ofstream out(gRoot / "copy.txt", std::ios::binary);
        std::uintmax_t written = 0;
        double value = 0;
        while (!RecEof(f)) {
            ScanRec(f, &item);
            value += item.Value;
            for (int k = 0; k < perItem && written < size; ++k) {
                out.write(line.data(), static_cast<std::streamsize>(line.size()));
                written += line.size();
            }
        }
        CloseRecFile(f);
        benchmark::DoNotOptimize(value);
    }
}
void BM_ScanRecPassAndWriteOfSK50(benchmark::State& state) { ScanRecPassAndWriteOf(state, "SK50.TXT", 131, 1); }
BENCHMARK(BM_ScanRecPassAndWriteOfSK50)->Unit(benchmark::kMillisecond)->Iterations(3);

void Select(benchmark::State& state, const char* flags) {
    tRecordingMessages log;
    SetMessageSink(&log);
    for (auto _ : state) {
        TfSKVK& window = fSKVK();
        window.PrepareItemSelection("sk03.dta", flags);
        window.CloseList();
    }
    SetMessageSink(nullptr);
}
void BM_SelectionOrder1(benchmark::State& state) { Select(state, "$0100"); }
void BM_SelectionOrder2(benchmark::State& state) { Select(state, "$0200"); }
BENCHMARK(BM_SelectionOrder1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectionOrder2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CpOfItemFile(benchmark::State& state) {
    for (auto _ : state) RunToEnd({"/bin/cp", (gRoot / "DATA" / "sk03.dta").string(), (gRoot / "copy.dta").string()});
}
BENCHMARK(BM_CpOfItemFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void SystemSort(const std::string& file) {
    std::string keys = (gRoot / file).string();
    RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-s", "-o", keys + ".out", keys});
}

void BM_SystemSortOfNameKeys(benchmark::State& state) {
    for (auto _ : state) SystemSort("keys.txt");
}
BENCHMARK(BM_SystemSortOfNameKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// Stock prices, no zero items, no paging, the book state, the working date.
void BM_GroupedCountSheet(benchmark::State& state) {
    RunReport(state, PrintMainItemInventorySheet,
              [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('N').Key('A').Key(vkEnter); });
}
BENCHMARK(BM_GroupedCountSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanRecPassAndSystemSortOfGroupKeys(benchmark::State& state) {
    tStockItem item;
    for (auto _ : state) {
        tRecFile f;
        OpenRecFile(f, "sk03.dta", "i", sizeof item);
        double value = 0;
        while (!RecEof(f)) {
            ScanRec(f, &item);
            value += item.Value;
        }
        CloseRecFile(f);
        benchmark::DoNotOptimize(value);
        SystemSort("groupkeys.txt");
    }
}
BENCHMARK(BM_ScanRecPassAndSystemSortOfGroupKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// Stock prices, no zero items, the recapitulation, no paging, the working date.
void BM_CountSheetSK53(benchmark::State& state) {
    RunReport(state, PrintInventorySheetWithState,
              [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('A').Key('N').Key(vkEnter); });
}
BENCHMARK(BM_CountSheetSK53)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanRecPassAndWriteOfSK53(benchmark::State& state) { ScanRecPassAndWriteOf(state, "SK53.TXT", 129, 2); }
BENCHMARK(BM_ScanRecPassAndWriteOfSK53)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
