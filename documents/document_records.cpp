/*
 * Provides the records of documents and the reading of their files: blank headers and edit rows,
 * the range of rows a header owns, and whole-file or last-record reads. A header points to its
 * rows by FirstRow and RowCount, and HeaderRowRange turns that into record numbers that fit the
 * rows file. Failures are reported in two ways: the header readers throw tIoError, while the row
 * range and the warehouse state show a warning and let the caller go on.
 */
#include "documents/document_records.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

std::string HeaderWorkFile(const std::string& user) { return "skh" + user + ".dta"; }
std::string RowsWorkFile(const std::string& user) { return "skr" + user + ".dta"; }

// Text fields are filled with blanks to their full width, so comparing one with a string of blanks
// tells whether it was set.
tDocHeader NewDocHeader() {
    tDocHeader header;
    header.Warehouse.Set("     ");
    header.CostCentre.Set("     ");
    header.MovementKind.Set("   ");
    header.DocNo.Set("      ");
    header.DocDate.Set("      ");
    header.Text.Set(std::string(20, ' '));
    header.Job.Set(std::string(10, ' '));
    header.OutsideDocNo.Set(std::string(10, ' '));
    header.Amount = 0.0;
    header.PriceDeviation = 0.0;
    header.DebitAccount.Set("      ");
    header.CreditAccount.Set("      ");
    header.DeviationAccount.Set("      ");
    header.Indicator.Set("   ");
    header.FirstRow = 0;
    header.RowCount = 0;
    header.Seq = 0;
    return header;
}

tEditRow EmptyEditRow() {
    tEditRow row;
    row.ItemNo.Set(kNoItem);
    row.Quantity = 0.0;
    row.Price = 0.0;
    row.Unit.Set("    ");
    row.Amount = 0.0;
    row.Name.Set(std::string(20, ' '));
    row.PriceDeviation = 0.0;
    row.Counter.Set(" ");
    return row;
}

bool IsFreeRow(const tEditRow& row) { return row.ItemNo.Get() == kNoItem; }

bool IsZeroRow(const tEditRow& row) {
    // An item was entered but both quantity and amount are zero; a free row has no item and does
    // not count.
    return !IsFreeRow(row) && !IsNonZero(row.Quantity) && !IsNonZero(row.Amount);
}

// A blank for an empty kind lets callers compare the class without testing for empty text first.
char KindClass(const std::string& movementKind) { return movementKind.empty() ? ' ' : movementKind[0]; }

tRowRange HeaderRowRange(const tDocHeader& header, int32_t rowsInFile) {
    tRowRange range;
    // FirstRow counts from zero and records from one. FirstRow 10 with 3 rows means records 11 to
    // 13; a file of 12 gives 11 to 12, marked as clipped. No rows gives Last below First, an empty
    // loop for the caller. The sums are 64-bit so that a damaged FirstRow cannot overflow them.
    int64_t first = static_cast<int64_t>(header.FirstRow) + 1;
    int64_t last = static_cast<int64_t>(header.FirstRow) + header.RowCount;
    range.First = static_cast<int32_t>(std::max<int64_t>(first, 1));
    range.Last = static_cast<int32_t>(std::min<int64_t>(last, rowsInFile));
    range.Clipped = first < 1 || last > rowsInFile;
    return range;
}

std::string RowsOutsideText(const tHeaderAt& at) {
    return "Soubor "_cp + at.File + ", věta "_cp + std::to_string(at.Record) + ": řádky mimo soubor řádků"_cp;
}

void ShowRowsOutside(const tHeaderAt& at) { Messages().ShowWarning(RowsOutsideText(at)); }

// The warning does not stop the caller: the part of the range inside the file is still returned.
tRowRange HeaderRows(const tDocHeader& header, int32_t rowsInFile, const tHeaderAt& at) {
    tRowRange range = HeaderRowRange(header, rowsInFile);
    if (range.Clipped) ShowRowsOutside(at);
    return range;
}

