// The waste chain over a year of a large firm: 2,000,000 rows in 200,000 documents, 200,000
// items of which every tenth is waste, 5,000 partners, 6,300 municipalities and a quarter of
// the documents made from delivery notes. Measured against what the chain cannot do faster than:
// GNU sort (LC_ALL=C) of its 283-byte sort records as fixed-width lines plus one read of
// sk01r.dta. The counters give each stage's time, the whole as a multiple of that baseline, and
// the peak memory.
#include "bench_support.h"
#include "codebooks/municipalities.h"
#include "codebooks/partners.h"
#include "documents/document_records.h"
#include "documents/order_export.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "stock/stock_item.h"
#include "waste/detailed_waste.h"
#include "waste/municipality_index.h"
#include "waste/waste_movements.h"
#include "waste/waste_report.h"
#include "waste/waste_summary.h"

#include <sys/resource.h>

#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// 200,000 documents of ten rows give the 2,000,000 rows, and 50,000 notes are a quarter of the
// documents. The loops below number things from 1 up to these counts, so they also bound the
// references between the files.
constexpr int kHeaders = 200'000, kRowsPerHeader = 10, kItems = 200'000, kPartners = 5'000,
              kMunicipalities = 6'300, kDeliveryNotes = 50'000, kCodes = 40;

// Nine characters: a six-digit code and " O ". Item 10 gives 150102 and item 400 gives 150101
// again, because 40 % 40 is 0, so the waste items share 40 codes.
std::string WasteCodeOf(int item) { return FormatPic("@@@@@@", 150101 + (item / 10) % kCodes) + " O "; }
bool IsWaste(int item) { return item % 10 == 0; }
std::string ItemNo(int item) { return FormatPic("@@@@@@@@@", item); }
std::string Number7(int n) { return FormatPic("@@@@@@@", n); }

