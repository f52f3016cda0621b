// Lock and unlock pairs through the share table FOT.tab and through the lock server on loopback.
// Side by side: FOT.tab stored as "FOT.tab" and as "fot.tab" in a folder of 5,000 files, where
// the name is found only regardless of case; and 1, 4 and 8 processes working at once on one
// FOT.tab or through one lock server, each on a file of its own, with the 99th percentile and
// the longest pair.
#include "bench_support.h"
#include "lockserver/lock_server.h"
#include "runtime/lock_client.h"
#include "runtime/locks.h"
#include "runtime/users.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFolderFiles = 5000;

// Two data folders of 5,000 files each: D:\EXACT\ with FOT.tab, D:\MIXED\ with fot.tab.
struct tBenchFolder {
    std::filesystem::path Root;
    tBenchFolder() {
        Root = MakeBenchFolder();
        for (const char* folder : {"EXACT", "MIXED"}) {
            std::filesystem::create_directories(Root / folder);
            for (int i = 0; i < kFolderFiles; ++i)
                std::ofstream(Root / folder / ("F" + std::to_string(i) + ".DTA")) << 'x';
        }
        gUserCode = "01";
        gLockServerAddress.clear();
        // The tables exist before the timing starts.
        LockFile("D:\\EXACT\\SK03.DTA", "W");
        UnlockFile("D:\\EXACT\\SK03.DTA");
        LockFile("D:\\MIXED\\SK03.DTA", "W");
        UnlockFile("D:\\MIXED\\SK03.DTA");
        std::filesystem::rename(Root / "MIXED" / "FOT.tab", Root / "MIXED" / "fot.tab");
    }
    ~tBenchFolder() { std::filesystem::remove_all(Root); }
};

tBenchFolder& Folder() {
    static tBenchFolder folder;
    return folder;
}

void BM_LockUnlockShareTable(benchmark::State& state, const char* path) {
    Folder();
    for (auto _ : state) {
        LockFile(path, "W");
        UnlockFile(path);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_LockUnlockShareTable, exact_case, "D:\\EXACT\\SK03.DTA")->UseRealTime();
BENCHMARK_CAPTURE(BM_LockUnlockShareTable, other_case, "D:\\MIXED\\SK03.DTA")->UseRealTime();

void BM_MapHostPath(benchmark::State& state, const char* path) {
    Folder();
    for (auto _ : state) benchmark::DoNotOptimize(MapHostPath(path));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_MapHostPath, exact_case, "D:\\EXACT\\FOT.tab");
BENCHMARK_CAPTURE(BM_MapHostPath, other_case, "D:\\MIXED\\FOT.tab");

// Our lock server in a process of its own, as the workstations meet it: started before any
// thread of this one, killed at the end.
struct tServerProcess {
    pid_t Pid = -1;
    int Port = 0;
    tServerProcess() {
        int fds[2];
        if (pipe(fds) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            close(fds[0]);
            tLockServer server({"127.0.0.1", 0, true});
            int port = server.Listen().empty() ? server.Port() : 0;
            [[maybe_unused]] ssize_t n = write(fds[1], &port, sizeof port);
            close(fds[1]);
            if (port > 0) server.Run();
            _exit(0);
        }
        close(fds[1]);
        if (read(fds[0], &Port, sizeof Port) != static_cast<ssize_t>(sizeof Port)) Port = 0;
        close(fds[0]);
    }
    ~tServerProcess() {
        if (Pid <= 0) return;
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
    // The processor time the server has used so far: the figure a loaded machine does not move.
    double CpuMicros() const {
        std::ifstream stat("/proc/" + std::to_string(Pid) + "/schedstat");
        double nanos = 0;
        stat >> nanos;
        return nanos / 1000;
    }
};

enum tLockPlace { kShareTable, kServer };

// Each of range(0) processes locks and unlocks a file of its own kPairs times, in one FOT.tab
// or through one lock server (range(1)).
void BM_LockUnlockProcesses(benchmark::State& state) {
    Folder();
    constexpr int kPairs = 2000;
    const int processes = static_cast<int>(state.range(0));
    const auto place = static_cast<tLockPlace>(state.range(1));
    std::optional<tServerProcess> server;
    if (place == kServer && server.emplace().Port == 0) return state.SkipWithError("no server");
    auto* micros = static_cast<double*>(mmap(nullptr, sizeof(double) * kPairs * processes, PROT_READ | PROT_WRITE,
                                             MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    std::vector<double> all;
    double serverCpuBefore = server ? server->CpuMicros() : 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::vector<pid_t> children;
        for (int p = 0; p < processes; ++p) {
            pid_t child = fork();
            if (child == 0) {
                gUserCode = (p < 9 ? "0" : "") + std::to_string(p + 1);
                std::string path = "D:\\EXACT\\P" + std::to_string(p) + ".DTA";
                if (server) {
                    gLockServerAddress = "127.0.0.1";
                    gLockServerPort = server->Port;
                    if (ConnectLockServer() != 0) _exit(1);
                }
                for (int k = 0; k < kPairs; ++k) {
                    auto before = std::chrono::steady_clock::now();
                    LockFile(path, "W");
                    UnlockFile(path);
                    micros[p * kPairs + k] =
                        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count();
                }
                _exit(0);
            }
            children.push_back(child);
        }
        for (pid_t child : children) waitpid(child, nullptr, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        all.insert(all.end(), micros, micros + kPairs * processes);
    }
    munmap(micros, sizeof(double) * kPairs * processes);
    std::sort(all.begin(), all.end());
    state.SetItemsProcessed(state.iterations() * kPairs * processes);
    state.counters["p50_us"] = all[all.size() / 2];
    state.counters["p99_us"] = all[all.size() * 99 / 100];
    state.counters["max_us"] = all.back();
    state.counters["pairs_1ms_or_more"] = static_cast<double>(all.end() - std::lower_bound(all.begin(), all.end(), 1000.0));
    if (server) state.counters["server_cpu_us_per_pair"] = (server->CpuMicros() - serverCpuBefore) / static_cast<double>(all.size());
}
BENCHMARK(BM_LockUnlockProcesses)
    ->ArgsProduct({{1, 4, 8}, {kShareTable, kServer}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LockUnlockServer(benchmark::State& state) {
    Folder();
    tLockServer server({"127.0.0.1", 0, false});
    if (!server.Listen().empty()) return state.SkipWithError("no server");
    std::thread running([&] { server.Run(); });
    gLockServerAddress = "127.0.0.1";
    gLockServerPort = server.Port();
    ConnectLockServer();
    for (auto _ : state) {
        LockFile("D:\\EXACT\\SK03.DTA", "W");
        UnlockFile("D:\\EXACT\\SK03.DTA");
    }
    DisconnectLockServer();
    gLockServerAddress.clear();
    server.Stop();
    running.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockUnlockServer)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
