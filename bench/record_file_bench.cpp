// Reading a large record file, 1,000,000 records of 216 bytes, side by side: a whole scan with
// ScanRec, with ReadRec and with `cat file > /dev/null`; single records at random places with
// ReadRec and with a plain pread. The bytes per second of each pair are the figures to compare.
#include "bench_support.h"
#include "runtime/folders.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/users.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kRecSize = 216;
constexpr int32_t kRecords = 1000000;
constexpr int64_t kFileBytes = int64_t{kRecSize} * kRecords;

// One temporary data folder with the file, made once for all benchmarks and removed at exit.
struct tBenchFolder {
    std::filesystem::path Root;
    tBenchFolder() {
        Root = MakeBenchFolder();
        std::filesystem::create_directories(Root / "DATA");
        std::ofstream out(File(), std::ios::binary);
        std::vector<char> record(kRecSize);
        for (int32_t i = 0; i < kRecords; ++i) {
            std::memcpy(record.data(), &i, sizeof i);
            out.write(record.data(), kRecSize);
        }
        gUserCode = "01";
        gProtocolOn = false;
    }
    ~tBenchFolder() { std::filesystem::remove_all(Root); }
    std::filesystem::path File() const { return Root / "DATA" / "SK03.DTA"; }
};

tBenchFolder& Folder() {
    static tBenchFolder folder;
    return folder;
}

const char* kProgramName = "=D:\\DATA\\SK03.DTA";

// The whole file, record by record, through read.
template <void (*Read)(tRecFile&, void*)>
void BM_WholeFile(benchmark::State& state) {
    Folder();
    std::vector<char> buffer(kRecSize);
    for (auto _ : state) {
        tRecFile f;
        OpenRecFile(f, kProgramName, "i", kRecSize);
        while (!RecEof(f)) {
            Read(f, buffer.data());
            benchmark::DoNotOptimize(buffer.data());
        }
        CloseRecFile(f);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_WholeFile<ScanRec>)->Name("Scan/ScanRec")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeFile<ReadRec>)->Name("Scan/ReadRec")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cat(benchmark::State& state) {
    std::string file = Folder().File().string();
    for (auto _ : state)
        if (!RunToEnd({"cat", file})) state.SkipWithError("cat failed");
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Cat)->Name("Scan/cat")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pseudo-random record numbers for both random readers.
int32_t NextRecord(uint64_t& seed) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int32_t>((seed >> 33) % kRecords) + 1;
}

void BM_RandomReadRec(benchmark::State& state) {
    Folder();
    tRecFile f;
    OpenRecFile(f, kProgramName, "i", kRecSize);
    std::vector<char> buffer(kRecSize);
    uint64_t seed = 1;
    for (auto _ : state) {
        SeekRec(f, NextRecord(seed));
        ReadRec(f, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    CloseRecFile(f);
    state.SetBytesProcessed(state.iterations() * kRecSize);
}
BENCHMARK(BM_RandomReadRec)->Name("Random/ReadRec");

void BM_RandomPread(benchmark::State& state) {
    int fd = ::open(Folder().File().c_str(), O_RDONLY);
    std::vector<char> buffer(kRecSize);
    uint64_t seed = 1;
    for (auto _ : state) {
        int64_t record = NextRecord(seed);
        if (::pread(fd, buffer.data(), kRecSize, (record - 1) * kRecSize) != kRecSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * kRecSize);
}
BENCHMARK(BM_RandomPread)->Name("Random/pread");

}  // namespace

BENCHMARK_MAIN();
