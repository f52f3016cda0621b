// The planning listings over 100,000 norms with 2,000,000 rows (every 20th row a semi-product,
// the norm of another product) and 50,000 stock items: SortNormRowsByItem beside the system sort
// (LC_ALL=C sort) of the same lines as fixed-width text, and RM07 of every norm with stock
// prices beside one sequential read of rm01h.dta, rm01r.dta and sk03.dta.
#include "bench_support.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "production/norm_listing.h"
#include "production/norm_records.h"
#include "production/where_used.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "stock/stock_item.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Measures the sort of norm rows by item and the norm listing RM07, each beside a plain baseline
// over the same data. WriteFolder generates stock items, norm headers and norm rows once, and in
// the same pass writes lines.txt, the text that the system sort works on. The four benchmarks then
// run on that folder, with RowOf deciding what stands in each norm row.
constexpr int kNorms = 100'000;
constexpr int kRowsPerNorm = 20;
constexpr int kItems = 50'000;

fs::path gRoot;
tRecordingMessages gMessages;

tNormRow RowOf(int norm, int r) {
    tNormRow row;
    // The last of the 20 rows is the semi-product.
    bool semi = r == kRowsPerNorm - 1;
    row.RowType.Set(semi ? "P" : " ");
    row.Warehouse.Set("00001");
    // Seven has no common factor with 100,000, so each product is the semi-product of exactly one
    // norm, and never of its own. Norm 0 refers to product 4. Material rows step by 977 through
    // the stock items: norm 0 has item 1, then 978.
    row.ItemNo.Set(semi ? PaddedDigits((norm * 7 + 3) % kNorms + 1, 9) : PaddedDigits((norm * 31 + r * 977) % kItems + 1, 9));
    row.Quantity = 1.5 + r;
    return row;
}

void WriteFolder() {
    std::ofstream items(gRoot / "DATA" / "sk03.dta", std::ios::binary);
    for (int i = 1; i <= kItems; ++i) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set(PaddedDigits(i, 9));
        item.Name1.Set("Materiál " + PaddedDigits(i, 11));
        item.Unit.Set("kg  ");
        item.Price = 2.5 + i % 40;
        item.Designation.Set("0150           ");
        Put(items, item);
    }
    std::ofstream headers(gRoot / "DATA" / kNormHeaderFile, std::ios::binary);
    std::ofstream rows(gRoot / "DATA" / kNormRowFile, std::ios::binary);
    // The lines of the where-used sort as fixed-width text: key, then the line's fields.
    std::ofstream text(gRoot / "lines.txt", std::ios::binary);
    for (int k = 0; k < kNorms; ++k) {
        tNormHeader header;
        header.Warehouse.Set("00001");
        header.Product.Set(PaddedDigits(k + 1, 9));
        header.Name.Set("Výrobek " + PaddedDigits(k + 1, 12));
        header.Unit.Set("ks  ");
        header.Nomenclature.Set("084213900");
        header.ProductType.Set(" ");
        header.RowCount = kRowsPerNorm;
        // Rows are written norm by norm below, so norm k starts at row 20k.
        header.FirstRow = k * kRowsPerNorm;
        Put(headers, header);
        for (int r = 0; r < kRowsPerNorm; ++r) {
            tNormRow row = RowOf(k, r);
            Put(rows, row);
            // Item first, then the product that uses it, which gives where-used order.
            std::string key = (row.Warehouse.Get() + row.ItemNo.Get()) + header.Warehouse.Get() + header.Product.Get();
            // The 28-character key is cut to 23, which keeps four of the product's nine digits.
            // The full product follows soon after, so a comparison of whole lines still separates
            // products that agree in those four. The quantity is a constant text, which keeps the
            // width fixed.
            text << key.substr(0, 23) << header.Warehouse.Get() << header.Product.Get() << row.Warehouse.Get()
                 << row.ItemNo.Get() << "      1.5000" << header.Name.Get() << '\n';
        }
    }
}

void BM_SortNormRowsByItem(benchmark::State& state) {
    for (auto _ : state) SortNormRowsByItem();
}
BENCHMARK(BM_SortNormRowsByItem)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SystemSortOfTheSameLines(benchmark::State& state) {
    std::string lines = (gRoot / "lines.txt").string();
    for (auto _ : state)
        RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-s", "-o", lines + ".out", lines});
}
BENCHMARK(BM_SystemSortOfTheSameLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every norm (the product choice left at its end), no paging, no expansion, stock prices.
void BM_NormListingRM07(benchmark::State& state) {
    for (auto _ : state) {
        // Built anew in each iteration, so the keys queued below belong to one listing.
        tHeadless ui;
        SetMessageSink(&gMessages);
        // The answers are queued before the report starts and are given in the order of its
        // questions.
        ui.Key(vkEnter).Key('N').Key('N').Key('A', ssShift).Key(vkEnter);
        PrintNormsReport("");
    }
}
BENCHMARK(BM_NormListingRM07)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanRecPassOfTheThreeFiles(benchmark::State& state) {
    for (auto _ : state) {
        // The three passes read 2,150,000 records in all: 100,000 headers, 2,000,000 rows and
        // 50,000 items.
        double sum = SumOverRecords<tNormHeader>(kNormHeaderFile, [](const tNormHeader& h) { return double(h.RowCount); });
        sum += SumOverRecords<tNormRow>(kNormRowFile, [](const tNormRow& r) { return double(r.Quantity); });
        sum += SumOverRecords<tStockItem>("sk03.dta", [](const tStockItem& i) { return double(i.Price); });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ScanRecPassOfTheThreeFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        // The folder has to exist before WriteFolder opens its files under gRoot.
        gRoot = MakeBenchDataFolder();
        SetMessageSink(&gMessages);
        InstallReportFiles();
        gPageLines = 60;
        WriteFolder();
    });
}
