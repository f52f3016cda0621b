// ReadCsvLine over 100 MB of ten-field lines against `LC_ALL=C cut -d';' -f3` on the same file.
#include "bench_support.h"
#include "runtime/text_files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A lower limit: writing stops after the line that reaches it, so Size may exceed it by part of a
// line.
constexpr int64_t kFileBytes = 100'000'000;

struct tCsvFile {
    std::filesystem::path Root, File;
    int64_t Size = 0;
    tCsvFile() {
        Root = MakeBenchFolder();
        File = Root / "IMPORT.CSV";
        std::ofstream out(File, std::ios::binary);
        for (int line = 0; Size < kFileBytes; ++line) {
            std::string text = std::to_string(line) + ";\"Šroub M" + std::to_string(line % 97) +
                               "\";ks;12,50;0;21;A;" + std::to_string(line % 1000) + ";;poznámka k položce\r\n";
            out << text;
            Size += static_cast<int64_t>(text.size());
        }
    }
    ~tCsvFile() { std::filesystem::remove_all(Root); }
};

// Built on the first call and removed at program exit.
tCsvFile& Csv() {
    static tCsvFile file;
    return file;
}

void BM_ReadCsvLine(benchmark::State& state) {
    for (auto _ : state) {
        tFormSoub f;
        // The path does not come from Csv(), so the file must exist already; main's setup call
        // sees to that.
        OpenCsv(f, "D:\\IMPORT.CSV");
        int64_t lines = 0;
        while (!f.Eof) {
            ReadCsvLine(f);
            benchmark::DoNotOptimize(f.Fields[3].data());
            ++lines;
        }
        CloseCsv(f);
        // Overwritten on each pass, so it shows the lines of one pass, not their total.
        state.counters["lines"] = static_cast<double>(lines);
    }
    state.SetBytesProcessed(state.iterations() * Csv().Size);
}

void BM_CutField3(benchmark::State& state) {
    // The child process inherits this, so cut works in the C locale.
    setenv("LC_ALL", "C", 1);
    for (auto _ : state)
        if (!RunToEnd({"cut", "-d;", "-f3", Csv().File.string()})) state.SkipWithError("cut failed");
    state.SetBytesProcessed(state.iterations() * Csv().Size);
}

}  // namespace

// Wall time is used because the work of cut happens in a child process, outside this process's own
// CPU time.
BENCHMARK(BM_CutField3)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCsvLine)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, [] { Csv(); }); }
