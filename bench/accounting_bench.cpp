// The accounting entries of a large period: the creation over 200,000 document headers, every
// other one waiting for accounting (about 97,000 entries), into a batch of 500,000 entries (beside cp of sk01h.dta and
// SKuc.dta, and that cp with the copies synced), and the attach of a batch of 1,000,000 entries onto a main journal of 100,000
// ("Všechny"; beside cat of the batch appended to a copy of the journal, then sync). Every run
// and reference starts from fresh files after a sync of everything.
// Counters: the run's seconds, the reference's, and their ratio.
#include "bench_support.h"

#include "accounting/batch_attach.h"
#include "accounting/entry_creation.h"
#include "accounting/journal_entry.h"
#include "documents/document_records.h"
#include "framework/warehouse_state.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/master_job.h"
#include "runtime/users.h"

#include <fcntl.h>

#include <cstdio>

namespace {

namespace fs = std::filesystem;

constexpr int kHeaders = 200'000;
constexpr int kBatchForCreation = 500'000;
constexpr int kBatchToAttach = 1'000'000;
constexpr int kJournal = 100'000;

tRecordingMessages gMessages;

template <class tRecord>
void Write(const fs::path& file, const std::vector<tRecord>& records) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(tRecord)));
}

std::string Code(int n, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, n);
    return text;
}

std::vector<tJournalEntry> Entries(int count) {
    std::vector<tJournalEntry> entries(static_cast<std::size_t>(count), BlankJournalEntry());
    for (int k = 0; k < count; ++k) {
        tJournalEntry& e = entries[static_cast<std::size_t>(k)];
        e.Agenda.Set("SK");
        e.Up.Set("SK" + Code(k / 99 % 10000, 4));
        e.Line.Set(Code(k % 99 + 1, 2));
        e.Text.Set("DP 101 Nakup materialu   ");
        e.DebitAccount.Set("131000");
        e.DebitCentre.Set("00001");
        e.DebitJob.Set(std::string(20, ' '));
        e.CreditAccount.Set("321000");
        e.CreditCentre.Set("00200");
        e.CreditJob.Set(std::string(20, ' '));
        e.Amount = 1'000'000 + k;
        e.Date.Set("150724");
        e.Pairing.Set("0000PR" + Code(k % 10000, 4));
    }
    return entries;
}

void WriteCreationFiles(const fs::path& data) {
    std::vector<tDocHeader> headers;
    for (int k = 0; k < kHeaders; ++k) {
        tDocHeader h = NewDocHeader();
        h.Warehouse.Set("00001");
        h.CostCentre.Set("00200");
        h.MovementKind.Set(k % 3 == 0 ? "201" : "101");
        h.DocNo.Set((k % 3 == 0 ? "VY" : "PR") + Code(k % 10000, 4));
        h.DocDate.Set("150724");
        h.Text.Set("Dodavka c. " + Code(k, 9));
        // One run numbers at most 1000 UPs of 99 lines (the UP goes on in its last three
        // digits): of the 100,000 waiting documents every 20th has no amount and gets no entry.
        bool empty = k % 40 == 0;
        h.Amount = empty ? 0.0 : 100.0 + k;
        h.PriceDeviation = !empty && k % 100 == 2 ? 1.5 : 0.0;
        h.DebitAccount.Set("131000");
        h.CreditAccount.Set("321000");
        h.DeviationAccount.Set("111000");
        h.Indicator.Set(k % 2 == 0 ? "   " : "U  ");
        h.FirstRow = k;
        h.RowCount = 1;
        h.Seq = static_cast<uint16_t>(k + 1);
        headers.push_back(h);
    }
    Write(data / "sk01h.dta", headers);
    Write(data / "SKuc.dta", Entries(kBatchForCreation));
    tWarehouseState state = NewWarehouseState();
    state.AccountingPending.Set("U ");
    Write(data / "sk02.dta", std::vector<tWarehouseState>{state});
    SetJobParamIn(DataPath(""), "SKUP", "SK000000");
}

