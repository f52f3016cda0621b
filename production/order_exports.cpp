/*
 * Loads the order export into memory and checks it before a request or report is built on it.
 * ReadOrderExport reads headers and rows, then goes through the headers that have rows and pass
 * the caller's taken test, checking their row range and figures. One flag, whole, carries the
 * result and ends both loops at the first failure. RowsOf checks nothing itself, so ask it only
 * for headers that passed.
 */
#include "production/order_exports.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/whole_file.h"

#include <string_view>

namespace {

// A missing file is an empty export; a file that is not whole records is no export, refused in
// the export's own words.
template <class tRecord>
bool ReadRecords(const char* name, std::vector<tRecord>& records) {
    std::string path = DataPath(name);
    if (FileLength(path) < 0) return true;
    std::size_t size = 0;
    int error = ReadWholeRecords(path, records, size);
    if (error != 0 && error != kErrRecordLength) throw tIoError(error, path);
    return error == 0;
}

}  // namespace

std::vector<tOrderExportRow> tOrderExport::RowsOf(const tOrderExportHeader& header) const {
    // FirstRow counts from zero: FirstRow 4 with RowCount 3 copies rows 4, 5 and 6.
    auto first = Rows.begin() + header.FirstRow;
    return {first, first + header.RowCount};
}

bool ReadOrderExport(tOrderExport& orders, const std::function<bool(const tOrderExportHeader&)>& taken) {
    bool whole = ReadRecords(kOrderHeaderFile, orders.Headers) && ReadRecords(kOrderRowFile, orders.Rows);
    for (std::size_t k = 0; whole && k < orders.Headers.size(); ++k) {
        const tOrderExportHeader& header = orders.Headers[k];
        if (header.RowCount == 0 || !taken(header)) continue;
        int64_t first = header.FirstRow;
        // The end is computed in 64 bits, so a large FirstRow cannot wrap. With 10 rows in the
        // file, first 8 and count 2 pass (10), count 3 fails (11).
        whole = first >= 0 && first + header.RowCount <= static_cast<int64_t>(orders.Rows.size());
        // The sales program's figures are summed and stored again: one the program cannot hold
        // makes the export unusable.
        for (int64_t n = first; whole && n < first + header.RowCount; ++n) {
            const tOrderExportRow& row = orders.Rows[static_cast<std::size_t>(n)];
            whole = FitsFigures(double(row.Quantity)) && FitsFigures(double(row.Amount));
        }
    }
    if (!whole) ShowWarning("Chybný export objednávek"_cp);
    return whole;
}

bool OrderCancelled(const tOrderExportHeader& header) {
    return std::string_view(header.PartnerName.Get()).starts_with("ZRUSENO \x01");
}

std::string OrderNumber(const tOrderExportHeader& header) {
    return (header.Number.Get() + header.NumberPart2.Get()).substr(0, 10);
}

void DeleteOrderExport() {
    DeleteFiles(DataPath(kOrderHeaderFile));
    DeleteFiles(DataPath(kOrderRowFile));
}
