/*
 * Turns the lines of a warehouse pair list into source and target codes, giving back either the
 * whole list or no pairs.
 */
#include "backup/toolbox/bridge_file.h"

#include "platform/codepage.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"

tBridgeResult ReadBridgeFile(const std::string& path, int lineWidth, std::vector<tWarehousePair>& pairs, int& error) {
    pairs.clear();
    std::vector<std::string> lines;
    error = ReadTextLines(path, lines);
    if (error != 0) return tBridgeResult::Unreadable;
    for (std::string line : lines) {
        if (lineWidth > 0 && line.size() > static_cast<std::size_t>(lineWidth)) line.resize(static_cast<std::size_t>(lineWidth));
        // Compared after the cut to lineWidth, so with width 5 a longer line beginning 99999 also
        // ends the list.
        if (line == "99999") break;
        if (pairs.size() == kMaxBridgePairs) {
            pairs.clear();
            return tBridgeResult::TooMany;
        }
        // "00101 00205" gives 00101 and 00205; a line of six characters or fewer gets an empty
        // target.
        pairs.push_back({line.substr(0, 5), line.size() > 6 ? line.substr(6, 5) : std::string()});
    }
    return tBridgeResult::Read;
}

std::string TooManyPairsText() { return "Víc jak "_cp + IntToStrW(kMaxBridgePairs + 1, 5) + " skladů"_cp; }
