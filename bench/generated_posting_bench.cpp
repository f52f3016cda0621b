// Posting a waiting set of 1,000 rows onto 500,000 rows in 50,000 headers and 100,000 items: the
// rebuilding posting (mode "PPV") and the posting in place (its backup included), beside a cp of
// sk03.dta, sk01h.dta and sk01r.dta on the same file system, and beside the same copies synced
// (what the crash-safe posting must write); with the syncs and the system calls per waiting row
// of one traced run of each.
#include "bench_support.h"
#include "document_bench_records.h"
#include "documents/document_records.h"
#include "documents/generated_posting.h"
#include "documents/issue_line.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/file_helpers.h"
#include "runtime/master_job.h"
#include "stock/stock_item.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 100'000;
constexpr int kHeaders = 50'000;
constexpr int kRowsPerHeader = 10;
constexpr int kWaitingRows = 1'000;
constexpr int kWaitingRowsPerHeader = 10;

fs::path gRoot;
const char* const kFiles[] = {"sk03.dta", "sk01h.dta", "sk01r.dta", "sk02.dta", "skn1h.000", "skn1r.000"};

void Prepare() {
    gRoot = MakeBenchDataFolder();
    fs::path originals = gRoot / "originals";
    fs::create_directories(originals);
    std::string items, headers, rows, waitingHeaders, waitingRows;
    for (int i = 0; i < kItems; ++i) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set(BenchItemNumber(i));
        item.Quantity = 1000.0;
        item.Price = 2.0;
        item.Value = 2000.0;
        AppendRecord(items, item);
    }
    for (int h = 0; h < kHeaders; ++h) {
        AppendRecord(headers, BenchHeader(h, "200", h * kRowsPerHeader, kRowsPerHeader, static_cast<uint16_t>(h + 1)));
        for (int r = 0; r < kRowsPerHeader; ++r) AppendRecord(rows, BenchRow(static_cast<uint16_t>(h + 1), "200", (h * 7 + r) % kItems));
    }
    for (int h = 0; h < kWaitingRows / kWaitingRowsPerHeader; ++h) {
        AppendRecord(waitingHeaders, BenchHeader(kHeaders + h, "200", h * kWaitingRowsPerHeader, kWaitingRowsPerHeader, 0));
        for (int r = 0; r < kWaitingRowsPerHeader; ++r)
            AppendRecord(waitingRows, BenchRow(0, "200", static_cast<int>((static_cast<int64_t>(h * 10 + r) * 7919) % kItems)));
    }
    tWarehouseState state = NewWarehouseState();
    state.DocCount = kHeaders;
    state.RowCount = kHeaders * kRowsPerHeader;
    std::string stateBytes;
    AppendRecord(stateBytes, state);
    WriteBenchFile(originals / "sk03.dta", items);
    WriteBenchFile(originals / "sk01h.dta", headers);
    WriteBenchFile(originals / "sk01r.dta", rows);
    WriteBenchFile(originals / "sk02.dta", stateBytes);
    WriteBenchFile(originals / "skn1h.000", waitingHeaders);
    WriteBenchFile(originals / "skn1r.000", waitingRows);
}

// The files as prepared, the waiting set marked for the posting, the backups of earlier runs gone.
void Restore(const std::string& waitingSet) {
    for (const char* name : kFiles)
        fs::copy_file(gRoot / "originals" / name, gRoot / "DATA" / name, fs::copy_options::overwrite_existing);
    for (const auto& entry : fs::directory_iterator(gRoot))
        if (entry.is_directory() && entry.path().filename().string().rfind("DATA2", 0) == 0) fs::remove_all(entry.path());
    SetJobParamIn(DataPath(""), "VYDEJKY", waitingSet);
}

double CopySeconds() {
    return Seconds([] {
        for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"})
            RunToEnd({"cp", (gRoot / "DATA" / name).string(), (gRoot / (std::string(name) + ".cp")).string()});
    });
}

// The baseline that writes what the posting must write: its crash-safe switch stages a new
// sk03.dta, sk01h.dta and sk01r.dta and syncs them (cp syncs nothing), and the posting in place
// first backs the three files up, synced as well. The same copies by cp, synced by sync.
double SameWritesSeconds(bool backup) {
    fs::path copies = gRoot / "copies";
    fs::create_directories(copies);
    double seconds = Seconds([&] {
        std::vector<std::string> written = {"sync"};
        for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"})
            for (const char* as : {"staged.", "backup."}) {
                if (!backup && as[0] == 'b') continue;
                written.push_back((copies / (std::string(as) + name)).string());
                RunToEnd({"cp", (gRoot / "DATA" / name).string(), written.back()});
            }
        RunToEnd(written);
    });
    fs::remove_all(copies);
    return seconds;
}

void RunPosting(benchmark::State& state, const std::string& waitingSet, const std::function<void()>& post) {
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    Restore(waitingSet);
    double copy = CopySeconds(), sameWrites = SameWritesSeconds(waitingSet == "SK");
    tSyscalls calls = TraceSyscalls([&] {
        ui.Key(vkEnter);  // the posting date: the one offered
        post();
    });
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(waitingSet);
        ui.Key(vkEnter);
        state.ResumeTiming();
        seconds += Seconds(post);
    }
    if (FileLength(DataPath("skn1h.000")) > 0) state.SkipWithError("not posted");
    state.counters["cp_3_files_ms"] = copy * 1000;
    state.counters["times_cp"] = seconds / static_cast<double>(state.iterations()) / copy;
    state.counters["same_writes_ms"] = sameWrites * 1000;
    state.counters["times_same_writes"] = seconds / static_cast<double>(state.iterations()) / sameWrites;
    state.counters["syncs"] = static_cast<double>(calls.Syncs);
    state.counters["syscalls_per_row"] = static_cast<double>(calls.All) / kWaitingRows;
}

void BM_PostGeneratedDocuments(benchmark::State& state) {
    RunPosting(state, "PPV", [] { PostGeneratedDocuments("PPV"); });
}
BENCHMARK(BM_PostGeneratedDocuments)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PostWaitingDocuments(benchmark::State& state) {
    RunPosting(state, "SK", PostWaitingDocuments);
}
BENCHMARK(BM_PostWaitingDocuments)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
