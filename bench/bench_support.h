#pragma once
// What several benchmarks share: a scratch folder that drive D: maps to, and a run of an
// outside program for comparison.
#include "platform/host_path.h"
#include "platform/process.h"
#include "runtime/folders.h"
#include "runtime/protocol.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A new folder under /tmp, mapped as drive D:.
inline std::filesystem::path MakeBenchFolder() {
    char pattern[] = "/tmp/ravoro_bench_XXXXXX";
    std::filesystem::path root = mkdtemp(pattern);
    SetDriveRoot('D', root.string());
    return root;
}

// A bench folder as the program's start folder, its data folder D:\DATA\ named by data.adr,
// and no protocol lines: the place of the benchmarks that work on data files.
inline std::filesystem::path MakeBenchDataFolder() {
    std::filesystem::path root = MakeBenchFolder();
    std::filesystem::create_directories(root / "DATA");
    std::filesystem::current_path(root);
    std::ofstream("data.adr") << "D:\\DATA\\\r\n";
    ResetFolderCaches();
    gProtocolOn = false;
    return root;
}

// Runs the program to its end, its output thrown away; false when it did not start or failed.
inline bool RunToEnd(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    if (SpawnProgram(argv, pid) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The main of a benchmark program whose data are made once, before any timing.
template <class Prepare>
int RunBenchmarks(int argc, char** argv, Prepare prepare) {
    benchmark::Initialize(&argc, argv);
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
