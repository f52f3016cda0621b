#include "platform/ui/text_fit.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace {

struct tRun {
    std::size_t Start = 0, Length = 0;
    std::size_t Kept = 0;  // the blanks shown
};

std::vector<tRun> BlankRuns(std::string_view text) {
    std::vector<tRun> runs;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != ' ') {
            ++i;
            continue;
        }
        std::size_t end = text.find_first_not_of(' ', i);
        if (end == std::string_view::npos) end = text.size();
        runs.push_back({i, end - i, end - i});
        i = end;
    }
    return runs;
}

}  // namespace

std::string SqueezeBlanks(std::string_view text, int cells, std::size_t kept) {
    std::size_t room = static_cast<std::size_t>(std::max(0, cells));
    std::size_t last = text.find_last_not_of(' ');
    std::string_view words = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (words.size() <= room) return std::string(text);
    std::vector<tRun> runs = BlankRuns(words);
    std::size_t length = words.size();
    while (length > room) {
        auto longest = std::max_element(runs.begin(), runs.end(),
                                        [](const tRun& a, const tRun& b) { return a.Kept < b.Kept; });
        if (longest == runs.end() || longest->Kept <= kept) break;
        --longest->Kept;
        --length;
    }
    std::string squeezed;
    std::size_t at = 0;
    for (const tRun& run : runs) {
        squeezed.append(words.substr(at, run.Start - at));
        squeezed.append(run.Kept, ' ');
        at = run.Start + run.Length;
    }
    squeezed.append(words.substr(at));
    return squeezed;
}

bool IsNumberText(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    std::string_view s = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (s.front() == '-') s.remove_prefix(1);
    else if (s.back() == '-') s.remove_suffix(1);
    std::string_view integer = s.substr(0, s.find_first_of(".,"));
    std::string_view fraction = integer.size() < s.size() ? s.substr(integer.size() + 1) : std::string_view();
    auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    // Groups of the integer part: the first of one to three digits, the others of three.
    std::size_t blank = integer.find(' ');
    bool grouped = blank == std::string_view::npos || (blank >= 1 && blank <= 3 && digits(integer.substr(0, blank)));
    for (std::size_t at = blank; grouped && at != std::string_view::npos; at = integer.find(' ', at + 1)) {
        std::size_t next = std::min(integer.find(' ', at + 1), integer.size());
        grouped = next - at - 1 == 3 && digits(integer.substr(at + 1, 3));
    }
    bool plain = blank == std::string_view::npos ? digits(integer) : grouped;
    return plain && digits(fraction) && (!integer.empty() || !fraction.empty()) && s != "." && s != ",";
}

namespace {

// Where a line is cut at `at`, the number the cut splits: one with a decimal point or a sign,
// its digits maybe in groups split by single blanks, since a code of digits alone is cut as a
// text. Empty when the cut falls between words or in a word that is no such number.
std::pair<std::size_t, std::size_t> SplitNumber(std::string_view line, std::size_t at) {
    const std::pair<std::size_t, std::size_t> none{0, 0};
    if (at == 0 || at >= line.size()) return none;
    auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
    auto inNumber = [&](std::size_t i) {
        char c = line[i];
        if (digit(i) || c == '.' || c == ',' || c == '-') return true;
        return c == ' ' && i > 0 && i + 1 < line.size() && digit(i - 1) && digit(i + 1);
    };
    auto number = [&](std::size_t from, std::size_t to) {
        std::string_view word = line.substr(from, to - from);
        return word.find_first_of(".,-") != std::string_view::npos && IsNumberText(word);
    };
    if (!inNumber(at - 1) || !inNumber(at)) return none;
    std::size_t from = at - 1, to = at;
    while (from > 0 && inNumber(from - 1)) --from;
    while (to < line.size() && inNumber(to)) ++to;
    if (number(from, to)) return {from, to};
    // Groups that were separate columns after all: the word the cut falls in alone.
    if (line[at - 1] == ' ' || line[at] == ' ') return none;
    from = line.rfind(' ', at - 1);
    from = from == std::string_view::npos ? 0 : from + 1;
    to = std::min(line.find(' ', at), line.size());
    return number(from, to) ? std::pair{from, to} : none;
}

}  // namespace

