/*
 * Keeps the rows of one header as packed records of a work file while the user edits them. A
 * derived window writes the file and opens the list; each edit or deletion overwrites a record in
 * place and recounts the used rows for the register. On closing, the rows are sorted within the
 * file, and the used ones are converted and written to a second work file. MainBuffer is the
 * shared staging place for the packed record: editing, deleting and the look-up helpers all go
 * through it. Derived classes decide the key, what counts as used and the stored layout.
 */
#include "production/pair_rows.h"

#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "platform/io_error.h"
#include "production/pair_editing.h"
#include "runtime/folders.h"
#include "runtime/text_format.h"
#include "stock/item_card.h"

#include <fcntl.h>

namespace {

// How far the search line moves down, out of the way of the count: three rows of the list.
constexpr int kPairRowsSearchLineRows = 3;

}  // namespace

void WriteWorkFile(const std::string& name, const std::string& bytes) {
    std::string path = DataPath(name);
    tHostFile file;
    if (int error = file.Open(path, O_RDWR | O_CREAT | O_TRUNC)) throw tIoError(error, path);
    // No rows still leave an empty file, since the open has already cut off the former content.
    if (!bytes.empty())
        if (int error = file.WriteAt(bytes.data(), bytes.size(), 0)) throw tIoError(error, path);
}

std::string ReadWorkFile(const std::string& name) {
    std::string path = DataPath(name);
    tHostFile file;
    if (file.Open(path, O_RDONLY) != 0) return {};
    std::string bytes(static_cast<std::size_t>(std::max<int64_t>(file.Size(), 0)), '\0');
    std::size_t got = 0;
    if (int error = file.ReadAt(bytes.data(), bytes.size(), 0, got)) throw tIoError(error, path);
    bytes.resize(got);
    return bytes;
}

TfPairRows::TfPairRows(std::string name, int keyCapacity) : TfTextRows(std::move(name)), KeyCapacity(keyCapacity) {
    Label1.Visible = false;
}

// Register must be set before this call, as it names the work file. Three rows given are followed
// by blank ones up to kPairEditRows, so later edits overwrite records and need not append any.
void TfPairRows::CreateEditorFile(const std::vector<std::string>& rows, const std::string& blank) {
    BlankRow = blank;
    std::string bytes;
    for (const std::string& row : rows) bytes += row;
    for (int n = static_cast<int>(rows.size()); n < kPairEditRows; ++n) bytes += blank;
    WriteWorkFile(Register->Texts.EditorWork, bytes);
}

void TfPairRows::ShowHeading(const std::string& heading) { ShowTextColumn(heading, kPairRowsSearchLineRows); }

void TfPairRows::StartRows() {
    Label1.Visible = true;
    CountRows();
    GoToRecord(1, 1);
}

std::string TfPairRows::RowAt(int n) {
    std::string row(static_cast<std::size_t>(RecordLength), '\0');
    if (!ReadAtPosition(*this, n, row.data())) return BlankRow;
    return row;
}

// Whatever record MainBuffer held is lost here.
void TfPairRows::PutRow(int n, const std::string& row) {
    std::copy(row.begin(), row.end(), MainBuffer);
    WriteRecord(n);
}

// The row being edited is passed as except, so that it does not count as its own duplicate. If
// rows 2 and 5 match, except 2 gives 5; except 0 leaves no row out, as they count from 1.
int TfPairRows::RowWhere(const std::function<bool(const std::string& row)>& match, int except) {
    for (int n = 1; n <= RecordCount; ++n)
        if (n != except && match(RowAt(n))) return n;
    return 0;
}

int TfPairRows::UsedRows() {
    int used = 0;
    for (int n = 1; n <= RecordCount; ++n) used += Used(RowAt(n)) ? 1 : 0;
    return used;
}

void TfPairRows::CountRows() { Register->ShowRowCount(UsedRows()); }

// Not a mere look: the boxes, if there are any, go into the field values and these into
// MainBuffer. With no editor open the field values are packed as they stand.
std::string TfPairRows::EditedBytes() {
    if (!EditorControls.empty()) EditorToValues();
    PackRecord();
    return std::string(reinterpret_cast<const char*>(MainBuffer), static_cast<std::size_t>(RecordLength));
}

// The row shown becomes the record being edited: the figures a look-up put into it (a price of
// four places shown with two) are what the row's computed fields take and what its save keeps.
void TfPairRows::ShowBytes(const std::string& row) {
    std::copy(row.begin(), row.end(), MainBuffer);
    UnpackRecord();
    if (!EditorControls.empty()) ValuesToEditor();
}

