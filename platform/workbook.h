#pragma once
// A spreadsheet workbook of one sheet, written as an .xlsx file: the Linux stand-in for a
// workbook filled cell by cell through the spreadsheet program. Texts are code page 1250 and
// go into the file as UTF-8; numbers are numeric cells shown with two decimals (or three), so
// that a spreadsheet in any locale reads them as numbers. Rows and columns count from 1.
#include <string>
#include <vector>

class tWorkbook {
public:
    void Text(int row, int column, const std::string& text);
    // decimals: 2 or 3, how many the cell shows; the value is kept as given.
    void Number(int row, int column, double value, int decimals = 2);
    void ColumnWidth(int firstColumn, int lastColumn, double width);
    void BoldRow(int row);

    // Writes the file (a host path) whole: beside it first, then in its place, so that a file
    // of the same name stays as it was when the writing fails. Empty when written, else why not.
    std::string Save(const std::string& hostPath) const;

private:
    struct tCell {
        int Row, Column;
        bool IsNumber;
        std::string Text;
        double Value;
        int Decimals;
    };
    struct tWidth {
        int First, Last;
        double Width;
    };
    std::vector<tCell> Cells;
    std::vector<tWidth> Widths;
    std::vector<int> BoldRows;
};
