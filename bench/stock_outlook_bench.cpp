// The stock outlook VIZE over 1,000,000 issue rows in 50 closing archives (2,000 issues of ten
// rows each) against 100,000 items in 10 warehouses: every period marked, the whole interval.
// Beside it a plain read of the same header and row files plus the system sort of the rows'
// 14-character keys, and SQLite summing the same rows with GROUP BY.
#include "bench_support.h"
#include "documents/document_records.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "stock/item_file_sort.h"
#include "stock/stock_item.h"
#include "stockreports/stock_outlook.h"

#include <sqlite3.h>

#include <fstream>

namespace {

// 50 archives of 2,000 issues of ten rows make the 1,000,000 rows. kItems must divide evenly by
// kWarehouses, because the resulting 10,000 is both the block size in WarehouseOf and the modulus
// in BenchRow.
constexpr int kArchives = 50;
constexpr int kIssuesPerArchive = 2000;
constexpr int kRowsPerIssue = 10;
constexpr int kItems = 100'000;
constexpr int kWarehouses = 10;

std::filesystem::path gRoot;

// Pads n with zeros to at least width digits; a longer number is not cut, so callers keep n within
// the field.
std::string Digits(int width, long n) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*ld", width, n);
    return text;
}

// item counts from 0 and each warehouse owns a block of 10,000: 9,999 gives 00001, 10,000 gives
// 00002 and 99,999 gives 00010.
std::string WarehouseOf(int item) { return Digits(5, 1 + item / (kItems / kWarehouses)); }

// Row n of issue n / 10; the issues take the warehouses in turn, their rows items of their own.
tDocRow BenchRow(long n) {
    int perWarehouse = kItems / kWarehouses;
    // Row 12 is in issue 1, so its block starts at 10,000; 12 * 7919 = 95,028 leaves 5,028, hence
    // item 15,028, stored as 000015029 in warehouse 00002. As 7919 shares no factor with 10,000,
    // the items repeat only after 10,000 rows. The product passes 7.9 billion, which needs a
    // 64-bit long.
    int item = static_cast<int>((n / kRowsPerIssue) % kWarehouses) * perWarehouse + static_cast<int>((n * 7919) % perWarehouse);
    tDocRow row{};
    // Only the low 16 bits are kept: issue 70,000 is stored as 4,464.
    row.HeaderSeq = static_cast<uint16_t>(n / kRowsPerIssue);
    row.Warehouse.Set(WarehouseOf(item));
    row.MovementKind.Set("200");
    row.ItemNo.Set(Digits(9, item + 1));
    row.Quantity = 1 + n % 5;
    row.Price = 1.0;
    row.Amount = static_cast<double>(row.Quantity);
    return row;
}

// Rows are numbered across all archives, so BenchRow carries on from one file pair to the next,
// while FirstRow starts again at 0 in each pair.
void WriteArchive(const std::string& headers, const std::string& rows, int archive, int issues) {
    std::ofstream h(gRoot / "DATA" / headers, std::ios::binary), r(gRoot / "DATA" / rows, std::ios::binary);
    // Opened for appending, since each call adds its own keys; truncating would leave only those
    // of the last call.
    std::ofstream keys(gRoot / "keys.txt", std::ios::binary | std::ios::app);
    for (int i = 0; i < issues; ++i) {
        long first = (static_cast<long>(archive) * kIssuesPerArchive + i) * kRowsPerIssue;
        // The first row is made ahead for its warehouse, which the other nine share because n /
        // kRowsPerIssue is the same for all ten.
        tDocRow row = BenchRow(first);
        tDocHeader header = NewDocHeader();
        header.Warehouse.Set(row.Warehouse.Get());
        header.MovementKind.Set("200");
        header.DocNo.Set("VY" + Digits(4, i % 10000));
        // Issue 30 of archive 13 gets 030224; days stop at 28, so the date exists in every month.
        header.DocDate.Set(Digits(2, 1 + i % 28) + Digits(2, 1 + archive % 12) + "24");
        header.FirstRow = i * kRowsPerIssue;
        header.RowCount = kRowsPerIssue;
        h.write(reinterpret_cast<const char*>(&header), sizeof header);
        for (int k = 0; k < kRowsPerIssue; ++k) {
            row = BenchRow(first + k);
            r.write(reinterpret_cast<const char*>(&row), sizeof row);
            keys << row.Warehouse.Get() << row.ItemNo.Get() << '\n';
        }
    }
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    {
        std::ofstream out(gRoot / "DATA" / "sk03.dta", std::ios::binary);
        for (int i = 0; i < kItems; ++i) {
            tStockItem item = BlankStockItem(false);
            item.Warehouse.Set(WarehouseOf(i));
            item.ItemNo.Set(Digits(9, i + 1));
            item.Name1.Set(("Vyrobek " + Digits(7, i) + "     ").substr(0, 20));
            item.Quantity = 100 + i % 50;
            out.write(reinterpret_cast<const char*>(&item), sizeof item);
        }
    }
    for (int a = 0; a < kArchives; ++a) WriteArchive("skn1h." + Digits(3, a + 1), "skn1r." + Digits(3, a + 1), a, kIssuesPerArchive);
    // The current pair takes the index after the last archive, so its single issue holds rows
    // 1,000,000 to 1,000,009, which the SQLite table does not include.
    WriteArchive("sk01h.dta", "sk01r.dta", kArchives, 1);
    gPageLines = 60;
    InstallReportFiles();
}

