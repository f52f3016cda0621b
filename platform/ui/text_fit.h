#pragma once
// A text that has fewer cells than characters, shown the one way every window shows it. Texts
// are code page 1250: one character, one cell.
#include <string>
#include <string_view>
#include <vector>

// A line of words (a status line, a help line, a label): runs of more than `kept` blanks (two
// unless told) shrink, the longest first, down to `kept` blanks, until the line fits the cells;
// blanks at its end count for nothing. A line that still does not fit comes back longer than the
// cells, for the caller to cut at the right.
std::string SqueezeBlanks(std::string_view text, int cells, std::size_t kept = 2);

// A digit string, its integer digits maybe in groups of three split by single blanks, with at
// most one decimal point or comma, blanks around it and a sign in front or behind: what a number
// picture writes.
bool IsNumberText(std::string_view text);

// What a grid column holds, where its owner knows: a column of numbers, or of texts (codes made
// of digits among them). Without word, the cell's text tells (IsNumberText).
enum class tCellKind : uint8_t { Guess, Text, Number };

// A grid cell. A number wider than its cells loses its leading blanks; when it still does not
// fit, it shows as "#" in every cell, since a number cut at either end reads as another number.
// Any other text is cut at the right; in a cell that holds a whole line of columns (kind Guess),
// the part of a number the cut splits shows as "#".
std::string FitCellText(std::string_view text, int cells, tCellKind kind = tCellKind::Guess);

// A line of columns shown from character `at` on (a list scrolled sideways): the part of a number
// the window's left edge splits shows as "#".
std::string LineFrom(std::string_view line, std::size_t at);

// A help line of keys (" F3-Najdi F4-Nový doklad  Esc-Konec") on at most maxRows rows of the
// given cells. A line that fits is one row as it stands. Otherwise its runs of blanks are
// squeezed and it breaks only where a key begins: a key name (F1..F12, also after "^", "~" or
// "Alt"; Esc, Enter, Mezera, Ins, Del, Tab, PgUp ...) with what it does after it. When the keys
// need more rows than maxRows, the rows hold the keys that fit whole and the last row ends with
// kMoreKeys; a key longer than a row breaks between its words.
inline constexpr const char* kMoreKeys = "\xBB";  // », code page 1250
std::vector<std::string> WrapHelpKeys(std::string_view text, int cells, int maxRows);

// A text of words (a message) on lines of at most cells characters, broken at blanks; a word
// longer than a line is cut. A text that fits stays one line as it stands, blanks and all.
std::vector<std::string> WrapWords(const std::string& text, std::size_t cells);
