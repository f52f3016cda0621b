// SortNorms over 100,000 norms with 2,000,000 rows (a tail of 10 % of the headers appended
// unsorted, 5 % of the rows garbage blocks) and AppendAndSortPlans of 50,000 new plan rows into
// 400,000 stored ones, each beside cp of the same files followed by sync. Every sort runs in a
// child process of its own, so that its peak resident memory is its own.
#include "bench_support.h"
#include "platform/messages.h"
#include "production/norm_records.h"
#include "production/pair_sort.h"
#include "production/plan_records.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"

#include <sys/resource.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kNorms = 100'000;
// Norms at the end of the header file that stay in shuffled order: 100,000 / 10 = 10,000, which
// leaves 90,000 sorted ones before them.
constexpr int kNormTail = kNorms / 10;
constexpr int kRowsPerNorm = 19;
// 90,000 / 18 = 5,000 blocks of 20 make 100,000 garbage rows; with 100,000 * 19 = 1,900,000 real
// ones the row file holds 2,000,000, so 5 % is garbage. Changing one of these constants shifts
// that share.
constexpr int kGarbageEvery = 18;  // a garbage block of 20 rows before every 18th sorted norm
constexpr int kStoredPlans = 20'000;
constexpr int kNewPlans = 2'500;
constexpr int kRowsPerPlan = 20;

fs::path gRoot;
tRecordingMessages gMessages;

tNormRow NormRow(int n) {
    tNormRow row;
    row.RowType.Set(" ");
    row.Warehouse.Set("00001");
    row.ItemNo.Set(PaddedDigits(n % 1'000'000, 9));
    row.Quantity = 1.5;
    return row;
}

// Builds the same unsorted pair of files on every call, since the generator starts from a fixed
// seed. Both streams close on return, so the files are complete before Measure copies them.
void WriteNorms() {
    std::vector<int> products(kNorms);
    std::iota(products.begin(), products.end(), 1);
    std::shuffle(products.begin(), products.end(), std::mt19937(7));
    // Only the front is put back in order; the last kNormTail products keep their shuffled places
    // and so have to be merged in by the sort.
    std::sort(products.begin(), products.end() - kNormTail);
    std::ofstream headers(gRoot / "DATA" / kNormHeaderFile, std::ios::binary);
    std::ofstream rows(gRoot / "DATA" / kNormRowFile, std::ios::binary);
    int32_t written = 0;
    for (int k = 0; k < kNorms; ++k) {
        // Garbage rows advance the row counter too, but no header points at them. They come only
        // before norms of the sorted part.
        if (k < kNorms - kNormTail && k % kGarbageEvery == 0)
            for (int r = 0; r < 20; ++r, ++written) Put(rows, NormRow(r));
        tNormHeader header;
        header.Warehouse.Set("00001");
        header.Product.Set(PaddedDigits(products[static_cast<std::size_t>(k)], 9));
        header.Name.Set("Norma");
        header.Unit.Set("ks");
        header.Nomenclature.Set("84213900");
        header.ProductType.Set("V");
        header.RowCount = kRowsPerNorm;
        // A row index counted from 0 over the whole file, taken before the norm's own rows are
        // written. Norm 0 starts at 20, after the first garbage block, norm 1 at 39, and norm 18
        // at 20 + 18 * 19 + 20 = 382.
        header.FirstRow = written;
        Put(headers, header);
        for (int r = 0; r < kRowsPerNorm; ++r, ++written) Put(rows, NormRow(k + r));
    }
    SetJobParamIn(DataPath(""), "RM01H", std::string("10000"));
    SetJobParamIn(DataPath(""), "RM20", "A");
}

