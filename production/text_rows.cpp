/*
 * Builds a list row as one line of text, the row number and then the field values, and sizes the
 * single column's heading to match.
 */
#include "production/text_rows.h"

#include "runtime/text_format.h"

std::string TfTextRows::RowText(int n) {
    TfSoub::RowText(n);
    std::string line = IntToStrW(n, 3) + ". ";
    for (int i = 1; i <= FieldCount; ++i) line += ColumnText[static_cast<std::size_t>(i - 1)] + "  ";
    ColumnText[0] = line;
    return line;
}

void TfTextRows::ShowTextColumn(const std::string& heading, int reservedRows) {
    std::size_t width = 5;  // "nnn. "
    for (int i = 1; i <= FieldDescriptors.Count(); ++i) width += FieldDescriptors.Field(i).Width + 2u;
    PresetHeads = true;
    ColumnCount = 1;
    // A heading longer than the row stays whole and gets no blanks.
    ColumnHeads = {heading + std::string(width > heading.size() ? width - heading.size() : 0, ' ')};
    ReservedRows = reservedRows;
}
