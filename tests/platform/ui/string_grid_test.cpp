/*
 * Drives a small list window with scripted keys and mouse actions on a headless screen and checks
 * where the grid's row, scrolling, events and column widths end up. A test queues its script first
 * and then calls ShowModal, which plays it. Code inside Do therefore sees the open window, while
 * the checks after ShowModal see the final state. Each script ends with Escape, which the form
 * turns into Close so that ShowModal returns.
 */
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "platform/ui/string_grid.h"

#include <gtest/gtest.h>

namespace {

// A list window in miniature: a mark column, two data columns and a heading row.
class tListForm : public tForm {
public:
    tListForm() : tForm("fList") {
        SetBounds(0, 0, 640, 400);
        // Lets the form's handler see Escape although the grid has the focus.
        KeyPreview = true;
        OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
            if (key == vkEscape) Close();
        };
        Grid.SetBounds(0, 0, 400, 200);
        Grid.RowCount = 30;
        Grid.ColCount = 3;
        Grid.DefaultRowHeight = 18;
        Grid.RowSelect = true;
        Grid.SetColWidth(0, 10);
        Grid.SetColWidth(1, 80);
        Grid.SetColWidth(2, 160);
        Grid.Cells(1, 0) = "Číslo"_cp;
        Grid.Cells(2, 0) = "Název"_cp;
        // Row 0 is the heading, so data starts at 1: row 2 holds "102" and "Položka 2", which the
        // screen test looks for.
        for (int r = 1; r < 30; ++r) {
            Grid.Cells(1, r) = std::to_string(100 + r);
            Grid.Cells(2, r) = "Položka "_cp + std::to_string(r);
        }
    }
    tStringGrid Grid{this, "Grid"};
};

TEST(StringGrid, NavigatesByItselfUnlessTheKeyDownSwallowsTheKey) {
    tHeadless ui;
    tListForm form;
    bool swallow = false;
    int seenTab = 0;
    std::vector<int> pressed;
    form.Grid.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) {
        if (key == vkTab) ++seenTab;
        // Setting key to 0 keeps the grid from acting on it.
        if (swallow && key != vkEscape) key = 0;
    };
    form.Grid.OnKeyPress = [&](tControl&, char& key) { pressed.push_back(key); };
    form.Grid.WantTabs = true;  // the list's grid takes Tab like any other key
    ui.Key(vkDown).Key(vkDown).Key(vkPageDown).Do([&] {
        // From row 1 two Downs lead to row 3, and PageDown adds one page of visible rows.
        EXPECT_EQ(form.Grid.Row, 3 + form.Grid.VisibleRowCount());
        EXPECT_GT(form.Grid.TopRow, 1);
        // Back to the first row before swallowing starts, so that a Down or End that slipped
        // through would show in the final row.
        form.Grid.Row = 1;
        form.Grid.TopRow = 1;
        swallow = true;
    }).Key(vkDown).Text("4").Key(vkEnd).Key(vkTab).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.Grid.Row, 1) << "swallowed keys leave the grid where it was";
    EXPECT_EQ(pressed, (std::vector<int>{'4', 27})) << "KeyPress still arrives";
    EXPECT_EQ(seenTab, 1);
}

TEST(StringGrid, ShowsHeadingAndRowsAndMapsMouseToCells) {
    tHeadless ui;
    tListForm form;
    std::vector<std::string> events;
    form.Grid.OnMouseDown = [&](tControl&, tMouseButton button, tShiftState shift, int x, int y) {
        int col, row;
        form.Grid.MouseToCell(x, y, col, row);
        events.push_back(std::string(button == tMouseButton::Right ? "right" : "left") +
                         ((shift & ssCtrl) ? "+ctrl" : "") + " cell " + std::to_string(col) + "," +
                         std::to_string(row));
    };
    form.Grid.OnDblClick = [&](tControl&) { events.push_back("double row " + std::to_string(form.Grid.Row)); };
    form.Grid.OnClick = [&](tControl&) { events.push_back("click"); };
    tRect grid;
    ui.Do([&] {
        grid = ui.CellsOf("Grid");
        EXPECT_EQ(ui.Row(grid.Y).substr(static_cast<size_t>(grid.X), 12), " Číslo     N"_cp) << ui.Dump();
        // At 8 pixels a cell, column 0 takes one cell and column 1 ten, so "102" is padded to ten
        // before column 2 begins.
        EXPECT_EQ(ui.Row(grid.Y + 2).substr(static_cast<size_t>(grid.X + 1), 19), "102       Položka 2"_cp);
        EXPECT_EQ(ui.Cell(grid.X + 1, grid.Y + 1).Bg, clNavy) << "the current row is highlighted";
    });
    // The click sits inside Do because grid is filled only when the step above runs; queued
    // directly, it would use an empty rectangle. Cell 12 lies past column 0 (cell 0) and column 1
    // (cells 1 to 10), hence column 2.
    ui.Do([&] { ui.ClickCell(grid.X + 12, grid.Y + 5); });
    ui.Do([&] { ui.ClickCell(grid.X + 2, grid.Y + 2, tMouseButton::Right, ssCtrl); });
    ui.Do([&] { ui.DblClickCell(grid.X + 3, grid.Y + 7).Key(vkEscape); });
    form.ShowModal();
    // The right press gives no click, and the second press of the double click reports OnDblClick
    // before its own OnMouseDown.
    EXPECT_EQ(events, (std::vector<std::string>{"left cell 2,5", "click", "right+ctrl cell 1,2",
                                                "left cell 1,7", "click", "double row 7",
                                                "left cell 1,7"}));
}

TEST(StringGrid, DraggingAHeadingEdgeSizesTheColumn) {
    tHeadless ui;
    tListForm form;
    tRect grid;
    bool clicked = false;
    form.Grid.OnClick = [&](tControl&) { clicked = true; };
    ui.Do([&] {
        grid = ui.CellsOf("Grid");
        int edge = grid.X + 1 + 10 - 1;  // the last cell of column 1 (80 pixels = 10 cells)
        ui.Press(edge, grid.Y).Move(edge + 5, grid.Y).Release(edge + 5, grid.Y).Key(vkEscape);
    });
    form.ShowModal();
    // Five cells of 8 pixels widen the column from 80 to 120; its neighbour keeps its width.
    EXPECT_EQ(form.Grid.ColWidth(1), 80 + 5 * 8);
    EXPECT_EQ(form.Grid.ColWidth(2), 160);
    EXPECT_FALSE(clicked);
}

}  // namespace
