// Posting a 99-row receipt into 100,000 items whose item file has an unsorted tail of 0, 1,000
// and 10,000 records, on tmpfs and on ext4 (where every fsync reaches the disk), with the
// system calls and the lock round trips (share-table opens) per row of one traced posting; the
// same posting beside 10,000 other files of the data folder against the near-empty folder,
// alone and with another workstation at work in the folder;
// beside it SQLite doing the 99 indexed updates and the inserts in one transaction. Then
// the clearing of pending quantities (100 items of 100,000 pending) against one buffered read
// of the item file.
#include "bench_support.h"
#include "item_bench_support.h"
#include "documents/entry_recovery.h"
#include "documents/posting.h"
#include "framework/data_file.h"
#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/users.h"
#include "stock/stock_item.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 100'000;
constexpr int kRows = 99;
constexpr int kPending = 100;

std::map<std::string, fs::path> gRoots;  // "tmpfs", "ext4"
fs::path gOtherFiles;  // on ext4, beside 10,000 other files
constexpr int kOtherFiles = 10'000;

std::string KeyOf(int i) {
    char key[15];
    std::snprintf(key, sizeof key, "00001%09d", i);
    return key;
}

tStockItem ItemOf(int i) {
    tStockItem item = BlankStockItem(false);
    std::string key = KeyOf(i);
    item.Warehouse.Set(key.substr(0, 5));
    item.ItemNo.Set(key.substr(5));
    item.Quantity = 10.0;
    item.Price = 1.0;
    item.Value = 10.0;
    return item;
}

// The items 0 .. kItems - 1 in key order, the last `unsorted` of them appended in reverse.
void WriteItemFile(const fs::path& file, int unsorted) {
    std::ofstream out(file, std::ios::binary);
    int sorted = kItems - unsorted;
    for (int i = 0; i < sorted; ++i) {
        tStockItem item = ItemOf(i);
        out.write(reinterpret_cast<const char*>(&item), sizeof item);
    }
    for (int i = kItems - 1; i >= sorted; --i) {
        tStockItem item = ItemOf(i);
        out.write(reinterpret_cast<const char*>(&item), sizeof item);
    }
}

fs::path FolderFor(const std::string& kind, int unsorted) {
    return gRoots.at(kind) / ("tail" + std::to_string(unsorted));
}

void UseFolder(const fs::path& root) {
    SetDriveRoot('D', root.string());
    fs::current_path(root);
    ResetFolderCaches();
}

void PrepareFolder(const fs::path& root, int unsorted) {
    fs::create_directories(root / "DATA");
    std::ofstream(root / "data.adr") << "D:\\DATA\\\r\n";
    WriteItemFile(root / "DATA" / "sk03.dta", unsorted);
    tWarehouseState state = NewWarehouseState();
    std::ofstream(root / "DATA" / "sk02.dta", std::ios::binary)
        .write(reinterpret_cast<const char*>(&state), sizeof state);
    UseFolder(root);
    if (unsorted > 0) SetJobParamIn("D:\\DATA\\", "SK03", std::to_string(unsorted));
    // A workstation's start folder was set up long before its clerk posts.
    timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, root.c_str(), hourAgo, 0);
}

// The items of the document's rows: spread over the sorted part and the tail.
int RowItem(int row) { return static_cast<int>((static_cast<int64_t>(row) * 1009 + 17) % kItems); }

void WriteWorkFile(const std::string& name, const std::string& bytes) {
    tHostFile file;
    file.Open(DataPath(name), O_RDWR | O_CREAT | O_TRUNC);
    file.WriteAt(bytes.data(), bytes.size(), 0);
}

tNumberSnapshot WriteDocument() {
    tWarehouseState state;
    ReadWarehouseState(state);
    tNumberSnapshot snapshot = SnapshotOf(state);
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.MovementKind.Set("101");
    header.DocNo.Set(ZeroFilledNumber(NextDocumentNumber(snapshot.LastReceiptNo)));
    header.DocDate.Set("150124");
    header.DebitAccount.Set("131000");
    header.RowCount = kRows;
    std::string rows;
    for (int r = 1; r <= kRows; ++r) {
        tEditRow row = EmptyEditRow();
        row.ItemNo.Set(KeyOf(RowItem(r)).substr(5));
        row.Quantity = 1.0;
        row.Price = 1.0;
        row.Amount = 1.0;
        row.Counter.Set("1");
        rows.append(reinterpret_cast<const char*>(&row), sizeof row);
    }
    // Written as the entry writes them, through the program's own files.
    WriteWorkFile(HeaderWorkFile("01"), std::string(reinterpret_cast<const char*>(&header), sizeof header));
    WriteWorkFile(RowsWorkFile("01"), rows);
    return snapshot;
}

// The system calls of one posting, counted by tracing a child process that does it.
tSyscalls SyscallsOfOnePosting() {
    tNumberSnapshot snapshot = WriteDocument();
    return TraceSyscalls([&] { PostDocument(snapshot); });
}

