// Groups, reservations and EAN codes at size: the item register's redraw with 10,000
// reservations against one read of skrez.dta; "Stav zásob" over 1,000,000 items against the
// system sort of the same 234-byte records as lines plus a read of the item file; the EAN check
// listing over 200,000 codes against the system sort of its key lines.
#include "bench_support.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "stock/ean_register.h"
#include "stock/item_register.h"
#include "stock/reservations.h"
#include "stock/stock_by_groups.h"
#include "stock/stock_groups.h"

#include <algorithm>
#include <fstream>

namespace {

// The register file gets only 100 items, so the redraw is loaded by the number of reservations;
// kItems sizes the file of the group report.
constexpr int kReservations = 10'000;
constexpr int kItems = 1'000'000;
constexpr int kEanCodes = 200'000;

std::filesystem::path gRoot;
// Kept at namespace scope because the benchmarks leave it installed as the message sink when they
// return; a local object would leave a dangling pointer.
tRecordingMessages gMessages;

// The fields set here depend on i alone, so Prepare can call this again to give reservations the
// keys of items it has already written.
tStockItem ItemOf(int i) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00" + std::to_string(100 + i % 7));
    char number[10];
    std::snprintf(number, sizeof number, "%09d", i);
    item.ItemNo.Set(number);
    char name[21];
    std::snprintf(name, sizeof name, "Položka %012d", (i * 7919) % 1000003);
    item.Name1.Set(name);
    char group[4];
    // 37 shares no factor with 300, so any 300 consecutive items hit each group once, in scattered
    // order: item 10 gives 370 % 300, group "070". Prepare writes exactly the codes 000 to 299, so
    // each item finds its group.
    std::snprintf(group, sizeof group, "%03d", (i * 37) % 300);
    item.Group.Set(group);
    item.Quantity = i % 17;
    return item;
}

// Item numbers stay distinct because 1000003 is prime and larger than the count. EANs repeat after
// 99991 codes, so with 200,000 codes each one occurs at least twice. Codes 0 and 99991 share
// 8590000000000 but differ in Ico, 10000000 against 10000041.
tEanCode EanOf(int i) {
    tEanCode r{};
    char text[16];
    std::snprintf(text, sizeof text, "%09d", (i * 7919) % 1000003);
    r.ItemNo.Set(text);
    r.Warehouse.Set("00100");
    std::snprintf(text, sizeof text, "%013lld", 8590000000000LL + (i * 13LL) % 99991);
    r.Ean.Set(text);
    std::snprintf(text, sizeof text, "%08d", 10000000 + i % 50);
    r.Ico.Set(text);
    r.Name.Set("Zboží");
    return r;
}

// Writes the object's bytes as they lie in memory, so T must be a plain record whose layout is
// that of the file; a member holding a pointer would write the pointer.
template <typename T, typename Make>
void WriteRecords(const std::filesystem::path& file, int count, Make make) {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        T record = make(i);
        out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
}

// Record bytes as one text line each (a newline inside becomes a blank).
void WriteLines(const std::filesystem::path& file, const std::string& bytes, std::size_t size) {
    std::ofstream out(file, std::ios::binary);
    // A trailing piece shorter than one record is dropped. The replacement below keeps the length,
    // so sort sees exactly one line per record even when binary fields contain a newline byte.
    for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
        std::string line = bytes.substr(at, size);
        std::replace(line.begin(), line.end(), '\n', ' ');
        out << line << '\n';
    }
}

// LC_ALL=C compares plain bytes, and one thread with a 32 MB buffer bounds the resources of the
// reference. The result goes to a separate .out file, so the input stays unsorted for the next
// iteration.
bool SystemSort(const std::filesystem::path& in) {
    return RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-o", in.string() + ".out",
                     in.string()});
}

void Prepare() {
    gRoot = MakeBenchFolder();
    std::filesystem::path data = gRoot / "DATA";
    std::filesystem::create_directories(data);
    // Must come before data.adr is written, and stays in force for the benchmarks, which open
    // sklad.wrk by its bare name.
    std::filesystem::current_path(gRoot);
    std::ofstream("data.adr") << "D:\\DATA\\\r\n";
    // Called once data.adr is complete: the temporary stream above closes at the end of its
    // statement, so folders looked up from here on see the new contents.
    ResetFolderCaches();
    gProtocolOn = false;
    gPageLines = 60;
    InstallReportFiles();
    tWarehouseState state{};
    state.ClosingNo.Set("001");
    state.Valuation.Set(" ");
    std::ofstream(data / "sk02.dta", std::ios::binary).write(reinterpret_cast<const char*>(&state), sizeof state);
    WriteRecords<tStockItem>(data / "sk03.dta", 100, ItemOf);
    // The 10,000 reservations cycle over the 100 items, 100 for each. As 100 is a multiple of 5,
    // an item's reservations share one quantity: item 3 gets 100 times 4, a reserved sum of 400.
    WriteRecords<tReservation>(data / "skrez.dta", kReservations, [](int i) {
        tReservation r{};
        tStockItem item = ItemOf(i % 100);
        r.Warehouse = item.Warehouse;
        r.ItemNo = item.ItemNo;
        r.Quantity = 1 + i % 5;
        return r;
    });
    // Written beside DATA rather than in it, so the million items do not touch the small sk03.dta
    // that the redraw opens.
    WriteRecords<tStockItem>(gRoot / "sklad.wrk", kItems, ItemOf);
    WriteRecords<tStockGroup>(data / kGroupFile, 300, [](int i) {
        tStockGroup group{};
        char code[4];
        std::snprintf(code, sizeof code, "%03d", i);
        group.Code.Set(code);
        group.Name.Set("Skupina " + std::string(code));
        return group;
    });
    WriteRecords<tEanCode>(data / "skean.dta", kEanCodes, EanOf);
}

