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
    tWarehouseState state{};
    state.LastReceiptNo.Set("000000");
    state.LastReceiptDate.Set("000000");
    state.LastIssueNo.Set("000000");
    state.LastIssueDate.Set("000000");
    state.AccountingPending.Set("  ");
    state.ClosingNo.Set("001");
    state.ClosingDate.Set("000000");
    state.Valuation.Set(" ");
    tRecFile f;
    OpenRecFile(f, kWarehouseStateFile, "O", sizeof state);
    if (!f.IsOpen()) throw std::runtime_error("sk02.dta cannot be created");
    WriteRec(f, &state);
    CloseRecFile(f);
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
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ravoro-demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
