/*
 * Turns item records into a key index and text lines into a shown report or a replaced file, and
 * cuts fixed columns out of listing lines.
 */
#include "backup/toolbox/repair_files.h"

#include "framework/report_output.h"

tItemKeyIndex ItemIndexOf(const std::vector<tStockItem>& items) {
    tItemKeyIndex index;
    index.Reserve(items.size());
    // Numbers start at 1, so callers can read a Find result of 0 as not found.
    for (std::size_t i = 0; i < items.size(); ++i) index.Add(items[i], static_cast<int32_t>(i + 1));
    index.Sort();
    return index;
}

void PrintAndShowReport(const std::string& name, int width, const std::vector<std::string>& lines) {
    OpenReport(name, width);
    for (const std::string& line : lines) PrintLine(line);
    CloseReport();
    ShowReport(name);
}

void WriteTextLines(const std::string& programPath, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    if (int error = WriteFileAtomically(programPath, text)) throw tIoError(error, programPath);
}

std::string LinePart(const std::string& line, int position, int length) {
    // In a 10-character line, position 8 with length 5 gives the last 3 characters.
    std::size_t from = static_cast<std::size_t>(position - 1);
    if (from >= line.size() || length <= 0) return {};
    return line.substr(from, static_cast<std::size_t>(length));
}
