// The overview by job order (SK17, issues, print mode 3) over 1,000,000 lines of =sk01.wrk in
// 10,000 job orders with a zakmuv.dta of 10,000 contracts, against the plain read of both files
// and SQLite's GROUP BY job order joined to the summed limits; and the item filter of the
// overview by movement kind, 1,000,000 lines through a selection of 100,000 items, against `cp`
// of the lines.
#include "bench_support.h"
#include "codebooks/contract_limits.h"
#include "framework/pick_list.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/file_helpers.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "stock/stock_item.h"
#include "stockreports/document_line.h"
#include "stockreports/order_overview.h"
#include "stockreports/overview_rules.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>

namespace {

constexpr int kLines = 1'000'000;
constexpr int kOrders = 10'000;
constexpr int kLinesPerOrder = kLines / kOrders;
constexpr int kSelectedItems = 100'000;

std::filesystem::path gRoot;

std::string Number(const char* format, int n) {
    char text[16];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

std::string Job(int order) { return Number("ZAK%07d", order); }

// Lines in the order the selection sorts them for the job orders: job order, warehouse, item.
// Half of the items are in the selection.
tDocumentLine BenchLine(int i) {
    tDocumentLine line{};
    line.Warehouse.Set("00001");
    line.ItemNo.Set(Number("%09d", 1 + i % kLinesPerOrder + kLinesPerOrder * ((i / kLinesPerOrder) % 2000)));
    line.DocNo.Set(Number("VY%04d", i % 10000));
    line.RowNo.Set(" 1");
    line.CostCentre.Set("00010");
    line.DocDate.Set("150125");
    line.MovementKind.Set("200");
    line.Text.Set("Vydej                ");
    line.Job.Set(Job(i / kLinesPerOrder));
    line.OutsideDocNo.Set("          ");
    line.Designation.Set("               ");
    line.Quantity = 1 + i % 7;
    line.Amount = 10.5 + i % 13;
    line.Deviation = 0.0;
    return line;
}

tContractLimit Contract(int order) {
    tContractLimit contract{};
    std::string number = Job(order);
    number.resize(20, ' ');
    contract.Contract.Set(number);
    contract.MaterialLimit = 1000.0 + order % 17;
    return contract;
}

template <typename T>
void Write(std::ofstream& out, const T& record) {
    out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    {
        std::ofstream lines(gRoot / "lines.wrk", std::ios::binary);
        for (int i = 0; i < kLines; ++i) Write(lines, BenchLine(i));
        std::ofstream limits(gRoot / "DATA" / "zakmuv.dta", std::ios::binary);
        for (int order = 0; order < kOrders; ++order) Write(limits, Contract(order));
        std::ofstream items(gRoot / "sk03v.wrk", std::ios::binary);
        for (int n = 1; n <= kSelectedItems * 2; n += 2) {
            tStockItem item = BlankStockItem(false);
            item.Warehouse.Set("00001");
            item.ItemNo.Set(Number("%09d", n));
            Write(items, item);
        }
    }
    gCurrentClosingNo = gSelectedClosingNo = "007";
    gUserCode = "01";
    gCurrency = "CZK";  // what the settings give without a MENA of their own
    gPageLines = 60;
    InstallReportFiles();
}

void FreshLines(benchmark::State& state) {
    state.PauseTiming();
    std::filesystem::copy_file(gRoot / "lines.wrk", gRoot / "sk01.wrk", std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
}

// The report frees the pages of =sk01.wrk behind its pass, on a thread, and leaves the rest to a
// background close once the file is deleted. waited 1: the iteration waits for that close, so
// that the times hold all the freeing; 0: the close runs beside the next iteration's copy of the
// lines, outside the times, as it runs beside what the user does next. The CPU time is the whole
// process's, the freeing thread's included.
void BM_OrderOverviewIssuesMode3(benchmark::State& state) {
    const bool waited = state.range(0) != 0;
    tRecordingMessages log;
    for (auto _ : state) {
        FreshLines(state);
        state.PauseTiming();
        DeleteFiles(kLastPicksFile);  // the print choice list would offer the mode picked last
        tHeadless ui;
        SetMessageSink(&log);
        ui.Key(vkEnter).Key(vkDown).Key(vkDown).Key(vkEnter);  // position 1, count 10; print mode 3
        state.ResumeTiming();
        PrintOverviewByOrder("V");
        if (waited) WaitForBackgroundReleases();
        SetMessageSink(nullptr);
    }
    WaitForBackgroundReleases();
}
BENCHMARK(BM_OrderOverviewIssuesMode3)
    ->ArgName("waited")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ReadOfTheLinesAndLimits(benchmark::State& state) {
    for (auto _ : state) {
        FreshLines(state);
        double sum = 0;
        sum += SumOverRecords<tDocumentLine>(kDocumentLinesFile, [](const tDocumentLine& line) {
            return double(line.Quantity) + double(line.Amount);
        });
        sum += SumOverRecords<tContractLimit>("zakmuv.dta",
                                              [](const tContractLimit& c) { return double(c.MaterialLimit); });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadOfTheLinesAndLimits)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteGroupByJobWithLimits(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE lines(job TEXT, qty REAL, amount REAL); CREATE TABLE limits(contract TEXT, lim REAL); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO lines VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kLines; ++i) {
        tDocumentLine line = BenchLine(i);
        std::string job = line.Job.Get();
        sqlite3_bind_text(insert, 1, job.data(), 10, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, line.Quantity);
        sqlite3_bind_double(insert, 3, line.Amount);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_prepare_v2(db, "INSERT INTO limits VALUES(?, ?)", -1, &insert, nullptr);
    for (int order = 0; order < kOrders; ++order) {
        std::string job = Job(order);
        sqlite3_bind_text(insert, 1, job.data(), 10, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, Contract(order).MaterialLimit);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT l.job, SUM(l.qty), SUM(l.amount), m.total FROM lines l LEFT JOIN "
                       "(SELECT contract, SUM(lim) AS total FROM limits GROUP BY contract) m ON m.contract = l.job "
                       "GROUP BY l.job",
                       -1, &query, nullptr);
    for (auto _ : state) {
        double sum = 0;
        while (sqlite3_step(query) == SQLITE_ROW) sum += sqlite3_column_double(query, 2) + sqlite3_column_double(query, 3);
        sqlite3_reset(query);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteGroupByJobWithLimits)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilterThroughTheItemSelection(benchmark::State& state) {
    tRecordingMessages log;
    SetMessageSink(&log);
    for (auto _ : state) {
        FreshLines(state);
        benchmark::DoNotOptimize(FilterSelectedLines(false));
    }
    SetMessageSink(nullptr);
}
BENCHMARK(BM_FilterThroughTheItemSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyOfTheLines(benchmark::State& state) {
    std::string lines = (gRoot / "lines.wrk").string();
    for (auto _ : state) RunToEnd({"/bin/cp", lines, (gRoot / "copy.wrk").string()});
}
BENCHMARK(BM_CopyOfTheLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
