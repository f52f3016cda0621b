/*
 * Builds a copy of the municipality file ordered by IČO. RunSort pulls the records in through
 * SortInput, compares them by a key copied behind each one, and hands them back through
 * SortOutput, which writes only the municipality part.
 */
#include "waste/municipality_index.h"

#include "codebooks/municipalities.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "waste/waste_records.h"

namespace {

#pragma pack(push, 1)
// The key stands in a field of its own behind the record, so the comparison finds it at one fixed
// offset; packing keeps the layout at the asserted 156 bytes.
struct tMunicipalitySortRecord {
    tMunicipality Municipality;
    CStr<8> Ico;
};
#pragma pack(pop)
static_assert(sizeof(tMunicipalitySortRecord) == 156);

}  // namespace

bool SortMunicipalities() {
    if (FileLength(DataPath("obce.dta")) <= 0) {
        ShowWarning("Žádné obce pro třízení"_cp);
        return true;
    }
    tRecFile municipalities, index;
    OpenRecFile(municipalities, "obce.dta", "i", sizeof(tMunicipality));
    OpenRecFile(index, kMunicipalityIndexFile, "O", sizeof(tMunicipality));
    if (!HasWholeRecords(municipalities) || !index.IsOpen()) return false;
    tSrtRecord sort;
    // Both lambdas hold the files and the sort by reference, so these must stay open and alive
    // until RunSort returns.
    sort.SortInput = [&] {
        tMunicipalitySortRecord record;
        while (!RecEof(municipalities)) {
            ScanRec(municipalities, &record.Municipality);
            record.Ico = record.Municipality.Ico;
            sort.SortPut(&record);
        }
    };
    sort.SortLess = tCountedKeyLess{offsetof(tMunicipalitySortRecord, Ico), 8};
    sort.SortOutput = [&] {
        tMunicipalitySortRecord record;
        while (!sort.SortDone()) {
            sort.SortGet(&record);
            WriteRec(index, &record.Municipality);
        }
    };
    int status = sort.RunSort(sizeof(tMunicipalitySortRecord));
    // Both files are closed before the status is looked at, so a failed sort leaves neither open.
    CloseRecFile(municipalities);
    CloseRecFile(index);
    if (status == 0) return true;
    std::string message = "Třízení obcí skončilo chybou "_cp + FormatPic("###", status);
    WriteProtocol(message);
    ShowWarning(message);
    return false;
}
