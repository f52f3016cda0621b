/*
 * Looks a key up by position, reading records only through the callback. The sorted part is
 * searched first, its two ends before its middle, and the appended records are read one by one
 * only if that fails.
 */
#include "framework/key_search.h"

#include "runtime/search_sort.h"

int SearchKey(std::string_view key, int sortedCount, int recordCount, const tKeyOfPosition& keyOf) {
    int last = 0;
    std::string lastKey;
    // Remembers the position along with the key, because a failed search reports the last record
    // read.
    auto examine = [&](int position) {
        last = position;
        lastKey = keyOf(position);
        return lastKey;
    };
    bool found = false;
    if (sortedCount > 0) {
        if (key <= examine(1)) {
            found = key == lastKey;
        } else if (key >= examine(sortedCount)) {
            found = key == lastKey;
        } else {
            int lo = 1, hi = sortedCount;
            // With keys A, C, E, G the search for D reads positions 2 and 3, then stops with 2 and
            // 3 adjacent and returns -3.
            do {
                int mid = (lo + hi) / 2;
                if (key < examine(mid))
                    hi = mid;
                else
                    lo = mid;
                found = key == lastKey;
            } while (!found && hi - lo > 1);
        }
    }
    if (!found && recordCount > sortedCount) {
        for (int p = sortedCount + 1; p <= recordCount && !found; ++p) found = key == examine(p);
        if (!found) return -(recordCount + 1);
    }
    return found ? last : -last;
}

int FindRecord(std::string_view prefix, int sortedCount, const tKeyOfPosition& keyOf) {
    if (sortedCount <= 0) return -1;
    return FindPrefix(prefix, 1, sortedCount, keyOf);
}
