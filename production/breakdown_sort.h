#pragma once
// The order of the plan evaluation's issue lines: by warehouse, item and plan. The key is the
// stored texts of warehouse and item joined, then the plan number (the line's reference), with
// no blanks between them, compared byte by byte with a shorter key first. The merge sort keeps
// its tie order (the reverse of the order the lines were put), which the evaluation's files
// follow byte for byte.
#include "documents/issue_line.h"

#include <cstdint>
#include <functional>

using tIssueLineSink = std::function<void(const tIssueLine&)>;

// The lines that feed puts, given to take in key order. 0 or the sort's error number; after an
// error take may have seen only a part of them.
int32_t SortIssueLinesByItemAndPlan(const std::function<void(const tIssueLineSink& put)>& feed,
                                    const tIssueLineSink& take);

// The breakdown =rm03.wrk sorted into =rm04.wrk. The breakdown is deleted only once the sort has
// ended well: after "Třízení skončilo chybou" it stays for a repeat of the evaluation, and no
// =rm04.wrk is left, so the steps after the sort find no lines instead of a part of them.
void SortBreakdownByItem();
