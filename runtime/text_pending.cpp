/*
 * Stateless text helpers that each build a new string or number from their arguments, working byte
 * by byte.
 */
#include "runtime/text_pending.h"


std::string UpperCz(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        // Where plain char is signed, accented bytes would be negative and miss the ranges below;
        // š (0x9A) drops 16 to 0x8A, á (0xE1) drops 32 to 0xC1.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z') c -= 32;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 32;
        else if (c == 0x9A || c == 0x9C || c == 0x9D || c == 0x9E || c == 0x9F) c -= 16;
        ch = static_cast<char>(c);
    }
    return out;
}

// Reading stops at the first non-digit after leading blanks: "  12a" gives 12, "-5" and "" give 0.
int StrToInt0(const std::string& text) {
    int value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        any = true;
    }
    return any ? value : 0;
}

std::string IntToStrW(long long value, int width) {
    std::string digits = std::to_string(value);
    // The size test comes first because the unsigned subtraction would wrap for longer numbers,
    // which return uncut.
    return digits.size() >= static_cast<std::size_t>(width) ? digits : std::string(width - digits.size(), ' ') + digits;
}

std::string ZeroPadded(long long value, int digits) {
    std::string text = std::to_string(value);
    return text.size() >= static_cast<std::size_t>(digits) ? text : std::string(digits - text.size(), '0') + text;
}

std::string TrimRightBlanks(const std::string& text) {
    // Finds nothing in an empty or all-blank text, hence the npos case.
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}
