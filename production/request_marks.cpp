/*
 * Puts marks on request records in two phases. A scan in large blocks collects the numbers of the
 * records a mark would alter; each of these is then read again under the write lock, tested once
 * more and written back in place. MarkRequests runs both phases, while its callers supply the test
 * and the change as functions. The planned marks come from a list file that is deleted last, so an
 * interrupted run can be repeated from it; the produced marks come from plan numbers kept in the
 * job parameters.
 */
#include "production/request_marks.h"

#include "framework/data_file.h"
#include "platform/io_error.h"
#include "production/pair_reader.h"
#include "production/plan_records.h"
#include "production/request_records.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/text_format.h"
#include "runtime/whole_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kRecord = sizeof(tProductionRequest);
// One read takes up to 8192 x 168 = 1,376,256 bytes, and the buffer stays that size however long
// the file is.
constexpr int64_t kBlockRecords = 8192;
constexpr std::size_t kMaxCompositeRows = 200;

// A mark, and the requests it is for: a test of the record's bytes, cheap enough for every
// request of the file.
using tMark = std::function<void(tProductionRequest& request)>;
using tSelect = std::function<bool(const uint8_t* record)>;

tProductionRequest RequestAt(const uint8_t* bytes) {
    tProductionRequest request;
    std::memcpy(&request, bytes, kRecord);
    return request;
}

// Tries the mark on a copy and compares the bytes, so a request that already carries it causes no
// write.
bool Changes(const tMark& mark, const tProductionRequest& request) {
    tProductionRequest marked = request;
    mark(marked);
    return std::memcmp(&marked, &request, kRecord) != 0;
}

void RequestMarksCheck(int error, const std::string& what) {
    if (error) throw tIoError(error, what);
}

// The record numbers (from 0) of the selected requests the mark changes, in one pass of large
// reads.
std::vector<int64_t> RequestsToMark(const tHostFile& file, const tSelect& select, const tMark& mark, const std::string& path) {
    std::vector<int64_t> found;
    // Whole records only: a file of 500 bytes counts as 2 requests, and the 164 bytes after them
    // are ignored.
    int64_t total = std::max<int64_t>(file.Size(), 0) / static_cast<int64_t>(kRecord);
    std::vector<uint8_t> block(static_cast<std::size_t>(kBlockRecords) * kRecord);
    for (int64_t first = 0; first < total; first += kBlockRecords) {
        int64_t count = std::min(kBlockRecords, total - first);
        std::size_t got = 0;
        RequestMarksCheck(file.ReadAt(block.data(), static_cast<std::size_t>(count) * kRecord, first * static_cast<int64_t>(kRecord), got),
              path);
        // Goes by the bytes received, not those asked for, so a short read never yields stale
        // records from the previous block.
        for (int64_t i = 0; i < static_cast<int64_t>(got / kRecord); ++i) {
            const uint8_t* record = block.data() + static_cast<std::size_t>(i) * kRecord;
            // The cheap test comes first, because Changes copies the record twice. Index 5 of the
            // second block is record 8197.
            if (select(record) && Changes(mark, RequestAt(record))) found.push_back(first + i);
        }
    }
    return found;
}

void MarkRequests(const tSelect& select, const tMark& mark) {
    std::string path = DataPath(kRequestFile);
    if (FileLength(path) < static_cast<int64_t>(kRecord)) return;
    tFileLock shared(path, "");
    tHostFile file;
    RequestMarksCheck(file.Open(path, O_RDWR), path);
    std::vector<int64_t> found = RequestsToMark(file, select, mark, path);
    // With nothing to change, the write lock is not taken at all.
    if (found.empty()) return;
    tRecordWriteLock writing(path);
    for (int64_t n : found) {
        // Read again under the lock: the mark goes onto what the file holds now.
        tProductionRequest request;
        std::size_t got = 0;
        int64_t at = n * static_cast<int64_t>(kRecord);
        RequestMarksCheck(file.ReadAt(&request, kRecord, at, got), path);
        // A record that can no longer be read whole, or that an edit has taken out of the
        // selection, is passed over.
        if (got != kRecord || !select(reinterpret_cast<const uint8_t*>(&request))) continue;
        mark(request);
        RequestMarksCheck(file.WriteAt(&request, kRecord, at), path);
    }
    // Durable before the caller removes what it marked from: a power cut would keep the removal
    // and lose the marks.
    RequestMarksCheck(file.Sync(), path);
}

std::string RequestMarksDataJob(const char* key) { return TrimRightBlanks(GetJobParamIn(DataPath(""), key)); }

