// The postcode searches over a PSC.dta of 20,000 rows: one search that ends in the full prefix
// scan, against a plain sequential read of the file; and the municipalities' whole F5 over
// 6,300 municipalities without postcodes, a third of them in no postcode row.
#include "bench_support.h"
#include "codebooks/municipalities.h"
#include "codebooks/postcodes.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/text_format.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPostcodes = 20000, kMunicipalities = 6300;

std::string Fit(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }
std::string Town(int n) { return "Obec " + FormatPic("@@@@@", n); }
std::string District(int n) { return "Okres " + FormatPic("@@", n % 77); }

struct tBenchFolder {
    fs::path Saved = fs::current_path();
    fs::path Path = fs::temp_directory_path() / ("ravoro_postcode_bench_" + std::to_string(getpid()));
    tBenchFolder() {
        fs::create_directories(Path / "par");
        fs::create_directories(Path / "2");
        fs::current_path(Path);
        std::ofstream postcodes("2/PSC.dta", std::ios::binary);
        for (int n = 1; n <= kPostcodes; ++n) {
            tPostcode p;
            p.Code.Set(FormatPic("@@@@@", 10000 + n % 80000));
            p.Municipality.Set(Fit(Town(n), 50));
            p.PostOffice.Set(Fit(Town(n) + " 1", 50));
            p.District.Set(Fit(District(n), 50));
            postcodes.write(reinterpret_cast<const char*>(&p), sizeof p);
        }
    }
    ~tBenchFolder() {
        fs::current_path(Saved);
        fs::remove_all(Path);
    }
    // Every municipality without a postcode; every third one in no postcode row.
    void WriteMunicipalities() {
        std::ofstream file("obce.dta", std::ios::binary | std::ios::trunc);
        for (int n = 1; n <= kMunicipalities; ++n) {
            int town = n % 3 == 0 ? kPostcodes + n : n * 3;
            tMunicipality m;
            m.Code.Set(Fit(std::to_string(500000 + n), 12));
            m.Name.Set(Fit(Town(town), 30));
            m.District.Set(Fit(District(town), 20));
            m.SortName.Set(Fit(MunicipalitySortName(Town(town)), 30));
            m.Postcode.Set("     ");
            file.write(reinterpret_cast<const char*>(&m), sizeof m);
        }
    }
};

// A town that no row has: the exact search misses and the prefix scan reads every row.
void BM_PostcodeFullScan(benchmark::State& state) {
    tBenchFolder folder;
    tHeadless ui;
    OpenPostcodes();
    double seconds = 0;
    int rounds = 0;
    for (auto _ : state) {
        seconds += Seconds([&] {
            fPsc().ForgetKeys();  // each search reads the file again, as a single search does
            benchmark::DoNotOptimize(fPsc().FindPostcodeByMunicipality("Nikde", "Okres 01"));
        });
        ++rounds;
    }
    fPsc().CloseList();
    double base = PreadSeconds<tPostcode>("2/PSC.dta");
    state.counters["search_ms"] = 1000 * seconds / rounds;
    state.counters["read_ms"] = 1000 * base;
    state.counters["times_read"] = seconds / rounds / base;
}

void BM_MunicipalitiesF5(benchmark::State& state) {
    tBenchFolder folder;
    tHeadless ui;
    tRecordingMessages said;  // the report viewer is not installed here: it says so, unseen
    tScopedMessageSink sink(said);
    InstallReportFiles();
    double seconds = 0;
    for (auto _ : state) {
        folder.WriteMunicipalities();
        OpenMunicipalities();
        seconds = Seconds([] { fObce().FillMissingPostcodes(); });
        fObce().CloseList();
    }
    state.counters["seconds"] = seconds;
}

}  // namespace

BENCHMARK(BM_PostcodeFullScan)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MunicipalitiesF5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
