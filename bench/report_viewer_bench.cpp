// The viewer on a report of 1,000,000 lines of 132 characters, plain and scrambled: F3 for a
// word that is not there against `grep -ci` of the plain file, and F7 (one line inserted, the
// report rewritten) against `cp` of the file.
#include "platform/ui/headless.h"
#include "reports/report_viewer.h"
#include "reports/text_scrambler.h"
#include "runtime/settings.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Times a search without a match and the insertion of a line in the viewer, on the plain report
// (Arg 0) and the scrambled one (Arg 1), beside grep and cp run as child processes on the plain
// file. The first call of Folder() writes both reports and makes their folder current, which is
// why bare file names work afterwards. OpenViewer sets the global scramble switch, and the viewer
// benchmarks clear it when they finish.
extern char** environ;

namespace {

constexpr int kLines = 1'000'000;
constexpr int kWidth = 132;

struct tBenchFolder {
    // Initialised before the constructor body changes the current folder; the destructor returns
    // here first, so the process is not left standing in a removed folder.
    std::filesystem::path Previous = std::filesystem::current_path();
    std::filesystem::path Root;
    tBenchFolder() {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/ravoro_viewerbench_XXXXXX";
        Root = mkdtemp(pattern);
        std::filesystem::current_path(Root);
        gScrambleKey = "K7x2Lm9Qp4Rs8Tv1W";
        std::ofstream plain("PLAIN.txt", std::ios::binary), scrambled("SCRAMBLED.txt", std::ios::binary);
        std::string line(kWidth, ' ');
        for (int i = 1; i <= kLines; ++i) {
            std::string text = "Položka skladu " + std::to_string(i) + " cena 12,50 Kč";
            line.assign(kWidth, ' ');
            // As many bytes go in as come out, so the line stays 132 bytes long, 134 with its line
            // end.
            line.replace(0, text.size(), text);
            plain << line << "\r\n";
            scrambled << ScrambleText(line, gScrambleKey) << "\r\n";
        }
    }
    ~tBenchFolder() {
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Root);
    }
};

tBenchFolder& Folder() {
    static tBenchFolder folder;
    return folder;
}

// Taken by value because argv needs writable strings that live until the spawn; argv only points
// into them. The child's exit status is ignored: grep ends with 1 when nothing matches, which is
// the expected result here.
void Run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

// The viewer over the plain or the scrambled report, the switch set to match.
TfPozri& OpenViewer(bool scrambled) {
    Folder();
    gScrambleOutput = scrambled;
    TfPozri& viewer = fPozri();
    viewer.LoadReport(scrambled ? "SCRAMBLED.txt" : "PLAIN.txt");
    return viewer;
}

void BM_ViewerSearchAbsent(benchmark::State& state) {
    tHeadless ui;
    TfPozri& viewer = OpenViewer(state.range(0) != 0);
    viewer.NoSearchWrap = true;
    for (auto _ : state) {
        // Puts every search at the same starting record, whatever the previous one left behind.
        viewer.CurrentRecord = 1;
        benchmark::DoNotOptimize(viewer.RunSearch("NEEXISTUJE"));
    }
    viewer.CloseList();
    gScrambleOutput = false;
}
BENCHMARK(BM_ViewerSearchAbsent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GrepCount(benchmark::State& state) {
    Folder();
    for (auto _ : state) Run({"grep", "-ci", "neexistuje", "PLAIN.txt"});
}
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond);

void BM_ViewerInsertLine(benchmark::State& state) {
    tHeadless ui;
    TfPozri& viewer = OpenViewer(state.range(0) != 0);
    for (auto _ : state) {
        // Near the top, so almost the whole report lies behind the insertion point.
        viewer.CurrentRecord = 2;
        viewer.KeyF7(2);
    }
    viewer.CloseList();
    gScrambleOutput = false;
}
BENCHMARK(BM_ViewerInsertLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CopyFile(benchmark::State& state) {
    Folder();
    for (auto _ : state) Run({"cp", "PLAIN.txt", "COPY.txt"});
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
