// The document register's opening (the start-up index of sk01h.dta) at 100,000 and 500,000
// headers against a plain read of the headers plus `LC_ALL=C sort -S 32M --parallel=1 -s` of
// the same 30-byte records; and the SK19 print of 1,000 and 2,000 documents of 10 rows over
// 100,000 items against a plain read of those headers and rows plus their item look-ups.
#include "bench_support.h"
#include "documents/document_print.h"
#include "documents/register_sort.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "stock/stock_item.h"

#include <cstring>
#include <map>

namespace {

namespace fs = std::filesystem;

// Items are numbered 0 to 99,999 and written in that order, which the binary search in
// PrintBaseline depends on.
constexpr int kItems = 100'000;
// The headers' first rows, the row file and the print baseline all count with this number, so they
// stay in step when it changes.
constexpr int kDocRows = 10;

fs::path gRoot;
// Seconds by header or document count, filled by the preparation in main. Each Arg of a benchmark
// needs its count there: operator[] gives 0 for an absent one, and the ratio would be divided by
// it.
std::map<int, double> gSortBaseline, gPrintBaseline;

// Nine digits and the terminating zero fill the buffer exactly, so i must lie between 0 and
// 999,999,999. The padding makes text order equal numeric order.
std::string ItemNo(int i) {
    char number[10];
    std::snprintf(number, sizeof number, "%09d", i);
    return number;
}

// Header 30 gets warehouse 00002 (even), kind 201 (divisible by 3), number PR0030 and date 030724,
// from day 1 + 30 % 28 and month 1 + 30 % 12. Days stop at 28, so each date exists in its month.
tDocHeader HeaderOf(int n, int32_t firstRow) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set(n % 2 ? "00001" : "00002");
    header.CostCentre.Set("00001");
    header.MovementKind.Set(n % 3 ? "101" : "201");
    header.DocNo.Set("PR" + ItemNo(n % 10000).substr(5));
    char date[7];
    std::snprintf(date, sizeof date, "%02d%02d24", 1 + n % 28, 1 + n % 12);
    header.DocDate.Set(date);
    header.DebitAccount.Set("131000");
    header.CreditAccount.Set("111000");
    header.FirstRow = firstRow;
    header.RowCount = kDocRows;
    // Wraps at 65,536, so in the large files header 70,000 carries 4,464. The 2,000 printed
    // documents stay below that and match the HeaderSeq of their rows.
    header.Seq = static_cast<uint16_t>(n);
    return header;
}

void WriteHeaders(const std::string& name, int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        // n counts from 1 but rows from 0: header 3 starts at row 20.
        tDocHeader header = HeaderOf(n, (n - 1) * kDocRows);
        bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    }
    std::ofstream(gRoot / "DATA" / name, std::ios::binary) << bytes;
}

void WriteItemsAndRows(int documents) {
    std::string items, rows;
    for (int i = 0; i < kItems; ++i) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set(ItemNo(i));
        item.Name1.Set("Položka");
        item.Unit.Set("ks  ");
        items.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    for (int n = 1; n <= documents; ++n)
        for (int r = 0; r < kDocRows; ++r) {
            tDocRow row{};
            row.HeaderSeq = static_cast<uint16_t>(n);
            row.Warehouse.Set("00001");
            row.MovementKind.Set("101");
            // Scatters the look-ups over the item file: document 1 asks for item 7,919, then
            // 12,648, as each further row moves on by 4,729 modulo 100,000. All rows and items are
            // in warehouse 00001, so each look-up finds its item.
            row.ItemNo.Set(ItemNo((n * 7919 + r * 104729) % kItems));
            row.Quantity = 2.0;
            row.Price = 3.0;
            row.Amount = 6.0;
            rows.append(reinterpret_cast<const char*>(&row), sizeof row);
        }
    std::ofstream(gRoot / "DATA" / "sk03.dta", std::ios::binary) << items;
    std::ofstream(gRoot / "DATA" / "sk01r.dta", std::ios::binary) << rows;
}

