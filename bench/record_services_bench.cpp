// The column sort and the two exports of a record window over 1,000,000 records of 216 bytes
// (RAVORO_BENCH_RECORDS sets another count), each against what it cannot do faster than:
// the sort against a plain pread loop over the records plus GNU sort (LC_ALL=C, -S 32M, -s) of
// the 59-byte keys; the exports against the pread loop plus a sequential write of the same
// bytes. The counters give each time as a multiple of its baseline.
#include "bench_support.h"
#include "framework/record_exports.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/ui/headless.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "runtime/text_format.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

#pragma pack(push, 1)
struct tBenchRecord {    // 216 bytes
    CStr<9> Code;
    CStr<50> Name;       // the sorted column
    CStr<100> Note;
    Real6 Quantity;
    int64_t Price = 0;
    CStr<6> Date;
    uint8_t Own[33] = {};
};
#pragma pack(pop)
static_assert(sizeof(tBenchRecord) == 216);

class TfBenchForm : public TfSoub {
public:
    TfBenchForm() : TfSoub("fBench") {}
    tBenchRecord Record, Shown;
    void Open() {
        MainBuffer = reinterpret_cast<uint8_t*>(&Record);
        DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
        FieldCount = 6;
        FieldDescriptors.Allocate(6);
        DefineField(FieldDescriptors.Field(1), "Kód"_cp, 2, 1, "P", std::string(9, '0'), 0, 0, "");
        DefineField(FieldDescriptors.Field(2), "Název"_cp, 2, 2, "X", std::string(50, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(3), "Poznámka"_cp, 2, 3, "X", std::string(100, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(4), "Množství"_cp, 2, 4, "######.###R", std::string(11, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(5), "Cena", 2, 5, "### ###.##C", std::string(10, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(6), "Datum", 2, 6, "D", std::string(8, ' '), 0, 0, "");
        OpenRecordWindow("=BENCH.DTA", "Bench", "", "", "", 1, 1, 60, 12, clWhite, clBlack, 60, 1, 110, 8, clWhite,
                         clBlack, 1, static_cast<int>(sizeof(tBenchRecord)) + kWithSortIndexes, 6, -1);
    }
};

int RecordCount() {
    const char* text = std::getenv("RAVORO_BENCH_RECORDS");
    return text ? std::atoi(text) : 1'000'000;
}

std::string NameOf(int n) { return "Položka "_cp + std::to_string((n * 7919L) % 1'000'003); }

// A scratch folder as the current folder, with the data file and the keys as GNU sort gets them.
struct tBenchFolder {
    fs::path Saved = fs::current_path();
    fs::path Path = fs::temp_directory_path() / ("ravoro_services_bench_" + std::to_string(getpid()));
    tBenchFolder() {
        fs::create_directories(Path / "par");
        fs::current_path(Path);
        SetDriveRoot('\\', Path.string());  // the dBase export's \ORVENA3W\ lands here
        std::ofstream data("BENCH.DTA", std::ios::binary);
        std::ofstream keys("keys.txt", std::ios::binary);
        for (int n = 1; n <= RecordCount(); ++n) {
            tBenchRecord record;
            record.Code.Set(FormatPicD("@@@@@@@@@", n));
            record.Name.Set(NameOf(n));
            record.Note.Set("Poznámka k položce"_cp);
            record.Quantity = n * 0.5;
            record.Price = n * 12345L;
            record.Date.Set("240317");
            data.write(reinterpret_cast<const char*>(&record), sizeof record);
            std::string key = (CzechSortKey(NameOf(n)) + FormatPic("#####", n)).substr(0, 50);
            keys << key << std::string(58 - key.size(), ' ') << '\n';
        }
    }
    ~tBenchFolder() {
        fs::current_path(Saved);
        fs::remove_all(Path);
    }
};

tBenchFolder& Folder() {
    static tBenchFolder folder;
    return folder;
}

double PreadLoop() { return PreadSeconds<tBenchRecord>("BENCH.DTA"); }

double GnuSortOfKeys() {
    setenv("LC_ALL", "C", 1);
    return Seconds([] {
        pid_t pid = 0;
        if (SpawnProgram({"sort", "-S", "32M", "-s", "-o", "keys.sorted", "keys.txt"}, pid) != 0) return;
        int status = 0;
        waitpid(pid, &status, 0);
    });
}

double SequentialWrite(int64_t bytes) {
    std::string block(64 * 1024, 'x');
    int fd = open("written.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    double seconds = Seconds([&] {
        for (int64_t left = bytes; left > 0; left -= static_cast<int64_t>(block.size()))
            if (write(fd, block.data(), static_cast<std::size_t>(std::min<int64_t>(left, block.size()))) < 0) break;
        fsync(fd);
    });
    close(fd);
    return seconds;
}

// Times work on the open window (once per iteration), then its baseline.
void RunAgainst(benchmark::State& state, const std::function<void(TfBenchForm&, tHeadless&)>& work,
                const std::function<double()>& baseline) {
    Folder();
    tHeadless ui;
    TfBenchForm form;
    form.Open();
    double seconds = 0;
    for (auto _ : state) seconds = Seconds([&] { work(form, ui); });
    double base = baseline();
    state.counters["seconds"] = seconds;
    state.counters["baseline_s"] = base;
    state.counters["times_baseline"] = seconds / base;
    form.CloseList();
}

void BM_ColumnSort(benchmark::State& state) {
    RunAgainst(state, [](TfBenchForm& form, tHeadless&) { form.SortByColumn(2); },
               [] { return PreadLoop() + GnuSortOfKeys(); });
}

void BM_Exports(benchmark::State& state) {
    RunAgainst(
        state,
        [](TfBenchForm& form, tHeadless& ui) {
            ui.Key(vkEnter).Key(vkEnter);  // the two closing messages
            ExportListText(form);
            ExportListDbf(form);
        },
        [] {
            auto written = static_cast<int64_t>(fs::file_size("XLS/BENCH.CSV") + fs::file_size("ORVENA3W/BENCH.DBF"));
            return 2 * PreadLoop() + SequentialWrite(written);
        });
}

}  // namespace

BENCHMARK(BM_ColumnSort)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Exports)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
