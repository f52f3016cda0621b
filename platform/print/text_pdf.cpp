/*
 * Writes text pages straight as PDF objects. Open loads the fonts, PrintPage turns the runs of a
 * page into a content stream and writes it with its page object, and Finish adds what the pages
 * refer to: fonts, resources, page tree and catalog. The numbers of those late objects are
 * reserved early, so pages can name them before they exist. A problem on a page sets Failed, which
 * comes out in the result of Finish.
 */
#include "platform/print/text_pdf.h"

namespace {

// The page in dots from the top left corner of the printable area, as cairo draws it: a dot is
// 72/600 of a point, the printable area starts 5 mm in, and y runs down.
constexpr std::string_view kPageSize = "[0 0 595.276 841.89]";
// The 118 dots of margin are 14.16 points, and 841.89 - 14.16 = 827.73 is the top of the printable
// area. The negative scale turns y downwards.
constexpr std::string_view kDotSpace = "0.12 0 0 -0.12 14.16 827.73 cm\n";

void AppendColor(std::string& out, tColor color, const char* operation) {
    AppendPdfNumber(out, RedOf(color) / 255.0);
    out += ' ';
    AppendPdfNumber(out, GreenOf(color) / 255.0);
    out += ' ';
    AppendPdfNumber(out, BlueOf(color) / 255.0);
    out += ' ';
    out += operation;
    out += '\n';
}

std::string Reference(int object) { return std::to_string(object) + " 0 R"; }

}  // namespace

tTextPdfDocument::tTextPdfDocument(tWriter writer)
    : Pdf(std::move(writer)), Catalog(Pdf.Reserve()), PageTree(Pdf.Reserve()), Resources(Pdf.Reserve()) {}

// All fonts are loaded before the first page, while the caller can still choose another kind of
// document.
std::unique_ptr<tTextPdfDocument> tTextPdfDocument::Open(const std::vector<tPrintFont>& fonts, tWriter writer) {
    std::unique_ptr<tTextPdfDocument> document(new tTextPdfDocument(std::move(writer)));
    for (const tPrintFont& font : fonts)
        if (document->FontIndex(font) < 0) return nullptr;
    return document;
}

bool tTextPdfDocument::AddFont(bool bold, bool italic) {
    std::unique_ptr<tEmbeddedFont> font = tEmbeddedFont::Load(bold, italic);
    if (!font) return false;
    Fonts.push_back(std::move(font));
    // Reserved only after the font has loaded: Pdf.Finish fails on a reserved number that was
    // never written. The index in FontObjects matches the one in Fonts.
    FontObjects.push_back(Pdf.Reserve());
    return true;
}

int tTextPdfDocument::FontIndex(const tPrintFont& font) {
    // Bold and italic alone tell loaded fonts apart; height and advance go into the text matrix,
    // so one embedded font serves all sizes. The index is also the number in the name /F0, /F1 and
    // so on.
    for (std::size_t i = 0; i < Fonts.size(); ++i)
        if (Fonts[i]->Bold() == font.Bold && Fonts[i]->Italic() == font.Italic) return static_cast<int>(i);
    if (!font.Monospace || !AddFont(font.Bold, font.Italic)) return -1;
    return static_cast<int>(Fonts.size() - 1);
}

// One text object a run: the font at size 1, scaled by the text matrix to the font's height and
// squeezed so each character advances as the font says; the baseline one ascent below the top.
void tTextPdfDocument::AppendRun(const tTextRun& run, tColor& color) {
    const tPrintFont& font = run.Font;
    if (run.Text.empty() || font.Height <= 0) return;
    int index = FontIndex(font);
    if (index < 0) {
        Failed = true;
        return;
    }
    const tEmbeddedFont& face = *Fonts[static_cast<std::size_t>(index)];
    if (font.Color != color) {
        color = font.Color;
        AppendColor(Content, color, "rg");
        // The stroke colour is set as well, because the underline is a stroked line.
        AppendColor(Content, color, "RG");
    }
    int advance = CharAdvance(font);
    double baseline = run.Y + face.Ascent() * font.Height;
    Content += "BT /F";
    Content += std::to_string(index);
    Content += " 1 Tf ";
    // At size 1 a character advances Width/1000, so this factor makes it advance dots. A face
    // width of 600 and an advance of 30 give 50; at height 50 the letters are then not squeezed.
    AppendPdfNumber(Content, advance * 1000.0 / face.Width(), 6);
    Content += " 0 0 ";
    // Negative, to turn the letters upright again in a space where y runs down.
    Content += std::to_string(-font.Height);
    Content += ' ';
    Content += std::to_string(run.X);
    Content += ' ';
    AppendPdfNumber(Content, baseline);
    Content += " Tm (";
    const auto& codes = face.Codes();
    for (char c : run.Text) {
        unsigned char code = codes[static_cast<unsigned char>(c)];
        // These three characters have a meaning inside a PDF string in parentheses and need a
        // backslash.
        if (code == '(' || code == ')' || code == '\\') Content += '\\';
        Content += static_cast<char>(code);
    }
    Content += ") Tj ET\n";
    if (font.Underline) {
        // At height 50 the line lies 5 dots below the baseline and is 3.333 dots thick.
        double y = baseline + font.Height / 10.0;
        AppendPdfNumber(Content, font.Height / 15.0);
        Content += " w ";
        Content += std::to_string(run.X);
        Content += ' ';
        AppendPdfNumber(Content, y);
        Content += " m ";
        Content += std::to_string(run.X + static_cast<int>(run.Text.size()) * advance);
        Content += ' ';
        AppendPdfNumber(Content, y);
        Content += " l S\n";
    }
}

void tTextPdfDocument::PrintPage(const tPrintPage& page) {
    if (!page.Pictures.empty()) Failed = true;
    Content.assign(kDotSpace);
    // A content stream starts with black in PDF, so black runs need no colour operator until
    // another colour was used.
    tColor color = clBlack;
    for (const tTextRun& run : page.Texts) AppendRun(run, color);
    int contents = Pdf.Stream("", Content);
    PageObjects.push_back(Pdf.Object("<< /Type /Page /Parent " + Reference(PageTree) + " /Resources " +
                                     Reference(Resources) + " /Contents " + Reference(contents) + " >>"));
}

bool tTextPdfDocument::Finish() {
    // A second call repeats the first result and writes nothing again.
    if (Finished) return !Failed;
    Finished = true;
    std::string fonts;
    // Fonts wait until now because AppendRun can still add one on any page.
    for (std::size_t i = 0; i < Fonts.size(); ++i) {
        Fonts[i]->Write(Pdf, FontObjects[i]);
        fonts += " /F" + std::to_string(i) + " " + Reference(FontObjects[i]);
    }
    Pdf.Object(Resources, "<< /Font <<" + fonts + " >> /ProcSet [/PDF /Text] >>");
    std::string kids;
    for (int page : PageObjects) kids += Reference(page) + " ";
    Pdf.Object(PageTree, "<< /Type /Pages /MediaBox " + std::string(kPageSize) + " /Count " +
                             std::to_string(PageObjects.size()) + " /Kids [" + kids + "] >>");
    Pdf.Object(Catalog, "<< /Type /Catalog /Pages " + Reference(PageTree) + " >>");
    int info = Pdf.Object("<< /Producer (RAVORO) >>");
    if (!Pdf.Finish(Catalog, info)) Failed = true;
    return !Failed;
}
