// The issue generator and the report RM19 over 50,000 lines in about 2,000 documents, at average
// prices (the stock followed in the private copy), with 100,000 and 1,000,000 items. Beside them
// what each run cannot avoid: the copy of sk03.dta (cp) and a plain loop that reads =rm09.wrk and
// writes as many rows and headers (for RM19: as many 112-character report lines) through the
// same record and report layers. The time beyond the copy should not grow with the item count.
#include "bench_support.h"
#include "codebooks/chart_of_accounts.h"
#include "codebooks/cost_centres.h"
#include "codebooks/movement_keys.h"
#include "documents/document_generator.h"
#include "documents/document_records.h"
#include "documents/generated_report.h"
#include "documents/issue_line.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "stock/stock_item.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

namespace fs = std::filesystem;

// A multiple of kLinesPerDocument: 50,000 / 25 makes exactly 2,000 documents, with no short one at
// the end.
constexpr int kLines = 50'000;
constexpr int kLinesPerDocument = 25;

// PrepareFolder fills it. The benchmarks use at(), which throws for an item count that main did
// not prepare.
std::map<int, fs::path> gRoots;  // by item count

// Writes the records' memory as it stands, one after another with no separators, so tRecord must
// be a plain fixed-size record without pointers. An empty vector leaves an empty file.
template <class tRecord>
void WriteRecords(const fs::path& file, const std::vector<tRecord>& records) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(tRecord)));
}

// The width is a minimum: Number(7, 9) gives 000000007, but a number with more digits than the
// width is not shortened.
std::string Number(int n, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, n);
    return text;
}

void WriteItems(const fs::path& file, int items) {
    std::ofstream out(file, std::ios::binary);
    // Records go out one at a time, so 1,000,000 items need not be held in memory. Ascending
    // numbers keep the file in item order.
    for (int i = 0; i < items; ++i) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set(Number(i, 9));
        item.Name1.Set("Polozka             ");
        item.Unit.Set("ks  ");
        item.Quantity = 1000.0;
        item.Price = 2.0;
        item.Value = 2000.0;
        out.write(reinterpret_cast<const char*>(&item), sizeof item);
    }
}

// Warehouse 00001 and centre 00009, kind 200 on 131000 / 501000: an error-free set.
void WriteCodeLists(const fs::path& data) {
    std::vector<tCostCentre> centres(2);
    // Clears the bytes that no Set below fills, so that they reach the file as zeros. The cast to
    // void* tells the compiler that overwriting a class object this way is intended.
    std::memset(static_cast<void*>(centres.data()), 0, centres.size() * sizeof(tCostCentre));
    for (int i = 0; i < 2; ++i) {
        centres[i].Code.Set(i == 0 ? "00001" : "00009");
        centres[i].Name.Set("Stredisko                     ");
        centres[i].Name2.Set(std::string(30, ' '));
        centres[i].Account.Set(i == 0 ? "131000" : "      ");
    }
    WriteRecords(data / "CI30.DTA", centres);
    std::vector<tMovementKey> keys(1);
    std::memset(static_cast<void*>(keys.data()), 0, sizeof(tMovementKey));
    keys[0].Code.Set("200");
    keys[0].Name.Set("Vydej                         ");
    // Blanks all the account rows first; the one real row is filled in afterwards, and the other
    // order would wipe it.
    for (tMovementAccounts& row : keys[0].Rows) {
        row.StockAccount.Set("      ");
        row.Account.Set("      ");
        row.DeviationAccount.Set("      ");
        row.CentreFlag.Set(" ");
    }
    keys[0].Rows[0].StockAccount.Set("131000");
    keys[0].Rows[0].Account.Set("501000");
    WriteRecords(data / "CI15.DTA", keys);
    std::vector<tAccount> accounts(2);
    std::memset(static_cast<void*>(accounts.data()), 0, accounts.size() * sizeof(tAccount));
    // The two accounts named by the movement key above. A further account used there needs its
    // record here as well, or the set is no longer free of errors.
    accounts[0].Account.Set("131000");
    accounts[1].Account.Set("501000");
    for (tAccount& account : accounts) account.Name.Set("Ucet                          ");
    WriteRecords(data / "CI10.DTA", accounts);
}

// 50,000 lines, a new outside document number every 25 lines, items spread over the file.
std::vector<tIssueLine> Lines(int items) {
    std::vector<tIssueLine> lines(kLines);
    for (int n = 0; n < kLines; ++n) {
        tIssueLine& line = lines[n];
        line.Warehouse.Set("00001");
        line.ItemNo.Set(Number(static_cast<int>((static_cast<int64_t>(n) * 7919) % items), 9));
        line.CostCentre.Set("00009");
        line.Job.Set("ZAK0000001");
        line.OutsideDocNo.Set("FA" + Number(n / kLinesPerDocument, 8));
        line.Text.Set(std::string(20, ' '));
        line.Date.Set("150124");
        line.Indicator.Set("B");
        line.Quantity = 1.0;
        line.ReferenceItem.Set("000000000");
        line.KindOverride.Set("000000000");
        line.Reference.Set("00000 ");
    }
    return lines;
}

// Drive root and current folder must change together: some files are reached through the drive,
// others by relative names such as rm09.wrk. The caches are dropped last, so that nothing read
// from the previous folder is used in the new one.
void UseFolder(const fs::path& root) {
    SetDriveRoot('D', root.string());
    fs::current_path(root);
    ResetFolderCaches();
}

void PrepareFolder(int items) {
    fs::path root = MakeBenchDataFolder();
    WriteItems(root / "DATA" / "sk03.dta", items);
    WriteCodeLists(root / "DATA");
    tWarehouseState state = NewWarehouseState();
    state.Valuation.Set("A");
    WriteRecords(root / "DATA" / "sk02.dta", std::vector<tWarehouseState>{state});
    // The untouched source of the lines, from which PutLines makes the working file.
    WriteRecords(root / "rm09.src", Lines(items));
    gRoots[items] = root;
}

