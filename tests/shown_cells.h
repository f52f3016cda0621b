#pragma once
// What a list's grid and an editor's boxes show on the headless screen, for the checks that a
// number is shown whole or as "#", never cut short.
#include "platform/ui/headless.h"
#include "platform/ui/string_grid.h"

#include <algorithm>
#include <string>
#include <string_view>

inline std::string BlanksDropped(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The number as its cell or box holds it, or "#" across what shows of it.
inline bool WholeOrHashes(const std::string& shown, const std::string& whole) {
    return shown == whole || (!shown.empty() && shown.find_first_not_of('#') == std::string::npos);
}

// The cells of a grid column that show, without its last (the line between columns), up to the
// first edge: the grid's, the screen's, or that of the control lying over the grid. Columns are
// counted from the first; the grid is not scrolled sideways.
inline tRect ShownColumnCells(tHeadless& ui, const tStringGrid& grid, int col) {
    int screen = static_cast<int>(ui.Row(0).size());  // drawn now: the controls' cells are current
    tRect cells = grid.CellRect();
    int edge = std::min(cells.X + cells.W, screen);
    if (grid.Overlay && grid.Overlay->Visible) edge = std::min(edge, grid.Overlay->CellRect().X);
    auto width = [&](int c) { return std::max(1, (grid.ColWidth(c) + gCharWidth / 2) / gCharWidth); };
    int x = cells.X;
    for (int c = 0; c < col; ++c) x += width(c);
    return {x, cells.Y, std::max(0, std::min(width(col) - 1, edge - x)), cells.H};
}

// The text a grid cell shows, blanks around it dropped.
inline std::string ShownCell(tHeadless& ui, const tStringGrid& grid, int col, int row) {
    tRect cells = ShownColumnCells(ui, grid, col);
    return BlanksDropped(ui.Row(cells.Y + row).substr(static_cast<std::size_t>(cells.X), static_cast<std::size_t>(cells.W)));
}

// The text an edit box shows, blanks around it dropped.
inline std::string ShownBox(tHeadless& ui, const tControl& box) {
    ui.Row(0);  // drawn now: the box's cells are current
    tRect cells = box.CellRect();
    return BlanksDropped(ui.Row(cells.Y).substr(static_cast<std::size_t>(cells.X), static_cast<std::size_t>(cells.W)));
}
