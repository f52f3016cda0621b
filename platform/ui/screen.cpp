/*
 * Keeps a grid of character cells, row after row in one vector, and draws text, filled areas and
 * frames into it. Fill, Text and Frame all write through Put, which drops what falls outside the
 * clip rectangle. Clip is kept within the screen, so that one test also guards the index into
 * Cells.
 */
#include "platform/ui/screen.h"

#include "platform/codepage.h"

#include <algorithm>

tScreen::tScreen(int columns, int rows) { Resize(columns, rows); }

void tScreen::Resize(int columns, int rows) {
    ColumnCount = std::max(1, columns);
    RowCount = std::max(1, rows);
    // The old picture is discarded, and the clip must be reset after the counts change, or it
    // could admit cells that no longer exist.
    Cells.assign(static_cast<size_t>(ColumnCount) * RowCount, tCell{});
    ResetClip();
}

const tCell& tScreen::At(int x, int y) const {
    // Static, because the caller gets a reference that must outlive the call.
    static const tCell blank{};
    if (x < 0 || y < 0 || x >= ColumnCount || y >= RowCount) return blank;
    return Cells[static_cast<size_t>(y) * ColumnCount + x];
}

void tScreen::Put(int x, int y, const tCell& cell) {
    if (!Clip.Contains(x, y)) return;
    Cells[static_cast<size_t>(y) * ColumnCount + x] = cell;
}

void tScreen::Clear(tColor background) {
    // Goes round Put, so the clip does not limit it.
    for (auto& c : Cells) c = tCell{' ', clBlack, background, 0};
    CursorX = CursorY = -1;
}

void tScreen::Fill(const tRect& area, tColor fg, tColor bg, char ch, uint8_t attr) {
    tRect r = area.Intersect(Clip);
    for (int y = r.Y; y < r.Y + r.H; ++y)
        for (int x = r.X; x < r.X + r.W; ++x) Put(x, y, {ch, fg, bg, attr});
}

void tScreen::Text(int x, int y, std::string_view text, tColor fg, tColor bg, uint8_t attr,
                   int maxWidth) {
    int n = static_cast<int>(text.size());
    // Zero writes nothing; only a negative width means no limit.
    if (maxWidth >= 0) n = std::min(n, maxWidth);
    for (int i = 0; i < n; ++i) {
        char ch = text[i];
        // 16 and 17 are the list's mark arrows; other control characters show as blanks.
        if (static_cast<unsigned char>(ch) < 32 && ch != 16 && ch != 17) ch = ' ';
        Put(x + i, y, {ch, fg, bg, attr});
    }
}

void tScreen::Frame(const tRect& area, tColor fg, tColor bg, std::string_view title) {
    if (area.W < 2 || area.H < 2) return;
    int right = area.X + area.W - 1, bottom = area.Y + area.H - 1;
    for (int x = area.X + 1; x < right; ++x) {
        Put(x, area.Y, {'-', fg, bg, caLine});
        Put(x, bottom, {'-', fg, bg, caLine});
    }
    for (int y = area.Y + 1; y < bottom; ++y) {
        Put(area.X, y, {'|', fg, bg, caLine});
        Put(right, y, {'|', fg, bg, caLine});
    }
    Put(area.X, area.Y, {'+', fg, bg, caLine});
    Put(right, area.Y, {'+', fg, bg, caLine | caCornerRight});
    Put(area.X, bottom, {'+', fg, bg, caLine | caCornerBottom});
    Put(right, bottom, {'+', fg, bg, caLine | caCornerBottom | caCornerRight});
    if (!title.empty() && area.W > 4) {
        // One blank stands on each side of the title. In a frame 20 wide, a title of 6 takes 8
        // cells starting at offset 6; a title of 30 is cut to 16, which leaves the corners alone.
        int width = std::min(static_cast<int>(title.size()) + 2, area.W - 2);
        int x = area.X + (area.W - width) / 2;
        Text(x, area.Y, " ", fg, bg, caBold);
        Text(x + 1, area.Y, title, fg, bg, caBold, width - 2);
        Text(x + width - 1, area.Y, " ", fg, bg, caBold);
    }
}

std::string tScreen::RowText(int y) const {
    std::string row;
    for (int x = 0; x < ColumnCount; ++x) row += At(x, y).Ch;
    return row;
}

std::string tScreen::Dump() const {
    std::string text;
    for (int y = 0; y < RowCount; ++y) {
        std::string row = RowText(y);
        // In a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased.
        row.erase(row.find_last_not_of(' ') + 1);
        text += Cp1250ToUtf8(row) + "\n";
    }
    return text;
}
