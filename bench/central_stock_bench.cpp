// The central office's combine of 20 branches of 100,000 items each (2,000,000 records of 216
// bytes: the sorted item file, its three sort indexes and the reservations) against
// `LC_ALL=C sort -S 32M --parallel=1` of the same records as fixed-width lines, and the second
// run of the document-tree sync over 50,000 files (nothing left to copy) against
// `rsync -a --update` both ways.
#include "bench_support.h"

#include "backup/central_stock.h"
#include "backup/document_sync.h"
#include "stock/stock_item.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kBranches = 20;
constexpr int kItemsPerBranch = 100000;
constexpr int kSyncFolders = 500;
constexpr int kFilesPerFolder = 100;

fs::path gRoot;

tStockItem BenchCentralItem(int branch, int i) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(PaddedDigits(1 + (i * 7 + branch) % 40, 5));
    item.ItemNo.Set(PaddedDigits((static_cast<int64_t>(i) * 7919 + branch * 13) % 1000000, 9));
    item.Name1.Set("Polozka " + std::to_string((i * 31) % 50000));
    item.Nomenclature.Set(PaddedDigits(i % 9000, 9));
    item.Designation.Set("OZN" + std::to_string(i % 7000));
    item.Value = i * 1.234567 + branch;
    return item;
}

void PrepareCentralData() {
    std::ofstream lines(gRoot / "lines.txt", std::ios::binary);
    for (int branch = 1; branch <= kBranches; ++branch) {
        std::ofstream out(gRoot / "DATA" / ("skc3." + PaddedDigits(branch, 3)), std::ios::binary);
        for (int i = 0; i < kItemsPerBranch; ++i) {
            tStockItem item = BenchCentralItem(branch, i);
            Put(out, item);
            // The key first, the rest of the record as printable filler, one line a record.
            std::string line = StockKey(&item) + item.Name1.Get();
            line.resize(kStockItemSize - 1, ' ');
            lines << line << '\n';
        }
        std::ofstream(gRoot / "DATA" / ("skrez3." + PaddedDigits(branch, 3)), std::ios::binary) << std::string(4000, 'r');
    }
}

void PrepareSyncTrees() {
    for (int folder = 0; folder < kSyncFolders; ++folder) {
        fs::path at = gRoot / "DATA" / "DOKLADY" / ("DF" + PaddedDigits(folder, 4));
        fs::create_directories(at);
        for (int file = 0; file < kFilesPerFolder; ++file)
            std::ofstream(at / ("scan" + PaddedDigits(file, 3) + ".pdf"), std::ios::binary) << std::string(200, 'p');
    }
    SyncTrees("D:\\DATA\\DOKLADY\\", "D:\\QZ3\\DATA\\DOKLADY\\", {});  // the first run copies everything
}

void BM_CombineCentralStock(benchmark::State& state) {
    for (auto _ : state) {
        CombineCentralStock();
        if (fs::file_size(gRoot / "sk04c.wrk") != uint64_t{kBranches} * kItemsPerBranch * kStockItemSize) {
            state.SkipWithError("the central items are incomplete");
            break;
        }
    }
}

void BM_SortLines(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-o",
                       (gRoot / "sorted.txt").string(), (gRoot / "lines.txt").string()})) {
            state.SkipWithError("sort failed");
            break;
        }
    }
}

void BM_SyncTreesSecondRun(benchmark::State& state) {
    for (auto _ : state) {
        tTreeSyncResult result = SyncTrees("D:\\DATA\\DOKLADY\\", "D:\\QZ3\\DATA\\DOKLADY\\", {});
        benchmark::DoNotOptimize(result);
    }
}

void BM_RsyncBothWays(benchmark::State& state) {
    std::string one = (gRoot / "DATA" / "DOKLADY").string() + "/", two = (gRoot / "QZ3" / "DATA" / "DOKLADY").string() + "/";
    for (auto _ : state) {
        if (!RunToEnd({"rsync", "-a", "--update", one, two}) || !RunToEnd({"rsync", "-a", "--update", two, one})) {
            state.SkipWithError("rsync failed");
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_CombineCentralStock)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SortLines)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SyncTreesSecondRun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RsyncBothWays)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        gRoot = MakeBenchDataFolder();
        PrepareCentralData();
        PrepareSyncTrees();
    });
}
