#pragma once
// One printed page as the print routines build it: text runs and pictures placed in printer dots
// of a fixed resolution, on the printable area of an A4 sheet. The routines never see the
// device: a page goes to a sink, which renders it (a PDF for the spooler or a file) or, in tests,
// keeps it.
#include "platform/ui/picture.h"
#include "platform/ui/ui_basics.h"

#include <string>
#include <vector>

constexpr int kPrintDpi = 600;
constexpr int kPrintMarginDots = 118;                            // 5 mm on every side
constexpr int kPrintPageWidth = 4960 - 2 * kPrintMarginDots;    // A4 inside the margin
constexpr int kPrintPageHeight = 7016 - 2 * kPrintMarginDots;

struct tPrintFont {
    std::string Face = "Courier New";
    int Height = 50;   // dots, the whole line
    int Width = 0;     // dots one character advances; 0 keeps the face's own
    bool Bold = false, Italic = false, Underline = false;
    bool Monospace = true;  // the faces of the printer font files always are
    tColor Color = clBlack;
    bool operator==(const tPrintFont&) const = default;
};

// The typewriter faces of windows print in the monospace face, so that columns stay in line;
// other faces of windows in the sans face.
bool IsMonospaceFace(const std::string& face);
// What one character advances in a monospace face (the sans faces only approximately).
int CharAdvance(const tPrintFont& font);

struct tTextRun {
    int X = 0, Y = 0;  // the top left corner of the text
    tPrintFont Font;
    std::string Text;  // code page 1250
};

struct tPagePicture {
    int X = 0, Y = 0, Width = 0, Height = 0;  // the picture is stretched into this rectangle
    tPicture Picture;
};

struct tPrintPage {
    std::vector<tTextRun> Texts;
    std::vector<tPagePicture> Pictures;
    bool Empty() const { return Texts.empty() && Pictures.empty(); }
};

class tPageSink {
public:
    virtual ~tPageSink() = default;
    virtual void PrintPage(const tPrintPage& page) = 0;
};

// Keeps the pages, for tests and for callers that look at a page before it is printed.
class tPageRecorder : public tPageSink {
public:
    void PrintPage(const tPrintPage& page) override { Pages.push_back(page); }
    std::vector<tPrintPage> Pages;
};
