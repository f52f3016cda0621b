// Prepares the demo installation that `make run` starts the program on: a start folder and a
// data folder under the given demo folder, and the drive table and installation settings file
// that map drive C: and drive-less paths into it, so that everything the program writes stays
// inside the demo folder. What exists already is left as it is; the drive table and the
// settings file are written again each time, with the demo folder's absolute path, so a moved
// checkout still works.
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "stock/stock_item.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void PrepareStartFolder(const fs::path& start) {
    if (!fs::exists(start / "master.job")) {
        for (auto [key, value] : {std::pair{"UZIVATEL", "01"}, {"ZAK1", "Demo fir"}, {"ZAK2", "ma s.r.o"},
                                  {"ZAK3", "."}, {"MENA", "CZK"}, {"DAN1", "21"}, {"DAN2", "12"}, {"DAN3", "0"}})
            SetJobParamIn("", key, value);
    }
    if (!fs::exists(start / "data.adr")) WriteText(start / "data.adr", "..\\data\\\r\n");
    if (!fs::exists(start / "JMENA.tab")) {
        std::string names;
        for (int n = 0; n < 100; ++n) {
            std::string name = n == 1 ? Utf8ToCp1250("Demo uživatel") : "";
            names += static_cast<char>(name.size()) + name + std::string(24 - name.size(), ' ');
        }
        WriteText(start / "JMENA.tab", names);
    }
}

void PrepareDataFolder(const fs::path& data) {
    if (fs::exists(data / kWarehouseStateFile)) return;
    tWarehouseState state = NewWarehouseState();
    tRecFile f;
    OpenRecFile(f, kWarehouseStateFile, "O", sizeof state);
    if (!f.IsOpen()) throw std::runtime_error("sk02.dta cannot be created");
    WriteRec(f, &state);
    CloseRecFile(f);
}

// A few dozen items in two warehouses, in key order as the register keeps them.
void PrepareStockItems(const fs::path& data) {
    if (fs::exists(data / "sk03.dta")) return;
    static const char* const names[] = {"Šroub M6", "Šroub M8", "Matice M6", "Matice M8", "Podložka 6",
                                        "Podložka 8", "Hřebík 50", "Hřebík 80", "Vrut 4x40", "Vrut 5x60",
                                        "Hmoždinka 8", "Kotva 10", "Lepidlo", "Silikon", "Páska"};
    static const char* const units[] = {"ks", "ks", "ks", "ks", "ks", "ks", "kg", "kg", "ks", "ks",
                                        "ks", "ks", "l", "ks", "ks"};
    std::string bytes;
    int n = 0;
    for (const char* warehouse : {"00100", "00200"}) {
        for (int i = 0; i < 15; ++i, ++n) {
            tStockItem item = BlankStockItem(false);
            item.Warehouse.Set(warehouse);
            std::string number = std::to_string(1001 + i);
            item.ItemNo.Set(std::string(9 - number.size(), '0') + number);
            std::string name = Utf8ToCp1250(names[i]);
            name.resize(20, ' ');
            item.Name1.Set(name);
            std::string unit = units[i];
            unit.resize(4, ' ');
            item.Unit.Set(unit);
            double quantity = (n * 37) % 120;
            double price = 2.5 + (n * 13) % 40;
            item.Quantity = quantity;
            item.Price = price;
            item.Value = quantity * price;
            item.SalesPrice1 = price * 1.3;
            item.VatRateNo.Set("01");
            item.LastReceipt.Set("020126");
            bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
        }
    }
    WriteText(data / "sk03.dta", bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ravoro-demo <demo folder>\n");
        return 2;
    }
    try {
        fs::path demo = fs::absolute(argv[1]);
        fs::create_directories(demo / "start");
        fs::create_directories(demo / "data");
        WriteText(demo / "drives.conf", "# written by ravoro-demo\nC=" + demo.string() + "\n\\=" + demo.string() + "\n");
        WriteText(demo / "ravoro.conf", "# the demo installation: every setting at its shipped value\n");
        LoadDriveTable((demo / "drives.conf").string());
        fs::current_path(demo / "start");
        PrepareStartFolder(demo / "start");
        PrepareDataFolder(demo / "data");
        PrepareStockItems(demo / "data");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ravoro-demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
