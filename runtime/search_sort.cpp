/*
 * Finds records by whole key or by leading part in a sorted range, and sorts an indexed
 * collection, reaching the data only through callbacks. Both searches test the ends of the range
 * before they halve it. Nothing is kept between calls; records and buffers belong to the caller.
 */
#include "runtime/search_sort.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kMaxSearchKey = 80;

std::string SortedKey(const tGetKey& getKey, int n) {
    std::string key = getKey(n);
    if (key.size() > kMaxSearchKey) key.resize(kMaxSearchKey);
    return key;
}

std::string PrefixKey(const tGetKey& getKey, int n, std::size_t length) {
    std::string key = getKey(n);
    // The minimum can only shorten the key; resizing to a larger length would append zero bytes.
    key.resize(std::min({key.size(), length, kMaxSearchKey}));
    return key;
}

}  // namespace

int FindKey(std::string_view key, int lo, int hi, int tailCount, const tGetKey& getKey) {
    int result = -1;
    if (hi != 0) {
        std::string k = SortedKey(getKey, lo);
        if (key == k) return lo;
        if (key > k) {
            k = SortedKey(getKey, hi);
            if (key == k) return hi;
            if (key < k) {
                int low = lo;
                int high = hi;
                int m = low;
                // The key stays above low and below high. With lo 1, hi 8 and a key between
                // records 5 and 6, the probes are 4, 6 and 5 and the result is -5.
                do {
                    m = (low + high) / 2;
                    k = SortedKey(getKey, m);
                    if (key < k) {
                        high = m;
                    } else {
                        low = m;
                    }
                } while (key != k && high - low > 1);
                if (key == k) return m;
                result = -m;
            }
        }
    }
    if (tailCount > 0) {
        // With nothing sorted, tailCount counts from record 1: lo 4 and tailCount 10 become hi 3
        // and tailCount 7, a scan of records 4 to 10.
        if (hi == 0 && lo > 0) {
            hi = lo - 1;
            tailCount -= lo - 1;
        }
        for (int i = 1; i <= tailCount; ++i) {
            if (getKey(hi + i) == key) return hi + i;
        }
    }
    return result;
}

int FindPrefix(std::string_view prefix, int lo, int hi, const tGetKey& getKey) {
    std::size_t length = prefix.size();
    std::string k = PrefixKey(getKey, lo, length);
    if (prefix == k) return lo;
    if (prefix < k) return -lo;
    int found = 0;
    k = PrefixKey(getKey, hi, length);
    if (prefix == k) found = hi;
    if (prefix > k) return -hi;
    int low = lo;
    int high = hi;
    int m = lo;
    // A match also lowers high, so found ends at the first one. With matches at 4 to 6 of 1 to 8,
    // the probes are 4, 2 and 3: the result is 4, but the record read last is 3.
    do {
        m = (low + high) / 2;
        k = PrefixKey(getKey, m, length);
        if (prefix == k) found = m;
        if (prefix > k) {
            low = m;
        } else {
            high = m;
        }
    } while (high - low > 1);
    return found != 0 ? found : -m;
}

// Always goes on with the smaller part and keeps the larger one waiting, so the waiting ranges
// stay few (about log2 n); they live in a growing stack, which no input can overflow.
void QuickSortIdx(int n, const std::function<bool(int, int)>& less, const std::function<void(int, int)>& swap) {
    std::vector<std::pair<int, int>> waiting{{1, n}};
    while (!waiting.empty()) {
        auto [left, right] = waiting.back();
        waiting.pop_back();
        while (left < right) {
            int i = left;
            int j = right;
            int pivot = (left + right) / 2;
            do {
                while (less(i, pivot)) ++i;
                while (less(pivot, j)) --j;
                if (i <= j) {
                    swap(i, j);
                    // pivot is a position, so it must follow its item when the exchange moves it.
                    if (pivot == i) {
                        pivot = j;
                    } else if (pivot == j) {
                        pivot = i;
                    }
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - left < right - i) {
                if (i < right) waiting.emplace_back(i, right);
                right = j;
            } else {
                if (left < j) waiting.emplace_back(left, j);
                left = i;
            }
        }
    }
}
