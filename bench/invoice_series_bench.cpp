// The series lists of the suite's invoice files over a large data folder: 1,000 issued-invoice
// files and 1,000 received-invoice files of 200 records each, no conversion pending. Each list
// is measured against a plain read of the first and the last record of every one of its files.
// Counters: the run's seconds, the reference's, and their ratio.
#include "bench_support.h"

#include "accounting/invoice_series.h"
#include "accounting/issued_invoices.h"
#include "accounting/received_invoice_series.h"
#include "accounting/received_invoices.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <fcntl.h>

namespace {

namespace fs = std::filesystem;

// The names limit this to 1,000: k / 10 must fit the two year digits, so k = 1000 would need a
// three-digit year.
constexpr int kFiles = 1'000;
constexpr int kRecords = 200;

tRecordingMessages gMessages;

// Copies the vector's contiguous storage as it is, so tRecord must be a plain record with the
// layout of the file.
template <class tRecord>
std::string RecordBytes(const std::vector<tRecord>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(tRecord));
}

// OF + year 00..99 + series 01..10 ("OF0001.dta" .. "OF9910.dta"); DFD0000.DTA .. DFD0999.DTA.
std::vector<std::string> WriteFiles(const fs::path& data) {
    std::vector<std::string> names;
    for (int k = 0; k < kFiles; ++k) {
        // For k = 37 this gives "0308", so the pair is OF0308.dta and DFD0037.DTA, and the invoice
        // numbers run from 0308000001 to 0308000200.
        std::string yearAndSeries = FormatPic("@@", k / 10) + FormatPic("@@", k % 10 + 1);
        std::vector<tIssuedInvoice> invoices(kRecords);
        for (int n = 0; n < kRecords; ++n)
            invoices[static_cast<std::size_t>(n)].Number.Set(yearAndSeries + FormatPic("@@@@@@", n + 1));
        std::vector<tReceivedInvoice> received(kRecords);
        // Each record of a file carries the same date, whose last two digits cycle through 00 to
        // 99 with k: file 137 gets "010137".
        for (tReceivedInvoice& invoice : received) invoice.IssueDate.Set("0101" + FormatPic("@@", k % 100));
        names.push_back("OF" + yearAndSeries + ".dta");
        names.push_back("DFD" + FormatPic("@@@@", k) + ".DTA");
        // Both names have just been added, so the issued file is the last but one and the received
        // file the last; changing the order of the two push_back calls would swap the contents.
        std::ofstream(data / names[names.size() - 2], std::ios::binary) << RecordBytes(invoices);
        std::ofstream(data / names.back(), std::ios::binary) << RecordBytes(received);
    }
    // These three files record the conversions as done, which keeps conversion work out of the
    // timed listing. They are not in the returned names, so the reference does not read them.
    std::ofstream(data / "OFKonv.dta") << "Konverze2015 : Ano\r\n";
    std::ofstream(data / "OFKonv16.dta") << "Konverze2016 : Ano\r\n";
    std::ofstream(data / "2011Konv.dta") << "Konverze2014 : Ano\r\n";
    return names;
}

// The first and the last record of each file, each file opened and closed.
void ReadFirstAndLast(const fs::path& data, const std::vector<std::string>& names, std::size_t recordLength) {
    std::vector<char> record(recordLength);
    for (const std::string& name : names) {
        int fd = ::open((data / name).c_str(), O_RDONLY);
        // Moving to the end yields the size; pread takes its own offset and is not affected by the
        // move. The last record starts one record length before the end, at 199 lengths for 200
        // records, so a file must hold at least one record.
        off_t size = ::lseek(fd, 0, SEEK_END);
        benchmark::DoNotOptimize(::pread(fd, record.data(), recordLength, 0));
        benchmark::DoNotOptimize(::pread(fd, record.data(), recordLength, size - static_cast<off_t>(recordLength)));
        ::close(fd);
    }
}

// Each call builds its own folder with both kinds of files, so a list also meets the names of the
// other kind. The prefix selects the files the reference reads, and recordLength must belong to
// that same kind.
void Measure(benchmark::State& state, const std::function<void()>& list, const std::string& prefix,
             std::size_t recordLength) {
    fs::path data = MakeBenchDataFolder() / "DATA";
    std::vector<std::string> names;
    for (const std::string& name : WriteFiles(data))
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    gUserCode = "01";
    SetMessageSink(&gMessages);
    tHeadless ui;
    double run = 0, reference = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        run += Seconds(list);
        // The reference runs with the benchmark's clock stopped, so the library's time covers the
        // list alone; run and reference are summed separately for the counters.
        state.PauseTiming();
        reference += Seconds([&] { ReadFirstAndLast(data, names, recordLength); });
        ++runs;
        state.ResumeTiming();
    }
    SetMessageSink(nullptr);
    state.counters["run_s"] = run / static_cast<double>(runs);
    state.counters["read_s"] = reference / static_cast<double>(runs);
    // Both sums cover the same number of runs, so no division is needed: 10 s against 2 s over 5
    // runs gives 2 s, 0.4 s and a ratio of 5.
    state.counters["x_read"] = run / reference;
}

// Closing is part of the timed work and makes the next iteration open the list anew.
void BM_EditInvoiceSeries(benchmark::State& state) {
    Measure(state, [] { fRadyOF().EditInvoiceSeries(); fRadyOF().CloseList(); }, "OF", sizeof(tIssuedInvoice));
}
BENCHMARK(BM_EditInvoiceSeries)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenReceivedInvoiceSeries(benchmark::State& state) {
    Measure(state, [] { fDFRady().OpenReceivedInvoiceSeries(); fDFRady().CloseList(); }, "DFD",
            sizeof(tReceivedInvoice));
}
BENCHMARK(BM_OpenReceivedInvoiceSeries)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// No preparation function is passed because Measure creates its files itself.
BENCHMARK_MAIN();
