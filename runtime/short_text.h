#pragma once
// Equality of the short texts the reports compare at every line (warehouse and item numbers,
// movement kinds, group keys): they are a few bytes and differ mostly in their last ones, so
// two overlapping word comparisons cost less than the library's call or a byte loop, whose exit
// at an unforeseen byte is hard to predict.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace short_text_detail {

template <class T>
bool SameEnds(const char* a, const char* b, std::size_t n) {
    T a0, b0, a1, b1;
    std::memcpy(&a0, a, sizeof a0);
    std::memcpy(&b0, b, sizeof b0);
    std::memcpy(&a1, a + n - sizeof a1, sizeof a1);
    std::memcpy(&b1, b + n - sizeof b1, sizeof b1);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace short_text_detail

inline bool SameText(std::string_view a, std::string_view b) {
    std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n > 16) return a == b;
    if (n >= 8) return short_text_detail::SameEnds<uint64_t>(a.data(), b.data(), n);
    if (n >= 4) return short_text_detail::SameEnds<uint32_t>(a.data(), b.data(), n);
    for (std::size_t k = 0; k < n; ++k)
        if (a[k] != b[k]) return false;
    return true;
}
