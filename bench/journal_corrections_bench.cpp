// The journal editor's popup on a journal of 1,000,000 entries (138 MB): the sort by text and
// by amount beside LC_ALL=C sort -S 32M of the same keys as fixed-width lines; the euro, which
// writes the whole file anew, beside cp of the file (and cp followed by sync), on /tmp (argument
// 0) and on /dev/shm (1); and the PAP export of 100,000 marked
// entries whose suppliers alternate between two series beside a plain read of those invoice
// records.
// Counters: the run's seconds, the reference's, and their ratio.
#include "bench_support.h"

#include "accounting/journal_corrections.h"
#include "accounting/journal_editor.h"
#include "accounting/journal_entry.h"
#include "accounting/pap_export.h"
#include "accounting/received_invoices.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/czech_text.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cstdio>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 1'000'000;
constexpr int kPapEntries = 100'000;
constexpr int kInvoicesPerSeries = 5'000;

tRecordingMessages gMessages;

// Texts and amounts in no order; the pairing data name invoices of series A001 and B001 in turn.
std::vector<tJournalEntry> Entries(int count) {
    std::vector<tJournalEntry> entries(static_cast<std::size_t>(count), BlankJournalEntry());
    char text[32];
    for (int k = 0; k < count; ++k) {
        tJournalEntry& e = entries[static_cast<std::size_t>(k)];
        uint32_t mixed = static_cast<uint32_t>(k) * 2654435761u;
        e.Agenda.Set("SK");
        std::snprintf(text, sizeof text, "SK%04d", k / 99 % 10000);
        e.Up.Set(text);
        std::snprintf(text, sizeof text, "%02d", k % 99 + 1);
        e.Line.Set(text);
        std::snprintf(text, sizeof text, "%s %09u", mixed % 3 == 0 ? "Chata" : "Hrad", mixed);
        e.Text.Set(PadStr(text, "L", " ", 30));
        e.DebitAccount.Set("131000");
        e.DebitCentre.Set("00001");
        e.CreditAccount.Set("321000");
        e.CreditCentre.Set("00200");
        e.Amount = static_cast<int64_t>(mixed % 100'000'000) * 100 - 2'000'000'000LL;
        e.Date.Set("150724");
        std::snprintf(text, sizeof text, "00%c001%04d", k % 2 == 0 ? 'A' : 'B', k % kInvoicesPerSeries + 1);
        e.Pairing.Set(text);
    }
    return entries;
}

void WriteRecords(const fs::path& file, const void* records, std::size_t size) {
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(records), static_cast<std::streamsize>(size));
}

void WriteJournal(const fs::path& file, const std::vector<tJournalEntry>& entries) {
    WriteRecords(file, entries.data(), entries.size() * sizeof(tJournalEntry));
}

// The editor on the journal with the keys given, marking the entries first when asked; the mean
// seconds of its runs.
double EditorSeconds(benchmark::State& state, const fs::path& journal, const std::vector<tJournalEntry>& entries,
                     const std::function<void(tHeadless&)>& keys, bool markAll = false) {
    gUserCode = "01";
    InstallJournalCorrections();
    InstallPapExport();
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteJournal(journal, entries);
        ::sync();
        tHeadless ui(132, 43);
        SetMessageSink(&gMessages);  // after the front end, which puts its own message box in place
        keys(ui);
        TfUc& editor = fUc();
        editor.OpenJournal("SK000101", "uc01.dta");
        editor.CtrlClick();  // the locked items as well
        if (markAll) {
            for (int n = 1; n <= editor.RecordCount; ++n) editor.MarkRecord(n);
            editor.MarkedCount = editor.RecordCount;
        }
        state.ResumeTiming();
        seconds += Seconds([&] { editor.ShowModal(); });
        state.PauseTiming();
        editor.CloseList();
        ++runs;
        state.ResumeTiming();
    }
    SetMessageSink(nullptr);
    return seconds / static_cast<double>(std::max<int64_t>(runs, 1));
}

double ReferenceSeconds(const std::function<void()>& prepare, const std::vector<std::vector<std::string>>& commands) {
    double seconds = 0;
    for (int run = 0; run < 3; ++run) {
        prepare();
        ::sync();
        seconds += Seconds([&] {
            for (const std::vector<std::string>& command : commands) RunToEnd(command);
        });
    }
    return seconds / 3;
}

// The popup's item k (from 0, the locked ones enabled).
tHeadless& PopupItem(tHeadless& ui, int k) {
    ui.Key(vkF10);
    for (int i = 0; i < k; ++i) ui.Key(vkDown);
    return ui.Key(vkEnter);
}

// The popup's sort by key k (1..12 as the pick list offers them).
void SortKeys(tHeadless& ui, int k) {
    PopupItem(ui, 1).Key(vkHome);
    for (int i = 1; i < k; ++i) ui.Key(vkDown);
    ui.Key(vkEnter).Key(vkEscape);
}

