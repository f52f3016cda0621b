/*
 * Stores texts by row and column, draws the part that is scrolled into view, and moves the current
 * cell by keys and mouse. Widths are set in pixels but drawn in whole character cells: CellsOf
 * converts them, while MouseToCell and CellToPixel work with the pixel layout. ShownCols and
 * RowOfScreenLine decide which columns and rows are on the screen, and painting and mouse handling
 * both rely on them. Key moves may push Row out of range, and ScrollToRow then brings it back and
 * adjusts TopRow.
 */
#include "platform/ui/string_grid.h"

#include "platform/ui/text_fit.h"

#include <algorithm>

tStringGrid::tStringGrid(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 320;
    Height = 120;
    Color = clWhite;
}

// Negative indexes are taken as 0, and growing the storage does not change RowCount or ColCount.
// Don't keep the reference: a later call that widens the same row may move its strings.
std::string& tStringGrid::Cells(int col, int row) {
    size_t r = static_cast<size_t>(std::max(0, row)), c = static_cast<size_t>(std::max(0, col));
    if (Data.size() <= r) Data.resize(r + 1);
    if (Data[r].size() <= c) Data[r].resize(c + 1);
    return Data[r][c];
}

std::string tStringGrid::CellText(int col, int row) const {
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= Data.size()) return {};
    const auto& line = Data[static_cast<size_t>(row)];
    return static_cast<size_t>(col) < line.size() ? line[static_cast<size_t>(col)] : std::string();
}

int tStringGrid::ColWidth(int col) const {
    if (col >= 0 && static_cast<size_t>(col) < Widths.size() && Widths[static_cast<size_t>(col)] >= 0)
        return Widths[static_cast<size_t>(col)];
    return DefaultColWidth;
}

void tStringGrid::SetColWidth(int col, int width) {
    if (col < 0) return;
    // -1 marks a column whose width was not set, so ColWidth falls back to the default; 0 is a
    // real width.
    if (Widths.size() <= static_cast<size_t>(col)) Widths.resize(static_cast<size_t>(col) + 1, -1);
    Widths[static_cast<size_t>(col)] = std::max(0, width);
}

void tStringGrid::SetColKind(int col, tCellKind kind) {
    if (col < 0) return;
    if (Kinds.size() <= static_cast<size_t>(col)) Kinds.resize(static_cast<size_t>(col) + 1, tCellKind::Guess);
    Kinds[static_cast<size_t>(col)] = kind;
}

int tStringGrid::CellsOf(int col) const {
    int cw = std::max(1, gCharWidth);
    // Rounds to the nearest cell: with gCharWidth 8, 67 pixels give 8 cells and 68 give 9. Even a
    // column of width 0 takes one cell.
    return std::max(1, (ColWidth(col) + cw / 2) / cw);
}

std::vector<int> tStringGrid::ShownCols() const {
    std::vector<int> cols;
    int room = CellRect().W;
    // The last column taken may reach past the grid, as the loop stops only once the room is used
    // up.
    for (int c = 0; c < ColCount && room > 0; ++c) {
        if (c >= FixedCols && c < LeftCol) continue;
        cols.push_back(c);
        room -= CellsOf(c);
    }
    return cols;
}

int tStringGrid::RowOfScreenLine(int line) const {
    int row = line < FixedRows ? line : TopRow + line - FixedRows;
    return row < RowCount ? row : -1;
}

int tStringGrid::VisibleRowCount() const { return std::max(1, CellRect().H - FixedRows); }

void tStringGrid::ScrollToRow() {
    // The lower bound gives way when there are only headings: with RowCount 1 and FixedRows 1, Row
    // becomes 0 and nothing scrolls.
    Row = std::clamp(Row, std::min(FixedRows, RowCount - 1), std::max(0, RowCount - 1));
    if (Row < FixedRows) return;
    if (Row < TopRow) TopRow = Row;
    // With 10 visible rows and TopRow 1, moving to row 11 sets TopRow to 2, so rows 2 to 11 show.
    if (Row >= TopRow + VisibleRowCount()) TopRow = Row - VisibleRowCount() + 1;
    TopRow = std::max(FixedRows, TopRow);
}

