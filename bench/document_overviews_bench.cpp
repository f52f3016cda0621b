// The document selection and the overview by cost centre over 1,000,000 document rows. The
// selection "X1" reads 100,000 headers of 10 rows each, spread over three closings of a range,
// and is measured against a plain read of the same files plus the system sort of the same keys.
// SK16 reads 1,000,000 lines of =sk01.wrk (50 centres x 20 warehouses x 1,000 items): choice 3
// against the plain read of the file and SQLite's GROUP BY of the same figures, choice 1 against
// the read plus a buffered write of as many bytes as it wrote.
#include "bench_support.h"
#include "documents/document_records.h"
#include "framework/pick_list.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/file_helpers.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "stock/stock_item.h"
#include "stockreports/cost_centre_overview.h"
#include "stockreports/document_selection.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>

namespace {

// Prepare splits these over the three closings with integer division: 33,333 headers, 33,333 and
// 33,334.
constexpr int kHeaders = 100'000;
constexpr int kRowsPerHeader = 10;
// BenchLine divides by kLines / 50, so this must stay 50 x 20 x 1,000 for the cost centres to come
// out as 1 to 50 with 20 full warehouses each.
constexpr int kLines = 1'000'000;
const char* const kClosings[] = {"005", "006", "007"};

// Set by Prepare. The benchmarks build their paths from it, so none may run before the
// preparation.
std::filesystem::path gRoot;

// The format must take exactly one int. The buffer cuts the result at 15 characters.
std::string Number(const char* format, int n) {
    char text[16];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

tDocumentLine BenchLine(int i) {
    tDocumentLine line{};
    line.CostCentre.Set(Number("%05d", 1 + i / (kLines / 50)));
    line.Warehouse.Set(Number("%05d", 1 + (i / 1000) % 20));
    line.ItemNo.Set(Number("%09d", 1 + i % 1000));
    line.DocNo.Set(Number("PR%04d", i % 10000));
    line.RowNo.Set(" 1");
    line.DocDate.Set("150125");
    line.MovementKind.Set("100");
    line.Text.Set("Prijem               ");
    line.Job.Set("          ");
    line.OutsideDocNo.Set("          ");
    line.Designation.Set("               ");
    line.Quantity = 1 + i % 7;
    line.Amount = 10.5 + i % 13;
    line.Deviation = 0.01 * (i % 3);
    return line;
}

// Writes headers from (inclusive) to to (exclusive) into the files of one closing. The key stream
// belongs to the caller and runs on through all three closings, so the outside sort gets the keys
// of the whole range in one file.
void WriteDocuments(const std::string& closing, int from, int to, std::ofstream& keys) {
    std::ofstream headers(gRoot / "DATA" / ("skn1h." + closing), std::ios::binary);
    std::ofstream rows(gRoot / "DATA" / ("skn1r." + closing), std::ios::binary);
    int32_t written = 0;
    for (int h = from; h < to; ++h) {
        tDocHeader header = NewDocHeader();
        header.Warehouse.Set(Number("%05d", 1 + h % 20));
        header.CostCentre.Set(Number("%05d", 1 + h % 50));
        header.MovementKind.Set(h % 2 ? "200" : "100");
        header.DocNo.Set(Number("PR%04d", h % 10000));
        header.DocDate.Set("150125");
        header.Amount = 100.0;
        // Row numbers start again at 0 in each closing's file, because written is local to the
        // call. In the second closing header 33,333 has first row 0 and header 33,334 has 10.
        header.FirstRow = written;
        header.RowCount = kRowsPerHeader;
        headers.write(reinterpret_cast<const char*>(&header), sizeof header);
        for (int r = 0; r < kRowsPerHeader; ++r, ++written) {
            tDocRow row{};
            row.Warehouse = header.Warehouse;
            row.MovementKind = header.MovementKind;
            // Header 142, row 9 gives (994 + 9) % 1000 + 1 = item 000000004. The step of 7 against
            // 10 rows makes neighbouring documents share three items.
            row.ItemNo.Set(Number("%09d", 1 + (h * 7 + r) % 1000));
            row.Quantity = 1.0;
            row.Price = 10.0;
            row.Amount = 10.0;
            rows.write(reinterpret_cast<const char*>(&row), sizeof row);
            // One key line for each row, 1,000,000 in all. The numbers are padded with zeros, so
            // byte order is also numeric order.
            keys << header.CostCentre.Get() << header.Warehouse.Get() << row.ItemNo.Get() << header.DocNo.Get() << '\n';
        }
    }
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    {
        // The block around these streams ends before any benchmark starts. Their destructors flush
        // the last buffered bytes, without which the files could be read short.
        std::ofstream keys(gRoot / "keys.txt", std::ios::binary);
        // Multiplying before dividing makes the ranges meet without a gap or overlap: 0 to 33,333,
        // 33,333 to 66,666, 66,666 to 100,000.
        for (int c = 0; c < 3; ++c) WriteDocuments(kClosings[c], c * kHeaders / 3, (c + 1) * kHeaders / 3, keys);
        // The master copy of the lines. The benchmarks work on copies named sk01.wrk, so a run
        // that deletes its input leaves this one in place.
        std::ofstream lines(gRoot / "lines.wrk", std::ios::binary);
        for (int i = 0; i < kLines; ++i) {
            tDocumentLine line = BenchLine(i);
            lines.write(reinterpret_cast<const char*>(&line), sizeof line);
        }
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set("000000001");
        std::ofstream(gRoot / "DATA" / "sk03.dta", std::ios::binary).write(reinterpret_cast<const char*>(&item), sizeof item);
        std::ofstream(gRoot / "sk03v.wrk", std::ios::binary).write(reinterpret_cast<const char*>(&item), sizeof item);
    }
    // The last of kClosings, so the range selected by BM_SelectionX1 ends at the current closing.
    gCurrentClosingNo = gSelectedClosingNo = "007";
    gUserCode = "01";
    gPageLines = 60;
    InstallReportFiles();
}

void BM_SelectionX1(benchmark::State& state) {
    tRecordingMessages log;
    // The sink gets the address of a local object, so it has to be taken out again before the
    // function returns.
    SetMessageSink(&log);
    for (auto _ : state) {
        TfPVVK& window = fPVVK();
        window.PrepareDocumentSelection();
        // The text ends in 005007, the first and last entries of kClosings. A change of the
        // closings must be made here too, or the plain read covers other files than the selection.
        window.Mode = "X1005007";
        window.AskBounds = false;
        window.CloseList();
    }
    SetMessageSink(nullptr);
}
BENCHMARK(BM_SelectionX1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadOfTheRangesFiles(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0;
        for (const char* closing : kClosings) {
            sum += SumOverRecords<tDocHeader>(std::string("skn1h.") + closing,
                                              [](const tDocHeader& header) { return double(header.Amount); });
            sum += SumOverRecords<tDocRow>(std::string("skn1r.") + closing,
                                           [](const tDocRow& row) { return double(row.Quantity); });
        }
        // Keeps the sum alive, so that the compiler cannot drop the work behind it.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadOfTheRangesFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SystemSortOfTheKeys(benchmark::State& state) {
    std::string keys = (gRoot / "keys.txt").string();
    for (auto _ : state)
        RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-s", "-o", keys + ".out", keys});
}
BENCHMARK(BM_SystemSortOfTheKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// SK16 of the receipts; the report deletes =sk01.wrk, so each run gets a fresh copy first. The
// print choice list offers the entry picked last: forgetting it lets every script start at the
// first entry.
void RunCostCentreOverview(benchmark::State& state, const std::function<void(tHeadless&)>& answers) {
    tRecordingMessages log;
    for (auto _ : state) {
        // The copy, the deletion and the key script stay outside the measured time.
        state.PauseTiming();
        std::filesystem::copy_file(gRoot / "lines.wrk", gRoot / "sk01.wrk", std::filesystem::copy_options::overwrite_existing);
        DeleteFiles(kLastPicksFile);
        // A new instance for each run, so that keys left unread by one run cannot answer the
        // prompts of the next.
        tHeadless ui;
        SetMessageSink(&log);
        // The keys are queued before the report starts, as the report reads them while it runs.
        answers(ui);
        state.ResumeTiming();
        PrintCostCentreOverview("P");
        SetMessageSink(nullptr);
    }
}

void BM_CostCentreOverviewChoice3(benchmark::State& state) {
    RunCostCentreOverview(state, [](tHeadless& ui) { ui.Key(vkDown).Key(vkDown).Key(vkEnter); });
}
BENCHMARK(BM_CostCentreOverviewChoice3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CostCentreOverviewChoice1(benchmark::State& state) {
    RunCostCentreOverview(state, [](tHeadless& ui) { ui.Key(vkEnter).Key('N'); });
}
// Benchmarks run in the order they are registered. ReadLines takes the size of SK16.TXT when it
// starts, so its writing variant has to stay behind this line.
BENCHMARK(BM_CostCentreOverviewChoice1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The plain read of the lines, and with a buffered write of as many bytes as SK16 choice 1 wrote
// (measured after it). It reads =sk01.wrk copied as for the report: the page cache serves a
// copied file faster than the one the preparation wrote through a stream.
void ReadLines(benchmark::State& state, bool write) {
    std::error_code missing;
    // Without write the size is 0 and the inner write loop does nothing.
    auto size = write ? std::filesystem::file_size(gRoot / "SK16.TXT", missing) : 0;
    std::string text(119, ' ');
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(gRoot / "lines.wrk", gRoot / "sk01.wrk", std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        tRecFile f;
        OpenRecFile(f, kDocumentLinesFile, "i", sizeof(tDocumentLine));
        // The stream is closed at the end of the loop body, so flushing its buffer counts as
        // measured time.
        std::ofstream out(gRoot / "copy.txt", std::ios::binary);
        std::uintmax_t written = 0;
        tDocumentLine line;
        double sum = 0;
        while (!RecEof(f)) {
            ScanRec(f, &line);
            sum += double(line.Quantity) + double(line.Amount) + double(line.Deviation);
            // Spreads the writing over the reading, two pieces of 119 bytes at most for each line.
            // It stops at the first piece that reaches the size: for 1,000 bytes it writes nine
            // pieces, 1,071 bytes.
            for (int k = 0; k < 2 && written < size; ++k) {
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
                written += text.size();
            }
        }
        CloseRecFile(f);
        benchmark::DoNotOptimize(sum);
    }
}
void BM_ReadOfTheLines(benchmark::State& state) { ReadLines(state, false); }
void BM_ReadOfTheLinesAndWriteOfSK16(benchmark::State& state) { ReadLines(state, true); }
BENCHMARK(BM_ReadOfTheLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOfTheLinesAndWriteOfSK16)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteGroupByCentreAndWarehouse(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // BEGIN puts all the inserts into one transaction, which COMMIT ends below. The loading is
    // done before the timed loop, so only the query is measured.
    sqlite3_exec(db, "CREATE TABLE lines(centre TEXT, warehouse TEXT, qty REAL, amount REAL, dev REAL); BEGIN", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO lines VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kLines; ++i) {
        tDocumentLine line = BenchLine(i);
        std::string centre = line.CostCentre.Get(), warehouse = line.Warehouse.Get();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since the strings are gone at the end
        // of the loop body while the binding outlives it. The 5 is the length of the padded code.
        sqlite3_bind_text(insert, 1, centre.data(), 5, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, warehouse.data(), 5, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, line.Quantity);
        sqlite3_bind_double(insert, 4, line.Amount);
        sqlite3_bind_double(insert, 5, line.Deviation);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT centre, warehouse, SUM(qty), SUM(amount), SUM(dev) FROM lines GROUP BY centre, warehouse",
                       -1, &query, nullptr);
    for (auto _ : state) {
        double sum = 0;
        while (sqlite3_step(query) == SQLITE_ROW) sum += sqlite3_column_double(query, 3);
        // Rewinds the statement, so that the next iteration runs the whole query again. One run
        // gives 50 x 20 = 1,000 groups of 1,000 lines.
        sqlite3_reset(query);
        benchmark::DoNotOptimize(sum);
    }
    // Statements must be finalized first: sqlite3_close refuses a connection that still has one
    // open.
    sqlite3_finalize(query);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteGroupByCentreAndWarehouse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
