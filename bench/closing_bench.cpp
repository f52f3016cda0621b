// The period data of a closing over a seeded period: 100,000 items in ten warehouses and
// 1,000,000 rows in 100,000 documents (5 % excluded from the closing), written byte for byte as
// the posting writes them. Measured: the snapshot (without exclusions, beside cp of sk03.dta;
// with them), the stock-card entries (beside LC_ALL=C sort of the same 97-byte records plus a
// read of sk01h, sk01r and sk03.uzv), and the turnover summary SK41 over the 1.1 million entries
// (beside a plain buffered read of =sk04.wrk and sk03.uzv, that read plus a plain write of the
// report's bytes, and SQLite running the same GROUP BY warehouse, item ORDER BY over the entries
// loaded beforehand). Then the reports and
// checks over the same period: the stock cards SK42, the posting check SKKONT and the
// continuity check SK41NNN.
#include "bench_support.h"
#include "closing/period_files.h"
#include "closing/continuity_check.h"
#include "closing/period_snapshot.h"
#include "closing/posting_check.h"
#include "closing/stock_card_entries.h"
#include "closing/stock_cards.h"
#include "closing/turnover_summary.h"
#include "codebooks/cost_centres.h"
#include "documents/document_records.h"
#include "documents/stock_copy.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "stock/stock_item.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr int kWarehouses = 10;
constexpr int kItemsPerWarehouse = 10'000;
constexpr int kDocuments = 100'000;
constexpr int kRowsPerDocument = 10;

fs::path gRoot;
tRecordingMessages gMessages;

std::string Code(int n, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, n);
    return text;
}

template <class tRecord>
void Write(const fs::path& file, const std::vector<tRecord>& records) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(tRecord)));
}

std::vector<tDocHeader> gHeaders;

void Generate() {
    fs::path data = gRoot / "DATA";
    std::mt19937 random(32);
    std::vector<tStockItem> items;
    for (int w = 1; w <= kWarehouses; ++w)
        for (int i = 1; i <= kItemsPerWarehouse; ++i) {
            tStockItem item = BlankStockItem(false);
            item.Warehouse.Set(Code(w, 5));
            item.ItemNo.Set(Code(i, 9));
            item.Name1.Set("Polozka " + Code(i, 12));
            item.Unit.Set("ks  ");
            item.Quantity = double(random() % 1000);
            item.Price = 1.5;
            item.Value = double(item.Quantity) * 1.5;
            items.push_back(item);
        }
    Write(data / "sk03.dta", items);
    std::vector<tDocRow> rows;
    for (int d = 0; d < kDocuments; ++d) {
        tDocHeader h = NewDocHeader();
        int warehouse = 1 + static_cast<int>(random() % kWarehouses);
        const char* kinds[] = {"100", "200", "200", "300"};
        h.Warehouse.Set(Code(warehouse, 5));
        h.CostCentre.Set("00090");
        h.MovementKind.Set(kinds[random() % 4]);
        h.DocNo.Set("PR" + Code(d % 10000, 4));
        h.DocDate.Set(Code(1 + static_cast<int>(random() % 28), 2) + "0124");
        h.Indicator.Set(random() % 20 == 0 ? "V  " : "   ");
        h.FirstRow = static_cast<int32_t>(rows.size());
        h.RowCount = kRowsPerDocument;
        for (int r = 0; r < kRowsPerDocument; ++r) {
            tDocRow row;
            row.HeaderSeq = static_cast<uint16_t>(d);
            row.Warehouse = h.Warehouse;
            row.MovementKind = h.MovementKind;
            row.ItemNo.Set(Code(1 + static_cast<int>(random() % kItemsPerWarehouse), 9));
            row.Quantity = 1.0;
            row.Price = 1.5;
            row.Amount = 1.5;
            rows.push_back(row);
        }
        gHeaders.push_back(h);
    }
    Write(data / "sk01h.dta", gHeaders);
    Write(data / "sk01r.dta", rows);
    tWarehouseState state = NewWarehouseState();
    Write(data / "sk02.dta", std::vector<tWarehouseState>{state});
    std::vector<tCostCentre> centres;
    for (int w = 1; w <= kWarehouses; ++w) {
        tCostCentre centre;
        centre.Code.Set(Code(w, 5));
        centre.Name.Set("Sklad " + Code(w, 24));
        centre.Heading.Set(" ");
        centre.Account.Set("131000");
        centres.push_back(centre);
    }
    Write(data / "CI30.DTA", centres);
}

