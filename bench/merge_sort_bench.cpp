// The external merge sort (with the client's comparison, and with the inline key order on one
// thread and on workers) against GNU sort (one thread and its own choice of threads) and
// against std::stable_sort in memory, on 2,000,000 and 10,000,000 records of 40 bytes with a
// 10-byte key, file to file. Each record is also a fixed-width text line (39 printable
// characters and a line feed), so GNU sort gets exactly the same bytes and keys. Our sort reads
// its input with ScanRec, as a report feeds it, and writes through a stdio buffer. Every sort
// runs in a process of its own, whose peak memory and processor time are given.
#include "bench_support.h"
#include "framework/merge_sort.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/users.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRecordSize = 40;
constexpr int kKeySize = 10;

using tRecord = std::array<char, kRecordSize>;

// A scratch folder that is also the current folder (where the sort puts its work file) and
// drive D:, with one input file per record count.
struct tBenchFolder {
    tBenchFolder() {
        saved = fs::current_path();
        path = MakeBenchFolder();
        fs::current_path(path);
        gUserCode = "01";
        gProtocolOn = false;
    }
    ~tBenchFolder() {
        fs::current_path(saved);
        fs::remove_all(path);
    }
    fs::path Input(int64_t records) {
        fs::path file = path / ("input" + std::to_string(records) + ".txt");
        if (fs::exists(file)) return file;
        std::mt19937_64 random(20261214);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        // Written record by record, so that this process stays small for the memory figures.
        std::FILE* out = std::fopen(file.c_str(), "wb");
        char record[kRecordSize + 1];
        for (int64_t k = 0; k < records; ++k) {
            for (int i = 0; i < kKeySize; ++i) record[i] = alphabet[random() % 36];
            std::snprintf(record + kKeySize, kRecordSize - kKeySize, "-%028lld", static_cast<long long>(k));
            record[kRecordSize - 1] = '\n';
            std::fwrite(record, kRecordSize, 1, out);
        }
        std::fclose(out);
        return file;
    }
    fs::path GnuOutput(int64_t records) const { return path / ("gnu" + std::to_string(records) + ".txt"); }
    fs::path saved, path;
};

tBenchFolder& Folder() {
    static tBenchFolder folder;
    return folder;
}

bool SameFiles(const fs::path& a, const fs::path& b) {
    std::ifstream one(a, std::ios::binary), two(b, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    while (one && two) {
        one.read(x.data(), static_cast<std::streamsize>(x.size()));
        two.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (one.gcount() != two.gcount() || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(one.gcount())) != 0)
            return false;
    }
    return !one && !two;
}

// What this process holds now: in a started sort, the program and its libraries before the sort.
double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How our sort compares: the client's comparison, or the inline counted-key order with no
// worker thread or with the machine's number of them.
enum tSortMode { kClientLess, kInlineKeyOneThread, kInlineKeyWorkers };

// One sort, the way a report runs it.
int32_t SortFile(const fs::path& input, const fs::path& output, tSortMode mode, int32_t& runs) {
    std::string inputName = "=D:\\" + input.filename().string();
    tSrtRecord sort;
    // The inline order sorts the line behind a length byte that makes its first characters a
    // counted key; the line alone goes out.
    const int32_t lead = mode == kClientLess ? 0 : 1;
    if (mode == kClientLess)
        sort.SortLess = [](const void* a, const void* b) { return std::memcmp(a, b, kKeySize) < 0; };
    else
        sort.SortLess = tCountedKeyLess{0, kKeySize};
    SetSortWorkerThreads(mode == kInlineKeyOneThread ? 0 : -1);
    tRecFile in;
    OpenRecFile(in, inputName, "i", kRecordSize);
    std::FILE* out = std::fopen(output.c_str(), "wb");
    char record[kRecordSize + 1] = {kKeySize};
    sort.SortInput = [&] {
        while (!RecEof(in)) {
            ScanRec(in, record + lead);
            sort.SortPut(record);
        }
    };
    sort.SortOutput = [&] {
        while (!sort.SortDone()) {
            sort.SortGet(record);
            std::fwrite(record + lead, kRecordSize, 1, out);
        }
    };
    int32_t status = sort.RunSort(kRecordSize + lead);
    CloseRecFile(in);
    std::fclose(out);
    runs = sort.Runs();
    return status;
}

// The argument that makes this program run one sort and print its number of runs and the
// memory it held before the sort.
constexpr const char* kSortOneArgument = "--sort-one";