// The first screen column past the cells that show: the grid's edge, the window's, or the edge
// of a control lying over the grid.
int tStringGrid::ShownEdge(const tScreen& screen) const {
    tRect r = CellRect(), clip = screen.GetClip();
    int edge = std::min(r.X + r.W, clip.X + clip.W);
    if (Overlay && Overlay->Visible) {
        tRect over = Overlay->CellRect();
        bool onRows = over.Y < r.Y + r.H && r.Y < over.Y + over.H;
        // An overlay that starts at or left of the grid's own left edge does not cut the columns.
        if (onRows && over.X > r.X) edge = std::min(edge, over.X);
    }
    return edge;
}

void tStringGrid::Paint(tScreen& screen) {
    tRect r = CellRect();
    screen.Fill(r, Font.Color, Color);
    int edge = ShownEdge(screen);
    std::vector<int> cols = ShownCols();
    uint8_t bold = (Font.Style & fsBold) ? caBold : 0;
    for (int line = 0; line < r.H; ++line) {
        int row = RowOfScreenLine(line);
        if (row < 0) break;
        int x = r.X;
        for (int col : cols) {
            int w = CellsOf(col);
            bool fixed = row < FixedRows || col < FixedCols;
            bool current = !fixed && row == Row && (RowSelect || col == Col);
            tColor fg = fixed ? clBlack : current ? clWhite : Font.Color;
            tColor bg = fixed ? FixedColor : current ? clNavy : Color;
            // Fills the full width, the blank last cell included, so the highlight of a selected
            // row runs on without gaps.
            screen.Fill({x, r.Y + line, w, 1}, fg, bg);
            // The last cell of a column stays blank: the line between two columns. A column the
            // edge cuts shows only what fits before the edge: a number there shows whole, sign
            // included, or as "#".
            int room = std::min(w > 1 ? w - 1 : w, edge - x);
            // A heading is a text, whatever its column holds.
            tCellKind kind = row < FixedRows                          ? tCellKind::Text
                             : static_cast<size_t>(col) < Kinds.size() ? Kinds[static_cast<size_t>(col)]
                                                                       : tCellKind::Guess;
            screen.Text(x, r.Y + line, FitCellText(CellText(col, row), room, kind), fg, bg, bold, room);
            x += w;
        }
    }
}

void tStringGrid::KeyDown(uint16_t& key, tShiftState shift) {
    (void)shift;
    int page = VisibleRowCount();
    switch (key) {
    case vkUp: Row -= 1; break;
    case vkDown: Row += 1; break;
    case vkPageUp: Row -= page; break;
    case vkPageDown: Row += page; break;
    case vkHome: Row = FixedRows; break;
    case vkEnd: Row = RowCount - 1; break;
    case vkLeft: Col = std::max(FixedCols, Col - 1); break;
    case vkRight: Col = std::min(ColCount - 1, Col + 1); break;
    // Other keys leave here with the key unchanged and without scrolling.
    default: return;
    }
    ScrollToRow();
    if (Col < LeftCol) LeftCol = std::max(FixedCols, Col);
}

void tStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = row = -1;
    int line = y / (DefaultRowHeight + 1);
    if (y < 0 || line >= CellRect().H) return;
    int r = RowOfScreenLine(line);
    if (r < 0) return;
    int start = 0;
    for (int c : ShownCols()) {
        // Each column takes its width plus one pixel here, just as each row takes DefaultRowHeight
        // plus one; CellToPixel must use the same steps for the two to agree.
        int end = start + ColWidth(c) + 1;
        if (x >= start && x < end) {
            col = c;
            row = r;
            return;
        }
        start = end;
    }
}

