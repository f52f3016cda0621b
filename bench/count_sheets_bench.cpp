// The inventory count sheets over 1,000,000 items in 50 warehouses, a main item for every ten
// by the bar code. The grouped sheet (its sort into =sk03.wrk and the report) is measured
// beside a plain read of sk03.dta plus the system sort of the same keys; SK53 beside the read
// plus a buffered write of as many bytes as it wrote.
#include "bench_support.h"
#include "codebooks/cost_centres.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "stock/item_file_sort.h"
#include "stock/stock_item.h"
#include "stockreports/count_sheets.h"

#include <fstream>

namespace {

constexpr int kItems = 1'000'000;
constexpr int kWarehouses = 50;

std::filesystem::path gRoot;

tStockItem BenchItem(int i) {
    tStockItem item = BlankStockItem(false);
    char text[24];
    std::snprintf(text, sizeof text, "%05d", 1 + i / (kItems / kWarehouses));
    item.Warehouse.Set(text);
    std::snprintf(text, sizeof text, "%09d", i + 1);
    item.ItemNo.Set(text);
    // Groups of ten under the number of their first item, in an order unlike the file's.
    std::snprintf(text, sizeof text, "%09lld%07d", (static_cast<long long>(i) * 7919 % kItems) / 10 * 10 + 1, i);
    item.BarCode.Set(text);
    std::snprintf(text, sizeof text, "Polozka %07d", i);
    std::string name = text;
    name.resize(20, ' ');
    item.Name1.Set(name);
    item.Quantity = i % 7 == 0 ? 0.0 : i % 13;
    item.Price = 1 + i % 101;
    item.Value = static_cast<double>(item.Quantity) * static_cast<double>(item.Price);
    item.Unit.Set("ks  ");
    return item;
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    std::ofstream out(gRoot / "DATA" / "sk03.dta", std::ios::binary);
    std::ofstream keys(gRoot / "keys.txt", std::ios::binary);
    for (int i = 0; i < kItems; ++i) {
        tStockItem item = BenchItem(i);
        out.write(reinterpret_cast<const char*>(&item), sizeof item);
        keys << Padded(item.Warehouse) << Padded(item.BarCode) << Padded(item.ItemNo) << '\n';
    }
    tCostCentre centre;
    centre.Code.Set("00001");
    centre.Name.Set("Sklad                         ");
    centre.Heading.Set(" ");
    centre.Account.Set("131000");
    std::ofstream(gRoot / "DATA" / "CI30.DTA", std::ios::binary).write(reinterpret_cast<const char*>(&centre), sizeof centre);
    gCurrentClosingNo = gSelectedClosingNo = "007";
    gListingItemFile = "sk03.dta";
    gPageLines = 60;
    InstallReportFiles();
}

// A sheet run by its menu routine: stock prices, no zero items, recapitulation and states where
// asked, no paging, the working date.
void RunSheet(benchmark::State& state, void (*sheet)(), const std::function<void(tHeadless&)>& answers) {
    tRecordingMessages log;
    for (auto _ : state) {
        tHeadless ui;
        SetMessageSink(&log);
        answers(ui);
        sheet();
        SetMessageSink(nullptr);
    }
}

void BM_GroupedSheet(benchmark::State& state) {
    RunSheet(state, PrintMainItemInventorySheet,
             [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('N').Key('A').Key(vkEnter); });
}
BENCHMARK(BM_GroupedSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAndSystemSortOfGroupKeys(benchmark::State& state) {
    std::string keys = (gRoot / "keys.txt").string();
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
        RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-s", "-o", keys + ".out", keys});
    }
}
BENCHMARK(BM_ReadAndSystemSortOfGroupKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CountSheetSK53(benchmark::State& state) {
    RunSheet(state, PrintInventorySheetWithState,
             [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('A').Key('N').Key(vkEnter); });
}
BENCHMARK(BM_CountSheetSK53)->Unit(benchmark::kMillisecond)->Iterations(3);

// The read and a buffered write of as many bytes as SK53 wrote.
void BM_ReadAndWriteOfSK53(benchmark::State& state) {
    std::error_code missing;
    auto size = std::filesystem::file_size(gRoot / "SK53.TXT", missing);
    std::string line(131, ' ');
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
            for (int k = 0; k < 2 && written < size; ++k) {
                out.write(line.data(), static_cast<std::streamsize>(line.size()));
                written += line.size();
            }
        }
        CloseRecFile(f);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadAndWriteOfSK53)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
