#include "production/norm_sheets.h"

#include "runtime/file_switch.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/listing_basics.h"
#include "production/pair_reader.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// Exclusive locks on sheet files for the object's life; false from Take when another user
// holds the file.
class tSheetLocks {
public:
    ~tSheetLocks() {
        for (const std::string& path : Held) UnlockFile(path);
    }
    bool Take(const char* file) {
        if (!LockExclusive(DataPath(file))) return false;
        Held.push_back(DataPath(file));
        return true;
    }

private:
    std::vector<std::string> Held;
};

using tSheetsByKey = std::map<std::string, tBuiltSheet>;

// The stored sheets by key; of a key stored twice the later one, as the sort keeps it.
void AddStoredSheets(tSheetsByKey& sheets) {
    tPairFile<tMaterialSheetHeader> stored(tPairLocking::UnderPairLock);
    const tPair& pair = stored.Pair();
    stored.ForEachHeader([&](int32_t, const void* bytes) {
        if (IsDeletedHeader(pair, bytes) || !RowsReadable(stored, bytes)) return;
        tBuiltSheet sheet;
        std::memcpy(&sheet.Header, bytes, sizeof sheet.Header);
        sheet.Rows = stored.Rows(sheet.Header);
        sheets[PairKey(pair, bytes)] = std::move(sheet);
    });
}

void StageSheets(tFileSwitch& run, const tSheetsByKey& sheets) {
    tStagedFile& headers = run.Stage(kMaterialSheetHeaderFile);
    tStagedFile& rows = run.Stage(kMaterialSheetRowFile);
    int32_t address = 0;
    for (const auto& [key, sheet] : sheets) {
        tMaterialSheetHeader header = sheet.Header;
        header.RowCount = static_cast<uint16_t>(sheet.Rows.size());
        header.FirstRow = sheet.Rows.empty() ? 0 : address;
        if (!sheet.Rows.empty()) rows.Append(sheet.Rows.data(), sheet.Rows.size() * sizeof(tMaterialSheetRow));
        address += static_cast<int32_t>(sheet.Rows.size());
        headers.Append(&header, sizeof header);
    }
}

}  // namespace

bool ReplaceMaterialSheets(const std::vector<tBuiltSheet>& built) {
    // The header file's lock keeps the register and every sort of the sheets out; the row file
    // is read under a shared lock first and taken for the replacement after.
    tSheetLocks locks;
    auto busy = [] {
        ShowWarning("Se souborem se pracuje"_cp);
        return false;
    };
    if (!locks.Take(kMaterialSheetHeaderFile)) return busy();
    const tPair& pair = PairOf(tPairKind::MaterialSheets);
    if (SwitchLeftovers(pair.SwitchName)) RecoverFileSwitch(pair.SwitchName);
    tSheetsByKey sheets;
    AddStoredSheets(sheets);
    if (!locks.Take(kMaterialSheetRowFile)) return busy();
    SetJobParamIn(DataPath(""), pair.FlagKey, "A");
    for (const tBuiltSheet& sheet : built) sheets[PairKey(pair, &sheet.Header)] = sheet;
    tFileSwitch run(pair.SwitchName);
    StageSheets(run, sheets);
    run.DeleteAfter(pair.IndexFile);
    run.SetDataKeyAfter(pair.FlagKey, "");
    run.SetDataKeyAfter(pair.CounterKey, "");
    run.SetDataKeyAfter("SKML", "");
    run.Commit();
    return true;
}