// A read of the headers and the outside sort of their 30-byte keys (29 characters and a line end).
double SortBaseline(const std::string& name) {
    fs::path keys = gRoot / "keys.txt";
    // The measured time covers reading the headers, building and writing the key lines, and the
    // sort with the start of its process.
    return Seconds([&] {
        std::string bytes;
        std::ifstream in(gRoot / "DATA" / name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        std::string lines;
        // Stops before an incomplete record at the end of the file.
        for (std::size_t at = 0; at + sizeof(tDocHeader) <= bytes.size(); at += sizeof(tDocHeader)) {
            tDocHeader header;
            std::memcpy(&header, &bytes[at], sizeof header);
            char line[31];
            // Header 1 gives 00001020224101, padded with blanks to 25 characters, then its record
            // number 0000. The modulo holds the number at four digits, so record 12,345 ends in
            // 2345 and the line still fits the buffer of 31 with its line end and terminating
            // zero.
            std::snprintf(line, sizeof line, "%-25s%04d\n",
                          (header.Warehouse.Get() + header.DocDate.Get() + header.MovementKind.Get()).c_str(),
                          static_cast<int>(at / sizeof(tDocHeader)) % 10000);
            lines += line;
        }
        std::ofstream(keys, std::ios::binary) << lines;
        RunToEnd({"env", "LC_ALL=C", "sort", "-S", "32M", "--parallel=1", "-s", "-o", "/dev/null", keys.string()});
    });
}

// The documents' headers and rows read, and each row's item found by a binary search of sk03.dta.
double PrintBaseline(int documents) {
    return Seconds([&] {
        int headers = open((gRoot / "DATA" / "sk01h.dta").c_str(), O_RDONLY);
        int rows = open((gRoot / "DATA" / "sk01r.dta").c_str(), O_RDONLY);
        int items = open((gRoot / "DATA" / "sk03.dta").c_str(), O_RDONLY);
        int64_t found = 0;
        for (int n = 0; n < documents; ++n) {
            tDocHeader header;
            // The cast comes before the multiplication, so the offset is computed in 64 bits. A
            // short read ends the loop.
            if (pread(headers, &header, sizeof header, static_cast<off_t>(n) * sizeof header) != sizeof header) break;
            for (int r = 0; r < kDocRows; ++r) {
                tDocRow row;
                if (pread(rows, &row, sizeof row, (static_cast<off_t>(n) * kDocRows + r) * sizeof row) != sizeof row)
                    break;
                std::string key = "00001" + row.ItemNo.Get();
                int low = 0, high = kItems - 1;
                tStockItem item;
                // Needs sk03.dta in ascending key order. The first probe is record 49,999, and
                // 100,000 items take at most 17 probes, each a pread of a whole record.
                while (low <= high) {
                    int middle = (low + high) / 2;
                    if (pread(items, &item, sizeof item, static_cast<off_t>(middle) * sizeof item) != sizeof item) break;
                    // Negative when the record read comes before the wanted key, so the search
                    // goes on in the upper half.
                    int order = std::memcmp(StockKey(&item).data(), key.data(), kStockKeyLength);
                    if (order == 0) {
                        ++found;
                        break;
                    }
                    if (order < 0) low = middle + 1;
                    else high = middle - 1;
                }
            }
        }
        close(headers);
        close(rows);
        close(items);
        benchmark::DoNotOptimize(found);
    });
}

void BM_RegisterStartUpIndex(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    // Must be the name under which main wrote the file of this many headers.
    std::string name = "h" + std::to_string(count) + ".dta";
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        total += Seconds([&] { benchmark::DoNotOptimize(SortDocumentHeaders(name, true)); });
        ++runs;
    }
    // The mean time of a run divided by the baseline: 0.3 s against 0.2 s shows as 1.5.
    state.counters["vs_read_and_sort"] = total / runs / gSortBaseline[count];
}
BENCHMARK(BM_RegisterStartUpIndex)->Arg(100'000)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintMarkedDocuments(benchmark::State& state) {
    int documents = static_cast<int>(state.range(0));
    tHeadless ui;
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        total += Seconds([&] {
            OpenReport("SK19", 120);
            {
                tSecondRegisterLookup items;
                // The inner block destroys the print and its item look-up while the report is
                // still open; CloseReport comes after them.
                tDocumentPrint print(items, "sk01h.dta", DocumentPrintSetup(""));
                // Headers are rebuilt by the same call that WriteHeaders uses, so their first rows
                // point to the right places in sk01r.dta.
                for (int n = 1; n <= documents; ++n) print.PrintInBatch(HeaderOf(n, (n - 1) * kDocRows), n);
            }
            CloseReport();
        });
        ++runs;
    }
    state.counters["vs_plain_reads"] = total / runs / gPrintBaseline[documents];
}
BENCHMARK(BM_PrintMarkedDocuments)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        gRoot = MakeBenchDataFolder();
        gUserCode = "01";
        gCurrentItemFile = "sk03.dta";
        gPageLines = 60;
        InstallReportFiles();
        WriteItemsAndRows(2000);
        WriteHeaders("sk01h.dta", 2000);
        // Each baseline is taken after its file is written and before the benchmarks, which only
        // look it up.
        for (int count : {100'000, 500'000}) {
            WriteHeaders("h" + std::to_string(count) + ".dta", count);
            gSortBaseline[count] = SortBaseline("h" + std::to_string(count) + ".dta");
        }
        // Both counts read the same files; 1,000 documents are the first half of the 2,000 written
        // above.
        for (int documents : {1000, 2000}) gPrintBaseline[documents] = PrintBaseline(documents);
    });
}
