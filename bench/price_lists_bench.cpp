// The price lists: the CSV import of 100,000 rows against a plain in-process read of the same
// file and against the system sort of it (the fsync of the new list measured apart); the
// coefficient change of the stock prices over 1,000,000 items with a 100,000-item selection
// against one ReadRec pass over the item file; and the sort of a 100,000-row list with 1,000
// rows appended against the system sort of its rows as lines plus a copy.
#include "bench_support.h"
#include "item_bench_support.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "stock/item_selection.h"
#include "stock/price_list.h"
#include "stock/price_list_imports.h"
#include "stock/price_list_maintenance.h"
#include "stock/stock_item.h"

#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <random>

namespace {

constexpr int kCsvRows = 100'000;
constexpr int kItems = 1'000'000;
constexpr int kSelected = 100'000;
constexpr int kListRows = 100'000;
constexpr int kAppended = 1'000;

std::filesystem::path gRoot;
std::string gCsv, gCsvShownLast, gSelection;

std::string ItemNumber(int i) {
    char number[10];
    std::snprintf(number, sizeof number, "%09d", i);
    return number;
}

// Random item order, as a spreadsheet export would have it.
void MakeCsv() {
    std::mt19937 random(11);
    gCsv = "CENIK;050;A;B;C\r\n";
    for (int i = 0; i < kCsvRows; ++i) {
        int item = static_cast<int>(random() % 900'000) + 1;
        gCsv += std::to_string(1 + item % 5) + ";" + std::to_string(item) + ";" + std::to_string(1 + item % 997) + ",50\r\n";
        // Prices that read both ways until the last, which shows "." parting thousands: the
        // import reads the file's figures a second time.
        gCsvShownLast += std::to_string(1 + item % 5) + ";" + std::to_string(item) + ";" +
                         (i + 1 < kCsvRows ? "1." + std::to_string(100 + item % 900) : "1.234,50") + "\r\n";
    }
    gCsvShownLast = "CENIK;050;A;B;C\r\n" + gCsvShownLast;
    std::ofstream(gRoot / "plain.csv", std::ios::binary) << gCsv;
}

void MakeItems() {
    std::ofstream out(gRoot / "DATA" / "sk03.dta", std::ios::binary);
    for (int i = 0; i < kItems; ++i) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00100");
        item.ItemNo.Set(ItemNumber(i + 1));
        item.Quantity = i % 13;
        item.Price = 1 + i % 101;
        out.write(reinterpret_cast<const char*>(&item), sizeof item);
        if (i % (kItems / kSelected) == 0) gSelection.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
}

std::string ListRows(int sorted, int appended) {
    std::string rows;
    for (int i = 0; i < sorted; ++i) {
        tPriceListRow row = PriceRow("00100", ItemNumber(i * 2 + 2), 0, 1 + i % 50);
        rows.append(reinterpret_cast<const char*>(&row), sizeof row);
    }
    for (int i = 0; i < appended; ++i) {
        tPriceListRow row = PriceRow("00100", ItemNumber(i * 97 + 1), 0, 2);
        rows.append(reinterpret_cast<const char*>(&row), sizeof row);
    }
    return rows;
}

void Prepare() {
    gRoot = MakeBenchDataFolder();
    MakeCsv();
    MakeItems();
    std::ofstream(gRoot / "list.dta", std::ios::binary) << ListRows(kListRows, kAppended);
}

// ---- The CSV import ----

void BM_ImportCsv(benchmark::State& state) {
    tRecordingMessages log;
    SetMessageSink(&log);
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(gRoot / "DATA" / "a.csv", std::ios::binary) << gCsv;
        state.ResumeTiming();
        ImportCsvPriceLists();
    }
    SetMessageSink(nullptr);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

void BM_ImportCsvReadTwice(benchmark::State& state) {
    tRecordingMessages log;
    SetMessageSink(&log);
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(gRoot / "DATA" / "a.csv", std::ios::binary) << gCsvShownLast;
        state.ResumeTiming();
        ImportCsvPriceLists();
    }
    SetMessageSink(nullptr);
}
BENCHMARK(BM_ImportCsvReadTwice)->Unit(benchmark::kMillisecond);

// What a plain program does with the file: read it whole and cut it into fields.
void BM_PlainCsvRead(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(gRoot / "plain.csv", std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::size_t fields = 0;
        for (char c : bytes) fields += c == ';' || c == '\n';
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_PlainCsvRead)->Unit(benchmark::kMillisecond);

void BM_SystemSortOfCsv(benchmark::State& state) {
    std::string in = (gRoot / "plain.csv").string();
    for (auto _ : state)
        RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "--parallel=1", "-t;", "-k1,2", "-o", in + ".out", in});
}
BENCHMARK(BM_SystemSortOfCsv)->Unit(benchmark::kMillisecond);

// The sync that puts a new list of 100,000 rows on the disk, which the import pays once.
void BM_FsyncOfNewList(benchmark::State& state) {
    std::string rows = ListRows(kCsvRows, 0);
    for (auto _ : state) {
        state.PauseTiming();
        int fd = ::open((gRoot / "sync.dta").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (::write(fd, rows.data(), rows.size()) < 0) state.SkipWithError("write");
        state.ResumeTiming();
        ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_FsyncOfNewList)->Unit(benchmark::kMillisecond);

// ---- The coefficient change of the stock prices ----

class tBenchSelection : public tItemSelection {
public:
    bool PrepareItemSelection(const std::string&, const std::string&, bool) override {
        std::ofstream("sk03v.wrk", std::ios::binary) << gSelection;
        return true;
    }
};

void BM_StockPricesOfSelection(benchmark::State& state) {
    tBenchSelection selection;
    SetItemSelection(&selection);
    tRecordingMessages log;
    for (auto _ : state) {
        tHeadless ui;
        SetMessageSink(&log);
        auto answer = [&](const std::string& text) { ui.Key('A', ssCtrl).Text(text).Key(vkEnter); };
        answer("S");
        answer("1.0001");
        ui.Key(vkEscape);
        answer("   ");
        MaintainPriceLists("4");
    }
    SetMessageSink(nullptr);
    SetItemSelection(nullptr);
}
BENCHMARK(BM_StockPricesOfSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_ReadRecPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The list sort of an editor's close ----

void BM_SortListOnClose(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(gRoot / "list.dta", gRoot / "DATA" / "skcn051.dta",
                                   std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        SortPriceList(DataPath("skcn051.dta"), false);
    }
}
BENCHMARK(BM_SortListOnClose)->Unit(benchmark::kMillisecond);

void BM_SystemSortOfListLines(benchmark::State& state) {
    std::string rows = ListRows(kListRows, kAppended);
    {
        std::ofstream out(gRoot / "rows.txt", std::ios::binary);
        for (std::size_t at = 0; at < rows.size(); at += sizeof(tPriceListRow)) {
            tPriceListRow row = PriceRowFromBytes(rows.data() + at);
            out << PriceRowKey(row) << ';' << static_cast<double>(row.Price) << '\n';
        }
    }
    std::string in = (gRoot / "rows.txt").string();
    for (auto _ : state) {
        RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "--parallel=1", "-o", in + ".out", in});
        RunToEnd({"/bin/cp", (gRoot / "list.dta").string(), (gRoot / "list.cp").string()});
    }
}
BENCHMARK(BM_SystemSortOfListLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
