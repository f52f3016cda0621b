/*
 * Turns Czech top-row characters into digits by their position in a row string.
 */
#include "framework/czech_keys.h"

#include "platform/codepage.h"

std::string CzechKeysToDigits(std::string_view text) {
    // One byte per letter makes the index the digit: "š" is at 3.
    static const std::string lower = "é+ěščřžýáí"_cp;
    static const std::string upper = "É+ĚŠČŘŽÝÁÍ"_cp;
    std::string digits(text);
    for (char& c : digits) {
        std::size_t n = lower.find(c);
        if (n == std::string::npos) n = upper.find(c);
        if (n != std::string::npos) c = static_cast<char>('0' + n);
    }
    return digits;
}
