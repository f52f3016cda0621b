#include "reports/page_printing.h"

#include "framework/printer_fonts.h"
#include "platform/codepage.h"
#include "platform/print/text_device.h"
#include "runtime/czech_text.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr char kFormFeed = 12;

const char* FontOfMode(int mode) { return mode == 14 ? "12zn" : mode == 15 ? "cond" : "norm"; }

// The fonts of one print by print mode, and the mode it starts in.
struct tModeFonts {
    tPrintFont Norm, Elite, Cond;
    int StartMode = 18;
    const tPrintFont& Of(int mode) const { return mode == 14 ? Elite : mode == 15 ? Cond : Norm; }
};

// A line as the print takes it: trailing blanks dropped, accents removed when asked, ";" as a
// blank when asked.
std::string PrintedText(std::string line) {
    line = TrimRightBlanks(line);
    if (gDiacriticsMode == 5) line = StripAccents(line);
    if (PrintCsvSemicolons()) std::replace(line.begin(), line.end(), ';', ' ');
    return line;
}

// Walks a line's characters: 7 and 16 are dropped; 14, 15 and 18 hand the text collected so far
// to piece(text, newMode) and switch the mode. Returns the text after the last switch.
template <typename tPiece>
std::string SplitPieces(const std::string& line, tPiece piece) {
    std::string collected;
    for (char c : line) {
        if (c == 7 || c == 16) continue;
        if (c == 14 || c == 15 || c == 18) {
            piece(collected, static_cast<int>(c));
            collected.clear();
        } else {
            collected += c;
        }
    }
    return collected;
}

// How wide the lines print from each starting density, in dots, as the text device lays them:
// a form feed starts the line again, a tab goes to the next stop of 8 characters. The mode a
// line switches to holds for the lines after it.
class tLineMeasure {
public:
    tLineMeasure(const tModeFonts& fonts, std::size_t margin) : Fonts(fonts), Margin(margin) {
        for (int density = 1; density <= 3; ++density) Modes[density - 1] = ModeOfDensity(density);
    }

    void Take(const std::string& line) {
        for (int i = 0; i < 3; ++i) {
            int x = 0;
            std::string rest = SplitPieces(line, [&](const std::string& text, int mode) {
                Advance(x, text, Modes[i]);
                Modes[i] = mode;
            });
            if (Margin > 0) x += static_cast<int>(Margin) * CharAdvance(Fonts.Norm);
            Advance(x, rest, Modes[i]);
            Widest[i] = std::max(Widest[i], x);
        }
    }

    int WidestFrom(int density) const { return Widest[density - 1]; }

private:
    const tModeFonts& Fonts;
    std::size_t Margin;
    int Modes[3] = {}, Widest[3] = {};

    void Advance(int& x, const std::string& text, int mode) const {
        int advance = CharAdvance(Fonts.Of(mode));
        for (char c : text) {
            if (c == kFormFeed) x = 0;
            else if (c == '\t') x = (x / (8 * advance) + 1) * 8 * advance;
            else x += advance;
        }
    }
};

tPrintFont Scaled(tPrintFont font, double factor) {
    font.Width = std::max(1, static_cast<int>(CharAdvance(font) * factor));
    font.Height = std::max(1, static_cast<int>(font.Height * factor));
    return font;
}

// A printed line is never broken. The print starts in the chosen density when its widest line
// fits the page there, else in the first denser one where it fits; wider than condensed print
// allows, every font shrinks by one factor, so that the widest line just fits and the columns
// of all lines stay in line.
tModeFonts FitReportFonts(tPrintLines& lines, std::size_t margin) {
    tModeFonts fonts{CreatePrinterFont("norm"), CreatePrinterFont("12zn"), CreatePrinterFont("cond")};
    tLineMeasure measure(fonts, margin);
    std::string line;
    while (lines.Next(line)) measure.Take(PrintedText(line));
    lines.Rewind();
    for (int density = PrintDensity(); density <= 3; ++density) {
        if (measure.WidestFrom(density) > kPrintPageWidth) continue;
        fonts.StartMode = ModeOfDensity(density);
        return fonts;
    }
    double factor = static_cast<double>(kPrintPageWidth) / measure.WidestFrom(3);
    return {Scaled(fonts.Norm, factor), Scaled(fonts.Elite, factor), Scaled(fonts.Cond, factor), 15};
}

// One print: the state that lives from the first line to the last.
class tWindowsPrint {
public:
    tWindowsPrint(tPageSink& sink, std::string margin, tModeFonts fonts)
        : Device(sink), Margin(std::move(margin)), Fonts(std::move(fonts)) {
        TopLines = PrintTopLines();
        Copies = PrintRepeatCount();
        SetMode(Fonts.StartMode);
    }