int32_t RecordsIn(const std::string& file, int32_t recordSize) {
    int64_t length = FileLength(DataPath(file));
    // A length of zero or below counts as no records, and an incomplete record at the end is left
    // out by the division.
    return length <= 0 ? 0 : static_cast<int32_t>(length / recordSize);
}

std::string RowsFileOf(const std::string& headerFile) {
    std::string rows = headerFile;
    // Only the fifth character changes, and names of up to four are returned as they are. Work
    // files differ in their third letter, so they are paired by HeaderWorkFile and RowsWorkFile
    // instead.
    if (rows.size() > 4) rows[4] = 'r';
    return rows;
}

bool WholeDocumentFiles(const std::string& headerFile) {
    return WholeRecordFile(DataPath(headerFile), sizeof(tDocHeader)) &&
           WholeRecordFile(DataPath(RowsFileOf(headerFile)), sizeof(tDocRow));
}

std::vector<tDocHeader> ReadDocHeaders(const std::string& headerFile) {
    tHostFile file;
    int error = file.Open(DataPath(headerFile), O_RDONLY);
    // A missing file counts as no documents; any other error is thrown.
    if (error == kErrFileMissing) return {};
    if (error != 0) throw tIoError(error, headerFile);
    RequireWholeRecords(file, sizeof(tDocHeader), headerFile);
    // Read straight into the records: the file may hold a period of a hundred thousand headers.
    std::vector<tDocHeader> headers(static_cast<std::size_t>(std::max<int64_t>(file.Size(), 0)) / sizeof(tDocHeader));
    char* into = reinterpret_cast<char*>(headers.data());
    std::size_t wanted = headers.size() * sizeof(tDocHeader), done = 0;
    // A read may return fewer bytes than asked for, so it is repeated from where it stopped until
    // all are in or nothing more comes.
    while (done < wanted) {
        std::size_t got = 0;
        if ((error = file.ReadAt(into + done, wanted - done, static_cast<int64_t>(done), got)) != 0)
            throw tIoError(error, headerFile);
        if (got == 0) break;
        done += got;
    }
    // Drops the records that were not read in full if the file ended early.
    headers.resize(done / sizeof(tDocHeader));
    return headers;
}

uint16_t NextHeaderSequence(const std::string& headerFile) {
    int32_t count = RecordsIn(headerFile, sizeof(tDocHeader));
    if (count == 0) return 1;
    std::string path = DataPath(headerFile);
    tHostFile file;
    if (int error = file.Open(path, O_RDONLY)) throw tIoError(error, path);
    tDocHeader last;
    std::size_t got = 0;
    // Reads only the last record: with 3 headers it starts at twice the record size. The next
    // number thus follows the last header in the file, not the highest one.
    if (int error = file.ReadAt(&last, sizeof last, static_cast<int64_t>(count - 1) * sizeof last, got))
        throw tIoError(error, path);
    // A short read is an error, as the sequence could otherwise come from a record only partly
    // filled.
    if (got != sizeof last) throw tIoError(kErrReadPastEnd, path);
    return NextSequence(last.Seq);
}

// On false a warning has been shown and state is untouched.
bool ReadWarehouseState(tWarehouseState& state) {
    std::string path = DataPath(kWarehouseStateFile);
    std::string bytes;
    int error = ReadWholeFile(path, bytes);
    if (error == kErrFileMissing) {
        Messages().ShowWarning("Chybí soubor stavu skladu "_cp + kWarehouseStateFile);
        return false;
    }
    if (error != 0) {
        Messages().ShowWarning("Chyba "_cp + std::to_string(error) + " při čtení "_cp + kWarehouseStateFile);
        return false;
    }
    // Only a file that is too short is refused; bytes beyond the structure are ignored.
    if (bytes.size() < sizeof state) {
        Messages().ShowWarning("Soubor stavu skladu "_cp + kWarehouseStateFile + " je poškozený ("_cp +
                               std::to_string(bytes.size()) + " bajtů místo "_cp + std::to_string(sizeof state) + ")");
        return false;
    }
    std::memcpy(&state, bytes.data(), sizeof state);
    return true;
}
