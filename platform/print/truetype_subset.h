#pragma once
// A TrueType font cut down to the glyphs a document uses, as a PDF embeds it: the glyphs keep
// their numbers (the others become empty), composite glyphs keep their parts, and only the
// tables a PDF reader needs to draw them stay.
#include <optional>
#include <string>
#include <vector>

// Null when the file is not a TrueType font with outlines in its glyf table, or is damaged.
std::optional<std::string> SubsetTrueType(const std::string& font, const std::vector<unsigned>& glyphs);