    void Print(tPrintLines& lines, std::string line) {
        WriteEmptyLines(TopLines);
        do PrintLine(line);
        while (lines.Next(line));
        RepeatPage();
        Device.Close();
    }

private:
    tTextDevice Device;
    std::string Margin;
    tModeFonts Fonts;
    int TopLines = 0, Copies = 0, Mode = 18;
    std::vector<std::string> PageLines;  // the finished page's lines, for its copies

    void SetMode(int mode) {
        Mode = mode;
        Device.Font = Fonts.Of(mode);
    }

    void WriteEmptyLines(int count) {
        for (int i = 0; i < count; ++i) Device.WriteLn();
    }

    // Writes a line's pieces up to its last control character; returns the text after it.
    std::string WritePieces(const std::string& line) {
        return SplitPieces(line, [this](const std::string& text, int mode) {
            Device.Write(text);
            SetMode(mode);
        });
    }

    void PrintLine(const std::string& text) {
        std::string line = PrintedText(text);
        if (Copies > 0 && !line.empty() && line[0] == kFormFeed) RepeatPage();
        if (Copies > 0) PageLines.push_back(line);
        std::string rest = WritePieces(line);
        // The margin is written in the normal font, whatever the line switched to.
        if (!Margin.empty()) {
            int mode = Mode;
            SetMode(18);
            Device.Write(Margin);
            SetMode(mode);
        }
        Device.WriteLn(rest);
        if (TopLines > 0 && !rest.empty() && rest[0] == kFormFeed) WriteEmptyLines(TopLines);
    }

    // The copies of the page just finished, each on a page of its own.
    void RepeatPage() {
        for (int copy = 0; copy < Copies && !PageLines.empty(); ++copy) {
            if (PageLines[0].empty() || PageLines[0][0] != kFormFeed) {
                Device.WriteLn(std::string(1, kFormFeed));
                WriteEmptyLines(TopLines);
            }
            for (const std::string& line : PageLines) {
                std::string rest = WritePieces(line);
                Device.Write(Margin);
                Device.WriteLn(rest);
            }
        }
        PageLines.clear();
    }
};

}  // namespace

tPrintFont CreatePrinterFont(const std::string& name) {
    EnsurePrinterFontFiles();
    tPrinterFontFile file = ReadPrinterFontFile(name);
    tPrintFont font;
    font.Face = file.FaceName.empty() ? "Courier New" : file.FaceName;
    font.Height = std::abs(file.Height) * kPrintDpi / 300;
    font.Width = std::abs(file.Width) * kPrintDpi / 300;
    if (font.Height == 0) {
        // Without its font file a density prints as many characters as it promises (80, 100
        // or 130) between the margins of an A4 page, in the monospace face's own proportions.
        int characters = name == "12zn" ? 100 : name == "cond" ? 130 : 80;
        font.Width = kPrintPageWidth / characters;
        font.Height = font.Width * 5 / 3;
    }
    font.Bold = file.Weight >= 600;
    font.Italic = file.Italic;
    font.Underline = file.Underline;
    return font;
}

std::vector<tPrintFont> ReportPrintFonts() {
    return {CreatePrinterFont(FontOfMode(18)), CreatePrinterFont(FontOfMode(14)), CreatePrinterFont(FontOfMode(15))};
}

bool PrintReportPages(tPrintLines& lines, tPageSink& sink) {
    gPrintDpiX = gPrintDpiY = kPrintDpi;
    std::string accents = GetJobParam("DIAKTISK");
    accents.erase(std::remove(accents.begin(), accents.end(), ' '), accents.end());
    if (accents == "N") gDiacriticsMode = 5;
    std::string margin(static_cast<std::size_t>(std::max(gLeftMargin, 0)), ' ');
    tModeFonts fonts = FitReportFonts(lines, margin.size());
    std::string first;
    if (!lines.Next(first)) return false;
    tWindowsPrint(sink, std::move(margin), std::move(fonts)).Print(lines, first);
    return true;
}

bool PrintReportWindows(tPrintLines& lines, const std::string& title, const std::string& pdfProgramPath) {
    tPrintingWindow wait;
    tPrintTarget target = PrintTargetFor(DefaultPrinter(), title, pdfProgramPath);
    tPrintJob job(target);
    job.DeclareTextPages(ReportPrintFonts());
    return PrintReportPages(lines, job) && FinishPrintJob(job, target);
}
