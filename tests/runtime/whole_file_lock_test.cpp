// Which files are the workstation's own, written whatever the lock server does: those of its
// start folder, never those of a data folder, wherever the two lie.
#include "runtime/whole_file_lock.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

class OwnFilesTest : public RuntimeTest {};

TEST_F(OwnFilesTest, OnlyTheStartFoldersFilesAreTheWorkstationsOwnNeverADataFolders) {
    struct Case {
        std::string DataAdr;  // '' removes data.adr
        std::string StartBelow;  // the start folder, from the root
        std::string File;  // from the start folder, or from the root with "/"
        bool Own;
    };
    const std::vector<Case> cases = {
        {"D:\\DATA\\", "start", "par/okna2.par", true},
        {"D:\\DATA\\", "start", "/start/par/okna2.par", true},
        {"D:\\DATA\\", "start", "master.job", true},
        {"D:\\DATA\\", "start", "/DATA/sk03.dta", false},
        {"D:\\DATA\\", "start", "../DATA/sk03.dta", false},
        {"D:\\DATA\\", "start", "par/../../DATA/sk03.dta", false},
        {"data\\", "start", "data/sk03.dta", false},  // a data folder inside the start folder
        {"data\\", "start", "par/okna2.par", true},
        {"D:\\start\\", "start", "sk03.dta", false},  // the start folder is the data folder
        {"", "start", "sk03.dta", false},             // no data.adr: the data files lie here
        {"D:\\DATA\\", "DATA/ws01", "par/okna2.par", true},  // a start folder inside the data folder
        {"D:\\DATA\\", "DATA/ws01", "/DATA/sk03.dta", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DataAdr + " " + c.StartBelow + " " + c.File);
        fs::path start = Root / c.StartBelow;
        fs::create_directories(start);
        fs::current_path(start);
        if (c.DataAdr.empty()) {
            fs::remove(start / "data.adr");
        } else {
            WriteBytes(start / "data.adr", c.DataAdr + "\r\n");
        }
        ResetFolderCaches();
        std::string file = c.File[0] == '/' ? (Root.string() + c.File) : c.File;
        EXPECT_EQ(IsWorkstationOwnFile(file), c.Own);
    }
    fs::current_path(Start);
}

}  // namespace
