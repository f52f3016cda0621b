// The item file at 1,000,000 sorted items plus 1,000 appended: key look-ups by the item
// lookup against SQLite on the same records (an index on the 14-character key, a prepared
// SELECT, a warm cache), the cost of one ReadRec pass for comparison, the register's re-sort
// with its four indexes against the system sort of the same five key sets plus a copy, and
// the register's timer tick at 100 and at 1,000,000 items.
#include "bench_support.h"
#include "item_bench_support.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "stock/item_lookup.h"
#include "stock/item_register.h"

#include <cstring>
#include <fstream>
#include <random>

namespace {

// Prepare writes one set of synthetic items as an item file and as an SQLite table; the benchmarks
// then time look-ups, the register's re-sort and its timer tick on them. KeyOf and ItemOf depend
// on the index alone, so the file, the table, the wanted keys and the sort input agree without
// sharing data. The benchmarks work on common files and globals: the re-sort therefore restores
// the item file and its job parameter, and the tick resets the current file name.
constexpr int kSorted = 1'000'000;
// Also stored as the SK03 job parameter, so the parameter and the length of the file's unsorted
// tail change together.
constexpr int kAppended = 1'000;

std::filesystem::path gRoot;

// Five digits of warehouse, 100 to 149, then nine digits of index: 123 gives 100 + 23 and so
// "00123000000123". The index part makes each key unique, and the buffer holds the 14 characters
// and the terminator.
std::string KeyOf(int i) {
    char key[15];
    std::snprintf(key, sizeof key, "%05d%09d", 100 + (i % 50), i);
    return key;
}

tStockItem ItemOf(int i) {
    tStockItem item = BlankStockItem(false);
    std::string key = KeyOf(i);
    item.Warehouse.Set(key.substr(0, 5));
    item.ItemNo.Set(key.substr(5));
    char name[21];
    std::snprintf(name, sizeof name, "Položka %012d", (i * 7919) % 1000003);
    item.Name1.Set(name);
    // Repeats on purpose of the modulus: about 100 items share each value, and about 10 share each
    // designation below, so these keys contain many duplicates.
    item.Nomenclature.Set(std::to_string(i % 9973));
    item.Designation.Set(std::to_string((i * 31) % 100003));
    // Bar codes are nearly unique: they first repeat at index 999,983, which gets the code of
    // index 0.
    item.BarCode.Set(std::to_string(8590000000000LL + (i * 13LL) % 999983));
    item.Quantity = i % 17;
    return item;
}

// Sorted by key: warehouse first, so the item numbers are put in warehouse order.
std::vector<int> SortedOrder(int n) {
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    // With n = 100 the order begins 0, 50, 1, 51, because 0 and 50 both fall in warehouse 00100.
    // Keys are distinct, so an unstable sort still gives one definite order.
    std::sort(order.begin(), order.end(), [](int a, int b) { return KeyOf(a) < KeyOf(b); });
    return order;
}

void WriteItemFile(const std::filesystem::path& file, int sorted, int appended) {
    std::ofstream out(file, std::ios::binary);
    for (int i : SortedOrder(sorted)) {
        tStockItem item = ItemOf(i);
        out.write(reinterpret_cast<const char*>(&item), sizeof item);
    }
    for (int i = 0; i < appended; ++i) {
        // Continues the numbering after the sorted part. Index 1,000,000 has key "00100001000000",
        // which belongs among the first warehouse's items, so the tail is out of key order.
        tStockItem item = ItemOf(sorted + i);
        out.write(reinterpret_cast<const char*>(&item), sizeof item);
    }
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    WriteItemFile(gRoot / "DATA" / "sk03.dta", kSorted, kAppended);
    SetJobParamIn("D:\\DATA\\", "SK03", std::to_string(kAppended));
    tWarehouseState state{};
    state.ClosingNo.Set("001");
    state.Valuation.Set(" ");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // anything opens it.
    std::ofstream(gRoot / "DATA" / "sk02.dta", std::ios::binary)
        .write(reinterpret_cast<const char*>(&state), sizeof state);

    sqlite3* db = nullptr;
    sqlite3_open((gRoot / "items.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                     "CREATE TABLE items(k TEXT, rec BLOB);", nullptr, nullptr, nullptr);
    InsertItems(db, "INSERT INTO items VALUES(?, ?)", kSorted + kAppended, KeyOf, ItemOf);
    sqlite3_close(db);
}

// The fixed seed gives the lookup and SQLite the same sequence of keys. About one draw in 1,001
// falls on an appended item.
std::vector<std::string> RandomKeys(int n, bool present) {
    std::mt19937 random(42);
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) {
        int k = static_cast<int>(random() % (kSorted + kAppended));
        std::string key = KeyOf(k);
        // Real keys hold digits only, so an x in the last place cannot match, while the first 13
        // characters still lead to the neighbourhood of a real key.
        if (!present) key[13] = 'x';
        keys.push_back(key);
    }
    return keys;
}

void BM_FindItem(benchmark::State& state) {
    tHeadless ui;
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile("sk03.dta");
    std::vector<std::string> keys = RandomKeys(100'000, state.range(0) == 1);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lookup.FindItem(keys[i++ % keys.size()]));
    lookup.CloseList();
}
BENCHMARK(BM_FindItem)->Arg(1)->Arg(0)->ArgName("hit")->Unit(benchmark::kMicrosecond);

void BM_SqliteSelect(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open((gRoot / "items.db").c_str(), &db);
    // A negative size is in KiB, so this allows about 200 MB of pages, for this connection only.
    sqlite3_exec(db, "PRAGMA cache_size=-200000;", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT rec FROM items WHERE k = ?", -1, &select, nullptr);
    std::vector<std::string> keys = RandomKeys(100'000, state.range(0) == 1);
    tStockItem item;
    auto lookUp = [&](const std::string& key) {
        // SQLITE_STATIC means SQLite keeps the pointer without copying, so the key must stay
        // unchanged while the statement runs; the keys vector outlives the look-ups.
        sqlite3_bind_text(select, 1, key.data(), 14, SQLITE_STATIC);
        // The blob pointer is valid only until the statement is stepped or reset, so the record is
        // copied out first. After a miss, item keeps its former contents.
        if (sqlite3_step(select) == SQLITE_ROW) std::memcpy(&item, sqlite3_column_blob(select, 0), sizeof item);
        sqlite3_reset(select);
    };
    for (const std::string& key : keys) lookUp(key);  // a warm cache
    std::size_t i = 0;
    for (auto _ : state) {
        lookUp(keys[i++ % keys.size()]);
        benchmark::DoNotOptimize(item);
    }
    // The statement goes first, since sqlite3_close refuses a connection that still has one open.
    sqlite3_finalize(select);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteSelect)->Arg(1)->Arg(0)->ArgName("hit")->Unit(benchmark::kMicrosecond);

void BM_TenThousandLookups(benchmark::State& state) {
    tHeadless ui;
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile("sk03.dta");
    std::vector<std::string> keys = RandomKeys(10'000, true);
    // One iteration is the whole batch, so 1 ms reported means 0.1 microseconds per look-up.
    for (auto _ : state)
        for (const std::string& key : keys) benchmark::DoNotOptimize(lookup.FindItem(key));
    lookup.CloseList();
}
BENCHMARK(BM_TenThousandLookups)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReadRecPass)->Unit(benchmark::kMillisecond);

// The register's re-sort of the 1,001,000 items with its four indexes, on a fresh copy each time.
void BM_SortItemFile(benchmark::State& state) {
    tHeadless ui;
    std::filesystem::path data = gRoot / "DATA";
    std::filesystem::copy_file(data / "sk03.dta", gRoot / "sk03.orig", std::filesystem::copy_options::overwrite_existing);
    for (auto _ : state) {
        state.PauseTiming();
        // Closing the register sorts the file, so without a fresh copy the second iteration would
        // get one already in order. The copy, the parameter and the opening stay outside the
        // timing.
        std::filesystem::copy_file(gRoot / "sk03.orig", data / "sk03.dta",
                                   std::filesystem::copy_options::overwrite_existing);
        SetJobParamIn("D:\\DATA\\", "SK03", std::to_string(kAppended));
        gCurrentItemFile = "sk03.dta";
        TfSK& form = fSK();
        form.LookupOnly = true;
        form.OpenItemRegister();
        form.ForcedSort = true;
        state.ResumeTiming();
        // The only timed step: the sort requested by ForcedSort runs as the list closes.
        form.CloseList();
    }
    // Later benchmarks expect the file with its unsorted tail and the matching parameter, not the
    // sorted result.
    std::filesystem::copy_file(gRoot / "sk03.orig", data / "sk03.dta", std::filesystem::copy_options::overwrite_existing);
    SetJobParamIn("D:\\DATA\\", "SK03", std::to_string(kAppended));
}
BENCHMARK(BM_SortItemFile)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same five key sets through the system sort, plus the copy of the item file.
void BM_SystemSortOfFiveKeySets(benchmark::State& state) {
    std::filesystem::path keys = gRoot / "keys";
    std::filesystem::create_directories(keys);
    for (int set = 0; set < 5; ++set) {
        std::ofstream out(keys / ("set" + std::to_string(set) + ".txt"));
        for (int i = 0; i < kSorted + kAppended; ++i) {
            tStockItem item = ItemOf(i);
            std::string key;
            switch (set) {
            case 0: key = KeyOf(i); break;
            case 1: key = item.Name1.Get() + item.Warehouse.Get(); break;
            case 2: key = item.Nomenclature.Get() + item.Warehouse.Get(); break;
            case 3: key = item.Designation.Get() + item.Warehouse.Get(); break;
            default: key = item.BarCode.Get(); break;
            }
            // The index after the key plays the part of a record number and separates lines with
            // equal keys.
            out << key << ' ' << i << '\n';
        }
    }
    for (auto _ : state) {
        for (int set = 0; set < 5; ++set) {
            std::string in = (keys / ("set" + std::to_string(set) + ".txt")).string();
            // LC_ALL=C makes sort compare plain bytes, and --parallel=1 holds it to one thread.
            RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-o", in + ".out", in});
        }
        RunToEnd({"/bin/cp", (gRoot / "DATA" / "sk03.dta").string(), (gRoot / "sk03.cp").string()});
    }
}
BENCHMARK(BM_SystemSortOfFiveKeySets)->Unit(benchmark::kMillisecond)->Iterations(2);

// The timer's tick: the same cost at 100 and at 1,000,000 items.
void BM_TimerTick(benchmark::State& state) {
    if (state.range(0) == 100) WriteItemFile(gRoot / "sk03s.dta", 100, 0);
    tHeadless ui;
    // The small file lies in the current folder ("=").
    gCurrentItemFile = state.range(0) == 100 ? "=sk03s.dta" : "sk03.dta";
    TfSK& form = fSK();
    form.OpenItemRegister();
    form.Show();
    // The handler is called directly, so the figure holds its work and no waiting for a real
    // timer.
    for (auto _ : state) form.Timer1Timer();
    form.Hide();
    form.CloseList();
    gCurrentItemFile = "sk03.dta";
}
BENCHMARK(BM_TimerTick)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
