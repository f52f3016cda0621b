/*
 * Collects cells, column widths and bold rows in memory and turns them into an .xlsx file only in
 * Save, which changes none of them and can so be called again. Save shifts the one-based rows and
 * columns to the library's zero-based ones and converts texts to UTF-8.
 */
#include "platform/workbook.h"

#include "platform/codepage.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

void tWorkbook::Text(int row, int column, const std::string& text) {
    Cells.push_back({row, column, false, text, 0, 0});
}

void tWorkbook::Number(int row, int column, double value, int decimals) {
    Cells.push_back({row, column, true, {}, value, decimals});
}

void tWorkbook::ColumnWidth(int firstColumn, int lastColumn, double width) {
    Widths.push_back({firstColumn, lastColumn, width});
}

void tWorkbook::BoldRow(int row) { BoldRows.push_back(row); }

std::string tWorkbook::Save(const std::string& hostPath) const {
    std::string temporary = hostPath + ".tmp";
    lxw_workbook* book = workbook_new(temporary.c_str());
    if (!book) return "nelze vytvořit "_cp + Utf8ToCp1250(temporary);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* twoDecimals = workbook_add_format(book);
    format_set_num_format(twoDecimals, "0.00");
    lxw_format* threeDecimals = workbook_add_format(book);
    format_set_num_format(threeDecimals, "0.000");
    for (const tWidth& w : Widths)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(w.First - 1), static_cast<lxw_col_t>(w.Last - 1), w.Width,
                             nullptr);
    for (int row : BoldRows) worksheet_set_row(sheet, static_cast<lxw_row_t>(row - 1), LXW_DEF_ROW_HEIGHT, bold);
    for (const tCell& cell : Cells) {
        auto row = static_cast<lxw_row_t>(cell.Row - 1);
        auto column = static_cast<lxw_col_t>(cell.Column - 1);
        bool isBold = std::find(BoldRows.begin(), BoldRows.end(), cell.Row) != BoldRows.end();
        // Only 3 selects three decimals; another value, such as 0 or 4, falls to two.
        lxw_format* decimals = cell.Decimals == 3 ? threeDecimals : twoDecimals;
        if (cell.IsNumber) worksheet_write_number(sheet, row, column, cell.Value, isBold ? bold : decimals);
        else worksheet_write_string(sheet, row, column, Cp1250ToUtf8(cell.Text).c_str(), isBold ? bold : nullptr);
    }
    // The library writes the file here and frees the book with its sheet and formats, also on
    // failure, so nothing is left to free on the returns below.
    lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::remove(temporary.c_str());
        return Utf8ToCp1250(lxw_strerror(error));
    }
    // The temporary lies in the same folder, so the rename replaces an existing file in one step
    // instead of copying between file systems.
    if (std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return "nelze přepsat "_cp + Utf8ToCp1250(hostPath);
    }
    return {};
}
