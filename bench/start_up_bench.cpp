// The program's start to its main form on the demo installation, in its own data folder and in
// one that also holds 10,000 other files (a firm's data folder after some years of closings):
// CPU (user and system), wall time and system calls of a start, each folder's and their ratio,
// alone in the folder and with another workstation at work in it.
// The program runs unattended (no terminal), so it ends at the main form's first wait for a key.
#include "bench_support.h"

#include <sys/ptrace.h>
#include <sys/stat.h>

#include <climits>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kOtherFiles = 10'000;

struct tInstallation {
    fs::path Demo;
    std::string Name;
};
std::vector<tInstallation> gInstallations;

fs::path ProgramFolder() {
    char self[PATH_MAX] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return fs::path(std::string(self, length > 0 ? static_cast<std::size_t>(length) : 0)).parent_path().parent_path() / "app";
}

// In the child: the program on the installation, without a terminal, its output thrown away.
[[noreturn]] void ExecProgram(const fs::path& demo) {
    int none = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(none, fd);
    if (chdir((demo / "start").c_str()) != 0) _exit(127);
    setenv("RAVORO_DRIVES", (demo / "drives.conf").c_str(), 1);
    setenv("RAVORO_SETTINGS", (demo / "ravoro.conf").c_str(), 1);
    std::string program = (ProgramFolder() / "ravoro").string();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

struct tStart {
    double CpuSeconds = 0, WallSeconds = 0;
    bool ReachedMainForm = false;  // ended as an unattended run ends at a wait for the user
};

tStart TimedStart(const fs::path& demo) {
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) ExecProgram(demo);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    tStart start;
    start.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    start.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    start.ReachedMainForm = WIFEXITED(status) && WEXITSTATUS(status) == 4;
    return start;
}

// The system calls of one start (its main thread), counted by tracing the program.
int64_t SyscallsOfOneStart(const fs::path& demo) {
    pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        ExecProgram(demo);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    int64_t calls = 0;
    bool entering = true;
    for (int signal = 0;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, signal);
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        signal = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            calls += entering;
            entering = !entering;
        } else if (status >> 16 == 0) {
            signal = WSTOPSIG(status);  // the program's own signal, passed on; not the exec's event
        }
    }
    return calls;
}

void AddOtherFiles(const fs::path& data) {
    std::string bytes(100, 'x');
    for (int i = 0; i < kOtherFiles; ++i) {
        // Closing archives and the suite's other files, named as they come.
        std::ofstream(data / ("ARCH" + PaddedDigits(i, 5) + "." + PaddedDigits(i % 1000, 3)), std::ios::binary) << bytes;
    }
}

// Nobody changed the data folder in the last hour.
void SettleFolder(const fs::path& folder) {
    timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, folder.c_str(), hourAgo, 0);
}

// Alone in the data folder, and with another workstation that creates and removes a file in
// each data folder every 50 ms (the calls then the mean of kTraced starts).
void BM_StartToMainForm(benchmark::State& state, bool neighbour) {
    constexpr int kTraced = 5;
    struct tFigures {
        double Cpu = 0, Wall = 0;
        int64_t Syscalls = 0;
    };
    std::vector<tFigures> figures(gInstallations.size());
    std::vector<std::unique_ptr<tFolderNeighbour>> neighbours;
    for (const tInstallation& installation : gInstallations)
        if (neighbour) neighbours.push_back(std::make_unique<tFolderNeighbour>(installation.Demo / "data"));
    int traced = neighbour ? kTraced : 1;
    for (std::size_t i = 0; i < gInstallations.size(); ++i) {
        for (int n = 0; n < traced; ++n) {
            SettleFolder(gInstallations[i].Demo / "data");
            figures[i].Syscalls += SyscallsOfOneStart(gInstallations[i].Demo);
        }
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < gInstallations.size(); ++i) {
            SettleFolder(gInstallations[i].Demo / "data");
            tStart start = TimedStart(gInstallations[i].Demo);
            if (!start.ReachedMainForm) state.SkipWithError("the program did not reach its main form");
            figures[i].Cpu += start.CpuSeconds;
            figures[i].Wall += start.WallSeconds;
        }
    }
    double runs = static_cast<double>(state.iterations());
    for (std::size_t i = 0; i < gInstallations.size(); ++i) {
        const std::string& name = gInstallations[i].Name;
        state.counters["cpu_ms_" + name] = figures[i].Cpu / runs * 1000;
        state.counters["wall_ms_" + name] = figures[i].Wall / runs * 1000;
        state.counters["syscalls_" + name] = static_cast<double>(figures[i].Syscalls) / traced;
    }
    state.counters["cpu_ratio"] = figures[1].Cpu / figures[0].Cpu;
    state.counters["wall_ratio"] = figures[1].Wall / figures[0].Wall;
    state.counters["syscalls_ratio"] = static_cast<double>(figures[1].Syscalls) / static_cast<double>(figures[0].Syscalls);
}
BENCHMARK_CAPTURE(BM_StartToMainForm, alone, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_StartToMainForm, with_neighbour, true)->Unit(benchmark::kMillisecond)->Iterations(20);

void Prepare() {
    fs::path root = MakeBenchFolder();
    for (const char* name : {"near_empty", "other_files"}) {
        fs::path demo = root / name;
        if (!RunToEnd({(ProgramFolder() / "ravoro-demo").string(), demo.string()}))
            throw std::runtime_error("ravoro-demo failed");
        gInstallations.push_back({demo, name});
    }
    AddOtherFiles(gInstallations[1].Demo / "data");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
