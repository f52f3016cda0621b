// Printing a long report: 5,000 pages of 66 lines of 132 columns, read line by line from the
// report file as the viewer gives it. Raw output to a file (F9) is set against a plain copy of
// the report; the page print to PDF (F10) against the raw output. The PDF is written page by
// page, so the peak memory must not grow with the page count.
#include "platform/print/print_job.h"
#include "reports/page_printing.h"
#include "reports/raw_printing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kLinesPerPage = 66;
constexpr int kWidth = 132;

struct tBenchFolder {
    fs::path Root, OldFolder;
    tBenchFolder() {
        char pattern[] = "/tmp/ravoro_print_bench_XXXXXX";
        Root = mkdtemp(pattern);
        OldFolder = fs::current_path();
        fs::current_path(Root);
        std::ofstream(Root / "ravoro.conf") << "LPT1=" << (Root / "lpt1.out").string() << "\n";
        setenv("RAVORO_SETTINGS", (Root / "ravoro.conf").c_str(), 1);
    }
    ~tBenchFolder() {
        fs::current_path(OldFolder);
        fs::remove_all(Root);
    }
    // The report of the given pages, made once per size.
    fs::path Report(int pages) {
        fs::path file = Root / ("report" + std::to_string(pages) + ".txt");
        if (fs::exists(file)) return file;
        std::ofstream out(file, std::ios::binary);
        for (int page = 0; page < pages; ++page)
            for (int line = 0; line < kLinesPerPage; ++line) {
                std::string text = (line == 0 && page > 0 ? "\x0c" : " ") + std::string("Položka ") +
                                   std::to_string(page * kLinesPerPage + line);
                text.resize(kWidth, '.');
                out << text << "\r\n";
            }
        return file;
    }
};

tBenchFolder& Folder() {
    static tBenchFolder folder;
    return folder;
}

class tFileLines : public tPrintLines {
public:
    explicit tFileLines(const fs::path& file) : In(file, std::ios::binary) {}
    bool Next(std::string& line) override {
        if (!std::getline(In, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    void Rewind() override {
        In.clear();
        In.seekg(0);
    }

private:
    std::ifstream In;
};

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_CopyReport(benchmark::State& state) {
    fs::path report = Folder().Report(static_cast<int>(state.range(0)));
    for (auto _ : state) fs::copy_file(report, Folder().Root / "copy.txt", fs::copy_options::overwrite_existing);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(report)));
}

void BM_RawToFile(benchmark::State& state) {
    fs::path report = Folder().Report(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tFileLines lines(report);
        if (!PrintReportLpt(lines)) state.SkipWithError("raw print failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(report)));
}

void BM_PdfToFile(benchmark::State& state) {
    fs::path report = Folder().Report(static_cast<int>(state.range(0)));
    long before = PeakRssKb();
    for (auto _ : state) {
        tFileLines lines(report);
        tPrintJob job({"", (Folder().Root / "report.pdf").string(), "report"});
        job.DeclareTextPages(ReportPrintFonts());
        PrintReportPages(lines, job);
        if (!job.Finish().Done()) state.SkipWithError("PDF print failed");
    }
    state.counters["pages"] = static_cast<double>(state.range(0));
    state.counters["peak_rss_growth_MB"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
}

}  // namespace

BENCHMARK(BM_CopyReport)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawToFile)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfToFile)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
