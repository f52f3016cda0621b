#pragma once
// What several benchmarks share: a scratch folder that drive D: maps to, and a run of an
// outside program for comparison.
#include "platform/host_path.h"
#include "platform/process.h"
#include "runtime/folders.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// One record's bytes at the end of a file being written.
template <class tRecord>
void Put(std::ofstream& out, const tRecord& record) {
    out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

// number in width digits, with leading zeros.
inline std::string PaddedDigits(int64_t number, int width) {
    std::string text = std::to_string(number);
    return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
}

// The seconds of work run in a child process, and its peak resident memory in MB.
inline double ChildSeconds(void (*work)(), double& peakMb) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The bench folders made so far, removed when the program ends: a large run's data would
// otherwise stay behind in /tmp, a gigabyte a run.
inline std::vector<std::filesystem::path>& BenchFolders() {
    static struct tFolders {
        std::vector<std::filesystem::path> Paths;
        ~tFolders() {
            for (const std::filesystem::path& path : Paths) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
    } folders;
    return folders.Paths;
}

// A new folder under /tmp (or the base given), mapped as drive D:.
inline std::filesystem::path MakeBenchFolder(const std::string& base = "/tmp") {
    std::string pattern = base + "/ravoro_bench_XXXXXX";
    std::filesystem::path root = mkdtemp(pattern.data());
    BenchFolders().push_back(root);
    SetDriveRoot('D', root.string());
    return root;
}

// A bench folder as the program's start folder, its data folder D:\DATA\ named by data.adr,
// and no protocol lines: the place of the benchmarks that work on data files.
inline std::filesystem::path MakeBenchDataFolder(const std::string& base = "/tmp") {
    std::filesystem::path root = MakeBenchFolder(base);
    std::filesystem::create_directories(root / "DATA");
    std::filesystem::current_path(root);
    std::ofstream("data.adr") << "D:\\DATA\\\r\n";
    ResetFolderCaches();
    gProtocolOn = false;
    return root;
}

// Runs the program to its end, its output thrown away; false when it did not start or failed.
// A plain buffered pass over a data file, summing one figure a record so that the read is not
// optimized away: the baseline the reports reading that file are measured against.
template <typename T, typename Figure>
double SumOverRecords(const std::string& file, Figure figure) {
    tRecFile f;
    T record;
    OpenRecFile(f, file, "i", sizeof record);
    double sum = 0;
    while (!RecEof(f)) {
        ScanRec(f, &record);
        sum += figure(record);
    }
    CloseRecFile(f);
    return sum;
}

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

// The system calls of some work, counted by tracing a child process that does it: all of them,
// the syncs (fsync, fdatasync) and the opens of the share table FOT.tab (one for every lock
// and every unlock).
struct tSyscalls {
    int64_t All = 0;
    int64_t Syncs = 0;
    int64_t TableOpens = 0;
    int64_t FolderReads = 0;  // getdents64
};

inline std::string TracedPath(pid_t pid, unsigned long long address) {
    std::string path;
    for (;;) {
        errno = 0;
        long word = ptrace(PTRACE_PEEKDATA, pid, address + path.size(), nullptr);
        if (errno != 0) return path;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t i = 0; i < sizeof word; ++i) {
            if (bytes[i] == 0 || path.size() > 4096) return path;
            path += bytes[i];
        }
    }
}

inline tSyscalls TraceSyscalls(const std::function<void()>& work) {
    tSyscalls count;
    pid_t pid = ::fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    for (bool entering = true;; entering = !entering) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80) || !entering) continue;
        ++count.All;
        user_regs_struct regs{};
        ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        if (regs.orig_rax == SYS_fsync || regs.orig_rax == SYS_fdatasync) ++count.Syncs;
        if (regs.orig_rax == SYS_getdents64) ++count.FolderReads;
        if (regs.orig_rax == SYS_openat && TracedPath(pid, regs.rsi).ends_with("FOT.tab")) ++count.TableOpens;
    }
    return count;
}

// Another workstation at work in a folder while this lives: a process of its own that, every
// 50 ms, creates a file there and removes the one it created before, with plain system calls.
class tFolderNeighbour {
public:
    explicit tFolderNeighbour(const std::filesystem::path& folder) : Pid(::fork()) {
        if (Pid != 0) return;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (long turn = 0;; ++turn) {
            std::string made = (folder / ("~NEIGHB" + std::to_string(turn % 2) + ".TMP")).string();
            std::string before = (folder / ("~NEIGHB" + std::to_string((turn + 1) % 2) + ".TMP")).string();
            ::close(::open(made.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            ::unlink(before.c_str());
            ::usleep(50'000);
        }
    }
    ~tFolderNeighbour() {
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
    }
    tFolderNeighbour(const tFolderNeighbour&) = delete;
    tFolderNeighbour& operator=(const tFolderNeighbour&) = delete;

private:
    pid_t Pid;
};

// The main of a benchmark program whose data are made once, before any timing.
template <class Prepare>
int RunBenchmarks(int argc, char** argv, Prepare prepare) {
    benchmark::Initialize(&argc, argv);
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
