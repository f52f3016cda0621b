// The service toolbox's item repairs and take-overs that match every record of one file with
// every record of another, at 100,000 × 100,000: the EAN warehouses, the Tavnier limits read
// from a CSV file, and the price rows copied for every warehouse of an item; each from the
// files read to the file written.
#include "bench_support.h"
#include "backup/toolbox/item_file_repairs.h"
#include "backup/toolbox/price_list_takeovers.h"
#include "backup/toolbox/record_store.h"
#include "runtime/folders.h"
#include "stock/ean_register.h"
#include "stock/price_list.h"
#include "stock/stock_item.h"

#include <fstream>

namespace {

constexpr int kItems = 100'000;
constexpr int kWarehouses = 10;
constexpr int kOthers = 100'000;

std::filesystem::path gRoot;

// Ten warehouses of 10,000 numbers each, sorted.
void WriteItems() {
    std::ofstream out(gRoot / "DATA" / "sk03.dta", std::ios::binary);
    for (int w = 0; w < kWarehouses; ++w)
        for (int n = 0; n < kItems / kWarehouses; ++n) {
            tStockItem item = BlankStockItem(false);
            item.Warehouse.Set(PaddedDigits(w == 0 ? 83 : 100 * w, 5));
            item.ItemNo.Set(PaddedDigits(n * 7, 9));
            Put(out, item);
        }
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    WriteItems();
    std::ofstream eans(gRoot / "DATA" / "skean.dta", std::ios::binary);
    std::ofstream list(gRoot / "DATA" / "skcn001.dta", std::ios::binary);
    std::ofstream tavn(gRoot / "DATA" / "tavn.csv", std::ios::binary);
    tavn << "CENIK;002;A;B;C\r\n";
    for (int n = 0; n < kOthers; ++n) {
        tEanCode ean;
        ean.ItemNo.Set(std::to_string(n * 3));  // a third of them name an item
        Put(eans, ean);
        Put(list, PriceRow("00100", PaddedDigits(n * 5, 9), 0, 10));
        tavn << "00083;" << n * 2 << ";12,5;" << n % 9 << "\r\n";
    }
}

void BM_EanWarehouses(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<tStockItem> items = ReadRecords<tStockItem>(DataPath("sk03.dta"));
        std::vector<tEanCode> eans = ReadRecords<tEanCode>(DataPath("skean.dta"));
        benchmark::DoNotOptimize(RepairEanWarehouses(items, eans));
        WriteRecords(DataPath("skean.dta"), eans);
    }
}
BENCHMARK(BM_EanWarehouses)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TavnierLimits(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<tStockItem> items = ReadRecords<tStockItem>(DataPath("sk03.dta"));
        benchmark::DoNotOptimize(SetTavnierLimits(items, ReadTavnierFile(DataPath("tavn.csv"))));
        WriteRecords(DataPath("sk03.dta"), items);
    }
}
BENCHMARK(BM_TavnierLimits)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PriceRowsForEveryWarehouse(benchmark::State& state) {
    std::string list;
    ReadWholeFile(DataPath("skcn001.dta"), list);
    for (auto _ : state) {
        state.PauseTiming();
        WriteFileAtomically(DataPath("skcn001.dta"), list);
        state.ResumeTiming();
        std::vector<tStockItem> items = ReadRecords<tStockItem>(DataPath("sk03.dta"));
        std::vector<tPriceListRow> rows = ReadRecords<tPriceListRow>(DataPath("skcn001.dta"));
        std::vector<tPriceListRow> added = RowsForEveryWarehouse(rows, items);
        rows.insert(rows.end(), added.begin(), added.end());
        state.counters["appended"] = static_cast<double>(added.size());
        WriteRecords(DataPath("skcn001.dta"), rows);
    }
}
BENCHMARK(BM_PriceRowsForEveryWarehouse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
