/*
 * Makes small plans of its own in two fixed file pairs and reads plan rows back as records. A pair
 * is the ordinary Plans pair with other file names, so one reader serves both. Writing leaves a
 * single header that addresses its rows from record 0, and reading takes any header of a plan
 * pair.
 */
#include "production/work_plans.h"

#include "platform/codepage.h"
#include "production/pair_reader.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

tPair WorkPair(const char* headerFile, const char* rowFile) {
    tPair pair = PairOf(tPairKind::Plans);
    pair.HeaderFile = headerFile;
    pair.RowFile = rowFile;
    // The copy would otherwise carry the plan files' own counter, flag, index and switch names.
    pair.CounterKey = pair.FlagKey = pair.IndexFile = pair.SwitchName = "";
    return pair;
}

}  // namespace

const tPair& ReceiptPlanPair() {
    static const tPair pair = WorkPair("=plhpr.wrk", "=plrpr.wrk");
    return pair;
}

const tPair& NettingPlanPair() {
    static const tPair pair = WorkPair("=plhod.wrk", "=plrod.wrk");
    return pair;
}

void WriteWorkPlan(const tPair& pair, const std::string& plan, const std::vector<tPlanRow>& rows, bool headerWhenEmpty) {
    tRecFile headers, lines;
    // Opened even without rows, so that an earlier plan's rows do not stay behind.
    OpenRecFile(lines, pair.RowFile, "o", sizeof(tPlanRow));
    if (!lines.IsOpen()) return;
    if (!rows.empty()) WriteRecs(lines, rows.data(), static_cast<int32_t>(rows.size()));
    CloseRecFile(lines);
    OpenRecFile(headers, pair.HeaderFile, "o", sizeof(tPlanHeader));
    if (!headers.IsOpen()) return;
    if (!rows.empty() || headerWhenEmpty) {
        tPlanHeader header;
        header.PlanNo.Set(plan);
        header.Name.Set(std::string(20, ' '));
        // The cast alone would wrap: 70000 rows would be counted as 4464 instead of 65535.
        header.RowCount = static_cast<uint16_t>(std::min<std::size_t>(rows.size(), std::numeric_limits<uint16_t>::max()));
        header.FirstRow = 0;
        WriteRec(headers, &header);
    }
    CloseRecFile(headers);
}

std::vector<tPlanRow> PlanRowsOf(const tPairReader& plans, const tPlanHeader& header) {
    if (!plans.RowsInside(&header)) WriteProtocol("Chybná adresa řádků "_cp + header.PlanNo.Get());
    std::string bytes = plans.RowBytes(&header);
    // Whole records only; the division drops an incomplete tail.
    std::vector<tPlanRow> rows(bytes.size() / sizeof(tPlanRow));
    if (!rows.empty()) std::memcpy(static_cast<void*>(rows.data()), bytes.data(), rows.size() * sizeof(tPlanRow));
    return rows;
}