// Works on relative names, so UseFolder has to come first. It gives a run the same input whatever
// the last one did to rm09.wrk.
void PutLines() { fs::copy_file("rm09.src", "rm09.wrk", fs::copy_options::overwrite_existing); }

// The board closed, the prompt confirmed.
void Generate(tHeadless& ui) {
    // Both keys are queued before the call, because the generator asks while it runs.
    ui.Key(vkEscape).Key(vkF2);
    GenerateIssueDocuments();
}

void BM_GenerateIssueDocuments(benchmark::State& state) {
    int items = static_cast<int>(state.range(0));
    UseFolder(gRoots.at(items));
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    gAveragePrices = true;
    // Measured once before the timed loop and reported beside the result; it is not subtracted
    // from it.
    double copy = Seconds([] { RunToEnd({"cp", "DATA/sk03.dta", "copy.dta"}); });
    for (auto _ : state) {
        state.PauseTiming();
        PutLines();
        state.ResumeTiming();
        Generate(ui);
    }
    // The library multiplies the count by the iterations and divides by the measured time: 50,000
    // lines in half a second show as 100,000 per second.
    state.counters["lines_per_s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cp_sk03_ms"] = copy * 1000;
}
BENCHMARK(BM_GenerateIssueDocuments)->ArgName("items")->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The reference of the generator: every line read from =rm09.wrk, a row written for each and a
// header for every 25.
void BM_LinesToRowsLoop(benchmark::State& state) {
    // One folder is enough, since this loop does not touch the item file.
    UseFolder(gRoots.at(100'000));
    for (auto _ : state) {
        state.PauseTiming();
        PutLines();
        state.ResumeTiming();
        tRecFile in, rows, headers;
        OpenRecFile(in, kIssueLineFile, "i", sizeof(tIssueLine));
        OpenRecFile(rows, kWaitingRowFile, "o", sizeof(tDocRow));
        OpenRecFile(headers, kWaitingHeaderFile, "o", sizeof(tDocHeader));
        tIssueLine line;
        // Row and header are reused. Only the item and quantity change from line to line, which
        // keeps the loop close to pure record traffic.
        tDocRow row{};
        tDocHeader header = NewDocHeader();
        for (int n = 0; !RecEof(in); ++n) {
            ScanRec(in, &line);
            row.ItemNo = line.ItemNo;
            row.Quantity = line.Quantity;
            WriteRec(rows, &row);
            // True for n = 24, 49 and so on, so a header follows its 25th row.
            if (n % kLinesPerDocument == kLinesPerDocument - 1) WriteRec(headers, &header);
        }
        // Closing is part of the measured time, so output still held in buffers is paid for here.
        CloseRecFile(in);
        CloseRecFile(rows);
        CloseRecFile(headers);
    }
    state.counters["lines_per_s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LinesToRowsLoop)->Unit(benchmark::kMillisecond);

// Counts in the current folder, so UseFolder decides which report is meant. A last line without a
// line end counts too, and a file that cannot be opened gives 0.
int ReportLineCount() {
    std::ifstream in("RM19.TXT", std::ios::binary);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

void BM_PrintGeneratedDocuments(benchmark::State& state) {
    int items = static_cast<int>(state.range(0));
    UseFolder(gRoots.at(items));
    tHeadless ui;
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    InstallReportFiles();
    gAveragePrices = true;
    PutLines();
    // The documents are generated once, before the timed loop, and each iteration prints the same
    // waiting set.
    Generate(ui);
    for (auto _ : state) {
        // Set again before each print, so that every iteration starts from the same parameter.
        SetJobParamIn(DataPath(""), "RM10", "A");
        PrintGeneratedDocuments();  // no viewer installed: the report is left in RM19.TXT
    }
    // Taken after the loop, from the report the last iteration left.
    int lines = ReportLineCount();
    state.counters["report_lines"] = lines;
    state.counters["lines_per_s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    SetReportOutput(nullptr);
}
BENCHMARK(BM_PrintGeneratedDocuments)->ArgName("items")->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The reference of RM19: the waiting rows and headers read and as many report lines written.
void BM_WaitingSetToReportLoop(benchmark::State& state) {
    UseFolder(gRoots.at(100'000));
    InstallReportFiles();
    // Relies on the RM19.TXT that BM_PrintGeneratedDocuments leaves in the 100,000-item folder, so
    // this benchmark has to stay registered after it.
    int lines = ReportLineCount();
    std::string text(112, 'x');
    for (auto _ : state) {
        tRecFile headers, rows;
        OpenRecFile(headers, kWaitingHeaderFile, "i", sizeof(tDocHeader));
        OpenRecFile(rows, kWaitingRowFile, "i", sizeof(tDocRow));
        tDocHeader header;
        tDocRow row;
        while (!RecEof(headers)) ScanRec(headers, &header);
        while (!RecEof(rows)) ScanRec(rows, &row);
        CloseRecFile(headers);
        CloseRecFile(rows);
        // A name of its own keeps RM19.TXT as it was. The width equals the length of the text
        // line.
        OpenReport("RMREF", 112);
        for (int n = 0; n < lines; ++n) PrintLine(text);
        CloseReport();
    }
    state.counters["lines_per_s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    SetReportOutput(nullptr);
}
BENCHMARK(BM_WaitingSetToReportLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {
        for (int items : {100'000, 1'000'000}) PrepareFolder(items);
        // Leaves the process in a prepared folder; each benchmark still switches to its own.
        UseFolder(gRoots.at(100'000));
    });
}