void BM_Sort(benchmark::State& state) {
    bool byText = state.range(0) == 0;
    fs::path root = MakeBenchDataFolder();
    fs::path journal = root / "DATA" / "uc01.dta";
    std::vector<tJournalEntry> entries = Entries(kEntries);
    double run = EditorSeconds(state, journal, entries, [&](tHeadless& ui) { SortKeys(ui, byText ? 3 : 10); });
    // The same keys, each on a line of its own width.
    std::string lines, keys = (root / "keys.txt").string(), sorted = (root / "sorted.txt").string();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const tJournalEntry& e = entries[k];
        std::string key = byText ? CzechSortKey(e.Text.Get().substr(0, 25))
                                 : FormatPic("###############.##-", Currency::FromRaw(e.Amount).ToDouble());
        lines += key + FormatPic("#######", static_cast<double>(k + 1)) + "\n";
    }
    double sort = ReferenceSeconds([&] { std::ofstream(keys, std::ios::binary) << lines; },
                                   {{"/usr/bin/env", "LC_ALL=C", "sort", "-S", "32M", "-o", sorted, keys}});
    state.counters["run_s"] = run;
    state.counters["sort_s"] = sort;
    state.counters["x_sort"] = run / sort;
}
BENCHMARK(BM_Sort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Euro(benchmark::State& state) {
    fs::path root = MakeBenchDataFolder(state.range(0) == 0 ? "/tmp" : "/dev/shm");
    fs::path journal = root / "DATA" / "uc01.dta";
    std::vector<tJournalEntry> entries = Entries(kEntries);
    gEuroRate = 25;
    double run = EditorSeconds(state, journal, entries, [](tHeadless& ui) { PopupItem(ui, 8).Key(vkEscape); });
    std::string copy = (root / "copy.dta").string();
    double cp = ReferenceSeconds([&] { WriteJournal(journal, entries); }, {{"/bin/cp", journal.string(), copy}});
    // The rewrite syncs its new file before it takes the old one's place.
    double cpSync = ReferenceSeconds([&] { WriteJournal(journal, entries); },
                                     {{"/bin/cp", journal.string(), copy}, {"/bin/sync", copy}});
    state.counters["run_s"] = run;
    state.counters["cp_s"] = cp;
    state.counters["x_cp"] = run / cp;
    state.counters["x_cp_sync"] = run / cpSync;
}
BENCHMARK(BM_Euro)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PapExport(benchmark::State& state) {
    fs::path root = MakeBenchDataFolder();
    fs::path journal = root / "DATA" / "uc01.dta";
    std::vector<tJournalEntry> entries = Entries(kPapEntries);
    std::vector<tReceivedInvoice> invoices(kInvoicesPerSeries);
    for (tReceivedInvoice& invoice : invoices) invoice.Ico.Set("12345678");
    for (const char* series : {"DFDA001.DTA", "DFDB001.DTA"})
        WriteRecords(root / "DATA" / series, invoices.data(), invoices.size() * sizeof(tReceivedInvoice));
    for (const auto& [file, key] : {std::pair{"OFKonv.dta", "Konverze2015"}, {"OFKonv16.dta", "Konverze2016"},
                                    {"2011Konv.dta", "Konverze2014"}})
        std::ofstream(root / "DATA" / file) << key << " : Ano\r\n";
    std::ofstream(root / "ravoro.conf") << "PapOrgNumber=87654321\n";
    setenv("RAVORO_SETTINGS", (root / "ravoro.conf").c_str(), 1);
    fs::create_directories(root / "pap");
    SetReg("par\\dphint.par", "PAP_Molvex", "pap\\");
    SetJobParamIn(DataPath(""), "UCDAT", "06");
    double run = EditorSeconds(
        state, journal, entries,
        [](tHeadless& ui) { PopupItem(ui, 6).Key('N').Key(vkF2).Key(vkEscape).Key(vkEscape); },
        true);
    if (fs::file_size(root / "pap" / "05.txt") != 132 + 2 * 101 * static_cast<std::size_t>(kPapEntries))
        state.SkipWithError("the export did not get done");
    double read = 0;
    for (int pass = 0; pass < 3; ++pass)
        read += Seconds([&] {
            tRecFile series[2];
            OpenRecFile(series[0], "DFDA001.DTA", "i", sizeof(tReceivedInvoice));
            OpenRecFile(series[1], "DFDB001.DTA", "i", sizeof(tReceivedInvoice));
            tReceivedInvoice invoice{};
            int64_t sum = 0;
            for (int k = 0; k < kPapEntries; ++k) {
                tRecFile& file = series[k % 2];
                SeekRec(file, k % kInvoicesPerSeries + 1);
                ReadRec(file, &invoice);
                sum += invoice.Ico.Len;
            }
            benchmark::DoNotOptimize(sum);
            CloseRecFile(series[0]);
            CloseRecFile(series[1]);
        });
    read /= 3;
    unsetenv("RAVORO_SETTINGS");
    state.counters["run_s"] = run;
    state.counters["read_s"] = read;
    state.counters["x_read"] = run / read;
}
BENCHMARK(BM_PapExport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
