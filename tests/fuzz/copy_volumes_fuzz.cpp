// A series of diskette volumes read back in drive A: as a copy, another installation or a damaged
// diskette left them. The named pieces: "NNN/<name>", a file of volume NNN (its marker
// __ORVENA.NNN among them). Each time the restore asks for a volume, drive A: holds that
// volume's files; a question "Spletli jste se" is answered no.
#include "backup/copy_engine.h"
#include "backup/copy_volumes.h"
#include "platform/codepage.h"
#include "tests/fuzz/fuzz_data_folder.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

#include <map>

namespace {

using tVolumes = std::map<std::string, std::vector<tFuzzFile>>;

// The diskette in drive A: replaced by the volume the message asks for.
class tDisketteChanger : public tMessageSink {
public:
    explicit tDisketteChanger(const tVolumes& volumes) : Volumes(volumes) {}
    void ShowMessage(const std::string& text) override { FuzzMessages().ShowMessage(text); }
    void ShowTimedMessage(const std::string& text, int milliseconds) override {
        FuzzMessages().ShowTimedMessage(text, milliseconds);
    }
    bool AskYesNo(const std::string& question) override { return FuzzMessages().AskYesNo(question); }
    void Beep() override { FuzzMessages().Beep(); }
    void ShowWarning(const std::string& text) override {
        FuzzMessages().ShowWarning(text);
        static const std::string kInsert = "Vložte do mechaniky A: disketu číslo "_cp;
        if (!text.starts_with(kInsert)) return;
        fs::path drive = FuzzSandbox().Drive('A');
        fs::remove_all(drive);
        fs::create_directories(drive);
        auto volume = Volumes.find(text.substr(kInsert.size()));
        if (volume == Volumes.end()) return;
        for (const tFuzzFile& file : volume->second) FuzzSandbox().Write(drive / file.Name, file.Bytes);
    }

private:
    const tVolumes& Volumes;
};

// Free space of a diskette, whatever the file system of the sandbox has.
struct tDisketteSpace {
    tDisketteSpace() { SetVolumeSpace([](const std::string&) { return int64_t{1457664}; }); }
    ~tDisketteSpace() { SetVolumeSpace({}); }
};

tVolumes VolumesOf(const std::string& input) {
    tVolumes volumes;
    for (tFuzzFile& file : FuzzFiles(input)) {
        if (file.Name.size() < 5 || file.Name[3] != '/') continue;
        std::string name = file.Name.substr(4);
        if (name.find('/') != std::string::npos || name == "." || name == "..") continue;
        volumes[file.Name.substr(0, 3)].push_back({name, file.Bytes});
    }
    return volumes;
}

const tFuzzTarget kCopyVolumesTarget("copy_volumes", [](const std::string& input) {
    WriteSmallDataFolder();
    tVolumes volumes = VolumesOf(input);
    tDisketteSpace space;
    tFuzzScreen screen;
    tDisketteChanger changer(volumes);
    SetMessageSink(&changer);
    for (int k = 0; k < 4; ++k) screen.Key('N');
    StartRestore("ORVENA", "A");
});

}  // namespace
