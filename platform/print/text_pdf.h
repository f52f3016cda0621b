#pragma once
// Pages that hold only text in the monospace faces (a report's print) written as a PDF of our
// own, without cairo: cairo records, analyses and replays every page glyph by glyph, which for
// a long report costs many times what the printing itself does. Each page becomes one deflated
// content stream of text lines in code page 1250 bytes, placed exactly as cairo places them
// (the same font files, sizes, advances and baselines), and is written out when it is given;
// the fonts are embedded once at the end. Pictures and other faces stay with cairo.
#include "platform/print/embedded_font.h"
#include "platform/print/pdf_document.h"

#include <memory>
#include <vector>

class tTextPdfDocument : public tPdfOutput {
public:
    // Null when a font of fonts is not monospace or its face cannot be embedded: the caller
    // renders the document with cairo instead.
    static std::unique_ptr<tTextPdfDocument> Open(const std::vector<tPrintFont>& fonts, tWriter writer);

    // A page with a picture, or with text in a face that cannot be embedded, makes the document
    // fail at Finish: the caller promised text in its fonts only.
    void PrintPage(const tPrintPage& page) override;
    bool Finish() override;
    int PageCount() const override { return static_cast<int>(PageObjects.size()); }

private:
    explicit tTextPdfDocument(tWriter writer);
    tPdfObjectWriter Pdf;
    int Catalog, PageTree, Resources;
    std::vector<std::unique_ptr<tEmbeddedFont>> Fonts;
    std::vector<int> FontObjects;  // by font, reserved when the font is loaded
    std::vector<int> PageObjects;
    std::string Content;           // the page being made
    bool Failed = false, Finished = false;
    bool AddFont(bool bold, bool italic);
    int FontIndex(const tPrintFont& font);  // -1 when its face cannot be embedded
    void AppendRun(const tTextRun& run, tColor& color);
};