void TfPairRows::RefuseKey(const std::string& message, int first, int second) {
    ShowWarning(message);
    FieldWrong[static_cast<std::size_t>(first)] = 1;
    FieldWrong[static_cast<std::size_t>(second)] = 0;
    EditorFieldIndex = first;
}

void TfPairRows::EditRecord() {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    // Kept apart from CurrentRecord, so the write below goes to the row that was read, wherever
    // the list stands by then.
    int row = CurrentRecord;
    ReadRecord(row);
    UnpackRecord();
    SaveOriginalValues();
    PresetWrongFields();
    ShowRecordEditor();
    CloseItemCard();  // a card the row's item showed goes with the editor, however it was left
    if (EditorCancelledFlag) return;
    PackRecord();
    WriteRecord(row);
    // The count reads the rows back from the file, so it must follow the write.
    CountRows();
    // Saving row 7 moves on to row 8; saving the last one returns to row 1.
    GoToRecord(row >= kPairEditRows ? 1 : row + 1, 3);
}

void TfPairRows::DeleteRecord(int) {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    // The row is blanked where it lies, so the rows below keep their numbers; the gap disappears
    // when only used rows are written out.
    PutRow(CurrentRecord, BlankRow);
    CountRows();
    Redraw();
}

void TfPairRows::AfterRowsDrawn() {
    // The label takes the search line's place before that line is moved. With a Top of 300 and
    // rows 16 high, the label stands at 300 and the search line goes to 348.
    Label1.SetBounds(8, lhled.Top, Width - 16, RowHeight);
    Label1.Caption = CountLabel();
    lhled.Top += kPairRowsSearchLineRows * RowHeight;
    eHled.Top = lhled.Top - 2;
    lKolik.Top = lhled.Top;
}

void TfPairRows::CloseList() {
    ClosePicker();
    if (DataFile.IsOpen()) {
        // Sorting comes first because WriteUsedRows takes the rows in the order they have in the
        // file.
        SortRows();
        CountRows();
        WriteUsedRows();
    }
    Label1.Visible = false;
    TfSoub::CloseList();
}

// The key follows each row as a counted string, so the sort compares it in place. Rows of equal
// keys come out in the reverse of their order, as the merge sort gives them.
void TfPairRows::SortRows() {
    std::vector<std::string> rows;
    for (int n = 1; n <= RecordCount; ++n) rows.push_back(RowAt(n));
    // One length byte stands between row and key: a row of 60 bytes and a capacity of 14 make 75,
    // with the length at offset 60 and the key from 61.
    std::size_t recordSize = static_cast<std::size_t>(RecordLength + 1 + KeyCapacity);
    tSrtRecord sort;
    sort.SortInput = [&] {
        for (const std::string& row : rows) {
            // Cut to the capacity, so that the length byte never promises more key than the record
            // has room for.
            std::string key = SortKey(row).substr(0, static_cast<std::size_t>(KeyCapacity));
            std::string record = row + static_cast<char>(key.size()) + key;
            record.resize(recordSize, '\0');
            sort.SortPut(record.data());
        }
    };
    sort.SortLess = tCountedKeyLess{RecordLength, KeyCapacity};
    // The result is gathered in memory and written only after the whole sort has succeeded; a
    // failed sort leaves the work file as it was.
    std::string sorted;
    sort.SortOutput = [&] {
        std::string record(recordSize, '\0');
        while (!sort.SortDone()) {
            sort.SortGet(record.data());
            sorted += record.substr(0, static_cast<std::size_t>(RecordLength));
        }
    };
    if (int status = sort.RunSort(static_cast<int32_t>(recordSize))) throw tIoError(status, DataFilePath);
    for (int n = static_cast<int>(sorted.size()) / RecordLength; n < kPairEditRows; ++n) sorted += BlankRow;
    if (int error = DataFile.WriteAt(sorted.data(), sorted.size(), 0)) throw tIoError(error, DataFilePath);
}

void TfPairRows::WriteUsedRows() {
    std::string bytes;
    for (int n = 1; n <= RecordCount; ++n) {
        std::string row = RowAt(n);
        if (Used(row)) bytes += StoredRow(row);
    }
    // Written even when no row is used, so the rows of an earlier edit do not remain there.
    WriteWorkFile(Register->Texts.RowsWork, bytes);
}
