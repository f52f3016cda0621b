// The production requests at 200,000: the register's close sort beside LC_ALL=C sort of the
// 35-character request keys as fixed-width lines, and the produced marks of one plan of 200
// requests beside one sequential read of skpnv.dta. Also the file's growth a year.
#include "bench_support.h"
#include "platform/messages.h"
#include "production/request_marks.h"
#include "production/request_records.h"
#include "production/request_register.h"
#include "runtime/master_job.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRequests = 200'000;
constexpr int kPlanRequests = 200;
// A busy installation: 80 requests a working day, never purged.
constexpr int kRequestsAYear = 80 * 250;

fs::path gRoot;
tRecordingMessages gMessages;
// Whole images of the request file, built once in Prepare and written out again before each pass,
// because the measured calls change the file on disk.
std::string gShuffled, gMarkable;

// The fields depend only on n and the plan, so each run gets the same data.
tProductionRequest RequestOf(int n, const std::string& plan) {
    tProductionRequest r;
    r.Received.Set("250102");
    // Days stay within 1 to 28 and so exist in every month: n = 13 gives month 02 and day 14,
    // hence 250214.
    r.Delivery.Set("25" + PaddedDigits(1 + n % 12, 2) + PaddedDigits(1 + n % 28, 2));
    r.Warehouse.Set("00001");
    r.Product.Set(PaddedDigits(n % 5000, 9));
    r.Quantity = 1.0 + n % 7;
    r.Unit.Set("ks  ");
    r.ProductName.Set("Vyrobek            ");
    r.CostCentre.Set("00700");
    r.CustomerName.Set(std::string(30, ' '));
    r.Order.Set("     " + PaddedDigits(n % 100'000, 5));
    r.Note.Set(std::string(30, ' '));
    r.Plan.Set(plan);
    r.Indicator.Set("  P");
    // Copied from Delivery, which therefore has to be set first.
    r.IntoProduction.Set(r.Delivery.Get());
    r.Produced.Set("      ");
    return r;
}

// Needs gRoot to be set already, as the keys file goes there.
void Prepare() {
    std::vector<int> order(kRequests);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    std::string keys;
    for (int n : order) {
        tProductionRequest r = RequestOf(n, "730500");
        gShuffled.append(reinterpret_cast<const char*>(&r), sizeof r);
        // The keys are collected in the same shuffled order as the records, so both sorts start
        // from the same disorder.
        keys += RequestKey(r) + "\n";
    }
    std::ofstream(gRoot / "keys.txt", std::ios::binary) << keys;
    // The plan's 200 requests spread over the file.
    for (int n = 0; n < kRequests; ++n) {
        // 200,000 / 200 = 1,000, so requests 0, 1000, 2000 up to 199,000 belong to plan 730600,
        // which is 200 in all.
        tProductionRequest r = RequestOf(n, n % (kRequests / kPlanRequests) == 0 ? "730600" : "730500");
        gMarkable.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
}

// The temporary stream truncates the old file and closes at the end of the statement, so the next
// step finds complete contents.
void WriteRequests(const std::string& bytes) { std::ofstream(gRoot / "DATA" / kRequestFile, std::ios::binary) << bytes; }

// Reads the request file in blocks of 1 MiB until read returns 0 or an error. The file has just
// been written, so this normally measures reading from the page cache rather than from the disk.
double SequentialReadSeconds() {
    std::vector<char> block(1 << 20);
    int64_t sum = 0;
    std::string path = (gRoot / "DATA" / kRequestFile).string();
    double seconds = Seconds([&] {
        int fd = open(path.c_str(), O_RDONLY);
        for (ssize_t got; (got = read(fd, block.data(), block.size())) > 0;) sum += block[0];
        close(fd);
    });
    benchmark::DoNotOptimize(sum);
    return seconds;
}

void BM_SortRequests(benchmark::State& state) {
    double sortSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteRequests(gShuffled);
        SetJobParamIn(DataPath(""), kRequestCountKey, "   1");
        // Timed by its own clock while the benchmark's is paused. The output goes to a separate
        // file, which leaves keys.txt shuffled for the next pass.
        sortSeconds = Seconds([] {
            RunToEnd({"/usr/bin/env", "LC_ALL=C", "/usr/bin/sort", "-o", (gRoot / "sorted.txt").string(),
                      (gRoot / "keys.txt").string()});
        });
        // Opening and closing the register fall in the paused stretches, so only SortRequests is
        // counted.
        fPNV().OpenRequestRegister();
        state.ResumeTiming();
        fPNV().SortRequests();
        state.PauseTiming();
        fPNV().CloseList();
        // The clock has to run again before the body ends, because the next pass begins by pausing
        // it.
        state.ResumeTiming();
    }
    state.counters["sort_c_seconds"] = sortSeconds;
}
BENCHMARK(BM_SortRequests)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MarkRequestsProduced(benchmark::State& state) {
    // The same plan number that Prepare gives to every 1,000th request; the two must be changed
    // together.
    SetJobParamIn(DataPath(""), "PLNORM", "730600");
    double readSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteRequests(gMarkable);
        readSeconds = SequentialReadSeconds();
        state.ResumeTiming();
        MarkRequestsProduced("250115");
    }
    state.counters["read_seconds"] = readSeconds;
    state.counters["file_mb"] = static_cast<double>(gMarkable.size()) / 1e6;
    // 20,000 requests a year against the 200,000 in the file, so this comes out at a tenth of
    // file_mb.
    state.counters["growth_mb_a_year"] = static_cast<double>(kRequestsAYear) * sizeof(tProductionRequest) / 1e6;
}
BENCHMARK(BM_MarkRequestsProduced)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        // The folder comes first, since Prepare writes into it.
        gRoot = MakeBenchDataFolder();
        SetMessageSink(&gMessages);
        Prepare();
    });
}
