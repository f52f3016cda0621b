/*
 * Reads a file of fixed-size records into memory and accepts it only if the counted date of each
 * whole record is six digits. ReadSourceRecords loads, trims and checks raw bytes; ReadSourceLines
 * runs it with the layout of tIssueLine and copies the accepted bytes into typed lines.
 */
#include "documents/source_lines.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/users.h"

#include <cstring>

namespace {

bool SixDigits(const std::string& records, std::size_t at) {
    if (static_cast<uint8_t>(records[at]) != 6) return false;
    for (std::size_t i = 1; i <= 6; ++i)
        if (records[at + i] < '0' || records[at + i] > '9') return false;
    return true;
}

}  // namespace

bool ReadSourceRecords(const std::string& name, int32_t recordSize, std::size_t dateOffset, std::string& records) {
    records.clear();
    if (FileLength(DataPath(name)) < 1) return true;
    if (int error = ReadWholeFile(DataPath(name), records)) {
        ShowWarning("Uz: " + gUserCode + " cte soubor: " + name + " err " + std::to_string(error));
        return false;
    }
    // Integer division cuts off a partly written last record: 250 bytes at record size 107 leave
    // 214, two records. The date loop below steps by whole records and relies on this.
    records.resize(records.size() / static_cast<std::size_t>(recordSize) * static_cast<std::size_t>(recordSize));
    for (std::size_t n = 0; n * recordSize < records.size(); ++n)
        if (!SixDigits(records, n * recordSize + dateOffset)) {
            ShowWarning("Soubor "_cp + name + ", věta "_cp + std::to_string(n + 1) + ": chybné datum"_cp);
            return false;
        }
    return true;
}

bool ReadSourceLines(const std::string& name, std::vector<tIssueLine>& lines) {
    std::string records;
    if (!ReadSourceRecords(name, sizeof(tIssueLine), offsetof(tIssueLine, Date), records)) return false;
    lines.resize(records.size() / sizeof(tIssueLine));
    if (!lines.empty()) std::memcpy(static_cast<void*>(lines.data()), records.data(), records.size());
    return true;
}
