// The period data of a closing over a seeded period: 100,000 items in ten warehouses and
// 1,000,000 rows in 100,000 documents (5 % excluded from the closing), written byte for byte as
// the posting writes them. Measured: the snapshot (without exclusions, beside cp of sk03.dta;
// with them), the stock-card entries (beside LC_ALL=C sort of the same 97-byte records plus a
// read of sk01h, sk01r and sk03.uzv), and the turnover summary SK41 over the 1.1 million entries
// (beside a plain buffered read of =sk04.wrk and sk03.uzv, that read plus a plain write of the
// report's bytes, and SQLite running the same GROUP BY warehouse, item ORDER BY over the entries
// loaded beforehand). Then the reports and
// checks over the same period: the stock cards SK42, the archive listing SK15 (beside a plain
// read of sk01h and sk01r and a plain write of its bytes), the posting check SKKONT and the
// continuity check SK41NNN. Then the past closings: the copy of the open period (beside cp of
// its four files), the list of 300 closings, and the row check of the item deletion (beside a
// buffered read of sk01h.dta and sk01r.dta).
#include "bench_support.h"
#include "closing/closing_list.h"
#include "closing/item_maintenance.h"
#include "closing/open_period_copy.h"
#include "closing/period_files.h"
#include "closing/continuity_check.h"
#include "closing/period_snapshot.h"
#include "closing/posting_check.h"
#include "closing/stock_card_entries.h"
#include "closing/stock_cards.h"
#include "closing/stock_closing.h"
#include "closing/turnover_summary.h"
#include "closing/warehouse_closing.h"
#include "codebooks/cost_centres.h"
#include "documents/document_records.h"
#include "runtime/file_switch.h"
#include "documents/stock_copy.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "stock/stock_item.h"
#include "stockreports/archive_listing.h"

#include <linux/magic.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

// The syncs of the program timed where they happen: its fsync and fdatasync calls land here
// (the executable's definitions come before the C library's) and go to the kernel directly.
struct tSyncTimes {
    int64_t Count = 0;
    double Seconds = 0;
};
tSyncTimes gSyncTimes;

static int TimedSync(long call, int fd) {
    auto start = std::chrono::steady_clock::now();
    int result = static_cast<int>(::syscall(call, fd));
    gSyncTimes.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++gSyncTimes.Count;
    return result;
}

extern "C" int fsync(int fd) { return TimedSync(SYS_fsync, fd); }
extern "C" int fdatasync(int fd) { return TimedSync(SYS_fdatasync, fd); }