void BM_StockOutlookVIZE(benchmark::State& state) {
    tRecordingMessages log;
    for (auto _ : state) {
        tHeadless ui;
        SetMessageSink(&log);
        // One press more than there are archives, for the current files. The keys are queued
        // before bStartClick, as nothing feeds the script afterwards.
        for (int k = 0; k <= kArchives; ++k) ui.Key(vkInsert);
        ui.Key(vkEscape).Key(vkF2);
        fVize().bStartClick();
        // The sink points at a local, so it is cleared before log goes out of scope.
        SetMessageSink(nullptr);
    }
}
BENCHMARK(BM_StockOutlookVIZE)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAndSystemSortOfRowKeys(benchmark::State& state) {
    std::string keys = (gRoot / "keys.txt").string();
    for (auto _ : state) {
        // Row counts and quantities share one sum, whose only use is to keep the reads from being
        // optimised away.
        double quantity = 0;
        for (int a = 0; a <= kArchives; ++a) {
            std::string suffix = a < kArchives ? Digits(3, a + 1) : "";
            quantity += SumOverRecords<tDocHeader>(a < kArchives ? "skn1h." + suffix : "sk01h.dta",
                                                   [](const tDocHeader& header) { return double(header.RowCount); });
            quantity += SumOverRecords<tDocRow>(a < kArchives ? "skn1r." + suffix : "sk01r.dta",
                                                [](const tDocRow& row) { return double(row.Quantity); });
        }
        benchmark::DoNotOptimize(quantity);
        // Byte order, one thread and a stable sort; the result goes to a second file, so each pass
        // starts from the same unsorted keys.
        RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-s", "-o", keys + ".out", keys});
    }
}
BENCHMARK(BM_ReadAndSystemSortOfRowKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteSumOfIssues(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // One transaction spans all the inserts, which spares a commit per row; the filling stays
    // outside the timed loop.
    sqlite3_exec(db, "CREATE TABLE rows(warehouse TEXT, item TEXT, qty REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (long n = 0; n < static_cast<long>(kArchives) * kIssuesPerArchive * kRowsPerIssue; ++n) {
        tDocRow row = BenchRow(n);
        std::string warehouse = row.Warehouse.Get(), item = row.ItemNo.Get();
        // SQLITE_TRANSIENT makes SQLite copy the text, as the string dies at the end of each turn.
        sqlite3_bind_text(insert, 1, warehouse.data(), 5, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, item.data(), 9, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, row.Quantity);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT warehouse, item, SUM(qty) FROM rows GROUP BY warehouse, item", -1, &query, nullptr);
    for (auto _ : state) {
        double sum = 0;
        while (sqlite3_step(query) == SQLITE_ROW) sum += sqlite3_column_double(query, 2);
        // Rewinds the statement so that the next pass runs the whole query again.
        sqlite3_reset(query);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteSumOfIssues)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
