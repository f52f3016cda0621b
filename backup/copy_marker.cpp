/*
 * Turns a copy's identity into one marker line and back, and carries the cover note from the data
 * folder into it. MarkerLine and ReadMarker depend on the same fixed columns, so neither can
 * change alone. WriteCoverNote leaves a note in the data folder, WaitingCoverNote fetches it for
 * the marker, and CoverNotePart picks single values out of its text.
 */
#include "backup/copy_marker.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <fstream>
#include <random>

std::string MarkerLine(const std::string& series, bool last, const std::string& code, const std::string& coverNote) {
    std::string line = series + (last ? " P " : "   ") + PadStr(code, "L", " ", 6);
    if (!coverNote.empty()) line += " | " + coverNote;
    return line;
}

std::optional<tMarker> ReadMarker(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Seven characters hold the series and the last flag, so the eighth is the first that can name
    // a set.
    if (line.size() < 8) return std::nullopt;
    tMarker marker;
    marker.Series = line.substr(0, 4);
    marker.Last = line.compare(4, 3, " P ") == 0;
    for (char c : line.substr(7, 6))
        if (c != ' ') marker.Code += c;
    if (line.size() > 16) marker.CoverNote = line.substr(16);
    return marker;
}

std::string NewSeries() {
    static std::mt19937 random{std::random_device{}()};
    return PadStr(std::to_string(random() % 9999), "P", "0", 4);
}

void WriteCoverNote(const std::string& period, const std::string& year) {
    std::string line = "DATA D:" + WorkDate() + " Čas:"_cp + TimeOfDay();
    line += gCashBookMode ? std::string(17, ' ') : " Obd:" + period + " Rok:" + year;
    WriteFileAtomically(DataPath(kCoverNoteFile), line + "\r\n");
}

std::string WaitingCoverNote() {
    if (FileLength(DataPath(kCoverNoteFile)) <= 2) return "";
    return ReadFirstLine(DataPath(kCoverNoteFile));
}

std::string CoverNotePart(const std::string& coverNote, const std::string& label) {
    std::size_t at = coverNote.find(" " + label + ":");
    if (at == std::string::npos) return "";
    // Skips the blank and the colon around the label: in " Obd:05 Rok:2024" the label Obd is found
    // at 0, the value starts at 5 and ends before the blank at 7, giving "05".
    std::size_t from = at + label.size() + 2;
    std::size_t end = coverNote.find(' ', from);
    return coverNote.substr(from, end == std::string::npos ? std::string::npos : end - from);
}