// The plans of the composite plan, as its rows in plsr.dta name them.
std::vector<std::string> PlansOfComposite(const std::string& composite) {
    tPairFile<tCompositePlanHeader> pairs;
    tCompositePlanHeader header;
    // A composite plan that is not found gives an empty list, and the caller then marks nothing.
    if (pairs.Find(composite, header) < 1) return {};
    std::vector<std::string> plans;
    for (const tCompositePlanRow& row : pairs.Rows(header)) {
        // The limit counts the plans collected, so rows with a blank plan number do not use it up.
        if (plans.size() == kMaxCompositeRows) break;
        if (std::string plan = TrimRightBlanks(row.PlanNo.Get()); !plan.empty()) plans.push_back(plan);
    }
    return plans;
}

}  // namespace

void MarkRequestsPlanned() {
    std::string selected = DataPath(kPlannedRequestsFile);
    std::vector<tProductionRequest> planned;
    std::size_t size = 0;
    if (FileLength(selected) >= static_cast<int64_t>(kRecord)) RequestMarksCheck(ReadWholeRecords(selected, planned, size), selected);
    if (planned.empty()) return;
    std::vector<std::pair<std::string, std::string>> plans;  // selection key, plan; in key order
    plans.reserve(planned.size());
    for (const tProductionRequest& request : planned) plans.emplace_back(SelectionKey(request), request.Plan.Get());
    // planOf searches by halves and needs this order. Being stable, the sort keeps equal keys in
    // list order, and the first of them supplies the plan.
    std::stable_sort(plans.begin(), plans.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto planOf = [&plans](const tProductionRequest& request) {
        std::string key = SelectionKey(request);
        auto at = std::lower_bound(plans.begin(), plans.end(), key,
                                   [](const auto& entry, const std::string& k) { return entry.first < k; });
        return at != plans.end() && at->first == key ? at : plans.end();
    };
    MarkRequests([&](const uint8_t* record) { return planOf(RequestAt(record)) != plans.end(); },
                 [&](tProductionRequest& request) {
                     // The iterator can be dereferenced because MarkRequests applies a mark only
                     // to a request that has just passed the test above.
                     request.Plan.Set(planOf(request)->second);
                     request.Indicator.Set(IndicatorWith(request, 2, 'P'));
                 });
    // Reached only when the marks went through: an error thrown earlier leaves the list for
    // FinishPlannedRequestMarks.
    DeleteFiles(selected);
}

void FinishPlannedRequestMarks() {
    std::string selected = DataPath(kPlannedRequestsFile);
    std::vector<tProductionRequest> planned;
    std::size_t size = 0;
    // A list that cannot be read raises no error here; it stays where it is.
    if (FileLength(selected) < static_cast<int64_t>(kRecord) || ReadWholeRecords(selected, planned, size) != 0) return;
    // The plans are merged as one step: one of them on file stands for all.
    tPlanHeader plan;
    if (planned.empty() || tPairFile<tPlanHeader>().Find(planned.front().Plan.Get(), plan) < 1) return;
    MarkRequestsPlanned();
}

void MarkRequestsProduced(const std::string& date) {
    std::vector<std::string> plans;
    // A single plan takes precedence: PLSLOZ is read only when PLNORM is blank.
    if (std::string plan = RequestMarksDataJob("PLNORM"); !plan.empty()) plans.push_back(plan);
    else if (std::string composite = RequestMarksDataJob("PLSLOZ"); !composite.empty()) plans = PlansOfComposite(composite);
    if (plans.empty()) return;
    // The binary search in inPlans relies on this order.
    std::sort(plans.begin(), plans.end());
    // Compared as they lie in the record: the pass reads every request of the file.
    auto inPlans = [&plans](const uint8_t* record) {
        CStr<6> stored;
        std::memcpy(&stored, record + offsetof(tProductionRequest, Plan), sizeof stored);
        // The stored length is capped at the capacity, so a damaged length byte cannot lead the
        // view past the field.
        std::string_view plan(stored.Data, std::min<std::size_t>(stored.Len, stored.Capacity));
        // Trimmed like the entries of plans. For an all-blank field the search gives npos, and
        // npos + 1 wraps to 0, leaving an empty view; plans holds no empty entry, so unplanned
        // requests do not match.
        plan = plan.substr(0, plan.find_last_not_of(' ') + 1);
        return std::binary_search(plans.begin(), plans.end(), plan, std::less<>());
    };
    MarkRequests(inPlans, [&date](tProductionRequest& request) {
        request.Produced.Set(date);
        request.Indicator.Set(IndicatorWith(request, 1, 'V'));
    });
}
