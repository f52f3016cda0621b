#pragma once
// The collections of lines sum what the sort brought together: the records come back from the
// external sort in key order, and each run of consecutive records that belong together counts
// once, as its first record with the sum of the run's quantities.
#include "framework/merge_sort.h"
#include "runtime/number_parse.h"

#include <optional>

// quantity(record): the record's quantity; same(first, record): the record continues the run
// that first began; take(first, sum): called once per run, in order, with the sum at the
// quantities' decimals (RoundQuantity).
template <class tRecord, class tQuantity, class tSame, class tTake>
void TakeSummedGroups(tSrtRecord& sort, tQuantity quantity, tSame same, tTake take) {
    std::optional<tRecord> first;
    double sum = 0;
    tRecord record;
    while (!sort.SortDone()) {
        sort.SortGet(&record);
        if (first && same(*first, record)) {
            sum += quantity(record);
            continue;
        }
        if (first) take(*first, RoundQuantity(sum));
        first = record;
        sum = quantity(record);
    }
    if (first) take(*first, RoundQuantity(sum));
}
