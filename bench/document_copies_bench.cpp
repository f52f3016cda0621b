// The storno (F8) of a posted 99-row receipt over 100,000 items whose item file has an
// unsorted tail of 0 and 10,000 records, with 500 slots of another user in skmon.dta, on
// tmpfs: the preparation of the work files against the documents core's posting of the same
// 99 rows, and the system calls and lock round trips (share-table opens) of one traced
// preparation per row.
#include "bench_support.h"
#include "documents/document_copies.h"
#include "documents/posting.h"
#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "stock/item_register.h"
#include "stock/stock_item.h"

#include <cstring>
#include <map>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 100'000;
constexpr int kRows = 99;
constexpr int kOtherSlots = 500;
constexpr int kSlots = 999;

fs::path gRoot;
std::map<int, std::map<std::string, std::string>> gPristine;  // tail -> file -> bytes

// Five digits of warehouse and nine of item number, 14 characters that fill the buffer with the
// terminator. Callers split the key at position 5.
std::string KeyOf(int i) {
    char key[15];
    std::snprintf(key, sizeof key, "00001%09d", i);
    return key;
}

template <typename T>
std::string Bytes(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The document's items spread over the sorted part and the tail; the other user's slots on
// items of their own.
int RowItem(int row) { return static_cast<int>((static_cast<int64_t>(row) * 1009 + 17) % kItems); }
// Slots 0 to 499 and rows 1 to 99 never meet on an item; the first match would be row 105 with
// slot 549, so check this again before raising kRows or kOtherSlots. With the 10,000 tail, rows 90
// to 99 (items 90827 to 99908) fall in the unsorted part.
int OtherItem(int slot) { return static_cast<int>((static_cast<int64_t>(slot) * 193 + 5) % kItems); }

std::string ItemFile(int unsorted) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(kItems) * sizeof(tStockItem));
    auto add = [&](int i) {
        tStockItem item = BlankStockItem(false);
        std::string key = KeyOf(i);
        item.Warehouse.Set(key.substr(0, 5));
        item.ItemNo.Set(key.substr(5));
        item.Unit.Set("ks  ");
        item.Quantity = 10.0;
        item.Price = 1.0;
        item.Value = 10.0;
        bytes += Bytes(item);
    };
    // The tail runs backwards: for 10,000 the file holds 0 to 89999 and then 99999 down to 90000.
    // For 0 the second loop adds nothing.
    for (int i = 0; i < kItems - unsorted; ++i) add(i);
    for (int i = kItems - 1; i >= kItems - unsorted; --i) add(i);
    return bytes;
}

// The files agree with each other: one receipt, PR0041, is both the last number in the warehouse
// state and the only header; its Seq of 1 is the HeaderSeq of all 99 rows, and its amount of 99 is
// their sum at 1.00 each.
std::map<std::string, std::string> DataFiles(int unsorted) {
    std::map<std::string, std::string> files;
    files["sk03.dta"] = ItemFile(unsorted);
    tWarehouseState state = NewWarehouseState();
    state.LastReceiptNo.Set("PR0041");
    state.RowCount = kRows;
    state.DocCount = 1;
    files["sk02.dta"] = Bytes(state);
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00001");
    header.MovementKind.Set("101");
    header.DocNo.Set("PR0041");
    header.DocDate.Set("150124");
    header.DebitAccount.Set("131000");
    header.Amount = static_cast<double>(kRows);
    header.RowCount = kRows;
    header.Seq = 1;
    files["sk01h.dta"] = Bytes(header);
    for (int r = 1; r <= kRows; ++r) {
        tDocRow row{};
        row.HeaderSeq = 1;
        row.Warehouse.Set("00001");
        row.MovementKind.Set("101");
        row.ItemNo.Set(KeyOf(RowItem(r)).substr(5));
        row.Quantity = 1.0;
        row.Price = 1.0;
        row.Amount = 1.0;
        files["sk01r.dta"] += Bytes(row);
    }
    for (int s = 0; s < kSlots; ++s) {
        tMovementSlot slot{};
        bool taken = s < kOtherSlots;
        slot.User.Set(taken ? "02" : "  ");
        // Taken slots cycle through rows 1 to 99: slot 98 gives 99 and slot 99 gives 1 again. Free
        // slots have row 0 and blank fields.
        slot.Row = static_cast<uint16_t>(taken ? s % kRows + 1 : 0);
        slot.Warehouse.Set(taken ? "00001" : "     ");
        slot.ItemNo.Set(taken ? KeyOf(OtherItem(s)).substr(5) : "         ");
        slot.Kind.Set(taken ? "201" : "   ");
        slot.Quantity = taken ? 1.0 : 0.0;
        files["skmon.dta"] += Bytes(slot);
    }
    return files;
}