void BM_PostDocument(benchmark::State& state, const std::string& kind) {
    int unsorted = static_cast<int>(state.range(0));
    UseFolder(FolderFor(kind, unsorted));
    tHeadless ui;
    tSyscalls calls = SyscallsOfOnePosting();
    for (auto _ : state) {
        state.PauseTiming();
        tNumberSnapshot snapshot = WriteDocument();
        state.ResumeTiming();
        if (PostDocument(snapshot).Outcome != tPostOutcome::Posted) state.SkipWithError("not posted");
    }
    state.counters["syscalls_per_row"] = static_cast<double>(calls.All) / kRows;
    state.counters["lock_round_trips_per_row"] = static_cast<double>(calls.TableOpens) / kRows;
}
BENCHMARK_CAPTURE(BM_PostDocument, tmpfs, std::string("tmpfs"))
    ->ArgName("tail")->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PostDocument, ext4, std::string("ext4"))
    ->ArgName("tail")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same work in SQLite: the 99 items updated through their key's index, 99 rows and a
// header inserted, the state updated, in one transaction (synchronous FULL: one fsync of the
// journal and one of the database at the commit).
void BM_SqlitePosting(benchmark::State& state, const std::string& kind) {
    fs::path file = gRoots.at(kind) / "posting.db";
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA synchronous=FULL;"
                 "CREATE TABLE items(k TEXT, qty REAL, value REAL, price REAL, pending REAL, moved TEXT, rec BLOB);"
                 "CREATE TABLE rows(seq INTEGER, k TEXT, qty REAL, price REAL, amount REAL);"
                 "CREATE TABLE headers(seq INTEGER, rec BLOB);"
                 "CREATE TABLE state(rows INTEGER, docs INTEGER, p1 REAL);"
                 "INSERT INTO state VALUES(0, 0, 0);",
                 nullptr, nullptr, nullptr);
    InsertItems(db, "INSERT INTO items VALUES(?, 10, 10, 1, 1, ' ', ?)", kItems, KeyOf, ItemOf);
    sqlite3_stmt *update = nullptr, *row = nullptr, *header = nullptr, *totals = nullptr;
    sqlite3_prepare_v2(db, "UPDATE items SET qty = qty + 1, value = value + 1, pending = pending - 1, moved = 'A' "
                           "WHERE k = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO rows VALUES(?, ?, 1, 1, 1)", -1, &row, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO headers VALUES(?, zeroblob(118))", -1, &header, nullptr);
    sqlite3_prepare_v2(db, "UPDATE state SET rows = rows + 99, docs = docs + 1, p1 = p1 + 99", -1, &totals, nullptr);
    int seq = 0;
    for (auto _ : state) {
        ++seq;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int r = 1; r <= kRows; ++r) {
            std::string key = KeyOf(RowItem(r));
            sqlite3_bind_text(update, 1, key.data(), 14, SQLITE_TRANSIENT);
            sqlite3_step(update);
            sqlite3_reset(update);
            sqlite3_bind_int(row, 1, seq);
            sqlite3_bind_text(row, 2, key.data(), 14, SQLITE_TRANSIENT);
            sqlite3_step(row);
            sqlite3_reset(row);
        }
        sqlite3_bind_int(header, 1, seq);
        sqlite3_step(header);
        sqlite3_reset(header);
        sqlite3_step(totals);
        sqlite3_reset(totals);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt* statement : {update, row, header, totals}) sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK_CAPTURE(BM_SqlitePosting, tmpfs, std::string("tmpfs"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SqlitePosting, ext4, std::string("ext4"))->Unit(benchmark::kMillisecond);

// The user and system CPU seconds of this process so far.
double CpuSeconds() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The same posting on ext4 in the near-empty data folder and in one that also holds 10,000 other
// files (a firm's folder after some years of closings): CPU, wall time and system calls of a
// posting in each, and their ratio; alone in the folder, and with another workstation that
// creates and removes a file in each folder every 50 ms (the calls then the mean of kTraced
// postings, as the neighbour's changes fall where they fall).
void BM_PostingBesideOtherFiles(benchmark::State& state, bool neighbour) {
    constexpr int kTraced = 5;
    struct tFigures {
        fs::path Folder;
        double Cpu = 0, Wall = 0;
        tSyscalls Calls;
    };
    std::vector<tFigures> folders = {{FolderFor("ext4", 0)}, {gOtherFiles}};
    std::vector<std::unique_ptr<tFolderNeighbour>> neighbours;
    for (const tFigures& folder : folders)
        if (neighbour) neighbours.push_back(std::make_unique<tFolderNeighbour>(folder.Folder / "DATA"));
    tHeadless ui;
    int traced = neighbour ? kTraced : 1;
    for (tFigures& folder : folders) {
        UseFolder(folder.Folder);
        for (int i = 0; i < traced; ++i) {
            tSyscalls calls = SyscallsOfOnePosting();
            folder.Calls.All += calls.All;
            folder.Calls.FolderReads += calls.FolderReads;
        }
    }
    for (auto _ : state) {
        for (tFigures& folder : folders) {
            state.PauseTiming();
            UseFolder(folder.Folder);
            tNumberSnapshot snapshot = WriteDocument();
            state.ResumeTiming();
            double cpu = CpuSeconds();
            auto wall = std::chrono::steady_clock::now();
            if (PostDocument(snapshot).Outcome != tPostOutcome::Posted) state.SkipWithError("not posted");
            folder.Wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
            folder.Cpu += CpuSeconds() - cpu;
        }
    }
    double runs = static_cast<double>(state.iterations());
    for (const auto& [name, folder] : {std::pair{"near_empty", folders[0]}, std::pair{"other_files", folders[1]}}) {
        state.counters[std::string("cpu_ms_") + name] = folder.Cpu / runs * 1000;
        state.counters[std::string("wall_ms_") + name] = folder.Wall / runs * 1000;
        state.counters[std::string("syscalls_") + name] = static_cast<double>(folder.Calls.All) / traced;
        state.counters[std::string("folder_reads_") + name] = static_cast<double>(folder.Calls.FolderReads) / traced;
    }
    state.counters["cpu_ratio"] = folders[1].Cpu / folders[0].Cpu;
    state.counters["wall_ratio"] = folders[1].Wall / folders[0].Wall;
    state.counters["syscalls_ratio"] = static_cast<double>(folders[1].Calls.All) / static_cast<double>(folders[0].Calls.All);
}
BENCHMARK_CAPTURE(BM_PostingBesideOtherFiles, alone, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PostingBesideOtherFiles, with_neighbour, true)->Unit(benchmark::kMillisecond);

// 100 items with a pending receipt, every 1,000th.
void MakePending() {
    tHostFile items;
    items.Open(DataPath("sk03.dta"), O_RDWR);
    for (int i = 0; i < kPending; ++i) {
        int64_t offset = static_cast<int64_t>(i) * 1000 * kStockItemSize;
        tStockItem item;
        std::size_t got = 0;
        items.ReadAt(&item, sizeof item, offset, got);
        item.PendingReceipt = 1.0;
        items.WriteAt(&item, sizeof item, offset);
    }
}

void BM_ClearOrphanedPending(benchmark::State& state) {
    UseFolder(FolderFor("tmpfs", 0));
    tHeadless ui;
    for (auto _ : state) {
        state.PauseTiming();
        MakePending();
        state.ResumeTiming();
        ClearOrphanedPending();
    }
    state.counters["writes"] = kPending;
}
BENCHMARK(BM_ClearOrphanedPending)->Unit(benchmark::kMillisecond);

// What the clearing is measured against: one pass over the item file in blocks.
void BM_BufferedItemRead(benchmark::State& state) {
    UseFolder(FolderFor("tmpfs", 0));
    for (auto _ : state) {
        tRecFile items;
        OpenRecFile(items, "sk03.dta", "i", kStockItemSize);
        tStockItem item;
        while (!RecEof(items)) ScanRec(items, &item);
        CloseRecFile(items);
        benchmark::DoNotOptimize(item);
    }
}
BENCHMARK(BM_BufferedItemRead)->Unit(benchmark::kMillisecond);

void Prepare() {
    char tmpfs[] = "/dev/shm/ravoro_bench_XXXXXX";
    gRoots["tmpfs"] = mkdtemp(tmpfs);
    char ext4[] = "/var/tmp/ravoro_bench_XXXXXX";
    gRoots["ext4"] = mkdtemp(ext4);
    gProtocolOn = false;
    gUserCode = "01";
    gCurrentItemFile = "sk03.dta";
    for (int unsorted : {0, 1000, 10000}) PrepareFolder(FolderFor("tmpfs", unsorted), unsorted);
    for (int unsorted : {0, 10000}) PrepareFolder(FolderFor("ext4", unsorted), unsorted);
    gOtherFiles = gRoots["ext4"] / "other_files";
    fs::create_directories(gOtherFiles / "DATA");
    std::string bytes(100, 'x');
    for (int i = 0; i < kOtherFiles; ++i)
        std::ofstream(gOtherFiles / "DATA" / ("ARCH" + PaddedDigits(i, 5) + "." + PaddedDigits(i % 1000, 3)),
                      std::ios::binary) << bytes;
    PrepareFolder(gOtherFiles, 0);
    // Nobody changed the data folder in the last hour.
    timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, (gOtherFiles / "DATA").c_str(), hourAgo, 0);
    utimensat(AT_FDCWD, (FolderFor("ext4", 0) / "DATA").c_str(), hourAgo, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int result = RunBenchmarks(argc, argv, Prepare);
    fs::current_path("/");
    for (const auto& [kind, root] : gRoots) fs::remove_all(root);
    return result;
}
