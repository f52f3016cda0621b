/*
 * Reads, writes and clears the pipeline's keys in one of two master.job files. PlaceOf gives each
 * key its name and its store, and reader and writer both ask it, so a value is looked for where it
 * was put. Taking and clearing build on that pair; the menu mask is a separate global string.
 */
#include "documents/pipeline_keys.h"

#include "framework/shell_state.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"

namespace {

struct tKeyPlace {
    const char* Name;
    bool InData;
};

tKeyPlace PlaceOf(tPipelineKey key) {
    switch (key) {
        case tPipelineKey::WaitingSet: return {"VYDEJKY", true};
        case tPipelineKey::PrintPending: return {"RM10", true};
        case tPipelineKey::Plan: return {"PLAN", true};
        case tPipelineKey::ReceiptPlan: return {"PLANPR", true};
        case tPipelineKey::NoNegativeStock: return {"SKZAPOR", true};
        case tPipelineKey::StockTaking: return {"SKINVE", false};
        case tPipelineKey::RetailLink: return {"SKMOPR", false};
        case tPipelineKey::Breakdown: return {"SKROZP", false};
        case tPipelineKey::IssueImport: return {"SKBIHM", false};
        case tPipelineKey::ReceiptImport: return {"SKPRIDF", false};
        case tPipelineKey::PlanReceipts: return {"SKPRIRO", false};
    }
    // Only a value outside the enumeration gets here, as each enumerator returns above.
    return {"", false};
}

}  // namespace

std::string PipelineKey(tPipelineKey key) {
    tKeyPlace place = PlaceOf(key);
    return place.InData ? GetJobParamIn(DataPath(""), place.Name) : GetJobParam(place.Name);
}

void SetPipelineKey(tPipelineKey key, const std::string& value) {
    tKeyPlace place = PlaceOf(key);
    if (place.InData)
        SetJobParamIn(DataPath(""), place.Name, value);
    else
        SetJobParam(place.Name, value);
}

std::string TakePipelineKey(tPipelineKey key) {
    std::string value = PipelineKey(key);
    // A key that is already empty costs no write.
    if (!value.empty()) ClearPipelineKey(key);
    return value;
}

// Repeats PlaceOf's keys with InData false, so the two lists must be kept in step.
void ClearLineSourceMarks() {
    for (tPipelineKey key : {tPipelineKey::StockTaking, tPipelineKey::RetailLink, tPipelineKey::Breakdown,
                             tPipelineKey::IssueImport, tPipelineKey::ReceiptImport, tPipelineKey::PlanReceipts})
        TakePipelineKey(key);
}

void MarkWaitingSetPostable(bool postable) {
    // Index 5 must exist before it is set: a mask "--" grows to "--" and four blanks.
    if (gDataEntryMask.size() < 6) gDataEntryMask.resize(6, ' ');
    gDataEntryMask[5] = postable ? ' ' : '-';
}
