#pragma once
// Text inside the program is code page 1250, one byte a character, as in the data files.
// Source literals are UTF-8: "Počkejte"_cp converts one at run time. UTF-8 appears again only
// at the screen and in the few files that are UTF-8 by design.
#include <cstddef>
#include <string>
#include <string_view>

std::string Utf8ToCp1250(std::string_view utf8);  // characters outside the code page become '?'
std::string Cp1250ToUtf8(std::string_view cp1250);
char32_t Cp1250ToUnicode(unsigned char c);
int UnicodeToCp1250(char32_t u);                   // -1 when the code page has no such character

inline std::string operator""_cp(const char* text, std::size_t length) {
    return Utf8ToCp1250(std::string_view(text, length));
}

// A literal that stays UTF-8 on purpose: an entry of a table, or the argument of a helper, that
// its user converts with Utf8ToCp1250 where it is shown. Nothing changes; the mark tells the
// source check (every other literal with letters beyond ASCII must carry _cp) that the text
// was not forgotten.
constexpr const char* operator""_utf8(const char* text, std::size_t) { return text; }
