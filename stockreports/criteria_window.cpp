/*
 * Edits a file of criteria rows through one shared record buffer and hands the rows to the derived
 * class's selection. Every reset or compaction goes through that buffer, so its former content is
 * lost. Evaluate is reached from F5 for compacting alone, and from closing the window for the
 * selection itself.
 */
#include "stockreports/criteria_window.h"

#include "framework/help_calls.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <cstring>

// The columns are kept by reference and the record by pointer, so both must outlive the window.
tCriteriaWindow::tCriteriaWindow(std::string name, const std::vector<tCriterionColumn>& columns, void* record,
                                 std::size_t recordSize)
    : TfSoub(std::move(name)), Columns(columns), Record(record), RecordSize(recordSize) {}

bool tCriteriaWindow::MakeCriteriaFile(const std::string& fileName) {
    // A file with any content is taken as it is; its number of rows is not checked.
    if (FileLength(DataPath(fileName)) >= 1) return true;
    std::vector<std::string> rows(kCriteriaRows, std::string(RecordSize, ' '));
    SetDefaultCriteria(Columns, rows);
    tRecFile f;
    OpenRecFile(f, fileName, "O", static_cast<int32_t>(RecordSize));
    if (!f.IsOpen()) return false;
    for (const std::string& row : rows) WriteRec(f, row.data());
    CloseRecFile(f);
    return true;
}

void tCriteriaWindow::WriteDefaultRows(int from, int to) {
    std::vector<std::string> rows(1, std::string(RecordSize, ' '));
    SetDefaultCriteria(Columns, rows);
    std::memcpy(Record, rows[0].data(), RecordSize);
    for (int n = from; n <= to; ++n) WriteRecord(n);
}

// All rows are read before the first is written, because values move between rows. The buffer is
// left holding the last row.
std::vector<std::string> tCriteriaWindow::CompactRows() {
    std::vector<std::string> rows;
    for (int n = 1; n <= RecordCount; ++n) {
        ReadRecord(n);
        rows.emplace_back(static_cast<const char*>(Record), RecordSize);
    }
    CompactCriteria(Columns, rows);
    for (int n = 1; n <= RecordCount; ++n) {
        std::memcpy(Record, rows[static_cast<std::size_t>(n - 1)].data(), RecordSize);
        WriteRecord(n);
    }
    return rows;
}

std::string tCriteriaWindow::RowText(int n) {
    // Called for filling ColumnText; its own result is not used. The joined columns then take the
    // place of the first.
    TfSoub::RowText(n);
    std::string text;
    for (std::size_t i = 0; i < Columns.size(); ++i) text += ColumnText[i] + "  ";
    ColumnText[0] = text;
    return text;
}

void tCriteriaWindow::FieldExit(int field, std::string& text) {
    // Upper-cased first, so that the base class already works with the changed text.
    text = UpperCz(text);
    TfSoub::FieldExit(field, text);
}

void tCriteriaWindow::KeyF5(int) {
    Evaluate(true);
    Redraw();
}

void tCriteriaWindow::KeyF7(int current) {
    if (current < 1 || current > RecordCount) return;
    WriteDefaultRows(current, current);
    Redraw();
}

// Ignores the row in hand and resets all rows instead of removing one.
void tCriteriaWindow::DeleteRecord(int) {
    WriteDefaultRows(1, RecordCount);
    Redraw();
}

void tCriteriaWindow::ShowFormHelp(int) { ShowHelpTopic("\\2\\serv", "Výběrová"_cp); }

std::string tCriteriaWindow::FoldedCaption(int field) {
    std::size_t at = static_cast<std::size_t>(field - 1);
    // Fields count from 1; field 0 wraps to a huge index and gets an empty caption like any field
    // beyond the headings.
    return at < Headings.size() ? Headings[at] + " " : std::string();
}

void tCriteriaWindow::CloseList() {
    if (Prepared) {
        // Cleared before the selection runs, so that closing again cannot start it twice.
        Prepared = false;
        Evaluate(false);
    }
    TfSoub::CloseList();
}
