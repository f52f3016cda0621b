// "All in one" of the service toolbox over 100,000 items and 1,000,000 rows in 100,000
// documents: the guard (question, locks, backup of sk03.dta) and the three steps, beside cp of
// sk03.dta, sk01h.dta and sk01r.dta on the same file system, and the peak memory of the run in a
// child process of its own. Then each step alone.
#include "bench_support.h"
#include "document_bench_records.h"

#include "backup/toolbox/stock_rebuild.h"
#include "backup/toolbox/toolbox_kit.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/messages.h"
#include "reports/report_files.h"
#include "runtime/master_job.h"
#include "stock/stock_item.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 100000, kHeaders = 100000, kRowsPerHeader = 10;

tStockItem BenchItem(int n, double quantity, double price) {
    tStockItem item;
    item.Warehouse.Set("00001");
    item.ItemNo.Set(BenchItemNumber(n));
    item.Name1.Set("Polozka " + std::to_string(n));
    item.Quantity = quantity;
    item.Price = price;
    item.Value = quantity * price;
    return item;
}

// Receipts, issues and a revaluation now and then; every seventh issue row at another price, so
// the report has lines to print.
void WriteDocuments(const fs::path& data) {
    std::string headers, rows;
    int32_t first = 0;
    for (int h = 1; h <= kHeaders; ++h) {
        const char* kind = h % 50 == 0 ? "300" : h % 2 == 0 ? "200" : "100";
        auto seq = static_cast<uint16_t>(h);
        AppendRecord(headers, BenchHeader(h, kind, first, kRowsPerHeader, seq));
        for (int j = 0; j < kRowsPerHeader; ++j) {
            tDocRow row = BenchRow(seq, kind, (h * 7 + j * 13) % kItems + 1);
            if (kind[0] == '2' && (h + j) % 7 == 0) row.Price = 2.5;
            AppendRecord(rows, row);
        }
        first += kRowsPerHeader;
    }
    WriteBenchFile(data / "sk01h.dta", headers);
    WriteBenchFile(data / "sk01r.dta", rows);
}

struct tBenchData {
    fs::path Root;
    tRecordingMessages Answers;
    tBenchData() {
        Root = MakeBenchDataFolder();
        fs::path data = Root / "DATA";
        std::string items, archive;
        for (int n = 1; n <= kItems; ++n) {
            AppendRecord(items, BenchItem(n, 77, 3));
            AppendRecord(archive, BenchItem(n, 100, 2));
        }
        WriteBenchFile(data / "sk03.dta", items);
        WriteBenchFile(data / "SKN3.004", archive);
        tWarehouseState state = NewWarehouseState();
        state.ClosingNo.Set("005");
        std::string stateBytes;
        AppendRecord(stateBytes, state);
        WriteBenchFile(data / "sk02.dta", stateBytes);
        WriteBenchFile(data / "master.job", std::string(kJobTableBytes, '\0'));
        WriteDocuments(data);
        gCurrentClosingNo = gSelectedClosingNo = "005";
        InstallReportFiles();
        Answers.DefaultAnswer = true;
        SetMessageSink(&Answers);
    }
    // The item file as the preparation left it, for each run to start from.
    void FreshItems() { fs::copy_file(Root / "DATA" / "SKN3.004", Root / "DATA" / "sk03.dta", fs::copy_options::overwrite_existing); }
};

tBenchData& Bench() {
    static tBenchData data;
    return data;
}

void AllInOne() {
    tToolboxGuard guard;
    if (!guard.BeginBackingUpBehind("All in one", {"sk03.dta"})) std::abort();
    RebuildStock({true, "SKN3.004", true, false}, &guard);
}

// The least any copy of the run's files takes: cp of the three files it reads, and the floor of
// its design besides, cp with a second copy of sk03.dta (the backup) and both copies of sk03.dta
// synced, as the run must leave the backup and the new items on the disk. The best of five, as
// one cp varies severalfold with what else the machine does.
double CopySeconds(const fs::path& data, const fs::path& to, bool synced) {
    std::vector<std::string> cp = {"/bin/cp"};
    for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"}) cp.push_back((data / name).string());
    cp.push_back(to.string());
    std::string items = (to / "sk03.dta").string(), backup = (to / "backup.dta").string();
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        fs::remove_all(to);
        fs::create_directories(to);
        ::sync();
        double seconds = Seconds([&] {
            RunToEnd(cp);
            if (!synced) return;
            RunToEnd({"/bin/cp", (data / "sk03.dta").string(), backup});
            RunToEnd({"/bin/sync", items, backup});
        });
        if (run == 0 || seconds < best) best = seconds;
    }
    return best;
}

void BM_AllInOne(benchmark::State& state) {
    tBenchData& bench = Bench();
    double runSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.FreshItems();
        ::sync();  // the copy's writes are not the run's
        state.ResumeTiming();
        runSeconds += Seconds(AllInOne);
    }
    runSeconds /= static_cast<double>(state.iterations());
    fs::path data = bench.Root / "DATA";
    double cpSeconds = CopySeconds(data, bench.Root / "cp", false);
    double cpSyncSeconds = CopySeconds(data, bench.Root / "cp", true);
    state.counters["cp_seconds"] = cpSeconds;
    state.counters["cp_sync_seconds"] = cpSyncSeconds;
    state.counters["x_cp"] = runSeconds / cpSeconds;
    state.counters["x_cp_sync"] = runSeconds / cpSyncSeconds;
    double peakMb = 0;
    bench.FreshItems();
    ChildSeconds(AllInOne, peakMb);
    state.counters["peak_mb"] = peakMb;
}
BENCHMARK(BM_AllInOne)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each step alone, with the item file read and written around it: 0 zeroing, 1 the opening
// balances, 2 the documents posted again, 3 the guard alone (question, locks, backup).
void BM_Step(benchmark::State& state) {
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: RebuildStock({true, "", false, false}); break;
        case 1: RebuildStock({false, "SKN3.004", false, false}); break;
        case 2: RebuildStock({false, "", true, false}); break;
        default: {
            tToolboxGuard guard;
            guard.Begin("All in one", {"sk03.dta"});
        }
        }
    }
}
BENCHMARK(BM_Step)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, [] { Bench(); }); }