std::string LineFrom(std::string_view line, std::size_t at) {
    if (at >= line.size()) return {};
    std::string shown(line.substr(at));
    auto [from, to] = SplitNumber(line, at);
    if (to > from) std::fill(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(to - at), '#');
    return shown;
}

std::string FitCellText(std::string_view text, int cells, tCellKind kind) {
    std::size_t room = static_cast<std::size_t>(std::max(0, cells));
    if (text.size() <= room) return std::string(text);
    bool number = kind == tCellKind::Guess ? IsNumberText(text) : kind == tCellKind::Number;
    if (!number) {
        std::string shown(text.substr(0, room));
        auto [from, to] = kind == tCellKind::Guess ? SplitNumber(text, room) : std::pair<std::size_t, std::size_t>{0, 0};
        if (to > from) std::fill(shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end(), '#');
        return shown;
    }
    std::size_t cut = text.size() - room;
    if (text.substr(0, cut).find_first_not_of(' ') == std::string_view::npos) return std::string(text.substr(cut));
    return std::string(room, '#');
}

namespace {

bool IsAsciiDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string Lower(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// F1..F12, alone or run together ("F1F2F3").
bool IsFunctionKeys(std::string_view s) {
    if (s.size() < 2) return false;
    while (!s.empty()) {
        if (s.front() != 'F' && s.front() != 'f') return false;
        std::size_t digits = 1;
        while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
        if (!IsAsciiDigits(s.substr(1, digits - 1)) || digits > 3) return false;
        s.remove_prefix(digits);
    }
    return true;
}

// The word names a key: "F3", "^F2", "~F9", "AltF1F2F3", "Esc", "MEZERA", "^Z".
bool IsKeyName(std::string_view name) {
    bool ctrl = false;
    while (!name.empty() && (name.front() == '^' || name.front() == '~')) {
        ctrl = true;
        name.remove_prefix(1);
    }
    if (ctrl && name.size() == 1 && std::isupper(static_cast<unsigned char>(name[0]))) return true;
    if (IsFunctionKeys(name)) return true;
    std::string lower = Lower(name);
    for (const char* modifier : {"alt", "ctrl", "shift"})
        if (lower.starts_with(modifier) && (lower.size() == std::string_view(modifier).size() ||
                                            IsFunctionKeys(name.substr(std::string_view(modifier).size()))))
            return true;
    for (const char* key : {"esc", "enter", "mezera", "ins", "insert", "del", "delete", "tab", "space", "pgup", "pgdn",
                            "home", "end"})
        if (lower == key) return true;
    return false;
}

struct tHelpWord {
    std::string_view Text;
    bool KeyName = false;  // its part before "-", "=", "_", "," or "]" names a key
    bool Bare = false;     // nothing follows the key name ("Alt" of "Alt F1 F2")
};

tHelpWord ReadHelpWord(std::string_view word) {
    tHelpWord w{word};
    std::string_view name = word;
    while (!name.empty() && (name.front() == '[' || name.front() == '>' || name.front() == '(')) name.remove_prefix(1);
    if (name.empty()) return w;
    std::size_t end = name.find_first_of("-=_,:])", name.front() == '^' || name.front() == '~' ? 1 : 0);
    w.Bare = end == std::string_view::npos;
    w.KeyName = IsKeyName(name.substr(0, end));
    return w;
}

struct tHelpKey {
    std::string Gap;   // the blanks before it on the line
    std::string Text;
};

// The keys of a help line, each with the words that say what it does; "Alt F1 F2 F3 ..." is one.
std::vector<tHelpKey> SplitKeys(std::string_view line) {
    std::vector<tHelpKey> keys;
    bool lastBareKey = false;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t start = line.find_first_not_of(' ', i);
        if (start == std::string_view::npos) break;
        std::size_t end = std::min(line.find(' ', start), line.size());
        tHelpWord word = ReadHelpWord(line.substr(start, end - start));
        if (keys.empty() || (word.KeyName && !(word.Bare && lastBareKey)))
            keys.push_back({std::string(line.substr(i, start - i)), std::string(word.Text)});
        else
            keys.back().Text.append(line.substr(i, end - i));
        lastBareKey = word.KeyName && word.Bare;
        i = end;
    }
    return keys;
}

// Rows of whole keys; a key longer than a row goes on rows of its own, broken between words
// (a word longer than a row is cut). Per row, its length after each key that ends on it.
struct tKeyRows {
    std::vector<std::string> Rows;
    std::vector<std::vector<std::size_t>> KeyEnds;
    void NewRow() {
        Rows.emplace_back();
        KeyEnds.emplace_back();
    }
};

tKeyRows FillRows(const std::vector<tHelpKey>& keys, std::size_t room) {
    tKeyRows rows;
    rows.NewRow();
    for (const tHelpKey& key : keys) {
        std::string* row = &rows.Rows.back();
        if (!row->empty() && row->size() + key.Gap.size() + key.Text.size() <= room) {
            *row += key.Gap + key.Text;
        } else {
            if (!row->empty()) {
                rows.NewRow();
                row = &rows.Rows.back();
            }
            for (std::size_t i = 0; i < key.Text.size();) {
                std::size_t end = std::min(key.Text.find(' ', i + 1), key.Text.size());
                std::string_view word = std::string_view(key.Text).substr(i, end - i);
                if (!row->empty() && row->size() + word.size() > room) {
                    rows.NewRow();
                    row = &rows.Rows.back();
                    word.remove_prefix(std::min(word.find_first_not_of(' '), word.size()));
                }
                row->append(word.substr(0, room - row->size()));
                i = end;
            }
        }
        rows.KeyEnds.back().push_back(row->size());
    }
    return rows;
}

}  // namespace

