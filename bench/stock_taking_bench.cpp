// The stock-taking over 100,000 items in two warehouses: the preparation of skinv.dta, the list
// SKINV and the overwrite with the book state. Beside each what it cannot avoid: the copy of
// sk03.dta (cp) for the preparation, a buffered read of skinv.dta and sk03.dta for the list (and
// that read plus a write of the list's bytes), and the copy of both files for the overwrite.
#include "bench_support.h"
#include "closing/inventory_file.h"
#include "closing/inventory_list.h"
#include "framework/report_output.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "stock/stock_item.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 100'000;

std::string Number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%09d", n);
    return text;
}

void WriteItems(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < kItems; ++i) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set(i < kItems / 2 ? "00001" : "00002");
        item.ItemNo.Set(Number(i));
        item.Name1.Set("Polozka             ");
        item.Unit.Set("ks  ");
        item.Quantity = 1000.0 + i % 7;
        item.Price = 2.5;
        item.Value = item.Quantity * 2.5;
        out.write(reinterpret_cast<const char*>(&item), sizeof item);
    }
}

// No fill, both warehouses taken.
void Prepare(tHeadless& ui) {
    fs::remove("DATA/skinv.dta");
    ui.Key('N').Key('A').Key('A');
    PrepareInventory();
}

double BufferedReadSeconds(const std::vector<const char*>& files) {
    return Seconds([&] {
        std::vector<char> buffer(1 << 20);
        int64_t sum = 0;
        for (const char* name : files) {
            std::ifstream in(name, std::ios::binary);
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
                sum += buffer[0];
        }
        benchmark::DoNotOptimize(sum);
    });
}

void BM_PrepareInventory(benchmark::State& state) {
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    double copy = Seconds([] { RunToEnd({"cp", "DATA/sk03.dta", "copy.dta"}); });
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove("DATA/skinv.dta");
        state.ResumeTiming();
        seconds += Seconds([&] { Prepare(ui); });
    }
    state.counters["cp_sk03_ms"] = copy * 1000;
    state.counters["times_cp"] = seconds / static_cast<double>(state.iterations()) / copy;
}
BENCHMARK(BM_PrepareInventory)->Unit(benchmark::kMillisecond);

void BM_PrintInventoryList(benchmark::State& state) {
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    InstallReportFiles();
    Prepare(ui);
    double read = BufferedReadSeconds({"DATA/skinv.dta", "DATA/sk03.dta"});
    double seconds = 0;
    for (auto _ : state) {
        ui.Key('N').Key(vkF2);
        seconds += Seconds(PrintInventoryList);  // no viewer installed: the list stays in SKINV.TXT
    }
    // The floor of any list: the read, and writing its bytes at all.
    std::ifstream in("SKINV.TXT", std::ios::binary);
    std::string report{std::istreambuf_iterator<char>(in), {}};
    double readAndWrite = read + Seconds([&] { std::ofstream("copy.txt", std::ios::binary) << report; });
    state.counters["read_ms"] = read * 1000;
    state.counters["times_read"] = seconds / static_cast<double>(state.iterations()) / read;
    state.counters["read_write_ms"] = readAndWrite * 1000;
    state.counters["times_read_write"] = seconds / static_cast<double>(state.iterations()) / readAndWrite;
    SetReportOutput(nullptr);
}
BENCHMARK(BM_PrintInventoryList)->Unit(benchmark::kMillisecond);

void BM_OverwriteCountedWithBook(benchmark::State& state) {
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    Prepare(ui);
    double copy = Seconds([] {
        RunToEnd({"cp", "DATA/sk03.dta", "copy.dta"});
        RunToEnd({"cp", "DATA/skinv.dta", "copy.inv"});
    });
    double seconds = 0;
    for (auto _ : state) seconds += Seconds(OverwriteCountedWithBook);
    state.counters["cp_both_ms"] = copy * 1000;
    state.counters["times_cp"] = seconds / static_cast<double>(state.iterations()) / copy;
}
BENCHMARK(BM_OverwriteCountedWithBook)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        fs::path root = MakeBenchDataFolder();
        WriteItems(root / "DATA" / "sk03.dta");
        gPageLines = 64;  // the program's default; 0 would begin a page before every line
    });
}
