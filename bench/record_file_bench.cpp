// Sequential reading of a large record file: ReadRec against a plain pread loop of the same
// file, 1,000,000 records of 216 bytes.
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

// Both benchmarks walk the same file front to back, one record per iteration, and start over at
// its end. Whichever runs first builds the file through Folder(), and the other reuses it. Items
// and bytes are counted alike, so the two rates compare directly.
constexpr int32_t kRecSize = 216;
constexpr int32_t kRecords = 1000000;

// One temporary data folder with the file, made once for all benchmarks and removed at exit.
struct tBenchFolder {
    std::filesystem::path Root;
    tBenchFolder() {
        Root = MakeBenchFolder();
        std::filesystem::create_directories(Root / "DATA");
        std::ofstream out(Root / "DATA" / "SK03.DTA", std::ios::binary);
        std::vector<char> record(kRecSize);
        for (int32_t i = 0; i < kRecords; ++i) {
            // The first four bytes carry the zero-based index; the vector starts zeroed, so the
            // other 212 bytes stay zero.
            std::memcpy(record.data(), &i, sizeof i);
            out.write(record.data(), kRecSize);
        }
        gUserCode = "01";
        gProtocolOn = false;
    }
    ~tBenchFolder() { std::filesystem::remove_all(Root); }
};

tBenchFolder& Folder() {
    static tBenchFolder folder;
    return folder;
}

void BM_ReadRec(benchmark::State& state) {
    Folder();
    tRecFile f;
    OpenRecFile(f, "=D:\\DATA\\SK03.DTA", "i", kRecSize);
    std::vector<char> buffer(kRecSize);
    for (auto _ : state) {
        // Tested before the read, so the return to record 1 falls inside the timed loop, once per
        // pass over the file.
        if (RecEof(f)) SeekRec(f, 1);
        ReadRec(f, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    CloseRecFile(f);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kRecSize);
}
BENCHMARK(BM_ReadRec);

void BM_PlainPread(benchmark::State& state) {
    int fd = ::open((Folder().Root / "DATA" / "SK03.DTA").c_str(), O_RDONLY);
    std::vector<char> buffer(kRecSize);
    int64_t record = 0;
    for (auto _ : state) {
        // The last valid index is 999,999: its read starts at 999,999 * 216 = 215,999,784 and ends
        // exactly at the file's end. One record further, pread would return 0.
        if (record == kRecords) record = 0;
        if (::pread(fd, buffer.data(), kRecSize, record * kRecSize) != kRecSize) state.SkipWithError("short read");
        ++record;
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kRecSize);
}
BENCHMARK(BM_PlainPread);

}  // namespace

BENCHMARK_MAIN();
