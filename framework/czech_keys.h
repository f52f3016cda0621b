#pragma once
// Typing on the top row of a Czech keyboard gives letters where the user means digits
// (é + ě š č ř ž ý á í stand over 0 1 2 ... 9); the number fields take them as digits.
#include <string>
#include <string_view>

// Each top-row letter (either case) and "+" become their digit; other characters stay.
std::string CzechKeysToDigits(std::string_view text);
