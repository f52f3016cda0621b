// The external merge sort against GNU sort and against std::stable_sort in memory, on 2,000,000
// records of 40 bytes with a 10-byte key. Each record is also a fixed-width text line (39
// printable characters and a line feed), so GNU sort gets exactly the same bytes and keys.
#include "bench_support.h"
#include "framework/merge_sort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 2'000'000;
constexpr int kRecordSize = 40;
constexpr int kKeySize = 10;

using tRecord = std::array<char, kRecordSize>;

// A scratch folder that is also the current folder, where the sort puts its work file.
struct tBenchFolder {
    tBenchFolder() {
        saved = fs::current_path();
        path = fs::temp_directory_path() / ("ravoro_sort_bench_" + std::to_string(getpid()));
        fs::create_directories(path);
        fs::current_path(path);
        std::mt19937_64 random(20261214);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        // Written record by record, so that this process stays small for the memory figures.
        std::FILE* out = std::fopen(input().c_str(), "wb");
        char record[kRecordSize + 1];
        for (int k = 0; k < kRecords; ++k) {
            for (int i = 0; i < kKeySize; ++i) record[i] = alphabet[random() % 36];
            std::snprintf(record + kKeySize, kRecordSize - kKeySize, "-%028d", k);
            record[kRecordSize - 1] = '\n';
            std::fwrite(record, kRecordSize, 1, out);
        }
        std::fclose(out);
    }
    ~tBenchFolder() {
        fs::current_path(saved);
        fs::remove_all(path);
    }
    fs::path input() const { return path / "input.txt"; }
    fs::path saved, path;
};

tBenchFolder& Folder() {
    static tBenchFolder folder;
    return folder;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reads the input file into the sort and writes the sorted records to the output file, both
// through stdio buffers, as a report procedure would.
void RavoroMergeSort(benchmark::State& state) {
    fs::path input = Folder().input();
    fs::path output = Folder().path / "ravoro.txt";
    tSrtRecord sort;
    sort.SortLess = [](const void* a, const void* b) { return std::memcmp(a, b, kKeySize) < 0; };
    long before = PeakKilobytes();
    for (auto _ : state) {
        std::FILE* in = std::fopen(input.c_str(), "rb");
        std::FILE* out = std::fopen(output.c_str(), "wb");
        char record[kRecordSize];
        sort.SortInput = [&] {
            while (std::fread(record, kRecordSize, 1, in) == 1) sort.SortPut(record);
        };
        sort.SortOutput = [&] {
            while (!sort.SortDone()) {
                sort.SortGet(record);
                std::fwrite(record, kRecordSize, 1, out);
            }
        };
        int32_t status = sort.RunSort(kRecordSize);
        std::fclose(in);
        std::fclose(out);
        if (status != 0) state.SkipWithError("the sort failed");
    }
    state.counters["runs"] = sort.Runs();
    state.counters["peak_rss_MB"] = PeakKilobytes() / 1024.0;
    state.counters["rss_before_MB"] = before / 1024.0;
    // The keys are unique in practice, so GNU sort must have given the same bytes.
    state.counters["same_as_gnu"] = ReadAll(output) == ReadAll(Folder().path / "gnu.txt");
}

void GnuSort(benchmark::State& state) {
    std::string input = Folder().input().string();
    std::string output = (Folder().path / "gnu.txt").string();
    std::string tmp = Folder().path.string();
    std::vector<std::string> args = {"sort", "-S", "32M", "-s", "-k1.1,1.10", "-T", tmp, "-o", output, input};
    // Argument 1: one thread, as our sort runs; 0: GNU sort's own choice of threads.
    if (state.range(0) == 1) args.insert(args.begin() + 1, "--parallel=1");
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
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("sort failed");
    }
    state.counters["peak_rss_MB"] = childPeak / 1024.0;
}

void StdStableSort(benchmark::State& state) {
    std::string data = ReadAll(Folder().input());
    std::vector<tRecord> records(kRecords);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(records.data(), data.data(), data.size());
        state.ResumeTiming();
        std::stable_sort(records.begin(), records.end(), [](const tRecord& a, const tRecord& b) {
            return std::memcmp(a.data(), b.data(), kKeySize) < 0;
        });
        benchmark::DoNotOptimize(records.data());
    }
}

}  // namespace

// A spawned child starts with this process's peak memory, and the peak only grows: GNU sort
// goes first while this process is small, then ours, then the in-memory sort.
BENCHMARK(GnuSort)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RavoroMergeSort)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StdStableSort)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, [] { Folder(); }); }
