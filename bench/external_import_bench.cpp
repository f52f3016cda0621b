// The import of an external warehouse's documents: 10,000 external items (5,000 of them new),
// 2,000 documents of 10,000 rows, into 100,000 items, 50,000 headers and 250,000 rows. Beside
// it the baseline: a cp of the three own files plus an LC_ALL=C sort of the 105,000 item keys;
// and the item look-ups of one run (one per external item and row).
#include "bench_support.h"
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

std::string Number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%09d", n);
    return text;
}

template <class tRecord>
void Append(std::string& bytes, const tRecord& record) {
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
}

tStockItem Item(int n) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00001");
    item.ItemNo.Set(Number(n));
    item.Quantity = 1000.0;
    item.Price = 2.0;
    item.Value = 2000.0;
    return item;
}

tDocRow Row(uint16_t seq, const char* kind, int item) {
    tDocRow row{};
    row.HeaderSeq = seq;
    row.Warehouse.Set("00001");
    row.MovementKind.Set(kind);
    row.ItemNo.Set(Number(item));
    row.Quantity = 1.0;
    row.Price = 2.0;
    row.Amount = 2.0;
    return row;
}

tDocHeader Header(int n, const char* kind, int32_t firstRow, uint16_t rows, uint16_t seq) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00009");
    header.MovementKind.Set(kind);
    header.DocNo.Set(Number(n).substr(3));
    header.DocDate.Set("150124");
    header.FirstRow = firstRow;
    header.RowCount = rows;
    header.Seq = seq;
    return header;
}

void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

void Prepare() {
    gRoot = MakeBenchDataFolder();
    fs::create_directories(gRoot / "own");
    fs::create_directories(gRoot / "external");
    fs::create_directories(gRoot / "EXCH");
    std::string items, headers, rows, keys;
    for (int i = 0; i < kItems; ++i) Append(items, Item(i * 2));  // even numbers: the new ones are odd
    for (int h = 0; h < kHeaders; ++h) {
        Append(headers, Header(h, "200", h * kRowsPerHeader, kRowsPerHeader, static_cast<uint16_t>(h + 1)));
        for (int r = 0; r < kRowsPerHeader; ++r) Append(rows, Row(static_cast<uint16_t>(h + 1), "200", ((h * 7 + r) % kItems) * 2));
    }
    WriteFile(gRoot / "own" / "sk03.dta", items);
    WriteFile(gRoot / "own" / "sk01h.dta", headers);
    WriteFile(gRoot / "own" / "sk01r.dta", rows);
    std::string extItems, extHeaders, extRows;
    for (int i = 0; i < kExternalItems; ++i) Append(extItems, Item(i < kExternalItems / 2 ? i * 2 : i * 2 + 1));
    for (int h = 0; h < kExternalHeaders; ++h) {
        const char* kind = h % 2 ? "200" : "100";
        Append(extHeaders, Header(kHeaders + h, kind, h * kExternalRowsPerHeader, kExternalRowsPerHeader,
                                  static_cast<uint16_t>(h + 1)));
        for (int r = 0; r < kExternalRowsPerHeader; ++r)
            Append(extRows, Row(static_cast<uint16_t>(h + 1), kind, ((h * 13 + r) * 7) % (2 * kItems)));
    }
    WriteFile(gRoot / "external" / "sk03.dta", extItems);
    WriteFile(gRoot / "external" / "sk01h.dta", extHeaders);
    WriteFile(gRoot / "external" / "sk01r.dta", extRows);
    for (int i = 0; i < kItems + kExternalItems / 2; ++i) keys += "00001" + Number(i) + "\n";
    WriteFile(gRoot / "keys.txt", keys);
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

void BM_ImportExternalDocuments(benchmark::State& state) {
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    Restore();
    double baseline = BaselineSeconds();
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
    state.counters["item_lookups"] = static_cast<double>(gImportItemLookups);
}
BENCHMARK(BM_ImportExternalDocuments)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
