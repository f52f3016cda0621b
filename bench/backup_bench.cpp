// A copy of a data folder of 2 GB in 3,000 files (one of 1 GB) into a copy folder, and its
// restore, against `cp -a` of the same folder on the same file system, plain and followed by a
// `sync` (the copy and the restore are synced); a packed copy against a plain `arj a` of the same
// files, and against `arj a`, `arj t` and a `sync` (the packed copy is verified and synced).
#include "bench_support.h"

#include "backup/archiver.h"
#include "backup/copy_folders.h"
#include "backup/copy_set.h"
#include "backup/restore.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 3000;
constexpr int64_t kLargeFile = int64_t{1} << 30;
constexpr int64_t kSmallFile = ((int64_t{2} << 30) - kLargeFile) / (kFiles - 1);

struct tBenchData {
    fs::path Root;
    std::vector<tCopyEntry> Entries;
    tBenchData() {
        Root = MakeBenchDataFolder();
        SetDriveRoot('C', Root.string());
        std::string block(1 << 20, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 7919) >> 5);
        for (int i = 0; i < kFiles; ++i) {
            int64_t size = i == 0 ? kLargeFile : kSmallFile;
            std::ofstream out(Root / "DATA" / ("f" + std::to_string(i) + ".dta"), std::ios::binary);
            for (int64_t written = 0; written < size; written += static_cast<int64_t>(block.size()))
                out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(size - written, block.size())));
        }
        std::ofstream(Root / "DATA" / "master.job", std::ios::binary) << std::string(3600, '\0');
        std::vector<std::string> dropped;
        Entries = MeasureCopySet(*CopySetNames("ORVENA"), dropped);
    }
};

tBenchData& Bench() {
    static tBenchData data;
    return data;
}

const std::string kRoot = "C:\\qz3\\ORVENA\\";

// The copy root exists before a copy: the engine makes it before it takes its turn.
void MakeCopyRoot() { MakeDirPath(kRoot + "CISLO.TXT"); }

void BM_CopyToFolder(benchmark::State& state) {
    MakeCopyRoot();
    for (auto _ : state) {
        tFolderCopyResult result = CopyToFolder(kRoot, "ORVENA", Bench().Entries, state.range(0) != 0);
        if (!result.Made) {
            state.SkipWithError("no copy");
            break;
        }
        state.PauseTiming();
        fs::remove_all(Bench().Root / "qz3");
        MakeCopyRoot();
        state.ResumeTiming();
    }
}

// cp -a of the data folder, followed by a sync when synced.
void BM_CpA(benchmark::State& state) {
    bool synced = state.range(0) != 0;
    for (auto _ : state) {
        if (!RunToEnd({"cp", "-a", (Bench().Root / "DATA").string(), (Bench().Root / "cp").string()}) ||
            (synced && !RunToEnd({"sync"}))) {
            state.SkipWithError("cp failed");
            break;
        }
        state.PauseTiming();
        fs::remove_all(Bench().Root / "cp");
        state.ResumeTiming();
    }
}

// arj a of the data folder; verified (arj t) and synced when asked.
void BM_ArjA(benchmark::State& state) {
    bool verified = state.range(0) != 0;
    std::string archive = (Bench().Root / "plain.arj").string();
    for (auto _ : state) {
        if (!RunToEnd({"arj", "a", "-e", "-y", archive, (Bench().Root / "DATA").string() + "/*"}) ||
            (verified && (!RunToEnd({"arj", "t", "-y", archive}) || !RunToEnd({"sync"})))) {
            state.SkipWithError("arj failed");
            break;
        }
        state.PauseTiming();
        fs::remove(archive);
        state.ResumeTiming();
    }
}

void BM_Restore(benchmark::State& state) {
    MakeCopyRoot();
    CopyToFolder(kRoot, "ORVENA", Bench().Entries, false);
    for (auto _ : state) {
        tRestorePlan plan;
        if (!VerifyCopyFolder((Bench().Root / "qz3" / "ORVENA" / "kopie.001").string(), "ORVENA", plan) ||
            !RestoreVerifiedCopy(plan)) {
            state.SkipWithError("no restore");
            break;
        }
        state.PauseTiming();
        for (const auto& entry : fs::directory_iterator(Bench().Root))
            if (entry.path().filename().string().rfind("pred_obnovou.", 0) == 0) fs::remove_all(entry.path());
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_CpA)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToFolder)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Restore)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArjA)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToFolder)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, [] { Bench(); }); }
