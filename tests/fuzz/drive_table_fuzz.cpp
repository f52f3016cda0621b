// The drive table as an installer wrote it: any lines, letters and folders, each line taken or
// named as a problem; paths on the drives it names, and on those it does not, map to host paths.
#include "platform/host_path.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// The sandbox's own table again when the target ends: every other target relies on it.
struct tSandboxTableBack {
    ~tSandboxTableBack() { ResetDriveTable(); }
};

const tFuzzTarget kDriveTableTarget("drive_table", [](const std::string& input) {
    fs::path table = FuzzSandbox().Start / "drives.conf";
    FuzzSandbox().Write(table, input);
    tSandboxTableBack back;
    LoadDriveTable(table.string());
    DriveTableProblems();
    DriveTableLetters();
    for (const char* path : {"C:\\DATA\\sk03.dta", "d:..\\..\\x", "\\2\\arj", "Z:\\", "\\\\server\\share\\a"})
        MapHostPath(path);
});

}  // namespace
