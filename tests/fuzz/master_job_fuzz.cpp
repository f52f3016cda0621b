// master.job as the suite's other programs leave it: in the start folder (piece 1) and in the
// data folder (piece 2), of any length, the older 1818-byte form included. A key stored where
// the table has room reads back as stored.
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// Stores the key in the folder's master.job (the start folder's through the cache when folder
// is '') and reads it back.
void StoreAndReadBack(const std::string& folder, const std::string& key, const std::string& value) {
    bool room = FreeJobSlotsIn(folder) > 0;
    std::string read;
    if (folder.empty()) {
        SetJobParam(key, value);
        read = GetJobParam(key);
    } else {
        if (SetJobParamIn(folder, key, value) != 0) return;
        read = GetJobParamIn(folder, key);
    }
    if (room && read != value) FuzzFinding("master.job: " + key + " stored as " + value + " reads " + read);
}

const tFuzzTarget kMasterJobTarget("master_job", [](const std::string& input) {
    std::vector<std::string> pieces = FuzzPieces(input);
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Start / "master.job", pieces[0]);
    if (pieces.size() > 1) box.Write(box.Data / "master.job", pieces[1]);
    for (const char* key : {"UZIVATEL", "PV-ZAPIS", "SK03", "ZAK1"}) GetJobParam(key);
    std::string data = DataPath("");
    for (const char* key : {"UCDAT", "SERVER1", "COPYOK"}) GetJobParamIn(data, key);
    StoreAndReadBack(data, "COPYOK", "A");
    StoreAndReadBack(data, "KOPW", "");
    if (FileLength("master.job") >= 2) StoreAndReadBack("", "UZIVATEL", "07");
});

}  // namespace
