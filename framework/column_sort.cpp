/*
 * Sorts the records of a list window by building a new index file, leaving the data file alone.
 * Both entry points refuse a locked file, note the current record, drop the present indexes and
 * hand a key function to SortRows. That runs WriteSortedIndex, which feeds one key per record to
 * the merge sort and writes the sorted positions out, and then reopens the window's files and
 * returns to the noted record.
 */
#include "framework/column_sort.h"

#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/text_format.h"

#include <cstddef>
#include <memory>
#include <span>

namespace {

#pragma pack(push, 1)
// Packed because the last eight bytes go into the index as they stand; normal alignment would move
// Position from offset 51 to 52 and change the record size.
struct tColumnSortRecord {     // one sort key, 59 bytes
    CStr<50> Key;              // the column's sortable text + the position as "#####"
    int32_t Position;          // natural position of the record
    int32_t PositionAgain;     // the same: with Position, one sort-index entry
};
#pragma pack(pop)
static_assert(sizeof(tColumnSortRecord) == 59);
static_assert(offsetof(tColumnSortRecord, Position) == 51);

constexpr std::size_t kIndexEntry = 8;

// Dates are converted so that comparing the keys as text puts them in order of time; other fields
// go through the Czech collation key.
std::string SortableText(const tFieldDescriptor& field) {
    switch (field.TypeCode) {
    case ftDateYmd: case ftDate: return SwapDate6(UnformatDate(field.Value));
    case ftDate8: return DmyToYmd(ParseDottedDate8(field.Value));
    default: return CzechSortKey(field.Value);
    }
}

// The field whose caption is the heading's text, 0 when none is.
int FieldOfHeading(TfSoub& window, int column) {
    // Grid row 0 holds the headings. If two fields share a caption, the first one is taken.
    std::string heading = TrimRightBlanks(window.sgRol.Cells(column, 0));
    for (int i = 1; i <= window.FieldDescriptors.Count(); ++i)
        if (TrimRightBlanks(window.FieldDescriptors.Field(i).Caption) == heading) return i;
    return 0;
}

// Feeds the keys of every record to the sort, writes the sorted entries to the new index and
// finds the row of the record that was current. 0 or the sort's status or error number.
int WriteSortedIndex(TfSoub& window, const std::function<std::string(int)>& keyOf,
                     const std::function<int32_t(int)>& secondOf, int current, const std::string& indexPath,
                     int& currentRow) {
    tReplacementFile index;
    if (int error = index.Create(indexPath)) return error;
    tSrtRecord sort;
    sort.SortLess = SortKeyLess;
    sort.SortInput = [&] {
        for (int n = 1; n <= window.RecordCount; ++n) {
            tColumnSortRecord record;
            // A field text of up to 45 characters leaves room for the five-digit position that
            // FieldKeys appends.
            record.Key.Set(keyOf(n).substr(0, 50));
            record.Position = n;
            record.PositionAgain = secondOf(n);
            sort.SortPut(&record);
        }
    };
    sort.SortOutput = [&] {
        tColumnSortRecord record;
        for (int row = 1; !sort.SortDone(); ++row) {
            sort.SortGet(&record);
            // Rows are counted in sorted order: if record 7 was current and comes out third,
            // currentRow becomes 3.
            if (record.Position == current) currentRow = row;
            const char* entry = reinterpret_cast<const char*>(&record) + offsetof(tColumnSortRecord, Position);
            // The callback has no way to return an error, so a failed write leaves the sort as an
            // exception and becomes an error number again below.
            if (int error = index.Append(entry, kIndexEntry)) throw tIoError(error, indexPath);
        }
    };
    try {
        if (int status = sort.RunSort(sizeof(tColumnSortRecord))) return status;
    } catch (const tIoError& error) {
        return error.Code;
    }
    return index.Commit();
}

// The key of a field column: only that field is unpacked, from its bytes of the record.
std::function<std::string(int)> FieldKeys(TfSoub& window, int field) {
    // Packed fields follow one another without gaps, so a field starts at the sum of the sizes
    // before it: after fields of 4 and 10 bytes, the third starts at 14.
    std::size_t offset = 0;
    for (int i = 1; i < field; ++i) offset += PackedFieldSize(window.FieldDescriptors.Field(i));
    // A separate one-field list keeps the unpacking away from the window's own field values. It is
    // shared because std::function may copy the lambda, and it must outlive this call.
    auto column = std::make_shared<tFieldList>();
    column->Allocate(1);
    column->Field(1) = window.FieldDescriptors.Field(field);
    std::span<const uint8_t> bytes(window.MainBuffer + offset, static_cast<std::size_t>(window.RecordLength) - offset);
    return [&window, column, bytes](int n) {
        window.ReadRecord(n);
        UnpackRecord(*column, bytes);
        // The appended position breaks ties, so records 3 and 12 with equal values come out in
        // that order.
        return SortableText(column->Field(1)) + FormatPic("#####", n);
    };
}

bool Refused(TfSoub& window) {
    if (LockHolder(window.DataFilePath).empty()) return false;
    Messages().ShowMessage("Se souborem se pracuje"_cp);
    return true;
}

bool SortRows(TfSoub& window, int current, const std::function<std::string(int)>& keyOf,
              const std::function<int32_t(int)>& secondOf) {
    std::string indexPath = window.SortIndexPath(1);
    int currentRow = 0, status = 0;
    {
        // The inner block ends the wait window's life before the redraw or a message follows.
        tWaitWindowShown wait("Moment, třídím"_cp);
        status = WriteSortedIndex(window, keyOf, secondOf, current, indexPath, currentRow);
    }
    if (status != 0) {
        window.Redraw();
        Messages().ShowMessage("Třídění se nepodařilo ("_cp + std::to_string(status) + ")");
        return false;
    }
    // Reached only with the new index in place; after a failure the state stays as the callers
    // cleared it.
    window.SortIndexState[0] = 1;
    window.OpenSortIndexes();
    window.ReopenDataFile();
    if (currentRow > 0) window.GoToRecord(currentRow, 0);
    window.Redraw();
    return true;
}

}  // namespace

void SortListByColumn(TfSoub& window, int column) {
    if (Refused(window)) return;
    // Must come before the indexes are closed: row 5 of a sorted list may be record 12, and the
    // row can be translated only while that order is in force.
    int current = window.RowToRecord(window.CurrentRecord);
    window.CloseSortIndexes();
    window.SortIndexState = {};
    // With fewer than two records, or a heading that matches no field, the earlier sorting is just
    // dropped.
    int field = window.RecordCount < 2 ? 0 : FieldOfHeading(window, column);
    if (field == 0) {
        window.Redraw();
        return;
    }
    SortRows(window, current, FieldKeys(window, field), [](int n) { return n; });
}

bool SortListByKey(TfSoub& window, const std::function<std::string(int)>& keyOf,
                   const std::function<int32_t(int)>& secondOf) {
    if (Refused(window)) return false;
    int current = window.RowToRecord(window.CurrentRecord);
    window.CloseSortIndexes();
    window.SortIndexState = {};
    // Nothing to order counts as success, though no index is written.
    if (window.RecordCount < 2) {
        window.Redraw();
        return true;
    }
    return SortRows(window, current, keyOf, secondOf);
}
