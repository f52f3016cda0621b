#pragma once
// The character-cell picture of all windows. Every front end draws from it: the terminal puts it
// on the glass, the headless front end keeps it for tests to read.
#include "platform/ui/ui_basics.h"

#include <string>
#include <string_view>
#include <vector>

// Cell attributes.
constexpr uint8_t caBold = 1, caReverse = 2, caUnderline = 4,
                  caLine = 8,        // Ch is one of "-|+" of a frame; a terminal draws a box line
                  caHalfBlock = 16,  // an upper half block: Fg the upper pixel, Bg the lower one
                  caCornerBottom = 32, caCornerRight = 64;  // which corner of a frame a "+" is

struct tCell {
    char Ch = ' ';  // code page 1250
    tColor Fg = clBlack;
    tColor Bg = clWhite;
    uint8_t Attr = 0;
    bool operator==(const tCell&) const = default;
};

class tScreen {
public:
    tScreen(int columns, int rows);
    int Columns() const { return ColumnCount; }
    int Rows() const { return RowCount; }
    void Resize(int columns, int rows);

    const tCell& At(int x, int y) const;  // a blank cell outside the screen
    void Put(int x, int y, const tCell& cell);  // honours the clip rectangle

    void Clear(tColor background);
    void SetClip(const tRect& clip) { Clip = clip.Intersect(Whole()); }
    void ResetClip() { Clip = Whole(); }
    tRect GetClip() const { return Clip; }
    tRect Whole() const { return {0, 0, ColumnCount, RowCount}; }

    void Fill(const tRect& area, tColor fg, tColor bg, char ch = ' ', uint8_t attr = 0);
    // Writes text from (x, y), at most maxWidth cells (all of it when negative).
    void Text(int x, int y, std::string_view text, tColor fg, tColor bg, uint8_t attr = 0,
              int maxWidth = -1);
    // A single-line frame round the rectangle, the title centred in its top line.
    void Frame(const tRect& area, tColor fg, tColor bg, std::string_view title);

    std::string RowText(int y) const;  // code page 1250, trailing blanks kept
    std::string Dump() const;          // all rows in UTF-8, one per line, for failure messages

    int CursorX = -1, CursorY = -1;  // the caret of the focused edit; -1 hides it

private:
    int ColumnCount, RowCount;
    std::vector<tCell> Cells;
    tRect Clip;
};
