// The plan evaluation's three runs on the machine's own baselines: the breakdown of 200 plan rows
// through 200-row norms whose rows are all semi-products of 20 rows (800,000 lines) beside the
// same bytes written in one sequential pass; the sort of 1,000,000 and 5,000,000 breakdown lines
// by item and plan beside LC_ALL=C sort of as many fixed-width text lines of the same key and
// length; RM06 over 50,000 items short on stock beside one read of its two inputs.
#include "bench_support.h"
#include "documents/issue_line.h"
#include "documents/pipeline_keys.h"
#include "framework/report_output.h"
#include "platform/messages.h"
#include "production/breakdown_sort.h"
#include "production/norm_records.h"
#include "production/plan_breakdown.h"
#include "production/plan_records.h"
#include "production/plan_vs_stock.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "stock/stock_item.h"

#include <random>

namespace {

namespace fs = std::filesystem;

// Measures three steps of the plan evaluation: breaking a plan down into issue lines, sorting
// those lines, and printing the comparison with stock. Prepare creates the folder and the norms
// and plan for the first step; the other two benchmarks write their own input files. The steps
// meet in work files, rm03.wrk for the breakdown and rm04.wrk for the report's lines, so a
// benchmark replaces what an earlier one left there. Each baseline is timed after the measured
// loop and reported as a counter.
constexpr int kPlanRows = 200;
// Serves both as the rows of a product's norm and as the number of semi-products; the modulo in
// WriteBreakdownData relies on the two being equal.
constexpr int kNormRows = 200;
constexpr int kSemiRows = 20;
constexpr int kShortItems = 50'000;

fs::path gRoot;
tRecordingMessages gMessages;

template <class tRecord>
void Write(const fs::path& file, const std::vector<tRecord>& records) {
    // The stream is a temporary, so the file is flushed and closed before the function returns.
    // Records go out as their raw memory bytes.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(tRecord)));
}

// Products 1..200 of 200 semi-product rows each; semi-products 1,000,001..1,000,200 of 20
// materials each; the receipt plan of all 200 products.
void WriteBreakdownData() {
    std::vector<tNormHeader> headers;
    std::vector<tNormRow> rows;
    // Appends one norm: a header and its rows, which the callback supplies for k = 0 to count - 1.
    auto norm = [&](int64_t product, int count, const char* type, const std::function<tNormRow(int)>& row) {
        tNormHeader header{};
        header.Warehouse.Set("00001");
        header.Product.Set(PaddedDigits(product, 9));
        header.ProductType.Set(type);
        header.RowCount = static_cast<uint16_t>(count);
        // Taken before the rows are appended, so it is the index of this norm's first row. Product
        // 2 therefore starts at row 200.
        header.FirstRow = static_cast<int32_t>(rows.size());
        headers.push_back(header);
        for (int k = 0; k < count; ++k) rows.push_back(row(k));
    };
    for (int p = 1; p <= kPlanRows; ++p)
        norm(p, kNormRows, " ", [p](int k) {
            tNormRow row{};
            row.RowType.Set("P");
            row.Warehouse.Set("00001");
            // For a given p, k passes over all 200 semi-products once, starting at a different
            // one. With p = 1, k = 0 gives 1,000,002 and k = 199 wraps round to 1,000,001.
            row.ItemNo.Set(PaddedDigits(1'000'001 + (p + k) % kNormRows, 9));
            row.Quantity = 10.0;
            return row;
        });
    for (int s = 1; s <= kNormRows; ++s)
        norm(1'000'000 + s, kSemiRows, "P", [s](int k) {
            tNormRow row{};
            row.RowType.Set(" ");
            row.Warehouse.Set("00002");
            // Blocks of 20 numbers that do not overlap: s = 1 has 2,000,020 to 2,000,039 and s = 2
            // starts at 2,000,040. No material is shared between semi-products.
            row.ItemNo.Set(PaddedDigits(2'000'000 + s * kSemiRows + k, 9));
            row.Quantity = 25.0;
            return row;
        });
    Write(gRoot / "DATA" / kNormHeaderFile, headers);
    Write(gRoot / "DATA" / kNormRowFile, rows);
    std::vector<tPlanRow> plan;
    for (int p = 1; p <= kPlanRows; ++p) {
        tPlanRow row{};
        row.Warehouse.Set("00001");
        row.Product.Set(PaddedDigits(p, 9));
        row.Quantity = 100.0;
        row.CostCentre.Set("00000");
        plan.push_back(row);
    }
    Write(gRoot / "DATA" / kPlanRowFile, plan);
    tPlanHeader header{};
    header.PlanNo.Set("R00001");
    // Has to equal the number of rows written to plrpr.wrk below.
    header.RowCount = kPlanRows;
    Write(gRoot / "plhpr.wrk", std::vector{header});
    Write(gRoot / "plrpr.wrk", plan);
}

// Draws warehouse, item and reference in separate statements, which fixes the order of the draws;
// the same seed therefore gives the same lines on every run.
tIssueLine RandomLine(std::mt19937& random) {
    tIssueLine line;
    line.Warehouse.Set(PaddedDigits(random() % 20, 5));
    line.ItemNo.Set(PaddedDigits(random() % 1'000'000, 9));
    line.Text.Set(std::string(20, ' '));
    line.Indicator.Set("R");
    line.Quantity = 1.5;
    line.Reference.Set(PaddedDigits(random() % 100, 6));
    return line;
}

void Prepare() {
    // Comes first because WriteBreakdownData builds its paths from gRoot.
    gRoot = MakeBenchDataFolder();
    SetMessageSink(&gMessages);
    gPageLines = 60;
    InstallReportFiles();
    WriteBreakdownData();
}

void BM_ExplodePlan(benchmark::State& state) {
    for (auto _ : state) ExplodePlan("PR");
    // The size of the last run's output decides how much the baseline writes.
    int64_t bytes = static_cast<int64_t>(fs::file_size(gRoot / "rm03.wrk"));
    // Filled before the timing starts, so the baseline pays for the writing alone.
    std::string same(static_cast<std::size_t>(bytes), 'x');
    state.counters["lines"] = static_cast<double>(bytes / static_cast<int64_t>(sizeof(tIssueLine)));
    state.counters["sequential_write_seconds"] = Seconds([&] {
        std::ofstream out(gRoot / "same.wrk", std::ios::binary);
        // Steps of 438,272 bytes; the min shortens the last one so that it does not read past the
        // buffer.
        for (std::size_t at = 0; at < same.size(); at += 107 * 4096)
            out.write(same.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(107 * 4096, same.size() - at)));
    });
}
BENCHMARK(BM_ExplodePlan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortBreakdownByItem(benchmark::State& state) {
    const int64_t count = state.range(0);
    std::mt19937 random(7);
    {
        std::ofstream lines(gRoot / "lines.wrk", std::ios::binary);
        std::ofstream text(gRoot / "lines.txt", std::ios::binary);
        // With the newline the line is 128 bytes; the key later overwrites its own length at the
        // front, so the length stays the same.
        std::string textLine(127, 'x');
        textLine += '\n';
        for (int64_t n = 0; n < count; ++n) {
            tIssueLine line = RandomLine(random);
            lines.write(reinterpret_cast<const char*>(&line), sizeof line);
            std::string key = line.Warehouse.Get() + line.ItemNo.Get() + line.Reference.Get();
            textLine.replace(0, key.size(), key);
            text << textLine;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the unsorted lines back before the sort, unmeasured. The overwrite option is needed
        // because rm03.wrk may already exist, and the copy would otherwise fail.
        fs::copy_file(gRoot / "lines.wrk", gRoot / "rm03.wrk", fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        SortBreakdownByItem();
    }
    state.counters["sort_seconds"] = Seconds([] {
        // The key ends at character 20, which covers warehouse, item and reference (5 + 9 + 6).
        // One thread and a 32 MB buffer limit the system sort, and -s keeps equal keys in input
        // order.
        RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-s", "-k1,1.20", "-o",
                  (gRoot / "sorted.txt").string(), (gRoot / "lines.txt").string()});
    });
    fs::remove(gRoot / "lines.wrk");
    fs::remove(gRoot / "lines.txt");
    fs::remove(gRoot / "sorted.txt");
    fs::remove(gRoot / "rm04.wrk");
}
BENCHMARK(BM_SortBreakdownByItem)->Arg(1'000'000)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrintPlanVsStockReport(benchmark::State& state) {
    std::vector<tIssueLine> lines;
    std::vector<tStockItem> items;
    for (int k = 0; k < kShortItems; ++k) {
        tIssueLine line;
        // Ten thousand items per warehouse, 00001 to 00005, with item numbers still rising, so
        // both files are already in warehouse and item order.
        line.Warehouse.Set(PaddedDigits(1 + k / 10'000, 5));
        line.ItemNo.Set(PaddedDigits(k, 9));
        line.Quantity = 5.0;
        line.Reference.Set("000001");
        lines.push_back(line);
        tStockItem item = BlankStockItem(false);
        item.Warehouse = line.Warehouse;
        item.ItemNo = line.ItemNo;
        item.Name1.Set("Materiál");
        // Below the 5.0 needed by the line, so each item is 3.0 short.
        item.Quantity = 2.0;
        item.Price = 3.5;
        items.push_back(item);
    }
    Write(gRoot / "rm04.wrk", lines);
    Write(gRoot / "sk03ro.wrk", items);
    // The same plan number as the Reference of the lines written above.
    SetPipelineKey(tPipelineKey::Plan, "000001");
    for (auto _ : state) PrintPlanVsStockReport();
    state.counters["read_inputs_seconds"] = Seconds([] {
        // Using the sums keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(SumOverRecords<tIssueLine>("=rm04.wrk", [](const tIssueLine& l) { return double(l.Quantity); }) +
                                 SumOverRecords<tStockItem>("=sk03ro.wrk", [](const tStockItem& i) { return double(i.Quantity); }));
    });
}
BENCHMARK(BM_PrintPlanVsStockReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
