// NormsFromMaterialSheets over 20,000 sheets with 400,000 rows beside cp of the sheet and norm
// files followed by sync, and the stock export for the costing system from 2,000,000 movements
// beside LC_ALL=C sort of the same movements as text lines. Each run is a child process of its
// own, so that its peak resident memory is its own.
#include "bench_support.h"
#include "closing/period_files.h"
#include "platform/messages.h"
#include "production/costing_exports.h"
#include "production/material_sheet_records.h"
#include "production/norm_records.h"
#include "production/norms_from_sheets.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "stock/stock_item.h"

#include <sys/resource.h>

#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSheets = 20'000;
// 20,000 sheets of 20 rows give the 400,000 rows; FirstRow therefore ends at 399,980 for the last
// sheet.
constexpr int kRowsPerSheet = 20;
constexpr int kMaterials = 2'000;
constexpr int kMovements = 2'000'000;
// 2,000,000 movements over 50,000 items come to about 40 movements for each item.
constexpr int kMovedItems = 50'000;

fs::path gRoot;
tRecordingMessages gMessages;

// Materials 1 .. 2,000 (loss "0150") and products 100,001 .. 120,000, in key order.
void WriteItems(int products) {
    // Opening the stream truncates the file, so each call replaces the items left by the benchmark
    // before it. Each benchmark must write its own items before it starts a child.
    std::ofstream out(gRoot / "DATA" / "sk03.dta", std::ios::binary);
    auto put = [&](int number, const char* designation) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set(PaddedDigits(number, 9));
        item.Name1.Set("Polozka");
        item.Nomenclature.Set("84213900");
        item.Unit.Set("kg");
        item.Price = 12.5;
        item.Designation.Set(designation);
        Put(out, item);
    };
    // Materials go first because their padded numbers sort before those of the products: 000002000
    // comes before 000100001.
    for (int k = 1; k <= kMaterials; ++k) put(k, "0150");
    for (int k = 1; k <= products; ++k) put(100'000 + k, "");
}

