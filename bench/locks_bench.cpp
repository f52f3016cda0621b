// Lock and unlock pairs: through the share table FOT.tab, and through the lock server on
// loopback.
#include "lockserver/lock_server.h"
#include "platform/host_path.h"
#include "runtime/lock_client.h"
#include "runtime/locks.h"
#include "runtime/users.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

struct tBenchFolder {
    std::filesystem::path Root;
    tBenchFolder() {
        char pattern[] = "/tmp/ravoro_lockbench_XXXXXX";
        Root = mkdtemp(pattern);
        std::filesystem::create_directories(Root / "DATA");
        SetDriveRoot('D', Root.string());
        gUserCode = "01";
    }
    ~tBenchFolder() { std::filesystem::remove_all(Root); }
};

void BM_LockUnlockShareTable(benchmark::State& state) {
    tBenchFolder folder;
    gLockServerAddress.clear();
    for (auto _ : state) {
        LockFile("D:\\DATA\\SK03.DTA", "W");
        UnlockFile("D:\\DATA\\SK03.DTA");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockUnlockShareTable)->UseRealTime();

void BM_LockUnlockServer(benchmark::State& state) {
    tBenchFolder folder;
    tLockServer server({"127.0.0.1", 0, false});
    if (!server.Listen().empty()) return state.SkipWithError("no server");
    std::thread running([&] { server.Run(); });
    gLockServerAddress = "127.0.0.1";
    gLockServerPort = server.Port();
    ConnectLockServer();
    for (auto _ : state) {
        LockFile("D:\\DATA\\SK03.DTA", "W");
        UnlockFile("D:\\DATA\\SK03.DTA");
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