tPlanRow PlanRow(int n) {
    tPlanRow row;
    row.Warehouse.Set("00001");
    row.Product.Set(PaddedDigits(n % 100'000, 9));
    row.Quantity = 10.0;
    row.CostCentre.Set("00000");
    row.Job.Set("ZAK0000001");
    return row;
}

// count plans numbered from first on, each with its rows, addressed from base on.
void WritePlans(const fs::path& headerFile, const fs::path& rowFile, int first, int count, int32_t base) {
    std::ofstream headers(headerFile, std::ios::binary);
    std::ofstream rows(rowFile, std::ios::binary);
    for (int k = 0; k < count; ++k) {
        tPlanHeader header;
        header.PlanNo.Set(std::to_string(first + k));
        header.Name.Set("Plan");
        header.RowCount = kRowsPerPlan;
        // The base shifts only the address, not the place in this file. The first new plan gets
        // 20,000 * 20 = 400,000 although its rows open plra.wrk, so the address fits once they
        // follow the stored rows.
        header.FirstRow = base + k * kRowsPerPlan;
        Put(headers, header);
        for (int r = 0; r < kRowsPerPlan; ++r) Put(rows, PlanRow(k + r));
    }
}

// The stored plans 100000 .. 119999; new plans 110000 .. 112499 replace 110000 .. 114999.
void WritePlanFiles() {
    WritePlans(gRoot / "DATA" / kPlanHeaderFile, gRoot / "DATA" / kPlanRowFile, 100'000, kStoredPlans, 0);
    WritePlans(gRoot / "plhl.wrk", gRoot / "plra.wrk", 110'000, kNewPlans, kStoredPlans * kRowsPerPlan);
    SetJobParam("PLOD", "110000");
    SetJobParam("PLDO", "114999");
    SetJobParamIn(DataPath(""), "PL20", "A");
}

// Times cp of the files into one folder and then sync of the copies. The folder is made outside
// the timed part, and since it is flat, the file names must differ from each other.
double CpSyncSeconds(const std::vector<fs::path>& files) {
    fs::create_directories(gRoot / "cp");
    std::vector<std::string> cp = {"/bin/cp"}, sync = {"/bin/sync"};
    for (const fs::path& file : files) {
        cp.push_back(file.string());
        sync.push_back((gRoot / "cp" / file.filename()).string());
    }
    cp.push_back((gRoot / "cp").string());
    // sync starts only when cp has reported success.
    return Seconds([&] { RunToEnd(cp) && RunToEnd(sync); });
}

// Each pass writes fresh input, copies it while still unsorted, and then times the sort in a
// child. Both callbacks are plain function pointers, so a lambda passed here cannot capture and
// has to reach its data through globals such as gRoot.
void Measure(benchmark::State& state, void (*prepare)(), void (*sort)(), const std::vector<fs::path>& files) {
    double peakMb = 0, cpSync = 0;
    for (auto _ : state) {
        prepare();
        cpSync = CpSyncSeconds(files);
        double seconds = ChildSeconds(sort, peakMb);
        // A negative time is how a failed child shows itself.
        if (seconds < 0) state.SkipWithError("the sort failed");
        state.SetIterationTime(seconds);
        // Set anew in each pass, so the ratio reported is that of the last one: a sort of 3 s
        // beside a copy of 2 s gives 1.5.
        state.counters["to_cp_sync"] = seconds / cpSync;
    }
    state.counters["cp_sync_seconds"] = cpSync;
    state.counters["peak_rss_mb"] = peakMb;
}

void BM_SortNorms(benchmark::State& state) {
    Measure(state, WriteNorms, [] {
        // Taken inside the child and held until the sort returns, so the cost of locking is part
        // of the measured time.
        tFileLock lock(DataPath("RMxxx.DTA"), "W");
        SortNorms();
    }, {gRoot / "DATA" / kNormHeaderFile, gRoot / "DATA" / kNormRowFile});
}
// With manual time only the value given to SetIterationTime counts; writing the files and the cp
// run stay out of the result.
BENCHMARK(BM_SortNorms)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_AppendAndSortPlans(benchmark::State& state) {
    Measure(state, WritePlanFiles, [] {
        tFileLock lock(DataPath("RMxxx.DTA"), "W");
        AppendAndSortPlans();
    }, {gRoot / "DATA" / kPlanHeaderFile, gRoot / "DATA" / kPlanRowFile, gRoot / "plhl.wrk", gRoot / "plra.wrk"});
}
BENCHMARK(BM_AppendAndSortPlans)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        gRoot = MakeBenchDataFolder();
        SetMessageSink(&gMessages);
    });
}
