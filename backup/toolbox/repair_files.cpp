#include "backup/toolbox/repair_files.h"

std::string LinePart(const std::string& line, int position, int length) {
    std::size_t from = static_cast<std::size_t>(position - 1);
    if (from >= line.size() || length <= 0) return {};
    return line.substr(from, static_cast<std::size_t>(length));
}
