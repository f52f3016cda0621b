// Posting a waiting set of 1,000 rows onto 500,000 rows in 50,000 headers and 100,000 items: the
// rebuilding posting (mode "PPV") and the posting in place (its backup included), beside a cp of
// sk03.dta, sk01h.dta and sk01r.dta on the same file system; with the syncs and the system calls
// per waiting row of one traced run of each.
#include "bench_support.h"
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

std::string Number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%09d", n);
    return text;
}

template <class tRecord>
void Append(std::string& bytes, const tRecord& record) {
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
}

tDocRow Row(uint16_t seq, int item) {
    tDocRow row{};
    row.HeaderSeq = seq;
    row.Warehouse.Set("00001");
    row.MovementKind.Set("200");
    row.ItemNo.Set(Number(item));
    row.Quantity = 1.0;
    row.Price = 2.0;
    row.Amount = 2.0;
    return row;
}

tDocHeader Header(int n, int32_t firstRow, uint16_t rows, uint16_t seq) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00009");
    header.MovementKind.Set("200");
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
    fs::path originals = gRoot / "originals";
    fs::create_directories(originals);
    std::string items, headers, rows, waitingHeaders, waitingRows;
    for (int i = 0; i < kItems; ++i) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set(Number(i));
        item.Quantity = 1000.0;
        item.Price = 2.0;
        item.Value = 2000.0;
        Append(items, item);
    }
    for (int h = 0; h < kHeaders; ++h) {
        Append(headers, Header(h, h * kRowsPerHeader, kRowsPerHeader, static_cast<uint16_t>(h + 1)));
        for (int r = 0; r < kRowsPerHeader; ++r) Append(rows, Row(static_cast<uint16_t>(h + 1), (h * 7 + r) % kItems));
    }
    for (int h = 0; h < kWaitingRows / kWaitingRowsPerHeader; ++h) {
        Append(waitingHeaders, Header(kHeaders + h, h * kWaitingRowsPerHeader, kWaitingRowsPerHeader, 0));
        for (int r = 0; r < kWaitingRowsPerHeader; ++r)
            Append(waitingRows, Row(0, static_cast<int>((static_cast<int64_t>(h * 10 + r) * 7919) % kItems)));
    }
    tWarehouseState state = NewWarehouseState();
    state.DocCount = kHeaders;
    state.RowCount = kHeaders * kRowsPerHeader;
    std::string stateBytes;
    Append(stateBytes, state);
    WriteFile(originals / "sk03.dta", items);
    WriteFile(originals / "sk01h.dta", headers);
    WriteFile(originals / "sk01r.dta", rows);
    WriteFile(originals / "sk02.dta", stateBytes);
    WriteFile(originals / "skn1h.000", waitingHeaders);
    WriteFile(originals / "skn1r.000", waitingRows);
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

void RunPosting(benchmark::State& state, const std::string& waitingSet, const std::function<void()>& post) {
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    Restore(waitingSet);
    double copy = CopySeconds();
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
