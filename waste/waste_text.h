#pragma once
// Fixed-width texts of the waste records and line files.
#include <string>
#include <string_view>

// The text cut or filled with blanks to width.
inline std::string Fit(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, ' ');
    return out;
}

inline bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
