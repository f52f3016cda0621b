#include "platform/print/print_page.h"

#include <algorithm>
#include <cctype>

bool IsMonospaceFace(const std::string& face) {
    std::string name = face;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "courier new" || name == "courier" || name == "fixedsys";
}

// The monospace face advances 0.6 of its height; a font file's width overrides it.
int CharAdvance(const tPrintFont& font) {
    if (font.Width > 0) return font.Width;
    return std::max(1, font.Height * 3 / 5);
}
