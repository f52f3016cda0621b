// Entering closing 005 of 100,000 items (1,000 of them in an unsorted tail) and 1,000,000 rows
// in 100,000 documents: the recopy of its four archive files into the work copies, beside cp of
// the same files; and a 99-row receipt posted into the copies (every item found through the key
// index of the whole item copy, the tail included).
#include "bench_support.h"
#include "document_bench_records.h"
#include "documents/past_closing_files.h"
#include "documents/past_closing_posting.h"
#include "framework/warehouse_state.h"
#include "platform/messages.h"
#include "runtime/users.h"
#include "stock/stock_item.h"

namespace {

namespace fs = std::filesystem;

// Measures work on a past closing against generated data. Generate writes closing 005 once, as
// items, document headers, rows and a state record, and the benchmarks share that folder through
// gRoot. The first benchmark copies the closing into the work files and times cp on the same four
// files; the second copies it once and then posts a freshly written receipt in each iteration.
constexpr int kItems = 100'000;
constexpr int kTail = 1'000;
constexpr int kDocuments = 100'000;
constexpr int kRowsPerDocument = 10;

fs::path gRoot;
// Kept at namespace scope because Generate hands out its address and the benchmarks run after
// Generate has returned.
tRecordingMessages gMessages;

tStockItem BenchItem(int n) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00001");
    item.ItemNo.Set(BenchItemNumber(n));
    item.Name1.Set("Polozka " + BenchItemNumber(n));
    item.Unit.Set("ks  ");
    item.Quantity = 100.0;
    item.Price = 2.0;
    // Agrees with the quantity and price above: 100 at 2.0 each.
    item.Value = 200.0;
    return item;
}

void Generate() {
    gRoot = MakeBenchDataFolder();
    gUserCode = "01";
    SetMessageSink(&gMessages);
    fs::path data = gRoot / "DATA";
    std::string items;
    // The sorted part takes the even numbers 2 to 198,000, leaving the odd ones unused.
    for (int n = 1; n <= kItems - kTail; ++n) AppendRecord(items, BenchItem(2 * n));
    // The tail runs downwards through odd numbers, from 200,001 at n = 1 to 198,003 at n = 1,000,
    // so it is out of order and shares no number with the sorted part.
    for (int n = 1; n <= kTail; ++n) AppendRecord(items, BenchItem(2 * (kItems - kTail) + 2 * kTail - 2 * n + 3));
    WriteBenchFile(data / "skn3.005", items);
    std::string headers, rows;
    for (int d = 0; d < kDocuments; ++d) {
        // Sixteen bits wrap within 100,000 documents: document 65,536 gets 0 and document 65,537
        // gets 1 again. A header and its rows are given the same value.
        uint16_t seq = static_cast<uint16_t>(d + 1);
        AppendRecord(headers, BenchHeader(d + 1, "101", d * kRowsPerDocument, kRowsPerDocument, seq));
        for (int r = 0; r < kRowsPerDocument; ++r) AppendRecord(rows, BenchRow(seq, "101", 2 * ((d * 7 + r) % 1000 + 1)));
    }
    WriteBenchFile(data / "skn1h.005", headers);
    WriteBenchFile(data / "skn1r.005", rows);
    tWarehouseState state = NewWarehouseState();
    state.ClosingNo.Set("005");
    // The totals have to match the files just written: 1,000,000 rows in 100,000 documents.
    state.RowCount = kDocuments * kRowsPerDocument;
    state.DocCount = kDocuments;
    std::string stateBytes;
    AppendRecord(stateBytes, state);
    WriteBenchFile(data / "sk02.005", stateBytes);
    fs::create_directories(gRoot / "cp");
}

void BM_RecopyOfClosing(benchmark::State& state) {
    double ours = 0, cp = 0;
    for (auto _ : state) {
        ours += Seconds([] { CopyClosingIntoWorkFiles("005"); });
        // The cp run is kept out of the reported time and enters the counters through its own sum.
        state.PauseTiming();
        fs::path data = gRoot / "DATA";
        cp += Seconds([&] {
            RunToEnd({"cp", (data / "skn3.005").string(), (data / "skn1h.005").string(), (data / "skn1r.005").string(),
                      (data / "sk02.005").string(), (gRoot / "cp").string()});
        });
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = 1000 * ours / static_cast<double>(state.iterations());
    state.counters["cp_ms"] = 1000 * cp / static_cast<double>(state.iterations());
    // Above 1 means the recopy took longer than cp.
    state.counters["ratio"] = ours / cp;
}
BENCHMARK(BM_RecopyOfClosing)->Unit(benchmark::kMillisecond)->Iterations(5);

// 99 rows over the whole file: sorted items and the tail's.
void WriteReceipt() {
    tDocHeader header = BenchHeader(kDocuments + 1, "101", 0, 99, 0);
    std::string rows;
    for (int r = 0; r < kEditRows; ++r) {
        tEditRow row = EmptyEditRow();
        // Every third row takes a tail item: r = 0 gives 198,003 and r = 96 gives 198,195. The
        // others are spread over the sorted part: r = 1 gives 1,996 and r = 2 gives 3,990.
        int n = r % 3 == 0 ? 2 * (kItems - kTail) + 2 * (r % kTail) + 3 : 2 * (r * 997 % (kItems - kTail) + 1);
        row.ItemNo.Set(BenchItemNumber(n));
        row.Quantity = 1.0;
        row.Price = 2.0;
        row.Amount = 2.0;
        AppendRecord(rows, row);
    }
    std::string head;
    AppendRecord(head, header);
    WriteBenchFile(gRoot / "skhM.wrk", head);
    WriteBenchFile(gRoot / "skrM.wrk", rows);
}

void BM_PostingOf99Rows(benchmark::State& state) {
    // Done once before the loop, so the ten postings go one after another into the same copies.
    CopyClosingIntoWorkFiles("005");
    for (auto _ : state) {
        state.PauseTiming();
        // Both receipt files are rewritten before each posting, outside the measured time.
        WriteReceipt();
        state.ResumeTiming();
        tPastPostResult result = PostIntoPastClosing();
        if (result.Outcome != tPastPostOutcome::Posted) state.SkipWithError("not posted");
    }
}
BENCHMARK(BM_PostingOf99Rows)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Generate); }