std::vector<std::string> WrapHelpKeys(std::string_view text, int cells, int maxRows) {
    std::size_t room = static_cast<std::size_t>(std::max(1, cells));
    std::size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos || last < room) return {std::string(text)};
    std::size_t first = text.find_first_not_of(' ');
    std::string squeezed = SqueezeBlanks(text.substr(first, last + 1 - first), 0);
    tKeyRows rows = FillRows(SplitKeys(squeezed), room);
    std::size_t limit = static_cast<std::size_t>(std::max(1, maxRows));
    if (rows.Rows.size() <= limit) return rows.Rows;
    // The last row shown gives up its last keys until the mark fits after it.
    std::string mark = std::string(" ") + kMoreKeys;
    std::string row = rows.Rows[limit - 1];
    std::vector<std::size_t>& ends = rows.KeyEnds[limit - 1];
    while (!ends.empty() && row.size() + mark.size() > room) {
        ends.pop_back();
        row.resize(ends.empty() ? 0 : ends.back());
    }
    if (row.size() + mark.size() > room) row.resize(room > mark.size() ? room - mark.size() : 0);
    rows.Rows.resize(limit);
    rows.Rows.back() = row + mark;
    return rows.Rows;
}

namespace {

// Where a word longer than a row breaks: after its last folder separator that fits, so that a
// path names its file whole on the next row; at the row's end when it has none.
std::size_t BreakLongWord(const std::string& word, std::size_t cells) {
    std::size_t separator = word.find_last_of("\\/", cells - 1);
    return separator == std::string::npos || separator == 0 ? cells : separator + 1;
}

}  // namespace

std::vector<std::string> WrapWords(const std::string& text, std::size_t cells) {
    std::vector<std::string> rows;
    std::string rest = text;
    while (rest.size() > cells) {
        std::size_t cut = rest.find_last_of(' ', cells);
        std::size_t end = cut == std::string::npos || cut == 0 ? BreakLongWord(rest, cells)
                                                               : rest.find_last_not_of(' ', cut) + 1;
        rows.push_back(rest.substr(0, end));
        std::size_t next = rest.find_first_not_of(' ', end);
        rest = next == std::string::npos ? std::string() : rest.substr(next);
    }
    if (!rest.empty() || rows.empty()) rows.push_back(rest);
    return rows;
}