// The headers with (true) or without the 5 % excluded documents.
void UseHeaders(bool exclusions) {
    std::vector<tDocHeader> headers = gHeaders;
    if (!exclusions)
        for (tDocHeader& h : headers) h.Indicator.Set("   ");
    Write(gRoot / "DATA" / "sk01h.dta", headers);
}

int64_t ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> block(1 << 20);
    int64_t sum = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) sum += block[0];
    return sum;
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    SetMessageSink(&gMessages);
    gPageLines = 60;
    gCurrentClosingNo = gSelectedClosingNo = "001";
    InstallReportFiles();
    Generate();
}

void BM_SnapshotWithoutExclusions(benchmark::State& state) {
    UseHeaders(false);
    for (auto _ : state) PrepareClosingSnapshot("sk03.dta");
    state.counters["cp_seconds"] =
        Seconds([] { RunToEnd({"/bin/cp", (gRoot / "DATA" / "sk03.dta").string(), (gRoot / "cp.out").string()}); });
}
BENCHMARK(BM_SnapshotWithoutExclusions)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SnapshotWithExclusions(benchmark::State& state) {
    UseHeaders(true);
    for (auto _ : state) PrepareClosingSnapshot("sk03.dta");
}
BENCHMARK(BM_SnapshotWithExclusions)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StockCardEntries(benchmark::State& state) {
    UseHeaders(true);
    PrepareClosingSnapshot("sk03.dta");
    for (auto _ : state) BuildStockCardEntries(" ");
    // The same records for sort(1): the 29-byte key leading each 96-character line.
    {
        std::ofstream lines(gRoot / "entries.txt", std::ios::binary);
        std::mt19937 random(7);
        std::string line(96, 'x');
        line += '\n';
        for (int64_t n = fs::file_size(gRoot / "sk04.wrk") / 67; n > 0; --n) {
            std::snprintf(line.data(), 30, "%029u", static_cast<unsigned>(random()));
            line[29] = 'x';
            lines << line;
        }
    }
    state.counters["sort_and_read_seconds"] = Seconds([] {
        RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-o", (gRoot / "sorted.txt").string(),
                  (gRoot / "entries.txt").string()});
        benchmark::DoNotOptimize(ReadWhole(gRoot / "DATA" / "sk01h.dta") + ReadWhole(gRoot / "DATA" / "sk01r.dta") +
                                 ReadWhole(gRoot / "sk03.uzv"));
    });
    state.counters["entries"] = static_cast<double>(fs::file_size(gRoot / "sk04.wrk") / 67);
}
BENCHMARK(BM_StockCardEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

// The time SQLite takes to run the query to its last row; the database is closed afterwards.
double QuerySecondsAndClose(sqlite3* db, const char* sql) {
    double seconds = Seconds([db, sql] {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
        int64_t rows = 0;
        while (sqlite3_step(query) == SQLITE_ROW) ++rows;
        sqlite3_finalize(query);
        benchmark::DoNotOptimize(rows);
    });
    sqlite3_close(db);
    return seconds;
}

double SqliteGroupBySeconds() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE e(w TEXT, i TEXT, kind TEXT, qty REAL, amount REAL, dev REAL); BEGIN;", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO e VALUES(?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    std::ifstream in(gRoot / "sk04.wrk", std::ios::binary);
    tStockCardEntry e;
    while (in.read(reinterpret_cast<char*>(&e), sizeof e)) {
        std::string w = e.Warehouse.Get(), i = e.ItemNo.Get(), k = e.MovementKind.Get();
        sqlite3_bind_text(insert, 1, w.data(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, i.data(), static_cast<int>(i.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, e.Quantity);
        sqlite3_bind_double(insert, 5, e.Amount);
        sqlite3_bind_double(insert, 6, e.PriceDeviation);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    return QuerySecondsAndClose(db, "SELECT w, i, sum(CASE WHEN kind LIKE '1%' THEN qty END), sum(CASE WHEN kind "
                                    "LIKE '1%' THEN amount END), sum(dev), sum(CASE WHEN kind LIKE '2%' THEN qty "
                                    "END), sum(CASE WHEN kind LIKE '2%' THEN amount END), sum(CASE WHEN kind LIKE "
                                    "'3%' THEN amount END) FROM e GROUP BY w, i ORDER BY w, i");
}

void BM_TurnoverSummary(benchmark::State& state) {
    UseHeaders(true);
    PrepareClosingSnapshot("sk03.dta");
    BuildStockCardEntries(" ");
    tHeadless ui;
    SetMessageSink(&gMessages);
    for (auto _ : state) PrintTurnoverSummary("UZ");
    state.counters["plain_read_seconds"] =
        Seconds([] { benchmark::DoNotOptimize(ReadWhole(gRoot / "sk04.wrk") + ReadWhole(gRoot / "sk03.uzv")); });
    state.counters["sqlite_group_by_seconds"] = SqliteGroupBySeconds();
    // The floor of a report that writes its text: the read plus a plain write of its bytes.
    std::ifstream in(gRoot / "SK41.TXT", std::ios::binary);
    std::string report{std::istreambuf_iterator<char>(in), {}};
    state.counters["report_bytes"] = static_cast<double>(report.size());
    state.counters["read_and_write_seconds"] = Seconds([&] {
        benchmark::DoNotOptimize(ReadWhole(gRoot / "sk04.wrk") + ReadWhole(gRoot / "sk03.uzv"));
        std::ofstream(gRoot / "copy.txt", std::ios::binary) << report;
    });
}
BENCHMARK(BM_TurnoverSummary)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stock cards SK42 over the same entries: each item's entries are read twice, so beside two
// plain reads of =sk04.wrk and one of sk03.uzv, a plain write of the report's bytes, and
// SQLite's GROUP BY as above.
void BM_StockCards(benchmark::State& state) {
    UseHeaders(true);
    PrepareClosingSnapshot("sk03.dta");
    BuildStockCardEntries(" ");
    tHeadless ui;
    SetMessageSink(&gMessages);
    for (auto _ : state) PrintStockCards("UZ");
    state.counters["plain_reads_seconds"] = Seconds([] {
        benchmark::DoNotOptimize(ReadWhole(gRoot / "sk04.wrk") + ReadWhole(gRoot / "sk04.wrk") +
                                 ReadWhole(gRoot / "sk03.uzv"));
    });
    state.counters["sqlite_group_by_seconds"] = SqliteGroupBySeconds();
    state.counters["report_bytes"] = static_cast<double>(fs::file_size(gRoot / "SK42.TXT"));
    // The floor of any such report: writing its bytes at all.
    std::ifstream in(gRoot / "SK42.TXT", std::ios::binary);
    std::string report{std::istreambuf_iterator<char>(in), {}};
    state.counters["plain_write_seconds"] = Seconds([&] { std::ofstream(gRoot / "copy.txt", std::ios::binary) << report; });
}
BENCHMARK(BM_StockCards)->Unit(benchmark::kMillisecond)->Iterations(3);

// The posting check SKKONT over the 100,000 headers and 1,000,000 rows of the open period,
// beside a plain read of both files and SQLite summing the rows per header.
double SqliteRowSumsSeconds() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE r(h INTEGER, amount REAL); BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES(?, ?)", -1, &insert, nullptr);
    std::ifstream in(gRoot / "DATA" / "sk01r.dta", std::ios::binary);
    tDocRow row;
    for (int64_t n = 0; in.read(reinterpret_cast<char*>(&row), sizeof row); ++n) {
        sqlite3_bind_int64(insert, 1, n / kRowsPerDocument);
        sqlite3_bind_double(insert, 2, row.Amount);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    return QuerySecondsAndClose(db, "SELECT h, round(sum(amount)) FROM r GROUP BY h");
}

void BM_PostingCheck(benchmark::State& state) {
    // Header amounts that agree with their rows but for one document in a hundred.
    std::vector<tDocHeader> headers = gHeaders;
    for (std::size_t d = 0; d < headers.size(); ++d) headers[d].Amount = d % 100 == 0 ? 20.0 : kRowsPerDocument * 1.5;
    Write(gRoot / "DATA" / "sk01h.dta", headers);
    tHeadless ui;
    SetMessageSink(&gMessages);
    for (auto _ : state) CheckDocumentIntegrity("");
    state.counters["plain_read_seconds"] = Seconds([] {
        benchmark::DoNotOptimize(ReadWhole(gRoot / "DATA" / "sk01h.dta") + ReadWhole(gRoot / "DATA" / "sk01r.dta"));
    });
    state.counters["sqlite_group_by_seconds"] = SqliteRowSumsSeconds();
}
BENCHMARK(BM_PostingCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

// The closing before the period: every item's opening state, but for one item in a hundred.
void WriteFollowingClosing(const fs::path& file) {
    std::map<std::string, std::pair<double, double>> movements;
    std::ifstream in(gRoot / "sk04.wrk", std::ios::binary);
    tStockCardEntry e;
    while (in.read(reinterpret_cast<char*>(&e), sizeof e)) {
        char kind = e.MovementKind.Get()[0];
        auto& [quantity, value] = movements[e.Warehouse.Get() + e.ItemNo.Get()];
        if (kind == '1') quantity -= e.Quantity, value -= e.Amount;
        if (kind == '2') quantity += e.Quantity, value += e.Amount;
        if (kind == '3') value += e.Amount;
    }
    std::ifstream snapshot(gRoot / "sk03.uzv", std::ios::binary);
    std::vector<tStockItem> items;
    for (tStockItem item; snapshot.read(reinterpret_cast<char*>(&item), sizeof item);) {
        auto [quantity, value] = movements[item.Warehouse.Get() + item.ItemNo.Get()];
        item.Quantity = double(item.Quantity) + quantity + (items.size() % 100 == 0 ? 1 : 0);
        item.Value = double(item.Value) + value;
        items.push_back(item);
    }
    Write(file, items);
}

// The continuity check SK41NNN of the open period 002 against closing 001, both of 100,000
// items: the key index of each item file is built once and every item found in memory. The
// index builds and the look-ups are reported apart.
void BM_ContinuityCheck(benchmark::State& state) {
    UseHeaders(true);
    PrepareClosingSnapshot("sk03.dta");
    BuildStockCardEntries(" ");
    WriteFollowingClosing(gRoot / "DATA" / "skn3.001");
    gCurrentClosingNo = gSelectedClosingNo = "002";
    tHeadless ui;
    SetMessageSink(&gMessages);
    for (auto _ : state) CheckClosingContinuity("dta");
    tStockCopy current, prior;
    state.counters["index_builds_seconds"] = Seconds([&] {
        current.Open(kSnapshotFile, "i");
        prior.Open("skn3.001", "i");
    });
    state.counters["lookups_seconds"] = Seconds([&] {
        int64_t found = 0;
        for (int w = 1; w <= kWarehouses; ++w)
            for (int i = 1; i <= kItemsPerWarehouse; ++i)
                found += current.Find(Code(w, 5), Code(i, 9)) + prior.Find(Code(w, 5), Code(i, 9));
        benchmark::DoNotOptimize(found);
    });
    current.Close();
    prior.Close();
    gCurrentClosingNo = gSelectedClosingNo = "001";
}
BENCHMARK(BM_ContinuityCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
