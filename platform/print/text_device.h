#pragma once
// A text file bound to a printer: every line written is a printed line in the current font.
// Lines wider than the page wrap, a page ends at its bottom and at a form feed, tabs go to the
// next stop of 8 average character widths, and each line advances by the tallest font it used.
// Finished pages go to the sink one by one.
#include "platform/print/print_page.h"

#include <string_view>

class tTextDevice {
public:
    explicit tTextDevice(tPageSink& sink) : Sink(sink) {}

    tPrintFont Font;  // the font of what is written next

    void Write(std::string_view text);  // without a line end
    void WriteLn(std::string_view text = {});
    void Close();  // prints the last page when anything is on it

private:
    tPageSink& Sink;
    tPrintPage Page;
    int X = 0, Y = 0;
    int LineHeight = 0;  // the tallest font on the current line so far
    void NewLine();
    void NewPage();
    void Put(std::string_view text);
};
