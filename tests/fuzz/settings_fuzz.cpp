// What the start-up loader reads, as an installer, another program or another workstation left
// it: the installation settings file, both master.job files, the parameter files and the
// session table. The named pieces: ravoro.conf, master.job, UCPARAM.DTA, sys.par, arj.par,
// okna2.par (the start folder's par\), and DATA/master.job, DATA/UZIVATEL.tab (the data
// folder's). The pointer files stay the sandbox's: the data folder they name is where the
// program writes by design.
#include "runtime/settings.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_target.h"

#include <cstdlib>

namespace {

// The sandbox's own settings file again when the target ends.
struct tSettingsFileNamed {
    explicit tSettingsFileNamed(const fs::path& file) { ::setenv("RAVORO_SETTINGS", file.c_str(), 1); }
    ~tSettingsFileNamed() { ::setenv("RAVORO_SETTINGS", FuzzSandbox().SettingsFile.c_str(), 1); }
};

fs::path PlaceOf(const std::string& name) {
    const tFuzzSandbox& box = FuzzSandbox();
    for (const char* start : {"ravoro.conf", "master.job", "UCPARAM.DTA", "sys.par", "arj.par"})
        if (name == start) return box.Start / name;
    if (name == "okna2.par") return box.Start / "par" / name;
    if (name == "DATA/master.job" || name == "DATA/UZIVATEL.tab") return box.Data / name.substr(5);
    return {};
}

const tFuzzTarget kSettingsTarget("settings", [](const std::string& input) {
    for (const tFuzzFile& file : FuzzFiles(input))
        if (fs::path place = PlaceOf(file.Name); !place.empty()) FuzzSandbox().Write(place, file.Bytes);
    tSettingsFileNamed named(FuzzSandbox().Start / "ravoro.conf");
    ResetGlobalSettings();
    try {
        LoadGlobalSettings();
        for (const char* setting : {"ArchiverPath", "ScrambleKey", "PrelkFirmPrefixes"}) InstallationSetting(setting, "");
        VatRate("1");
        VatRate("21");
    } catch (const tStartStopped&) {
        // the settings file cannot be read: the start stops, as it must
    }
});

}  // namespace
