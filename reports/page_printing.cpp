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

// One print: the state that lives from the first line to the last.
class tWindowsPrint {
public:
    explicit tWindowsPrint(tPageSink& sink) : Device(sink) {
        gPrintDpiX = gPrintDpiY = kPrintDpi;
        if (gLeftMargin > 0) Margin.assign(static_cast<std::size_t>(gLeftMargin), ' ');
        TopLines = PrintTopLines();
        std::string accents = GetJobParam("DIAKTISK");
        accents.erase(std::remove(accents.begin(), accents.end(), ' '), accents.end());
        if (accents == "N") gDiacriticsMode = 5;
        Copies = PrintRepeatCount();
        SetMode(DensityMode());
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
    int TopLines = 0, Copies = 0, Mode = 18;
    std::vector<std::string> PageLines;  // the finished page's lines, for its copies

    void SetMode(int mode) {
        Mode = mode;
        Device.Font = CreatePrinterFont(FontOfMode(mode));
    }

    void WriteEmptyLines(int count) {
        for (int i = 0; i < count; ++i) Device.WriteLn();
    }

    // Walks a line's characters; returns the text after the last control character.
    std::string WritePieces(const std::string& line) {
        std::string collected;
        for (char c : line) {
            if (c == 7 || c == 16) continue;
            if (c == 14 || c == 15 || c == 18) {
                Device.Write(collected);
                collected.clear();
                SetMode(c);
            } else {
                collected += c;
            }
        }
        return collected;
    }

    void PrintLine(std::string line) {
        line = TrimRightBlanks(line);
        if (gDiacriticsMode == 5) line = StripAccents(line);
        if (PrintCsvSemicolons()) std::replace(line.begin(), line.end(), ';', ' ');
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
    if (font.Height == 0) font.Height = 100;
    font.Bold = file.Weight >= 600;
    font.Italic = file.Italic;
    font.Underline = file.Underline;
    return font;
}

std::vector<tPrintFont> ReportPrintFonts() {
    return {CreatePrinterFont(FontOfMode(18)), CreatePrinterFont(FontOfMode(14)), CreatePrinterFont(FontOfMode(15))};
}

bool PrintReportPages(tPrintLines& lines, tPageSink& sink) {
    std::string first;
    if (!lines.Next(first)) return false;
    tWindowsPrint(sink).Print(lines, first);
    return true;
}

bool PrintReportWindows(tPrintLines& lines, const std::string& title, const std::string& pdfProgramPath) {
    tPrintingWindow wait;
    tPrintTarget target = PrintTargetFor(DefaultPrinter(), title, pdfProgramPath);
    tPrintJob job(target);
    job.DeclareTextPages(ReportPrintFonts());
    return PrintReportPages(lines, job) && FinishPrintJob(job, target);
}
