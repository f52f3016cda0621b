#include "platform/ui/text_fit.h"

#include <algorithm>
#include <cctype>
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

std::string FitCellText(std::string_view text, int cells, tCellKind kind) {
    std::size_t room = static_cast<std::size_t>(std::max(0, cells));
    if (text.size() <= room) return std::string(text);
    bool number = kind == tCellKind::Guess ? IsNumberText(text) : kind == tCellKind::Number;
    if (!number) return std::string(text.substr(0, room));
    std::size_t cut = text.size() - room;
    if (text.substr(0, cut).find_first_not_of(' ') == std::string_view::npos) return std::string(text.substr(cut));
    return std::string(room, '#');
}
