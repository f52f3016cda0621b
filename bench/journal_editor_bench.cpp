// The journal editor over a journal of 1,000,000 entries (138 MB): F4, whose totals read the
// whole file, beside dd of the file to /dev/null; and Ctrl+F4 at the first entry, which writes
// the whole file anew, beside cp of the file (and, as the editor's rewrite syncs its new file,
// cp followed by sync). Each run starts from a fresh file after a sync of everything, on /tmp
// (argument 0) and on /dev/shm (1).
// Counters: the run's seconds, the reference's, and their ratio.
#include "bench_support.h"

#include "accounting/journal_editor.h"
#include "accounting/journal_entry.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/users.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 1'000'000;

tRecordingMessages gMessages;

void WriteJournal(const fs::path& file) {
    std::vector<tJournalEntry> entries(static_cast<std::size_t>(kEntries), BlankJournalEntry());
    char text[16];
    for (int k = 0; k < kEntries; ++k) {
        tJournalEntry& e = entries[static_cast<std::size_t>(k)];
        e.Agenda.Set("SK");
        std::snprintf(text, sizeof text, "SK%04d", k / 99 % 10000);
        e.Up.Set(text);
        std::snprintf(text, sizeof text, "%02d", k % 99 + 1);
        e.Line.Set(text);
        e.Text.Set("DP 101 Nakup materialu");
        e.DebitAccount.Set(k % 7 == 0 ? "000000" : "131000");
        e.DebitCentre.Set("00001");
        e.CreditAccount.Set("321000");
        e.CreditCentre.Set("00200");
        e.Amount = 1'000'000 + k;
        e.Date.Set("150724");
        e.Pairing.Set("0000PR0001");
    }
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(entries.data()), static_cast<std::streamsize>(entries.size() * sizeof(tJournalEntry)));
}

// The editor on the journal, the keys given, from the entry given; the mean seconds of its runs.
double EditorSeconds(benchmark::State& state, const fs::path& journal, int startAt,
                     const std::function<void(tHeadless&)>& keys, std::size_t expectedSize) {
    gUserCode = "01";
    SetMessageSink(&gMessages);
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteJournal(journal);
        ::sync();
        tHeadless ui(132, 43);
        keys(ui);
        TfUc& editor = fUc();
        editor.OpenJournal("SK000101", "uc01.dta");
        if (startAt > 0) editor.GoToRecord(startAt, 1);
        state.ResumeTiming();
        seconds += Seconds([&] { editor.ShowModal(); });
        state.PauseTiming();
        editor.CloseList();
        ++runs;
        if (fs::file_size(journal) != expectedSize) {
            state.SkipWithError("the run did not get done");
            break;
        }
        state.ResumeTiming();
    }
    SetMessageSink(nullptr);
    return seconds / static_cast<double>(std::max<int64_t>(runs, 1));
}

double ReferenceSeconds(const fs::path& journal, const std::vector<std::vector<std::string>>& commands) {
    double seconds = 0;
    for (int run = 0; run < 3; ++run) {
        WriteJournal(journal);
        ::sync();
        seconds += Seconds([&] {
            for (const std::vector<std::string>& command : commands) RunToEnd(command);
        });
    }
    return seconds / 3;
}

void BM_TotalsOfF4(benchmark::State& state) {
    fs::path journal = MakeBenchDataFolder(state.range(0) == 0 ? "/tmp" : "/dev/shm") / "DATA" / "uc01.dta";
    double run = EditorSeconds(
        state, journal, 0, [](tHeadless& ui) { ui.Key(vkF4).Key(vkEscape).Key(vkEscape); },
        static_cast<std::size_t>(kEntries) * sizeof(tJournalEntry));
    double dd = ReferenceSeconds(journal, {{"/bin/dd", "if=" + journal.string(), "of=/dev/null", "bs=1M", "status=none"}});
    state.counters["run_s"] = run;
    state.counters["dd_s"] = dd;
    state.counters["x_dd"] = run / dd;
}
BENCHMARK(BM_TotalsOfF4)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertBeforeTheFirst(benchmark::State& state) {
    fs::path root = MakeBenchDataFolder(state.range(0) == 0 ? "/tmp" : "/dev/shm");
    fs::path journal = root / "DATA" / "uc01.dta";
    double run = EditorSeconds(
        state, journal, 1, [](tHeadless& ui) { ui.Key(vkF4, ssCtrl).Key(vkF2).Key(vkEscape); },
        static_cast<std::size_t>(kEntries + 1) * sizeof(tJournalEntry));
    std::string copy = (root / "copy.dta").string();
    double cp = ReferenceSeconds(journal, {{"/bin/cp", journal.string(), copy}});
    double cpSync = ReferenceSeconds(journal, {{"/bin/cp", journal.string(), copy}, {"/bin/sync", copy}});
    state.counters["run_s"] = run;
    state.counters["cp_s"] = cp;
    state.counters["x_cp"] = run / cp;
    state.counters["x_cp_sync"] = run / cpSync;
}
BENCHMARK(BM_InsertBeforeTheFirst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
