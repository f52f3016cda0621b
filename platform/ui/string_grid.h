#pragma once
// A grid of text cells with fixed heading rows and columns: the body of every list window.
// Each grid row takes one screen row. When a KeyDown handler swallows a key (key = 0) the grid
// does no navigation of its own; the list windows scroll themselves.
#include "platform/ui/control.h"
#include "platform/ui/text_fit.h"

#include <string>
#include <vector>

class tStringGrid : public tControl {
public:
    tStringGrid(tControl* parent, std::string name);

    int RowCount = 5, ColCount = 5;
    int FixedRows = 1, FixedCols = 1;
    int DefaultRowHeight = 24, DefaultColWidth = 64;  // pixels
    int Row = 1, Col = 1;          // the current cell
    int TopRow = 1, LeftCol = 1;   // the first scrolling row and column shown
    bool RowSelect = false;        // the whole current row is highlighted
    bool ColSizing = true;         // the user may drag a heading's right edge
    bool WantTabs = false;         // Tab comes to the grid instead of moving the focus
    tColor FixedColor = clBtnFace;
    // A control that lies over the grid's right cells (a list's scroll bar): a column that
    // reaches under it is cut at its edge, as at the window's.
    const tControl* Overlay = nullptr;

    std::string& Cells(int col, int row);  // grows the storage as needed
    std::string CellText(int col, int row) const;  // "" outside the stored cells
    int ColWidth(int col) const;                   // pixels
    void SetColWidth(int col, int width);
    // What the column holds, for showing a cell too long for it (FitCellText); Guess until set.
    void SetColKind(int col, tCellKind kind);
    // The cell at a pixel position inside the grid; -1, -1 outside the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;
    int VisibleRowCount() const;  // scrolling rows that fit
    // Places a one-line box (a child of the grid's parent) over a shown cell to type into it: as
    // wide as the cell, and wider where the longest text the box takes and the caret after it
    // need more, so that every key typed is seen.
    void PlaceOverCell(tControl& box, int col, int row, int textLength) const;

    void CellToPixel(int cellX, int cellY, int& pixelX, int& pixelY) const override;
    bool Narrows() const override { return true; }

protected:
    bool AcceptsFocus() const override { return true; }
    bool WantsTab() const override { return WantTabs; }
    bool ScrollsWithWheel() const override { return true; }
    void Paint(tScreen& screen) override;
    void KeyDown(uint16_t& key, tShiftState shift) override;
    void MouseDown(tMouseButton button, tShiftState shift, int x, int y) override;
    void MouseMove(tShiftState shift, int x, int y) override;
    void MouseUp(tMouseButton button, tShiftState shift, int x, int y) override;

private:
    std::vector<std::vector<std::string>> Data;  // [row][col]
    std::vector<int> Widths;
    std::vector<tCellKind> Kinds;
    int SizingCol = -1, SizingStartX = 0, SizingStartWidth = 0;
    std::vector<int> ShownCols() const;
    int CellsOf(int col) const;
    int ShownEdge(const tScreen& screen) const;
    int RowOfScreenLine(int line) const;
    void ScrollToRow();
};