void tStringGrid::PlaceOverCell(tControl& box, int col, int row, int textLength) const {
    int cw = std::max(1, gCharWidth), ch = std::max(1, gRowHeight);
    // Counted from the widths, not from the last layout: the box may open before the grid is
    // drawn on a new screen.
    int cellsBefore = 0;
    for (int c = 0; c < col; ++c)
        if (c < FixedCols || c >= LeftCol) cellsBefore += CellsOf(c);
    int line = (Top + ch / 2) / ch + (row < FixedRows ? row : FixedRows + row - TopRow);
    int cells = std::max(CellsOf(col), textLength + 1);
    // A one-line control stands on the text row of its vertical centre.
    box.SetBounds((Left / cw + cellsBefore) * cw, line * ch + 1, cells * cw, ch - 2);
}

void tStringGrid::CellToPixel(int cellX, int cellY, int& pixelX, int& pixelY) const {
    tRect r = CellRect();
    pixelY = (cellY - r.Y) * (DefaultRowHeight + 1) + DefaultRowHeight / 2;
    int offset = cellX - r.X, cellStart = 0, pixelStart = 0;
    pixelX = 0;
    for (int c : ShownCols()) {
        int w = CellsOf(c);
        if (offset < cellStart + w) {
            int inside = (offset - cellStart) * gCharWidth + gCharWidth / 2;
            // Keeps the point inside a column narrower than its cells: at width 3 and gCharWidth
            // 8, the middle of the cell would be 4, already in the next column, so 2 is used.
            pixelX = pixelStart + std::min(inside, std::max(0, ColWidth(c) - 1));
            return;
        }
        cellStart += w;
        pixelStart += ColWidth(c) + 1;
    }
    // Right of the last column the position runs on past its end, so MouseToCell finds no cell
    // there.
    pixelX = pixelStart + (offset - cellStart) * gCharWidth;
}

void tStringGrid::MouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    if (button == tMouseButton::Left && col >= 0) {
        int start = 0;
        for (int c : ShownCols()) {
            if (c == col) break;
            start += ColWidth(c) + 1;
        }
        // The blank last cell of a heading is the handle for sizing: a column of 64 pixels with
        // gCharWidth 8 is gripped from pixel 56 on.
        bool lastCell = (x - start) / std::max(1, gCharWidth) >= CellsOf(col) - 1;
        if (row < FixedRows && ColSizing && lastCell) {
            SizingCol = col;
            SizingStartX = x;
            SizingStartWidth = ColWidth(col);
        } else if (row >= FixedRows && col >= FixedCols) {
            Row = row;
            Col = col;
        }
    }
    tControl::MouseDown(button, shift, x, y);
}

void tStringGrid::MouseMove(tShiftState shift, int x, int y) {
    (void)shift;
    if (SizingCol >= 0) {
        // Counted from where the press began, so moves don't add up: a column of 64 pressed at 60
        // is 84 wide with the pointer at 80. It stays at least one character wide.
        SetColWidth(SizingCol, std::max(gCharWidth, SizingStartWidth + x - SizingStartX));
        return;
    }
    if (!PressedHere) return;
    // A drag with the left button selects the row under the pointer, the edge rows beyond.
    int line = std::clamp(y < 0 ? -1 : y / (DefaultRowHeight + 1), FixedRows, std::max(FixedRows, CellRect().H - 1));
    int row = RowOfScreenLine(line);
    // Below the last row the drag selects the last one; the next test keeps a grid of headings
    // alone from selecting a heading.
    if (row < 0) row = RowCount - 1;
    if (row >= FixedRows && row != Row) {
        Row = row;
        ScrollToRow();
    }
}

void tStringGrid::MouseUp(tMouseButton button, tShiftState shift, int x, int y) {
    if (SizingCol >= 0) {
        // Takes the release position as the final width; SizingCol must still be set, or MouseMove
        // would treat this as a row drag.
        MouseMove(shift, x, y);
        SizingCol = -1;
        PressedHere = false;  // sizing a column is not a click
    }
    tControl::MouseUp(button, shift, x, y);
}