fs::path FolderFor(int unsorted) { return gRoot / ("tail" + std::to_string(unsorted)); }

// The drive root and the working directory must both point at the same folder before the caches
// are reset, or state from the folder used before could carry over.
void UseFolder(int unsorted) {
    SetDriveRoot('D', FolderFor(unsorted).string());
    fs::current_path(FolderFor(unsorted));
    ResetFolderCaches();
}

// The folder as before any storno: the files written anew, the work files gone.
void Restore(int unsorted) {
    // Only tails built by PrepareFolders are known here; at() throws for any other.
    for (const auto& [name, bytes] : gPristine.at(unsorted))
        std::ofstream(FolderFor(unsorted) / "DATA" / name, std::ios::binary) << bytes;
    // Removing a file that does not exist is no error, so this also works before the first
    // preparation.
    for (const std::string& name : {HeaderWorkFile("01"), RowsWorkFile("01"), std::string("skj01.dta")})
        fs::remove(FolderFor(unsorted) / "DATA" / name);
}

tPreparedCopy Prepare(benchmark::State& state) {
    tPreparedCopy copy = PrepareDocumentCopy(1, tCopyKind::Storno);
    if (!copy.Prepared) state.SkipWithError("not prepared");
    return copy;
}

void BM_PrepareStorno(benchmark::State& state) {
    int unsorted = static_cast<int>(state.range(0));
    UseFolder(unsorted);
    tHeadless ui;
    Restore(unsorted);
    // Traced once outside the timed loop, so tracing does not count in the times. It leaves work
    // files behind, which the Restore in the loop clears.
    tSyscalls calls = TraceSyscalls([] { PrepareDocumentCopy(1, tCopyKind::Storno); });
    for (auto _ : state) {
        state.PauseTiming();
        Restore(unsorted);
        state.ResumeTiming();
        Prepare(state);
    }
    // The system calls are divided by the 99 rows, while the lock round trips stay a total for the
    // whole preparation.
    state.counters["syscalls_per_row"] = static_cast<double>(calls.All) / kRows;
    state.counters["lock_round_trips"] = static_cast<double>(calls.TableOpens);
}
// Each argument needs a folder of the same tail from PrepareFolders.
BENCHMARK(BM_PrepareStorno)->ArgName("tail")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// The documents core's posting of the prepared storno: what the preparation is measured against.
void BM_PostStorno(benchmark::State& state) {
    int unsorted = static_cast<int>(state.range(0));
    UseFolder(unsorted);
    tHeadless ui;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(unsorted);
        // Prepared anew while the clock is stopped, since Restore has just deleted the work files;
        // only the posting is timed.
        tPreparedCopy copy = Prepare(state);
        state.ResumeTiming();
        if (PostDocument(copy.Snapshot).Outcome != tPostOutcome::Posted) state.SkipWithError("not posted");
    }
}
BENCHMARK(BM_PostStorno)->ArgName("tail")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

void PrepareFolders() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpfs[] = "/dev/shm/ravoro_bench_XXXXXX";
    gRoot = mkdtemp(tmpfs);
    gProtocolOn = false;
    // Matches the work file names that Restore removes and differs from user 02, who holds the
    // taken slots.
    gUserCode = "01";
    gCurrentItemFile = "sk03.dta";
    gAveragePrices = false;
    for (int unsorted : {0, 10000}) {
        fs::create_directories(FolderFor(unsorted) / "DATA");
        std::ofstream(FolderFor(unsorted) / "data.adr") << "D:\\DATA\\\r\n";
        gPristine[unsorted] = DataFiles(unsorted);
        Restore(unsorted);
        UseFolder(unsorted);
        // Comes after UseFolder, as the D: path has to lead to this tail's folder. The length of
        // the tail is recorded only where there is one.
        if (unsorted > 0) SetJobParamIn("D:\\DATA\\", "SK03", std::to_string(unsorted));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int result = RunBenchmarks(argc, argv, PrepareFolders);
    // The working directory is still inside gRoot after the runs, so it is left before the tree is
    // deleted.
    fs::current_path("/");
    fs::remove_all(gRoot);
    return result;
}
