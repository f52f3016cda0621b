// The import of an external warehouse's documents: 10,000 external items (5,000 of them new),
// 2,000 documents of 10,000 rows, into 100,000 items, 50,000 headers and 250,000 rows. Beside
// it the baseline: a cp of the three own files plus an LC_ALL=C sort of the 105,000 item keys; a
// baseline of the copies and syncs the run must make; and the item look-ups of one run (one per
// external item and row).
#include "bench_support.h"
#include "document_bench_records.h"
#include "documents/document_records.h"
#include "documents/external_import.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/params.h"
#include "stock/stock_item.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 100'000;
constexpr int kHeaders = 50'000;
constexpr int kRowsPerHeader = 5;
constexpr int kExternalItems = 10'000;  // the second half new
constexpr int kExternalHeaders = 2'000;
constexpr int kExternalRowsPerHeader = 5;

fs::path gRoot;

tStockItem Item(int n) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00001");
    item.ItemNo.Set(BenchItemNumber(n));
    item.Quantity = 1000.0;
    item.Price = 2.0;
    item.Value = 2000.0;
    return item;
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    fs::create_directories(gRoot / "own");
    fs::create_directories(gRoot / "external");
    fs::create_directories(gRoot / "EXCH");
    std::string items, headers, rows, keys;
    for (int i = 0; i < kItems; ++i) AppendRecord(items, Item(i * 2));  // even numbers: the new ones are odd
    for (int h = 0; h < kHeaders; ++h) {
        AppendRecord(headers, BenchHeader(h, "200", h * kRowsPerHeader, kRowsPerHeader, static_cast<uint16_t>(h + 1)));
        for (int r = 0; r < kRowsPerHeader; ++r) AppendRecord(rows, BenchRow(static_cast<uint16_t>(h + 1), "200", ((h * 7 + r) % kItems) * 2));
    }
    WriteBenchFile(gRoot / "own" / "sk03.dta", items);
    WriteBenchFile(gRoot / "own" / "sk01h.dta", headers);
    WriteBenchFile(gRoot / "own" / "sk01r.dta", rows);
    std::string extItems, extHeaders, extRows;
    for (int i = 0; i < kExternalItems; ++i) AppendRecord(extItems, Item(i < kExternalItems / 2 ? i * 2 : i * 2 + 1));
    for (int h = 0; h < kExternalHeaders; ++h) {
        const char* kind = h % 2 ? "200" : "100";
        AppendRecord(extHeaders, BenchHeader(kHeaders + h, kind, h * kExternalRowsPerHeader, kExternalRowsPerHeader,
                                  static_cast<uint16_t>(h + 1)));
        for (int r = 0; r < kExternalRowsPerHeader; ++r)
            AppendRecord(extRows, BenchRow(static_cast<uint16_t>(h + 1), kind, ((h * 13 + r) * 7) % (2 * kItems)));
    }
    WriteBenchFile(gRoot / "external" / "sk03.dta", extItems);
    WriteBenchFile(gRoot / "external" / "sk01h.dta", extHeaders);
    WriteBenchFile(gRoot / "external" / "sk01r.dta", extRows);
    for (int i = 0; i < kItems + kExternalItems / 2; ++i) keys += "00001" + BenchItemNumber(i) + "\n";
    WriteBenchFile(gRoot / "keys.txt", keys);
    SetReg("SK.par", "ImpDlVarl", "D:\\EXCH\\");
}

void Restore() {
    for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"}) {
        fs::copy_file(gRoot / "own" / name, gRoot / "DATA" / name, fs::copy_options::overwrite_existing);
        fs::copy_file(gRoot / "external" / name, gRoot / "EXCH" / name, fs::copy_options::overwrite_existing);
    }
    fs::remove_all(gRoot / "SKXXX");
}

double BaselineSeconds() {
    return Seconds([] {
        for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"})
            RunToEnd({"cp", (gRoot / "DATA" / name).string(), (gRoot / (std::string(name) + ".cp")).string()});
        RunToEnd({"env", "LC_ALL=C", "sort", "-o", (gRoot / "keys.sorted").string(), (gRoot / "keys.txt").string()});
    });
}

// The baseline that writes what the run must write: the import stages and syncs the three own
// files and the exchange folder's sk03.dta (the crash-safe switch), and backs up the own and the
// external documents first. The same copies by cp, synced by sync, plus the sort of the keys.
double SameWritesSeconds() {
    fs::path copies = gRoot / "copies";
    fs::create_directories(copies);
    double seconds = Seconds([&] {
        std::vector<std::string> written;
        auto copy = [&](const fs::path& from, const std::string& as) {
            written.push_back((copies / as).string());
            RunToEnd({"cp", from.string(), written.back()});
        };
        for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"}) {
            copy(gRoot / "DATA" / name, std::string("staged.") + name);
            copy(gRoot / "DATA" / name, std::string("backup.") + name);
        }
        copy(gRoot / "DATA" / "sk03.dta", "exchange.sk03.dta");
        copy(gRoot / "EXCH" / "sk01h.dta", "backup.sk01hHx.dta");
        copy(gRoot / "EXCH" / "sk01r.dta", "backup.sk01rRx.dta");
        written.insert(written.begin(), "sync");
        RunToEnd(written);
        RunToEnd({"env", "LC_ALL=C", "sort", "-o", (gRoot / "keys.sorted").string(), (gRoot / "keys.txt").string()});
    });
    fs::remove_all(copies);
    return seconds;
}

void BM_ImportExternalDocuments(benchmark::State& state) {
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    Restore();
    double baseline = BaselineSeconds(), sameWrites = SameWritesSeconds();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Restore();
        log.Log.clear();
        state.ResumeTiming();
        seconds += Seconds([] { fImpDl().bPrijmiClick(); });
    }
    if (log.Log.empty() || log.Log.back() != "message: OK") state.SkipWithError("not imported");
    state.counters["baseline_ms"] = baseline * 1000;
    state.counters["times_baseline"] = seconds / static_cast<double>(state.iterations()) / baseline;
    state.counters["same_writes_ms"] = sameWrites * 1000;
    state.counters["times_same_writes"] = seconds / static_cast<double>(state.iterations()) / sameWrites;
    state.counters["item_lookups"] = static_cast<double>(gImportItemLookups);
}
BENCHMARK(BM_ImportExternalDocuments)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
