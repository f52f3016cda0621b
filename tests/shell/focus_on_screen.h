#pragma once
// Where the focus of the active window stands: on the screen, inside its window, with the cursor
// in an edit and nothing painted over the cursor's cell.
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The controls of a form in the order they are painted.
inline void PaintOrder(tControl& control, std::vector<tControl*>& order) {
    for (tControl* child : control.Controls()) {
        order.push_back(child);
        PaintOrder(*child, order);
    }
}

inline bool Inside(const tControl& inner, tControl* outer) {
    for (const tControl* c = &inner; c; c = c->Parent())
        if (c == outer) return true;
    return false;
}

// The focused field lies on the screen, its edit shows the cursor, and nothing painted after it
// (a later control of its window, a window above it) covers the cursor's cell.
inline void ExpectFocusOnScreen(tHeadless& ui, const std::string& where) {
    const tScreen& screen = Application().PaintScreen();
    tForm* form = Application().ActiveForm();
    ASSERT_TRUE(form) << where;
    tControl* focus = form->ActiveControl();
    ASSERT_TRUE(focus) << where << "\n" << ui.Dump();
    tRect cells = focus->CellRect();
    SCOPED_TRACE(where + ": " + form->Name + "." + focus->Name);
    tRect client = form->ClientCells();
    EXPECT_TRUE(cells.W > 0 && cells.X >= 0 && cells.Y >= 0 && cells.X + cells.W <= ui.Columns() &&
                cells.Y + cells.H <= ui.Rows() && cells.X >= client.X && cells.Y >= client.Y &&
                cells.X + cells.W <= client.X + client.W && cells.Y + cells.H <= client.Y + client.H)
        << cells.X << "," << cells.Y << " " << cells.W << "x" << cells.H << "\n" << ui.Dump();
    if (!dynamic_cast<tEdit*>(focus)) return;
    int x = screen.CursorX, y = screen.CursorY;
    ASSERT_TRUE(x >= 0 && y >= 0 && cells.Contains(x, y)) << "no cursor in the field\n" << ui.Dump();
    std::vector<tControl*> order;
    PaintOrder(*form, order);
    bool after = false;
    for (tControl* c : order) {
        if (c == focus) after = true;
        else if (after && !Inside(*c, focus) && c->Showing() && c->CellRect().Contains(x, y))
            ADD_FAILURE() << c->Name << " at " << c->CellRect().X << "," << c->CellRect().Y << " "
                          << c->CellRect().W << "x" << c->CellRect().H << " covers the cursor at " << x << "," << y
                          << "\n" << ui.Dump();
    }
    const std::vector<tForm*>& forms = Application().ShownForms();
    for (auto it = forms.rbegin(); it != forms.rend() && *it != form; ++it)
        if ((*it)->CellRect().Contains(x, y)) ADD_FAILURE() << (*it)->Name << " covers the cursor\n" << ui.Dump();
}