namespace {

namespace fs = std::filesystem;

constexpr int kWarehouses = 10;
constexpr int kRowsPerDocument = 10;
// The period of every benchmark (the whole closing runs at other sizes too): a million rows,
// ten a document, over a tenth as many items spread evenly over the warehouses.
constexpr int kRows = 1'000'000;
constexpr int kItemsPerWarehouse = kRows / kRowsPerDocument / kWarehouses;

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

// A generated open period: its item, row and cost-centre files in Data, its headers in memory.
struct tPeriod {
    fs::path Data;
    std::vector<tDocHeader> Headers;
};

// rows rows in rows / 10 documents over rows / 10 items, written into the folder data.
tPeriod Generate(const fs::path& data, int rows) {
    const int itemsPerWarehouse = rows / kRowsPerDocument / kWarehouses, documents = rows / kRowsPerDocument;
    tPeriod period{data, {}};
    std::mt19937 random(32);
    std::vector<tStockItem> items;
    for (int w = 1; w <= kWarehouses; ++w)
        for (int i = 1; i <= itemsPerWarehouse; ++i) {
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
    std::vector<tDocRow> rowRecords;
    for (int d = 0; d < documents; ++d) {
        tDocHeader h = NewDocHeader();
        int warehouse = 1 + static_cast<int>(random() % kWarehouses);
        const char* kinds[] = {"100", "200", "200", "300"};
        h.Warehouse.Set(Code(warehouse, 5));
        h.CostCentre.Set("00090");
        h.MovementKind.Set(kinds[random() % 4]);
        h.DocNo.Set("PR" + Code(d % 10000, 4));
        h.DocDate.Set(Code(1 + static_cast<int>(random() % 28), 2) + "0124");
        h.Indicator.Set(random() % 20 == 0 ? "V  " : "   ");
        h.FirstRow = static_cast<int32_t>(rowRecords.size());
        h.RowCount = kRowsPerDocument;
        for (int r = 0; r < kRowsPerDocument; ++r) {
            tDocRow row;
            row.HeaderSeq = static_cast<uint16_t>(d);
            row.Warehouse = h.Warehouse;
            row.MovementKind = h.MovementKind;
            row.ItemNo.Set(Code(1 + static_cast<int>(random() % itemsPerWarehouse), 9));
            row.Quantity = 1.0;
            row.Price = 1.5;
            row.Amount = 1.5;
            rowRecords.push_back(row);
        }
        period.Headers.push_back(h);
    }
    Write(data / "sk01h.dta", period.Headers);
    Write(data / "sk01r.dta", rowRecords);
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
    return period;
}

std::vector<tDocHeader> gHeaders;  // of the period in gRoot / "DATA"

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
    gHeaders = Generate(gRoot / "DATA", kRows).Headers;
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

// The archive listing SK15 of the period's documents with their rows (the closing's own call,
// into a new file as there), beside a plain read of sk01h and sk01r and a plain write of the
// report's bytes.
void BM_ArchiveListing(benchmark::State& state) {
    UseHeaders(true);
    tHeadless ui;
    SetMessageSink(&gMessages);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(gRoot / "SK15.TXT");
        state.ResumeTiming();
        PrintDocumentArchiveListing("");
    }
    state.counters["plain_read_seconds"] = Seconds([] {
        benchmark::DoNotOptimize(ReadWhole(gRoot / "DATA" / "sk01h.dta") + ReadWhole(gRoot / "DATA" / "sk01r.dta"));
    });
    state.counters["report_bytes"] = static_cast<double>(fs::file_size(gRoot / "SK15.TXT"));
    std::ifstream in(gRoot / "SK15.TXT", std::ios::binary);
    std::string report{std::istreambuf_iterator<char>(in), {}};
    state.counters["plain_write_seconds"] = Seconds([&] { std::ofstream(gRoot / "copy.txt", std::ios::binary) << report; });
}
BENCHMARK(BM_ArchiveListing)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// The open period into skn3.NNN, skn1h.NNN, skn1r.NNN and sk02.NNN as one switch, beside cp of
// the same four files into a folder, and beside cp followed by sync of the copies (the switch
// syncs what it stages before its commit).
void BM_OpenPeriodCopy(benchmark::State& state) {
    UseHeaders(true);
    gCurrentClosingNo = "301";
    for (auto _ : state)
        if (!CopyOpenPeriod()) state.SkipWithError("the copy failed");
    fs::create_directories(gRoot / "cp");
    fs::path data = gRoot / "DATA";
    auto cp = [&] {
        RunToEnd({"/bin/cp", (data / "sk03.dta").string(), (data / "sk01h.dta").string(), (data / "sk01r.dta").string(),
                  (data / "sk02.dta").string(), (gRoot / "cp").string()});
    };
    state.counters["cp_seconds"] = Seconds(cp);
    state.counters["cp_sync_seconds"] = Seconds([&] {
        cp();
        RunToEnd({"/bin/sync", (gRoot / "cp" / "sk03.dta").string(), (gRoot / "cp" / "sk01h.dta").string(),
                  (gRoot / "cp" / "sk01r.dta").string(), (gRoot / "cp" / "sk02.dta").string()});
    });
    gCurrentClosingNo = "001";
}
BENCHMARK(BM_OpenPeriodCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The list of 300 closings (001-300, small archive files: the list reads only the folder and
// each sk02.NNN) and the open period's copy 301.
void BM_ClosingList(benchmark::State& state) {
    fs::path data = gRoot / "DATA";
    tWarehouseState archived = NewWarehouseState();
    for (int n = 1; n <= 300; ++n) {
        std::string no = Code(n, 3);
        archived.ClosingNo.Set(no);
        archived.DocCount = n;
        Write(data / ("sk02." + no), std::vector<tWarehouseState>{archived});
        for (const char* family : {"skn3.", "skn1h.", "skn1r."}) std::ofstream(data / (family + no)) << "x";
    }
    std::size_t rows = 0;
    for (auto _ : state) rows = ListClosings("").size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ClosingList)->Unit(benchmark::kMillisecond)->Iterations(10);

// The deletion's row check over the 1,000,000 rows of the 100,000 headers with 1,000 marked
// items that no row names (every row is looked at), beside a buffered read of both files.
void BM_ItemDeletionRowCheck(benchmark::State& state) {
    UseHeaders(true);
    for (auto _ : state) {
        tMarkedItems marked;
        for (int i = 1; i <= 1000; ++i) marked[Code(99, 5) + Code(i, 9)].push_back(i);
        FindItemsInDocuments(marked, [](const std::string&) {});
        benchmark::DoNotOptimize(marked.size());
    }
    state.counters["buffered_read_seconds"] = Seconds([] {
        benchmark::DoNotOptimize(ReadWhole(gRoot / "DATA" / "sk01h.dta") + ReadWhole(gRoot / "DATA" / "sk01r.dta"));
    });
}
BENCHMARK(BM_ItemDeletionRowCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole month-end closing of the period above (RunStockClosing, headless: the reports SK41,
// SK42 and SK15, the archive 001 and the next period), on the bench folder's file system (0) and
// on tmpfs, /dev/shm (1), where a sync costs nothing, and at a tenth and four times its size
// (the rows given; its items and documents alongside), so that its growth shows. Beside it: cp
// of every file the run wrote to the same file system, and cp followed by sync of the copies.
// Every closing and reference starts after a sync of everything (outside the timing), so none
// waits for another's writeback. Counters: the wall and processor seconds of each step (cpu_*),
// the seconds of the closing's syncs (sync_s, timed in the timed runs) and the two ratios
// (closing / cp+sync, and closing without its syncs / cp), the bytes the process read and wrote
// (rchar, wchar), the syncs (counted in one traced run besides the timed ones), the peak
// resident memory of the process (the generated period in memory included), the machine's
// dirty pages at their peak beside where the kernel starts to slow writers down, and the
// longest time the bar stood still (where it stood is printed: the label shown and its
// position).

struct tDirtyPages {
    double DirtyMb = 0, ThrottleFromMb = 0;
};

// From /proc/vmstat: the pages dirty or being written, and the middle between the thresholds of
// the background writing and of a writer's stop, where the kernel begins to slow writers down.
tDirtyPages DirtyPages() {
    std::ifstream vmstat("/proc/vmstat");
    std::string key;
    int64_t value = 0, dirty = 0, threshold = 0, background = 0;
    while (vmstat >> key >> value) {
        if (key == "nr_dirty" || key == "nr_writeback") dirty += value;
        if (key == "nr_dirty_threshold") threshold = value;
        if (key == "nr_dirty_background_threshold") background = value;
    }
    double pageMb = double(::sysconf(_SC_PAGESIZE)) / 1e6;
    return {double(dirty) * pageMb, double(threshold + background) / 2 * pageMb};
}

// The steps as the closing reaches them (through the file switch's hook), timed from the last.
class tClosingWatch : public tMainFormControls {
public:
    using tTime = std::chrono::steady_clock::time_point;
    std::map<std::string, double> Steps;
    // The processor seconds of each step, of every thread of the process: on a machine that
    // others load too, the growth of the work shows in these rather than in the wall clock.
    std::map<std::string, double> StepsCpu;
    // The machine's pages waiting to be written (all processes', seen at the steps) and the
    // amount from which the kernel slows down every writer until they are fewer: a closing that
    // crosses it waits for the disk, its own data's and that of the others.
    double DirtyPeakMb = 0, ThrottleFromMb = 0;
    double LongestStill = 0;
    std::string LongestStillWhere;  // the bar's label and position when it stood still longest

    void Start() {
        Last = LastMove = std::chrono::steady_clock::now();
        LastCpu = ProcessCpuSeconds();
        LongestStill = 0;
        Label = "(none)";
        Position = 0;
    }
    void Mark(const std::string& step) {
        tTime now = std::chrono::steady_clock::now();
        Steps[step] += std::chrono::duration<double>(now - Last).count();
        Last = now;
        double cpu = ProcessCpuSeconds();
        StepsCpu[step] += cpu - LastCpu;
        LastCpu = cpu;
        tDirtyPages pages = DirtyPages();
        DirtyPeakMb = std::max(DirtyPeakMb, pages.DirtyMb);
        ThrottleFromMb = pages.ThrottleFromMb;
    }
    void SetClosingLabel(const std::string&) override {}
    void SetNormsLabel(const std::string&) override {}
    void ShowProgress(const std::string& text, int) override {
        Moved();
        Label = Cp1250ToUtf8(text);
        Position = 0;
    }
    void SetProgress(int position) override {
        Moved();
        Position = position;
    }
    void HideProgress() override {
        Moved();
        Label = "(hidden)";
        Position = 0;
    }
    void EnableButton(const std::string&, bool) override {}

private:
    static double ProcessCpuSeconds() {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    tTime Last, LastMove;
    double LastCpu = 0;
    std::string Label;
    int Position = 0;
    void Moved() {
        tTime now = std::chrono::steady_clock::now();
        double still = std::chrono::duration<double>(now - LastMove).count();
        if (still > LongestStill) {
            LongestStill = still;
            LongestStillWhere = Label + " at " + std::to_string(Position);
        }
        LastMove = now;
    }
};

struct tClosingMark {
    tSwitchPoint Point;
    int Step;
    const char* Name;
};
constexpr tClosingMark kClosingMarks[] = {
    {tSwitchPoint::RunStep, kClosingLocked, "guards_s"},     {tSwitchPoint::RunStep, kClosingMarked, "snapshot_s"},
    {tSwitchPoint::RunStep, kClosingEntriesBuilt, "entries_s"}, {tSwitchPoint::RunStep, kClosingSummaryPrinted, "sk41_s"},
    {tSwitchPoint::RunStep, kClosingCardsPrinted, "sk42_s"},  {tSwitchPoint::RunStep, kClosingListingPrinted, "sk15_s"},
    {tSwitchPoint::Staged, 0, "archive_staged_s"},            {tSwitchPoint::TailDone, 0, "commit_s"},
};

// The generated period of the rows given, made once: that of the other benchmarks, or one of
// its own in a folder beside theirs.
const tPeriod& PeriodOf(int rows) {
    static std::map<int, tPeriod> periods;
    if (rows == kRows) periods.try_emplace(rows, tPeriod{gRoot / "DATA", gHeaders});
    if (auto found = periods.find(rows); found != periods.end()) return found->second;
    fs::path data = gRoot / ("period" + std::to_string(rows));
    fs::create_directories(data);
    return periods.emplace(rows, Generate(data, rows)).first->second;
}

// The open period 001 of the generated data, 5 % excluded, in the data folder of root.
void WriteOpenPeriod(const fs::path& root, const tPeriod& period) {
    fs::path data = root / "DATA";
    for (const auto& entry : fs::directory_iterator(data)) fs::remove(entry.path());
    for (const char* name : {"sk03.dta", "sk01r.dta", "CI30.DTA"}) fs::copy_file(period.Data / name, data / name);
    Write(data / "sk01h.dta", period.Headers);
    tWarehouseState state = NewWarehouseState();
    state.DocCount = static_cast<int32_t>(period.Headers.size());
    state.RowCount = state.DocCount * kRowsPerDocument;
    Write(data / "sk02.dta", std::vector<tWarehouseState>{state});
    SetJobParamIn(DataPath(""), "SKCUZ", "001");
    for (const char* report : {"SK41.TXT", "SK42.TXT", "SK15.TXT"}) fs::remove(root / report);
}

std::pair<int64_t, int64_t> BytesReadAndWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0, read = 0, written = 0;
    while (io >> key >> value) {
        if (key == "rchar:") read = value;
        if (key == "wchar:") written = value;
    }
    return {read, written};
}

// One closing. With keep, the stock-card entries and the snapshot, deleted at its end, are kept
// as links in kept/ for the reference copy; the timed closings keep nothing, as deleting a
// file whose pages another link holds costs the closing less than deleting its own.
bool CloseThePeriod(const fs::path& root, tClosingWatch& watch, bool keep = false) {
    fs::create_directories(root / "kept");
    SetFileSwitchHook([&](tSwitchPoint point, int step) {
        if (keep && point == tSwitchPoint::RunStep && step == kClosingListingPrinted)
            for (const char* name : {"sk04.wrk", "sk03.uzv"}) {
                fs::remove(root / "kept" / name);
                fs::create_hard_link(root / name, root / "kept" / name);
            }
        for (const tClosingMark& mark : kClosingMarks)
            if (mark.Point == point && mark.Step == step) watch.Mark(mark.Name);
    });
    tHeadless ui;
    SetMessageSink(&gMessages);
    SetMainFormControls(&watch);
    ui.Key('A').Key(vkDown).Key(vkEnter).Key('N');
    gCurrentClosingNo = gSelectedClosingNo = "001";
    watch.Start();
    RunStockClosing([] { PrintDocumentArchiveListing(""); });
    watch.Mark("end_s");
    SetMainFormControls(nullptr);
    SetFileSwitchHook({});
    return GetJobParamIn(DataPath(""), "SKCUZ") == "002";
}

// The mean of three runs of a reference copy (cp is unsteady here), each into an empty folder
// after a sync of everything.
double ReferenceSeconds(const fs::path& folder, const std::function<void()>& copy) {
    double seconds = 0;
    for (int run = 0; run < 3; ++run) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        ::sync();
        seconds += Seconds(copy);
    }
    return seconds / 3;
}

void BM_StockClosing(benchmark::State& state) {
    const tPeriod& period = PeriodOf(static_cast<int>(state.range(1)));
    fs::path root = MakeBenchDataFolder(state.range(0) == 0 ? "/tmp" : "/dev/shm");
    struct statfs system {};
    ::statfs(root.c_str(), &system);
    gUserCode = "01";
    tClosingWatch watch;
    double longestStill = 0;
    std::string longestStillWhere;
    auto [readBefore, writtenBefore] = BytesReadAndWritten();
    int64_t runs = 0;
    double closingSeconds = 0;
    gSyncTimes = {};
    for (auto _ : state) {
        state.PauseTiming();
        WriteOpenPeriod(root, period);
        ::sync();
        state.ResumeTiming();
        bool closed = false;
        closingSeconds += Seconds([&] { closed = CloseThePeriod(root, watch); });
        if (!closed) {
            state.SkipWithError("the closing did not complete");
            break;
        }
        if (watch.LongestStill > longestStill) {
            longestStill = watch.LongestStill;
            longestStillWhere = watch.LongestStillWhere;
        }
        ++runs;
    }
    auto [readAfter, writtenAfter] = BytesReadAndWritten();
    for (const auto& [step, seconds] : watch.Steps) state.counters[step] = seconds / std::max<int64_t>(runs, 1);
    for (const auto& [step, seconds] : watch.StepsCpu)
        state.counters["cpu_" + step] = seconds / std::max<int64_t>(runs, 1);
    state.counters["longest_still_bar_s"] = longestStill;
    state.counters["dirty_peak_mb"] = watch.DirtyPeakMb;
    state.counters["dirty_throttle_from_mb"] = watch.ThrottleFromMb;
    std::fprintf(stderr, "The bar stood still longest (%.2f s) in: %s\n", longestStill, longestStillWhere.c_str());
    // Reads and writes of the timed runs, the rewrites of the open period between them included.
    state.counters["read_mb"] = double(readAfter - readBefore) / 1e6 / std::max<int64_t>(runs, 1);
    state.counters["written_mb"] = double(writtenAfter - writtenBefore) / 1e6 / std::max<int64_t>(runs, 1);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
    state.counters["tmpfs"] = system.f_type == TMPFS_MAGIC ? 1 : 0;
    state.counters["fs_type_hex"] = double(system.f_type);
    const char* type = system.f_type == TMPFS_MAGIC ? "tmpfs" : system.f_type == EXT4_SUPER_MAGIC ? "ext4" : "other";
    std::fprintf(stderr, "%s is on %s (magic 0x%lx)\n", root.c_str(), type, static_cast<unsigned long>(system.f_type));
    double closing = closingSeconds / std::max<int64_t>(runs, 1);
    double syncs = gSyncTimes.Seconds / std::max<int64_t>(runs, 1);
    state.counters["closing_s"] = closing;
    state.counters["sync_s"] = syncs;
    state.counters["syncs_timed"] = double(gSyncTimes.Count) / std::max<int64_t>(runs, 1);

    // An untimed closing more, traced for its syncs, keeps the work files for the reference.
    WriteOpenPeriod(root, period);
    state.counters["syncs"] = static_cast<double>(TraceSyscalls([&] { CloseThePeriod(root, watch, true); }).Syncs);

    std::vector<std::string> cp = {"/bin/cp"};
    for (const char* report : {"SK41.TXT", "SK42.TXT", "SK15.TXT"}) cp.push_back((root / report).string());
    for (const char* kept : {"sk04.wrk", "sk03.uzv"}) cp.push_back((root / "kept" / kept).string());
    for (const char* name : {"skn1h.001", "skn1r.001", "skn3.001", "sk02.001", "sk01h.dta", "sk01r.dta", "sk03.dta",
                             "sk02.dta"})
        cp.push_back((root / "DATA" / name).string());
    int64_t bytes = 0;
    for (std::size_t k = 1; k < cp.size(); ++k) bytes += static_cast<int64_t>(fs::file_size(cp[k]));
    cp.push_back((root / "cp").string());
    std::vector<std::string> syncCopies = {"/bin/sync"};
    for (std::size_t k = 1; k + 1 < cp.size(); ++k)
        syncCopies.push_back((root / "cp" / fs::path(cp[k]).filename()).string());
    double cpSeconds = ReferenceSeconds(root / "cp", [&] { RunToEnd(cp); });
    double cpSyncSeconds = ReferenceSeconds(root / "cp", [&] {
        RunToEnd(cp);
        RunToEnd(syncCopies);
    });
    state.counters["cp_seconds"] = cpSeconds;
    state.counters["cp_sync_seconds"] = cpSyncSeconds;
    state.counters["x_cp_sync"] = closing / cpSyncSeconds;
    state.counters["x_cp_without_syncs"] = (closing - syncs) / cpSeconds;
    state.counters["files_mb"] = double(bytes) / 1e6;

    // The other benchmarks' folder again.
    fs::remove_all(root);
    SetDriveRoot('D', gRoot.string());
    fs::current_path(gRoot);
    ResetFolderCaches();
}
BENCHMARK(BM_StockClosing)
    ->ArgsProduct({{0, 1}, {100'000, kRows, 4'000'000}})
    ->ArgNames({"tmpfs", "rows"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
