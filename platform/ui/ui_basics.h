#pragma once
// The vocabulary every window shares: colours, fonts, key codes, shift states and the size of
// one character cell of the screen.
#include <cstdint>
#include <string>

// A 24-bit colour with red in the lowest byte, green in the second and blue in the third, as the
// window settings files store it. The screen draws the nearest colour it has; the value is kept.
using tColor = uint32_t;
constexpr tColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clBtnFace = 0xF0F0F0;

constexpr int RedOf(tColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(tColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(tColor c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr tColor Rgb(int r, int g, int b) {
    return static_cast<tColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Style bits of a font.
constexpr unsigned fsBold = 1, fsItalic = 2, fsUnderline = 4;

// A font as the windows describe it. A terminal shows only bold and the colour; the rest is kept
// so that settings read and written round-trip unchanged.
struct tFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    unsigned Style = 0;
    tColor Color = clBlack;
    bool operator==(const tFont&) const = default;
};

// Shift state of a key or mouse event.
using tShiftState = unsigned;
constexpr tShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                      ssDouble = 64;

enum class tMouseButton { Left, Right, Middle };

// Windows virtual-key numbers, which the windows and their settings use as key codes.
constexpr uint16_t vkBack = 8, vkTab = 9, vkEnter = 13, vkShift = 16, vkControl = 17, vkAlt = 18,
                   vkCapsLock = 20, vkEscape = 27, vkSpace = 32, vkPageUp = 33, vkPageDown = 34,
                   vkEnd = 35, vkHome = 36, vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40,
                   vkInsert = 45, vkDelete = 46, vkNumpad0 = 96, vkMultiply = 106, vkAdd = 107,
                   vkSubtract = 109, vkDecimal = 110, vkDivide = 111, vkF1 = 112, vkF2 = 113,
                   vkF3 = 114, vkF4 = 115, vkF5 = 116, vkF6 = 117, vkF7 = 118, vkF8 = 119,
                   vkF9 = 120, vkF10 = 121, vkF11 = 122, vkF12 = 123;

// Pixels of one character cell of the screen. Windows keep pixel positions; the screen shows a
// control in the cell that holds its left edge and its vertical centre.
extern int gCharWidth;   // 8
extern int gRowHeight;   // 18

// A rectangle of screen cells.
struct tRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Contains(int x, int y) const { return x >= X && y >= Y && x < X + W && y < Y + H; }
    tRect Intersect(const tRect& o) const;
    bool Empty() const { return W <= 0 || H <= 0; }
    bool operator==(const tRect&) const = default;
};

// Modal results of buttons and forms.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;
