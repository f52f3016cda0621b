// Key to screen in a list window: End and PageDown on 100 and on 10,000,000 records, headless.
// The rows are computed, so the figures are the list's own work; it reads only the rows shown,
// and the two sizes should cost the same.
#include "framework/list_window.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "platform/ui/key_input.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Builds each row's text from its number, so no data file is needed, and counts the calls in
// RowsRead for the rows_read_per_key counter.
class TfBenchList : public TfRol {
public:
    TfBenchList() : TfRol("fBench") {}
    int64_t RowsRead = 0;
    std::string RowText(int n) override {
        ++RowsRead;
        LastPhysicalRecord = n;
        ColumnText[0] = "Položka skladu číslo " + std::to_string(n);
        return ColumnText[0];
    }
};

// Makes a fresh temporary folder the working directory for one benchmark. Declared before the
// front end and the list, it is destroyed after them.
struct tBenchFolder {
    std::filesystem::path Previous = std::filesystem::current_path();
    std::filesystem::path Root;
    tBenchFolder() {
        // mkdtemp writes the folder's final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/ravoro_listbench_XXXXXX";
        Root = mkdtemp(pattern);
        std::filesystem::current_path(Root);
    }
    ~tBenchFolder() {
        // Step out first, so that the process is not left in a deleted directory.
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Root);
    }
};

// Delivers every event the stroke expands to, then paints, so the time measured includes the
// drawing.
void PressKey(uint16_t key) {
    for (const tInputEvent& event : ExpandKeyStroke(key, 0)) Application().Deliver(event);
    Application().PaintScreen();
}

void OpenBenchList(TfBenchList& list, int records) {
    list.PresetHeads = true;
    list.ColumnCount = 1;
    list.ColumnHeads = {"Název položky                           "};
    list.InitListWindow(1, 1, 80, 30, records, 1, " Položky ", " F1-Help", clWhite, clBlack);
    list.Show();
}

void BM_ListEndAndHome(benchmark::State& state) {
    tBenchFolder folder;
    tHeadless ui;
    TfBenchList list;
    OpenBenchList(list, static_cast<int>(state.range(0)));
    // Drops the rows read while opening; only those read for the timed keys count.
    list.RowsRead = 0;
    for (auto _ : state) {
        // Home returns to the top so that the next End has the whole list to cross again; hence
        // two keys per iteration.
        PressKey(vkEnd);
        PressKey(vkHome);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["rows_read_per_key"] =
        static_cast<double>(list.RowsRead) / static_cast<double>(state.iterations() * 2);
    list.CloseList();
}
BENCHMARK(BM_ListEndAndHome)->Arg(100)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

void BM_ListPageDown(benchmark::State& state) {
    tBenchFolder folder;
    tHeadless ui;
    TfBenchList list;
    OpenBenchList(list, static_cast<int>(state.range(0)));
    list.RowsRead = 0;
    int64_t keys = 0;
    for (auto _ : state) {
        // Once the last record is in view, go back to the top, so that PageDown still has
        // somewhere to move. With 100 records and 25 rows shown, that happens from TopOffset 75.
        // This Home is timed too, but keys counts only the PageDowns.
        if (list.TopOffset + list.RowsShown >= list.RecordCount) PressKey(vkHome);
        PressKey(vkPageDown);
        ++keys;
    }
    state.SetItemsProcessed(keys);
    state.counters["rows_read_per_key"] = static_cast<double>(list.RowsRead) / static_cast<double>(keys);
    list.CloseList();
}
BENCHMARK(BM_ListPageDown)->Arg(100)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
