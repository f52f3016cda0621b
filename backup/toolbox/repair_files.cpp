#include "backup/toolbox/repair_files.h"

#include "framework/report_output.h"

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
    std::size_t from = static_cast<std::size_t>(position - 1);
    if (from >= line.size() || length <= 0) return {};
    return line.substr(from, static_cast<std::size_t>(length));
}
