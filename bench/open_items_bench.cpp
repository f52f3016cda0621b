// The open-items ledger window on a ledger of 1,000,000 items (149 MB): the column sort by
// pairing key, which writes the whole file anew, beside LC_ALL=C sort -S 32M of the same keys as
// fixed-width lines.
// Counters: the run's seconds, the reference's, and their ratio.
#include "bench_support.h"

#include "accounting/open_items.h"
#include "accounting/open_items_window.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 1'000'000;
constexpr int kPairingKeyColumn = 13;

tRecordingMessages gMessages;

// Pairing keys in no order, a few hundred items per key.
std::vector<OpenItem> Items() {
    std::vector<OpenItem> items(kItems);
    char text[32];
    for (int k = 0; k < kItems; ++k) {
        OpenItem& item = items[static_cast<std::size_t>(k)];
        // The unsigned product wraps at 32 bits, and the odd multiplier gives each k a different
        // value, so neighbouring items get keys far apart.
        uint32_t mixed = static_cast<uint32_t>(k) * 2654435761u;
        item.Agenda.Set("SA");
        // 99 lines to a document. After 10,000 documents, at item 990,000, the numbers start again
        // from SA0000.
        std::snprintf(text, sizeof text, "SA%04d", k / 99 % 10000);
        item.Up.Set(text);
        std::snprintf(text, sizeof text, "%02d", k % 99 + 1);
        item.Line.Set(text);
        item.Text.Set(PadStr("Faktura", "L", " ", 30));
        item.Account.Set("604000");
        item.Centre.Set("00001");
        item.CounterAccount.Set("311000");
        item.CounterCentre.Set("00200");
        // Widened to 64 bits before the multiplication, since the product can come close to
        // 10,000,000,000.
        item.Amount = static_cast<int64_t>(mixed % 100'000'000) * 100;
        item.Date.Set("150724");
        // 4,000 different keys over 1,000,000 items make about 250 items per key. A remainder of
        // 37 gives 000000000000037.
        std::snprintf(text, sizeof text, "00000%010u", mixed % 4000);
        item.PairingKey.Set(text);
        item.Period.Set("2407");
        item.Side = 1;
    }
    return items;
}

void WriteLedger(const fs::path& file, const std::vector<OpenItem>& items) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the caller goes on to sync.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(items.data()), static_cast<std::streamsize>(items.size() * sizeof(OpenItem)));
}

void BM_SortByPairingKey(benchmark::State& state) {
    fs::path root = MakeBenchDataFolder();
    fs::path ledger = root / "DATA" / "saldo.dta";
    std::vector<OpenItem> items = Items();
    gUserCode = "01";
    double run = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The sort rewrites the ledger, so each iteration needs the unsorted one again. The sync
        // keeps the writing of this fresh file out of the timed part.
        WriteLedger(ledger, items);
        ::sync();
        tHeadless ui(132, 43);
        SetMessageSink(&gMessages);
        TfSA& window = fSA();
        window.OpenLedger("saldo.dta");
        state.ResumeTiming();
        // Timed on its own as well, since run_s and the ratio are worked out from this sum.
        run += Seconds([&] { window.SortByColumn(kPairingKeyColumn); });
        state.PauseTiming();
        window.CloseList();
        ++runs;
        state.ResumeTiming();
    }
    SetMessageSink(nullptr);
    run /= static_cast<double>(std::max<int64_t>(runs, 1));
    // Only the size is checked: a ledger that lost or gained records fails here, but the order of
    // the records is not looked at.
    if (fs::file_size(ledger) != items.size() * sizeof(OpenItem)) state.SkipWithError("the sort did not get done");

    std::string lines, keys = (root / "keys.txt").string(), sorted = (root / "sorted.txt").string();
    // The item's position, 1 to 1,000,000 in seven digits, follows the key, so equal keys stay in
    // ledger order.
    for (std::size_t k = 0; k < items.size(); ++k)
        lines += items[k].PairingKey.Get() + PaddedDigits(static_cast<int64_t>(k + 1), 7) + "\n";
    double sort = 0;
    // The reference is the mean of three passes, each on a key file written anew and synced, as
    // the ledger was.
    for (int pass = 0; pass < 3; ++pass) {
        std::ofstream(keys, std::ios::binary) << lines;
        ::sync();
        sort += Seconds([&] { RunToEnd({"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "-o", sorted, keys}); });
    }
    sort /= 3;
    state.counters["run_s"] = run;
    state.counters["sort_s"] = sort;
    state.counters["x_sort"] = run / sort;
}
BENCHMARK(BM_SortByPairingKey)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
