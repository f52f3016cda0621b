// The period data of a closing over a seeded period: 100,000 items in ten warehouses and
// 1,000,000 rows in 100,000 documents (5 % excluded from the closing), written byte for byte as
// the posting writes them. Measured: the snapshot (without exclusions, beside cp of sk03.dta;
// with them), the stock-card entries (beside LC_ALL=C sort of the same 97-byte records plus a
// read of sk01h, sk01r and sk03.uzv), and the turnover summary SK41 over the 1.1 million entries
// (beside a plain buffered read of =sk04.wrk and sk03.uzv, and beside SQLite running the same
// GROUP BY warehouse, item ORDER BY over the entries loaded beforehand).
#include "bench_support.h"
#include "closing/period_files.h"
#include "closing/period_snapshot.h"
#include "closing/stock_card_entries.h"
#include "closing/turnover_summary.h"
#include "codebooks/cost_centres.h"
#include "documents/document_records.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "stock/stock_item.h"

#include <sqlite3.h>

#include <cstdio>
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
    double seconds = Seconds([db] {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT w, i, sum(CASE WHEN kind LIKE '1%' THEN qty END), sum(CASE WHEN kind LIKE '1%' "
                           "THEN amount END), sum(dev), sum(CASE WHEN kind LIKE '2%' THEN qty END), sum(CASE WHEN "
                           "kind LIKE '2%' THEN amount END), sum(CASE WHEN kind LIKE '3%' THEN amount END) FROM e "
                           "GROUP BY w, i ORDER BY w, i",
                           -1, &query, nullptr);
        int64_t groups = 0;
        while (sqlite3_step(query) == SQLITE_ROW) ++groups;
        sqlite3_finalize(query);
        benchmark::DoNotOptimize(groups);
    });
    sqlite3_close(db);
    return seconds;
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
}
BENCHMARK(BM_TurnoverSummary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