// Calls make with 1 to count and writes the returned objects byte for byte. T therefore has to be
// a plain record whose memory layout is the file's layout.
template <class T>
void WriteRecords(const std::string& name, int count, const std::function<T(int)>& make) {
    std::ofstream out(name, std::ios::binary);
    for (int n = 1; n <= count; ++n) {
        T record = make(n);
        out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
}

// The data folder, and the baseline's lines: one 283-character line per waste row.
void WriteFolder(const fs::path& data) {
    // The files below are opened by bare name, so the data folder has to be current until the last
    // of them is opened. The caller's folder is put back at the end.
    fs::path saved = fs::current_path();
    fs::current_path(data);
    // The fixed seed makes each run draw the same items, so two runs measure the same data.
    std::mt19937 random(72);
    WriteRecords<tStockItem>("sk03.dta", kItems, [](int n) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00090");
        item.ItemNo.Set(ItemNo(n));
        item.Nomenclature.Set(IsWaste(n) ? WasteCodeOf(n) : std::string(9, ' '));
        item.Quantity = n % 7;
        return item;
    });
    WriteRecords<tPartner>("org.dta", kPartners, [](int n) {
        tPartner p{};
        p.Number = static_cast<uint16_t>(n);
        p.Ico.Set(FormatPic("@@@@@@@@", 10'000'000 + n));
        p.Dic.Set(n % 50 == 0 ? "DE" + std::to_string(n) : "CZ" + std::to_string(10'000'000 + n));
        p.Adr1.Set("Firma " + std::to_string(n));
        // Towns are numbered with the remainder by 6,300 and municipality names with n - 1, so
        // both cover 0 to 6299 and each town has its record. Partner 1 lies in "Obec 00001", which
        // is municipality record 2.
        p.Adr4.Set("Obec " + FormatPic("@@@@@", n % kMunicipalities));
        p.Psc.Set("11000");
        p.Ean.Set("P" + std::to_string(n % 7));
        return p;
    });
    WriteRecords<tMunicipality>("obce.dta", kMunicipalities, [](int n) {
        tMunicipality m{};
        // The largest product is 6300 * 7919 = 49,889,700, below the modulus, so the numbers stay
        // distinct.
        m.Ico.Set(FormatPic("@@@@@@@@", (n * 7919L) % 100'000'000));
        m.Code.Set("CZ" + FormatPic("@@@@@@@@@@", n));
        m.Orp.Set(FormatPic("@@@@", n % 200));
        std::string name = "OBEC " + FormatPic("@@@@@", n - 1);
        m.Name.Set(name);
        // Blanks are appended before the cut, so the sort name is 30 characters long whatever the
        // length of the name.
        m.SortName.Set((MunicipalitySortName(name) + std::string(30, ' ')).substr(0, 30));
        return m;
    });
    WriteRecords<tOrderExportHeader>("dl001h.dta", kDeliveryNotes, [](int n) {
        tOrderExportHeader h{};
        h.Number.Set(Number7(n));
        h.PartnerName.Set("Odberatel " + std::to_string(n));
        h.Address1.Set("Ulice " + std::to_string(n));
        h.Address2.Set("Obec " + FormatPic("@@@@@", n % kMunicipalities));
        h.Town.Set("Obec " + FormatPic("@@@@@", n % kMunicipalities));
        h.Postcode.Set("60200");
        // Every fifth note has no Ico, so the run also meets recipients without a number.
        h.Ico.Set(n % 5 == 0 ? "" : FormatPic("@@@@@@@@", 20'000'000 + n));
        h.Notes.Set("PROVOZ:Z" + std::to_string(n % 3) + ";");
        return h;
    });
    std::ofstream headers("sk01h.dta", std::ios::binary), rows("sk01r.dta", std::ios::binary);
    std::ofstream lines("sortrecords.txt", std::ios::binary);
    for (int n = 1; n <= kHeaders; ++n) {
        tDocHeader h = NewDocHeader();
        h.Warehouse.Set("00090");
        h.MovementKind.Set(n % 2 ? "100" : "200");
        h.DocNo.Set((n % 2 ? "PR" : "VY") + FormatPic("@@@@", n % 10'000));
        // The day stays within 1 to 28, so it is valid in every month. Document 100 gets day 1 +
        // 16 and month 1 + 4, which is "170524".
        h.DocDate.Set(FormatPic("@@", 1 + n % 28) + FormatPic("@@", 1 + n % 12) + "24");
        // The number after the prefix runs from 1 to 5,000, so it always names a partner written
        // to org.dta.
        h.Job.Set((n % 3 ? "AN3  " : "BN12 ") + FormatPic("@@@@@", 1 + n % kPartners));
        bool note = n % 4 == 0;
        // A note's number stays within 1 to 50,000 and so exists in dl001h.dta: document 4 refers
        // to note 5, document 200,000 to note 1. The indicator on the next line is set by the same
        // condition.
        h.OutsideDocNo.Set(note ? Number7(1 + n % kDeliveryNotes) + "001" : "FA" + std::to_string(n));
        h.Indicator.Set(note ? " D " : "   ");
        // Row positions count from 0: document 3 starts at row 20.
        h.FirstRow = (n - 1) * kRowsPerHeader;
        h.RowCount = kRowsPerHeader;
        // The cast keeps the low 16 bits, so document 65,537 gets 1 again. The rows copy the value
        // from the header and so agree with it.
        h.Seq = static_cast<uint16_t>(n);
        headers.write(reinterpret_cast<const char*>(&h), sizeof h);
        for (int r = 0; r < kRowsPerHeader; ++r) {
            int item = 1 + static_cast<int>(random() % kItems);
            tDocRow row;
            row.HeaderSeq = h.Seq;
            row.Warehouse.Set("00090");
            row.MovementKind.Set(h.MovementKind.Get());
            row.ItemNo.Set(ItemNo(item));
            row.Quantity = 1 + item % 50;
            rows.write(reinterpret_cast<const char*>(&row), sizeof row);
            // Every row goes to sk01r.dta, but only waste rows, about one in ten, get a line for
            // the baseline's sort.
            if (!IsWaste(item)) continue;
            std::string line = WasteCodeOf(item) + h.MovementKind.Get().substr(0, 1) + h.Job.Get() +
                               std::string(15, ' ') + std::to_string(n);
            // Filled with blanks to the length of the chain's sort record, so that sort moves as
            // many bytes per row; the newline comes on top.
            line.resize(283, ' ');
            lines << line << '\n';
        }
    }
    std::ofstream("sk.par", std::ios::binary) << "DLSKV1 : 00090\r\n";
    fs::current_path(saved);
}

// The answers the chain's dialogs wait for, and nothing said on the screen.
class tQuietMessages : public tMessageSink {
public:
    void ShowMessage(const std::string&) override {}
    void ShowWarning(const std::string&) override {}
    void ShowTimedMessage(const std::string&, int) override {}
    // Questions are answered with no, so the run never waits for a person.
    bool AskYesNo(const std::string&) override { return false; }
    void Beep() override {}
};

// Adds the time of one read of the rows to the time of the sort. LC_ALL is set in this process so
// that the child sort inherits it and compares plain bytes.
double Baseline(const fs::path& root) {
    double seconds = PreadSeconds<tDocRow>((root / "DATA" / "sk01r.dta").c_str());
    setenv("LC_ALL", "C", 1);
    std::string in = (root / "DATA" / "sortrecords.txt").string(), out = (root / "sorted.txt").string();
    return seconds + Seconds([&] { RunToEnd({"sort", "-o", out, in}); });
}

// Runs the stages in the order in which the chain is used and times each on its own. Building the
// folder lies outside the measured loop.
void BM_WasteChain(benchmark::State& state) {
    fs::path root = MakeBenchDataFolder();
    WriteFolder(root / "DATA");
    fs::copy_file(root / "DATA" / "sk03.dta", root / "sk03.uzv");  // the snapshot of the period
    tQuietMessages quiet;
    tScopedMessageSink sink(quiet);
    InstallReportFiles();
    tHeadless ui;
    double stages[5] = {};
    for (auto _ : state) {
        stages[0] = Seconds([] { SortMunicipalities(); });
        // The key is queued before the stage starts, because the call does not return until its
        // dialog has been answered.
        ui.Key(vkF2);  // the warehouse dialog as it stands
        stages[1] = Seconds([] { PrepareWasteMovements("", ""); });
        stages[2] = Seconds([] { SummarizeWasteMovements(); });
        stages[3] = Seconds([] { ResortWasteSummary(); });
        ui.Key(vkEnter);  // no report viewer in a benchmark: its message
        stages[4] = Seconds([] { PrintWasteReport("001   "); });
    }
    double whole = 0;
    const char* names[5] = {"municipalities_s", "movements_s", "summary_s", "resort_s", "report_s"};
    for (int i = 0; i < 5; ++i) {
        state.counters[names[i]] = stages[i];
        whole += stages[i];
    }
    // The baseline runs after the stages, so its sort does not add to their times.
    double base = Baseline(root);
    state.counters["seconds"] = whole;
    state.counters["baseline_s"] = base;
    state.counters["times_baseline"] = whole / base;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. The peak is that of the whole process, building the data
    // included, but without the child sort.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

}  // namespace

// One iteration is enough for the counters, as each pass overwrites the stage times instead of
// adding to them.
BENCHMARK(BM_WasteChain)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
