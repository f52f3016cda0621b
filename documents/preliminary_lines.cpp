/*
 * Turns the preliminary movements into issue lines, one per group of movements with the same key.
 * CollectPreliminaryLines clears the old output, loads the source records and hands them to
 * SortMovements. There each movement gets a key and goes through the sort, and groups of equal
 * keys come back summed and are written as lines by LineOf. The source is noted only once the sort
 * has succeeded.
 */
#include "documents/preliminary_lines.h"

#include "documents/issue_line.h"
#include "documents/source_lines.h"
#include "documents/summed_groups.h"
#include "documents/waiting_set_origin.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "framework/flash_window.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

#pragma pack(push, 1)
// The key is exactly filled by its five parts: 3 + 5 + 5 + 10 + 9 = 32 characters. Their order in
// KeyOf is also the order of the lines written.
struct tPreliminarySortRecord {  // 104 bytes
    tPreliminaryMovement Movement;
    CStr<32> Key;
};
#pragma pack(pop)
static_assert(sizeof(tPreliminarySortRecord) == 104);

std::string KeyOf(const tPreliminaryMovement& m) {
    return m.MovementKind.Get() + m.Warehouse.Get() + m.CostCentre.Get() + m.Job.Get() + m.ItemNo.Get();
}

// The quantity is the group's sum, while text and date come from the one movement passed in.
// Neither is part of the key, so movements of different days can end in one line under a single
// date.
tIssueLine LineOf(const tPreliminaryMovement& m, double quantity) {
    tIssueLine line;
    line.Warehouse = m.Warehouse;
    line.ItemNo = m.ItemNo;
    line.CostCentre = m.CostCentre;
    line.Job = m.Job;
    line.OutsideDocNo.Set(Spaces(10));
    line.Text = m.Text;
    line.Date = m.Date;
    line.Indicator.Set("Y");
    line.Quantity = quantity;
    line.ReferenceItem.Set(Spaces(9));
    line.KindOverride.Set(Spaces(9));
    line.Reference.Set(m.MovementKind.Get() + "   ");
    return line;
}

int32_t SortMovements(const std::vector<tPreliminaryMovement>& movements) {
    tRecFile out;
    OpenRecFile(out, kIssueLineFile, "o", sizeof(tIssueLine));
    tSrtRecord sort;
    sort.SortInput = [&] {
        for (const tPreliminaryMovement& m : movements) {
            tPreliminarySortRecord record{m, {}};
            record.Key.Set(KeyOf(m));
            sort.SortPut(&record);
        }
    };
    sort.SortLess = [](const void* a, const void* b) {
        return static_cast<const tPreliminarySortRecord*>(a)->Key.Get() <
               static_cast<const tPreliminarySortRecord*>(b)->Key.Get();
    };
    sort.SortOutput = [&] {
        TakeSummedGroups<tPreliminarySortRecord>(
            sort, [](const tPreliminarySortRecord& r) { return double(r.Movement.Quantity); },
            [](const tPreliminarySortRecord& a, const tPreliminarySortRecord& b) { return a.Key.Get() == b.Key.Get(); },
            [&](const tPreliminarySortRecord& first, double sum) {
                // Movements that cancel out, such as 5 and -5, leave no line.
                if (sum == 0) return;
                tIssueLine line = LineOf(first.Movement, sum);
                WriteRec(out, &line);
            });
    };
    int32_t status;
    {
        tWaitWindowShown wait(" Třídím P-V podle DP, skladů, středisek, zakázek a položek"_cp);
        status = sort.RunSort(sizeof(tPreliminarySortRecord));
    }
    // Closed whatever the status, so the caller can delete the partial output after a failed sort.
    CloseRecFile(out);
    return status;
}

}  // namespace

bool CollectPreliminaryLines() {
    // Deleted before anything is checked, so lines of an earlier run cannot outlast a refusal
    // below.
    DeleteFiles(DataPath(kIssueLineFile));
    if (FileLength(DataPath(kPreliminaryFile)) < 1) {
        ShowWarning("Žádné příjmy-výdeje pro vytvoření příjemek-výdejek"_cp);
        return false;
    }
    std::string records;
    if (!ReadSourceRecords(kPreliminaryFile, sizeof(tPreliminaryMovement), offsetof(tPreliminaryMovement, Date), records))
        return false;
    // The division relies on whole records: 142 bytes give two movements of 71.
    std::vector<tPreliminaryMovement> movements(records.size() / sizeof(tPreliminaryMovement));
    if (!movements.empty()) std::memcpy(static_cast<void*>(movements.data()), records.data(), records.size());
    if (int32_t status = SortMovements(movements)) {
        std::string message = "Třízení příjmů-výdejů skončilo chybou "_cp + FormatPic("###", status);
        WriteProtocol(message);
        ShowWarning(message);
        DeleteFiles(DataPath(kIssueLineFile));
        return false;
    }
    // The count noted is of movements read, not lines written: five movements summed into two
    // lines are noted as 5. When every group sums to zero the result is still true, with no lines
    // in the output.
    NoteLineSource({kPreliminaryFile, static_cast<int32_t>(movements.size()), "", ""});
    return true;
}
