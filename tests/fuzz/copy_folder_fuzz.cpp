// The copy root E:\qz3\ORVENA\ as copies, another installation or a hand left it, and the cover
// note waiting in the data folder. The named pieces: "CISLO.TXT", "PRUVODKA.ABC", and
// "kopie.NNN/<name>" for a file of a copy folder (its marker __ORVENA.001 among them). The data
// folder is copied into the next slot, which CISLO.TXT decides, its marker taking the cover
// note; then the list of copies is read and the copy it selects restored.
#include "backup/copy_engine.h"
#include "backup/copy_marker.h"
#include "tests/fuzz/fuzz_data_folder.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// The place of a piece in the copy root, or beside the data; nothing for any other name.
fs::path CopyPieceHost(const fs::path& root, const std::string& name) {
    if (name == "CISLO.TXT") return root / name;
    if (name == kCoverNoteFile) return FuzzSandbox().Data / name;
    if (name.size() <= 10 || !name.starts_with("kopie.") || name[9] != '/') return {};
    std::string file = name.substr(10);
    if (file.find('/') != std::string::npos || file == "." || file == "..") return {};
    return root / name.substr(0, 9) / file;
}

const tFuzzTarget kCopyFolderTarget("copy_folder", [](const std::string& input) {
    WriteSmallDataFolder();
    fs::path root = FuzzSandbox().Drive('E') / "qz3" / "ORVENA";
    for (const tFuzzFile& file : FuzzFiles(input))
        if (fs::path place = CopyPieceHost(root, file.Name); !place.empty()) FuzzSandbox().Write(place, file.Bytes);
    tFuzzScreen screen;
    screen.Wait(3500).Key(vkEnter).Key('A');  // the copy's flash, the copy selected, "Opravdu obnovit"
    StartCopy("ORVENA", "out", "E", false, "");
    StartRestore("ORVENA", "E");
});

}  // namespace
