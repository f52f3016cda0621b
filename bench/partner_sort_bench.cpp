// The name column sort of the partner register over 65,535 scrambled partners, against what it
// cannot do faster than: a plain pread loop over org.dta plus GNU sort (LC_ALL=C) of the same
// keys as lines. The counters give the time as a multiple of that baseline.
#include "bench_support.h"
#include "codebooks/partners.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/ui/headless.h"
#include "runtime/czech_text.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds a scrambled partner file and a text file of the same sort keys in a temporary folder,
// times the form's sort by column 4, then times the baseline over those two files. The folder
// object writes the data when it is built and deletes it when it is destroyed, so it has to
// outlive the form. Names come from the partner number times 7919 modulo 1,000,003: partner 1 is
// Firma 7919 and partner 127 is Firma 5710, so file order is not name order.
std::string NameOf(int n) { return "Firma "_cp + std::to_string((n * 7919L) % 1'000'003) + " s.r.o."; }

struct tBenchFolder {
    // Initialised before the constructor body changes the working directory, so it holds the
    // folder to return to.
    fs::path Saved = fs::current_path();
    fs::path Path = fs::temp_directory_path() / ("ravoro_partner_bench_" + std::to_string(getpid()));
    tBenchFolder() {
        fs::create_directories(Path / "par");
        fs::current_path(Path);
        // Both scramble settings are in place before the loop below calls ScramblePartner.
        gScrambleKey = "Kl1c0vaSlova12345";
        gScrambleOutput = true;
        std::ofstream data("org.dta", std::ios::binary);
        std::ofstream keys("keys.txt", std::ios::binary);
        for (int n = 1; n <= kMaxPartners; ++n) {
            tPartner partner{};
            partner.Number = static_cast<uint16_t>(n);
            partner.Adr1.Set(PadStr(NameOf(n), "L", " ", 30));
            partner.Ico.Set(FormatPic("@@@@@@@@", n));
            ScramblePartner(partner);
            data.write(reinterpret_cast<const char*>(&partner), sizeof partner);
            std::string key = (CzechSortKey(PadStr(NameOf(n), "L", " ", 30)) + FormatPic("######", n)).substr(0, 50);
            // The key was cut to 50 characters, so the padding count stays at 8 or more and cannot
            // wrap below zero.
            keys << key << std::string(58 - key.size(), ' ') << '\n';
        }
    }
    ~tBenchFolder() {
        fs::current_path(Saved);
        fs::remove_all(Path);
    }
};

double Baseline() {
    double seconds = PreadSeconds<tPartner>("org.dta");
    // The spawned sort inherits this; it is set after the measured sort has already run.
    setenv("LC_ALL", "C", 1);
    return seconds + Seconds([] {
               pid_t pid = 0;
               if (SpawnProgram({"sort", "-o", "keys.sorted", "keys.txt"}, pid) != 0) return;
               int status = 0;
               // Waiting inside the timed lambda makes the figure cover the whole sort, not just
               // its start.
               waitpid(pid, &status, 0);
           });
}

void BM_PartnerNameSort(benchmark::State& state) {
    tBenchFolder folder;
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    double seconds = 0;
    for (auto _ : state) seconds = Seconds([&] { form.SortByColumn(4); });
    double base = Baseline();
    state.counters["seconds"] = seconds;
    state.counters["baseline_s"] = base;
    state.counters["times_baseline"] = seconds / base;
    form.CloseList();
}

}  // namespace

BENCHMARK(BM_PartnerNameSort)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
