#pragma once
// What several benchmarks share: a scratch folder that drive D: maps to, and a run of an
// outside program for comparison.
#include "platform/host_path.h"
#include "platform/process.h"
#include "runtime/folders.h"
#include "runtime/protocol.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Wall-clock seconds of the work.
inline double Seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The baseline of a file's readers: the seconds of a pread of every record of the file in turn.
template <class tRecord>
double PreadSeconds(const char* file) {
    int fd = open(file, O_RDONLY);
    tRecord record;
    int64_t sum = 0;
    double seconds = Seconds([&] {
        for (int64_t at = 0; pread(fd, &record, sizeof record, at) == sizeof record; at += sizeof record)
            sum += reinterpret_cast<const uint8_t*>(&record)[0];
    });
    close(fd);
    benchmark::DoNotOptimize(sum);
    return seconds;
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
