// ConvertDataFile of 1,000,000 records of 216 bytes against `cp` of the same file. The layout
// change is a usual one: the code widened, a price and a count retyped, a field added; the rest
// is carried over as it stands.
#include "bench_support.h"
#include "runtime/codecs.h"
#include "runtime/layout_conversion.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kRecordBytes = 216;
constexpr int kReals = 27;

struct tConversionFolder {
    std::filesystem::path Root;
    tConversionFolder() {
        Root = MakeBenchFolder();
        // KOD S9, NAZEV S40, 27 reals, a word and a byte: 216 bytes.
        std::string old = "KOD: S9; \"\" \"X\"\nNAZEV: S40; \"\" \"X\"\n", converted = "KOD: S12; \"\" \"X\"\nNAZEV: S40; \"\" \"X\"\n";
        for (int i = 0; i < kReals; ++i) {
            old += "R" + std::to_string(i) + ": R \"\" \"\"\n";
            converted += "R" + std::to_string(i) + (i == 0 ? ": D" : ": R") + " \"\" \"\"\n";
        }
        old += "POCET: W \"\" \"\"\nSTAV: B \"\" \"\"\n";
        converted += "POCET: I \"\" \"\"\nSTAV: B \"\" \"\"\nNOVE: S20; \"\" \"L\"\n";
        std::ofstream(Root / "old.pol") << old;
        std::ofstream(Root / "new.pol") << converted;
        std::ofstream out(Root / "SK03.DTA", std::ios::binary);
        std::string record(kRecordBytes, '\0');
        for (int n = 0; n < kRecords; ++n) {
            std::string code = std::to_string(100000000 + n).substr(0, 9);
            record[0] = 9;
            record.replace(1, 9, code);
            record[10] = 40;
            record.replace(11, 40, std::string(40, 'N'));
            for (int i = 0; i < kReals; ++i) {
                Real6 value(n * 0.25 + i);
                std::memcpy(record.data() + 51 + 6 * i, &value, sizeof value);
            }
            out.write(record.data(), kRecordBytes);
        }
    }
    ~tConversionFolder() { std::filesystem::remove_all(Root); }
};

tConversionFolder& Folder() {
    static tConversionFolder folder;
    return folder;
}

void BM_ConvertDataFile(benchmark::State& state) {
    for (auto _ : state) {
        if (!ConvertDataFile("D:\\SK03.DTA", "D:\\SK03.NEW", "D:\\old.pol", "D:\\new.pol"))
            state.SkipWithError("the file was not converted");
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kRecordBytes);
}

// Argument 1: the copy is synced to the disk, as the conversion syncs its new file before it
// takes the old one's place.
void BM_Cp(benchmark::State& state) {
    std::string from = (Folder().Root / "SK03.DTA").string(), to = (Folder().Root / "SK03.CP").string();
    for (auto _ : state) {
        if (!RunToEnd({"cp", from, to})) state.SkipWithError("cp failed");
        if (state.range(0) == 1 && !RunToEnd({"sync", to})) state.SkipWithError("sync failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kRecordBytes);
}

}  // namespace

BENCHMARK(BM_Cp)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertDataFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, [] { Folder(); }); }