// The item register's redraw with and without reservations (arg 1 / 0): the difference is what
// the reserved column costs.
void BM_RegisterRedraw(benchmark::State& state) {
    tHeadless ui;
    SetMessageSink(&gMessages);
    // Set before the register opens, and written in both cases: the run with argument 0 has to
    // overwrite the "A" left by the run with argument 1.
    SetJobParamIn("D:\\DATA\\", "SKREZERV", state.range(0) == 1 ? "A" : "");
    gCurrentItemFile = "sk03.dta";
    TfSK& form = fSK();
    form.OpenItemRegister();
    form.Show();
    for (auto _ : state) form.Redraw();
    form.Hide();
    form.CloseList();
}
BENCHMARK(BM_RegisterRedraw)->Arg(1)->Arg(0)->ArgName("reservations")->Unit(benchmark::kMicrosecond);

// What a redraw adds: the sums read from skrez.dta.
void BM_ReadReservedSums(benchmark::State& state) {
    tHeadless ui;
    TfRezervace& form = fRezervace();
    // Opened once outside the loop, so an iteration times the summing and not the opening of the
    // list.
    form.OpenReservations("skrez.dta");
    for (auto _ : state) form.ReadReservedSums();
    form.CloseList();
}
BENCHMARK(BM_ReadReservedSums)->Unit(benchmark::kMicrosecond);

// The reference for the two benchmarks above: the bytes of skrez.dta are loaded without being
// interpreted. DoNotOptimize keeps the loaded buffer in use.
void BM_ReadReservations(benchmark::State& state) {
    std::string bytes;
    for (auto _ : state) {
        ReadWholeFile(DataPath("skrez.dta"), bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadReservations)->Unit(benchmark::kMicrosecond);

void BM_StockByGroups(benchmark::State& state) {
    tHeadless ui;
    SetMessageSink(&gMessages);
    for (auto _ : state) {
        // Supplied anew for each run, since the report runs unattended under the headless
        // interface.
        ui.Key('N');
        RunStockByGroupReport(fVortaSkup(), "=sklad.wrk");
    }
}
BENCHMARK(BM_StockByGroups)->Unit(benchmark::kMillisecond)->Iterations(2);

// The sort records are built and written before the loop; only reading the item file and sorting
// the lines is timed.
void BM_SystemSortOfGroupRecords(benchmark::State& state) {
    std::string items;
    ReadWholeFile("sklad.wrk", items);
    std::string sortRecords;
    for (std::size_t at = 0; at + sizeof(tStockItem) <= items.size(); at += sizeof(tStockItem)) {
        tStockItem item = StockItemFromBytes(items.data() + at);
        // The key stands first in the record because sort compares lines from their first byte:
        // group first, then stock key, with the item's own bytes deciding between equal keys.
        CStr<17> key(item.Group.Get() + StockKey(&item));
        sortRecords.append(reinterpret_cast<const char*>(&key), sizeof key);
        sortRecords.append(items, at, sizeof(tStockItem));
    }
    // The key and item appended above must together be exactly as long as tGroupSortRecord;
    // otherwise the lines would be cut at drifting offsets.
    WriteLines(gRoot / "groups.txt", sortRecords, sizeof(tGroupSortRecord));
    std::string bytes;
    for (auto _ : state) {
        ReadWholeFile("sklad.wrk", bytes);
        SystemSort(gRoot / "groups.txt");
    }
}
BENCHMARK(BM_SystemSortOfGroupRecords)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EanListing(benchmark::State& state) {
    tHeadless ui;
    SetMessageSink(&gMessages);
    TfEan& form = fEan();
    form.OpenEanRegister("skean.dta");
    for (auto _ : state) form.PrintEanCheck();
    form.CloseList();
}
BENCHMARK(BM_EanListing)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SystemSortOfEanKeys(benchmark::State& state) {
    {
        // The inner block closes the stream, which flushes the last lines before sort opens the
        // file. EanOf yields the same codes that Prepare wrote to skean.dta.
        std::ofstream out(gRoot / "ean.txt");
        for (int i = 0; i < kEanCodes; ++i) {
            tEanCode r = EanOf(i);
            out << r.Ean.Get() << r.Ico.Get() << r.ItemNo.Get() << '\n';
        }
    }
    for (auto _ : state) SystemSort(gRoot / "ean.txt");
}
BENCHMARK(BM_SystemSortOfEanKeys)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
