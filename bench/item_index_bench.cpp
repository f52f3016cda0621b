// The item register over its four sort indexes at 10,000, 100,000 and 1,000,000 items: opening
// and closing it (as the row editor does for every document), a scanned bar code that is there
// and one that is not, and Alt+F1 right after another workstation appended an item, each
// opening anew. The indexes are those the register's own sort built.
#include "bench_support.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "stock/item_register.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

const int kSizes[] = {10'000, 100'000, 1'000'000};
std::map<int, std::filesystem::path> gRoots;

std::string KeyOf(int i) {
    char key[15];
    std::snprintf(key, sizeof key, "%05d%09d", 100 + (i % 50), i);
    return key;
}

std::string BarCodeOf(int i) { return std::to_string(8590000000000LL + i * 7LL); }

tStockItem ItemOf(int i) {
    tStockItem item = BlankStockItem(false);
    std::string key = KeyOf(i);
    item.Warehouse.Set(key.substr(0, 5));
    item.ItemNo.Set(key.substr(5));
    char name[21];
    std::snprintf(name, sizeof name, "Polozka %012d", (i * 7919) % 1000003);
    item.Name1.Set(name);
    item.Nomenclature.Set(std::to_string(i % 9973));
    item.Designation.Set(std::to_string((i * 31) % 100003));
    item.BarCode.Set(BarCodeOf(i));
    item.Quantity = i % 17;
    return item;
}

// The data folder of n items made the program's.
void UseFolder(int n) {
    SetDriveRoot('D', gRoots[n].string());
    std::filesystem::current_path(gRoots[n]);
    ResetFolderCaches();
    gCurrentItemFile = "sk03.dta";
}

std::filesystem::path ItemFile(int n) { return gRoots[n] / "DATA" / "sk03.dta"; }

// n items in key order and their indexes, as the register's sort leaves them.
void PrepareFolder(int n) {
    gRoots[n] = MakeBenchDataFolder();
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [](int a, int b) { return KeyOf(a) < KeyOf(b); });
    {
        std::ofstream out(ItemFile(n), std::ios::binary);
        for (int i : order) Put(out, ItemOf(i));
        tWarehouseState state{};
        state.ClosingNo.Set("001");
        state.Valuation.Set(" ");
        std::ofstream(gRoots[n] / "DATA" / "sk02.dta", std::ios::binary)
            .write(reinterpret_cast<const char*>(&state), sizeof state);
    }
    UseFolder(n);
    SetJobParamIn("D:\\DATA\\", "SK03", "    1");  // a sort is due: it builds the indexes
    tHeadless ui;
    ResortItemRegister();
}

void Prepare() {
    for (int n : kSizes) PrepareFolder(n);
}

void BM_OpenAndClose(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    UseFolder(n);
    tHeadless ui;
    for (auto _ : state) OpenItemRegisterFiles();
}
BENCHMARK(BM_OpenAndClose)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_BarCode(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    bool hit = state.range(1) == 1;
    UseFolder(n);
    tHeadless ui;
    TfSK& form = fSK();
    form.LookupOnly = true;
    form.OpenItemRegister();
    int i = 0;
    for (auto _ : state) {
        form.CodeText = hit ? BarCodeOf((i++ * 7919) % n) : BarCodeOf(n + 1 + i++);
        form.CurrentRecord = 0;
        form.FindByCode();
    }
    form.CloseList();
}
BENCHMARK(BM_BarCode)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {1, 0}})
    ->ArgNames({"items", "hit"})
    ->Unit(benchmark::kMicrosecond);

// Another workstation appended one item since the sort; the register opened, Alt+F1, closed.
void BM_AltF1AfterAppend(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    UseFolder(n);
    int64_t sorted = static_cast<int64_t>(std::filesystem::file_size(ItemFile(n)));
    {
        std::ofstream out(ItemFile(n), std::ios::binary | std::ios::app);
        tStockItem appended = ItemOf(n);
        appended.Name1.Set("Aaa nova");
        Put(out, appended);
    }
    SetJobParamIn("D:\\DATA\\", "SK03", "    1");
    tHeadless ui;
    TfSK& form = fSK();
    for (auto _ : state) {
        form.LookupOnly = true;
        form.OpenItemRegister();
        form.UseSortIndex1(0);
        form.CloseList();
    }
    std::filesystem::resize_file(ItemFile(n), static_cast<uintmax_t>(sorted));
    SetJobParamIn("D:\\DATA\\", "SK03", "");
}
BENCHMARK(BM_AltF1AfterAppend)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Prepare); }