// Each sort runs in a process of its own, started afresh as GNU sort is (this program again,
// told to run one sort), so that its peak memory is its own: a forked child would count the
// pages it inherited from this process.
void RavoroMergeSort(benchmark::State& state) {
    const int64_t records = state.range(0);
    const auto mode = static_cast<tSortMode>(state.range(1));
    fs::path input = Folder().Input(records);
    fs::path output = Folder().path / "ravoro.txt";
    const std::vector<std::string> argv = {"/proc/self/exe", kSortOneArgument, Folder().path.string(), input.string(),
                                           output.string(), std::to_string(mode)};
    long peak = 0;
    double cpu = 0;
    int runs = 0;
    double before = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::FILE* printed = std::tmpfile();
        pid_t child = 0;
        if (!printed || SpawnProgram(argv, child, fileno(printed)) != 0) {
            if (printed) std::fclose(printed);
            state.SkipWithError("the sort could not be started");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        peak = std::max(peak, usage.ru_maxrss);
        cpu += CpuSeconds(usage);
        std::rewind(printed);
        if (std::fscanf(printed, "%d %lf", &runs, &before) != 2) state.SkipWithError("the sort printed nothing");
        std::fclose(printed);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the sort failed");
    }
    // Growth with n: at or below n log n when this stays flat from 2,000,000 to 10,000,000.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_n_log2_n"] = seconds * 1e9 / static_cast<double>(state.iterations()) /
                                        (static_cast<double>(records) * std::log2(static_cast<double>(records)));
    state.counters["runs"] = runs;
    state.counters["peak_rss_MB"] = peak / 1024.0;
    // Of the peak: the program and the libraries it loads (the whole program's, many more than
    // the sort calls), before the sort began.
    state.counters["rss_before_MB"] = before;
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    // The keys are unique in practice, so GNU sort must have given the same bytes.
    state.counters["same_as_gnu"] = SameFiles(output, Folder().GnuOutput(records));
}

// The started sort: drive D: and the current folder are the bench folder, as in the program
// that started it. Prints the runs; the exit status is 0 when the sort succeeded.
int SortOne(char** argv) {
    SetDriveRoot('D', argv[2]);
    gUserCode = "01";
    gProtocolOn = false;
    double before = ResidentMegabytes();
    int32_t runs = 0;
    int32_t status = SortFile(argv[3], argv[4], static_cast<tSortMode>(std::atoi(argv[5])), runs);
    std::printf("%d %.2f\n", runs, before);
    return status == 0 ? 0 : 1;
}

void GnuSort(benchmark::State& state) {
    const int64_t records = state.range(0);
    std::string input = Folder().Input(records).string();
    std::string output = Folder().GnuOutput(records).string();
    std::string tmp = Folder().path.string();
    std::vector<std::string> args = {"sort", "-S", "32M", "-s", "-k1.1,1.10", "-T", tmp, "-o", output, input};
    // Second argument 1: one thread, as our sort runs; 0: GNU sort's own choice of threads.
    if (state.range(1) == 1) args.insert(args.begin() + 1, "--parallel=1");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"LC_ALL=C"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    long childPeak = 0;
    double cpu = 0;
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "sort", nullptr, nullptr, argv.data(), envp.data()) != 0) {
            state.SkipWithError("sort could not be started");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        childPeak = std::max(childPeak, usage.ru_maxrss);
        cpu += CpuSeconds(usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("sort failed");
    }
    state.counters["peak_rss_MB"] = childPeak / 1024.0;
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

void StdStableSort(benchmark::State& state) {
    const int64_t records = state.range(0);
    std::vector<tRecord> data(static_cast<std::size_t>(records)), sorted(data.size());
    std::ifstream(Folder().Input(records), std::ios::binary)
        .read(data.front().data(), static_cast<std::streamsize>(records * kRecordSize));
    for (auto _ : state) {
        state.PauseTiming();
        sorted = data;
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end(), [](const tRecord& a, const tRecord& b) {
            return std::memcmp(a.data(), b.data(), kKeySize) < 0;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
}

}  // namespace

// A spawned child starts with this process's peak memory, and the peak only grows: GNU sort
// goes first while this process is small, then ours (each sort a child of its own), then the
// in-memory sort.
BENCHMARK(GnuSort)->ArgsProduct({{2'000'000, 10'000'000}, {0, 1}})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RavoroMergeSort)
    ->ArgsProduct({{2'000'000, 10'000'000}, {kClientLess, kInlineKeyOneThread, kInlineKeyWorkers}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(StdStableSort)->Arg(2'000'000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], kSortOneArgument) == 0) return SortOne(argv);
    return RunBenchmarks(argc, argv, [] { Folder(); });
}