void WriteAttachFiles(const fs::path& data) {
    Write(data / "uc01.dta", Entries(kJournal));
    Write(data / "SKuc.dta", Entries(kBatchToAttach));
}

// The mean of three runs of the work, each on fresh files after a sync of everything.
double MeanSeconds(const std::function<void()>& prepare, const std::function<void()>& work) {
    double seconds = 0;
    for (int run = 0; run < 3; ++run) {
        prepare();
        ::sync();
        seconds += Seconds(work);
    }
    return seconds / 3;
}

// The benchmark's runs of the work, each on fresh files after a sync of everything, with the
// keys its windows are given: the mean seconds, or -1 when a run did not get done.
double TimedRuns(benchmark::State& state, const std::function<void()>& prepare,
                 const std::function<void(tHeadless&)>& keys, const std::function<void()>& work,
                 const std::function<bool()>& done) {
    gUserCode = "01";
    SetMessageSink(&gMessages);
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        ::sync();
        tHeadless ui;
        keys(ui);
        state.ResumeTiming();
        seconds += Seconds(work);
        ++runs;
        if (!done()) {
            state.SkipWithError("the run did not get done");
            seconds = -1;
            break;
        }
    }
    SetMessageSink(nullptr);
    return seconds < 0 ? -1 : seconds / static_cast<double>(std::max<int64_t>(runs, 1));
}

void BM_CreateEntries(benchmark::State& state) {
    fs::path root = MakeBenchDataFolder(state.range(0) == 0 ? "/tmp" : "/dev/shm");
    fs::path data = root / "DATA";
    double run = TimedRuns(
        state, [&] { WriteCreationFiles(data); }, [](tHeadless& ui) { ui.Key('A').Key(vkF2); }, CreateAccountingEntries,
        [&] { return fs::file_size(data / "SKuc.dta") > kBatchForCreation * sizeof(tJournalEntry); });
    fs::path copies = root / "cp";
    auto prepare = [&] {
        WriteCreationFiles(data);
        fs::remove_all(copies);
        fs::create_directories(copies);
    };
    auto copy = [&] { RunToEnd({"/bin/cp", (data / "sk01h.dta").string(), (data / "SKuc.dta").string(), copies.string()}); };
    double cp = MeanSeconds(prepare, copy);
    // The floor of a run that must have its writes on the disk: the copies synced too.
    double cpSync = MeanSeconds(prepare, [&] {
        copy();
        RunToEnd({"/bin/sync", (copies / "sk01h.dta").string(), (copies / "SKuc.dta").string()});
    });
    state.counters["run_s"] = run;
    state.counters["cp_s"] = cp;
    state.counters["cp_sync_s"] = cpSync;
    state.counters["x_cp"] = run / cp;
    state.counters["x_cp_sync"] = run / cpSync;
}
BENCHMARK(BM_CreateEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AttachAll(benchmark::State& state) {
    fs::path root = MakeBenchDataFolder(state.range(0) == 0 ? "/tmp" : "/dev/shm");
    fs::path data = root / "DATA";
    double run = TimedRuns(
        state, [&] { WriteAttachFiles(data); }, [](tHeadless& ui) { ui.Click("Entry3").Key(vkEnter); },
        [] { AttachEntries(kStockBatchFile); }, [&] { return !fs::exists(data / "SKuc.dta"); });
    double cat = MeanSeconds([&] { WriteAttachFiles(data); },
                             [&] {
                                 int journal = ::open((data / "uc01.dta").c_str(), O_WRONLY | O_APPEND);
                                 pid_t pid = 0;
                                 if (SpawnProgram({"/bin/cat", (data / "SKuc.dta").string()}, pid, journal) == 0)
                                     ::waitpid(pid, nullptr, 0);
                                 ::close(journal);
                                 RunToEnd({"/bin/sync"});
                             });
    state.counters["run_s"] = run;
    state.counters["cat_sync_s"] = cat;
    state.counters["x_cat_sync"] = run / cat;
}
BENCHMARK(BM_AttachAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
