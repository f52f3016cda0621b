/*
 * Learns the width of a report's lines from its first 999 bytes and the file size. Widths from 1
 * to 490 are tried upwards: candidate looks for the line ends, wholeLines checks the width against
 * the file size and the bytes read, and the first width to pass both ends the search.
 */
#include "reports/report_line_length.h"

#include "runtime/host_file.h"

#include <array>
#include <cstdint>
#include <fcntl.h>

int ReportLineLength(const std::string& name, int& lineCount, bool firstOnly) {
    lineCount = 0;
    tHostFile file;
    if (file.Open(name, O_RDONLY) != 0) return 0;
    std::array<uint8_t, 999> head{};
    std::size_t got = 0;
    if (file.ReadAt(head.data(), head.size(), 0, got) != 0) return 0;
    int64_t size = file.Size();
    auto lineEndAt = [&](std::size_t i) { return i + 1 < got && head[i] == 13 && head[i + 1] == 10; };
    auto candidate = [&](int k) {
        // With width 80 the first CR stands at index 80 and the second line's CR at 2 * 80 + 2 =
        // 162.
        std::size_t u = static_cast<std::size_t>(k);
        return lineEndAt(u) && (firstOnly || lineEndAt(2 * u + 2));
    };
    auto wholeLines = [&](int k) {
        std::size_t record = static_cast<std::size_t>(k) + 2;
        if (size % static_cast<int64_t>(record) != 0) return false;
        for (std::size_t end = record - 2; end + 1 < got; end += record)
            if (!lineEndAt(end)) return false;
        return true;
    };
    int length = 0, plain = 0;
    for (int k = 1; k <= 490 && length == 0; ++k) {
        if (!candidate(k)) continue;
        if (plain == 0) plain = k;
        if (wholeLines(k)) length = k;
    }
    if (length == 0) length = plain ? plain : 491;
    lineCount = static_cast<int>(size / (length + 2));
    return length;
}