void WriteSheets() {
    WriteItems(kSheets);
    std::ofstream headers(gRoot / "DATA" / kMaterialSheetHeaderFile, std::ios::binary);
    std::ofstream rows(gRoot / "DATA" / kMaterialSheetRowFile, std::ios::binary);
    // A fixed seed gives the same rows in each run, so the times of two runs can be compared.
    std::mt19937 random(7);
    for (int k = 0; k < kSheets; ++k) {
        tMaterialSheetHeader header{};
        // Even sheets get type L and odd ones X, 10,000 of each.
        header.RecipeType.Set(k % 2 == 0 ? "L" : "X");
        header.Warehouse.Set("00001");
        // Sheet k makes product 100,001 + k, the same range that WriteItems(kSheets) wrote, so
        // each sheet finds its product among the items.
        header.Product.Set(PaddedDigits(100'001 + k, 9));
        header.Name.Set("Vyrobek");
        header.Unit.Set("ks");
        header.CostCentre.Set("00000");
        header.PackingLine.Set("Linka 1");
        header.Output = 120.0;
        header.RowCount = kRowsPerSheet;
        // FirstRow counts from 0 and relies on the rows being written in sheet order: sheet 3 owns
        // rows 60 to 79. A change in the number of rows per sheet must keep RowCount, FirstRow and
        // the loop below in step.
        header.FirstRow = k * kRowsPerSheet;
        Put(headers, header);
        for (int r = 0; r < kRowsPerSheet; ++r) {
            tMaterialSheetRow row{};
            // Rows 0 to 14 are of type 1 and the last five of type 2.
            row.Type.Set(r < 15 ? "1" : "2");
            row.Warehouse.Set("00001");
            // Drawn from the materials 1 to 2,000 that WriteItems stores; a sheet may draw the
            // same material twice.
            row.ItemNo.Set(PaddedDigits(1 + static_cast<int>(random() % kMaterials), 9));
            row.PerProduct = 0.05;
            row.Unit.Set("kg");
            row.Name.Set("Surovina");
            row.Pump.Set(" ");
            Put(rows, row);
        }
    }
    SetJobParamIn(DataPath(""), "SKLETNOR", "A");
}

// Movements of 50,000 items on 20 days, two kinds, in file order by document; and the same as
// text lines for sort.
void WriteMovements() {
    WriteItems(0);
    std::ofstream out(gRoot / "skvelm.wrk", std::ios::binary);
    std::ofstream text(gRoot / "skvelm.txt", std::ios::binary);
    std::mt19937 random(11);
    for (int k = 0; k < kMovements; ++k) {
        tStockCardEntry entry{};
        entry.Warehouse.Set("00001");
        entry.ItemNo.Set(PaddedDigits(1 + static_cast<int>(random() % kMovedItems), 9));
        // Twenty movements in a row share a document number. The 2,000,000 movements need only
        // 100,000 numbers, so the modulo does not wrap at this size; it keeps the number within
        // six digits if kMovements grows.
        entry.DocNo.Set(PaddedDigits(k / 20 % 1'000'000, 6));
        entry.RowNo.Set(" 1");
        entry.CostCentre.Set("00000");
        // Days 01 to 20 of one month, with the year first, so that text order is date order.
        entry.DocDate.Set("2605" + PaddedDigits(1 + static_cast<int>(random() % 20), 2));
        entry.MovementKind.Set(random() % 2 ? "100" : "200");
        entry.Quantity = 1.5;
        // 1.5 units at the price of 12.5 that WriteItems gives its items.
        entry.Amount = 18.75;
        Put(out, entry);
        // The key comes first in the line, then the movement's number k. The number makes each
        // line unique and leaves movements with equal keys in file order after the sort.
        text << entry.Warehouse.Get() << entry.ItemNo.Get() << entry.DocDate.Get() << entry.MovementKind.Get().substr(0, 1)
             << PaddedDigits(k, 8) << "\t1.5\t18.75\n";
    }
    // The folder and the setting that names it belong together; rename one and the other has to
    // follow.
    fs::create_directories(gRoot / "velm");
    SetReg("par\\sys.par", "Disk ExpVelm", "D:\\velm\\");
}

void BuildNorms() {
    // The lock is held until the function returns, so it covers the whole build.
    tFileLock lock(DataPath("RMxxx.DTA"), "W");
    NormsFromMaterialSheets();
}

void BM_NormsFromMaterialSheets(benchmark::State& state) {
    WriteSheets();
    double peakMb = 0, cpSync = 0;
    ChildSeconds(BuildNorms, peakMb);  // the norm files the copy is measured on
    for (auto _ : state) {
        fs::create_directories(gRoot / "cp");
        std::vector<std::string> cp = {"/bin/cp"}, sync = {"/bin/sync"};
        // cp takes the four files from DATA, while sync is given the copies in the cp folder, so
        // only the copied files are forced to disk.
        for (const char* file : {kMaterialSheetHeaderFile, kMaterialSheetRowFile, kNormHeaderFile, kNormRowFile}) {
            cp.push_back((gRoot / "DATA" / file).string());
            sync.push_back((gRoot / "cp" / file).string());
        }
        // The target folder has to be the last argument of cp, after all the sources.
        cp.push_back((gRoot / "cp").string());
        // The sync runs only when the copy succeeded, and its time counts as part of the
        // reference.
        cpSync = Seconds([&] { RunToEnd(cp) && RunToEnd(sync); });
        double seconds = ChildSeconds(BuildNorms, peakMb);
        // A negative time is the sign of a failed child.
        if (seconds < 0) state.SkipWithError("the build failed");
        state.SetIterationTime(seconds);
        // Assigned anew in each iteration, so the counter reported is that of the last one,
        // against the copy made just before it.
        state.counters["to_cp_sync"] = seconds / cpSync;
    }
    state.counters["cp_sync_seconds"] = cpSync;
    state.counters["peak_rss_mb"] = peakMb;
}
// With manual time the benchmark reports the child's seconds alone; the cp and sync in the same
// loop stay out of it.
BENCHMARK(BM_NormsFromMaterialSheets)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StockExportForCosting(benchmark::State& state) {
    WriteMovements();
    double peakMb = 0, sortSeconds = 0;
    for (auto _ : state) {
        // The reference sort runs inside the loop but does not enter the reported time, which is
        // set by hand below. LC_ALL=C makes it compare plain bytes.
        sortSeconds = Seconds([] {
            RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-o", (gRoot / "sorted.txt").string(), (gRoot / "skvelm.txt").string()});
        });
        double seconds = ChildSeconds([] { ExportStockForCosting(); }, peakMb);
        if (seconds < 0) state.SkipWithError("the export failed");
        state.SetIterationTime(seconds);
        state.counters["to_sort"] = seconds / sortSeconds;
    }
    state.counters["sort_seconds"] = sortSeconds;
    state.counters["peak_rss_mb"] = peakMb;
}
BENCHMARK(BM_StockExportForCosting)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // The folder must exist before a benchmark writes into it, so both globals are set up here
    // rather than in the benchmarks.
    return RunBenchmarks(argc, argv, [] {
        gRoot = MakeBenchDataFolder();
        SetMessageSink(&gMessages);
    });
}
