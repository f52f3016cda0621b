/*
 * Lays out running text on pages: Write cuts it at tabs and form feeds, Put places the pieces as
 * runs and wraps them, and NewLine and NewPage move the position. Full pages go to the sink at
 * once; the rest of the last one needs Close.
 */
#include "platform/print/text_device.h"

#include <algorithm>

void tTextDevice::Write(std::string_view text) {
    std::size_t start = 0;
    // Runs one step past the end, so that the text after the last control character is put out
    // too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\f' && text[i] != '\t') continue;
        Put(text.substr(start, i - start));
        if (i < text.size() && text[i] == '\f') NewPage();
        if (i < text.size() && text[i] == '\t') {
            int stop = 8 * CharAdvance(Font);
            // With an advance of 30 the stops are 240 apart: X 250 moves to 480, and so does X
            // 240.
            X = (X / stop + 1) * stop;
            if (X >= kPrintPageWidth) NewLine();
        }
        start = i + 1;
    }
}

void tTextDevice::WriteLn(std::string_view text) {
    Write(text);
    NewLine();
}

void tTextDevice::Close() {
    if (!Page.Empty()) Sink.PrintPage(Page);
    Page = {};
    X = Y = LineHeight = 0;
}

void tTextDevice::Put(std::string_view text) {
    int advance = CharAdvance(Font);
    while (!text.empty()) {
        if (X + advance > kPrintPageWidth && X > 0) NewLine();
        if (Y + Font.Height > kPrintPageHeight && Y > 0) NewPage();
        // At least one character is taken, so the loop ends even with a font wider than the page.
        std::size_t fits = static_cast<std::size_t>(std::max(1, (kPrintPageWidth - X) / advance));
        std::string_view piece = text.substr(0, fits);
        Page.Texts.push_back({X, Y, Font, std::string(piece)});
        X += advance * static_cast<int>(piece.size());
        LineHeight = std::max(LineHeight, Font.Height);
        text.remove_prefix(piece.size());
    }
}

void tTextDevice::NewLine() {
    // An empty line has LineHeight 0 and advances by the current font.
    Y += std::max(LineHeight, Font.Height);
    X = 0;
    LineHeight = 0;
    if (Y + Font.Height > kPrintPageHeight) NewPage();
}

// A form feed on a page that holds nothing yet starts no second page, so that a report whose
// first line opens a page prints no blank sheet.
void tTextDevice::NewPage() {
    if (!Page.Empty()) Sink.PrintPage(Page);
    Page = {};
    X = Y = LineHeight = 0;
}
