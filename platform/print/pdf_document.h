#pragma once
// Pages rendered as a PDF through cairo, streamed: each page is written out when it is given,
// so a long report needs no more memory than one page. Texts are code page 1250 in the pages
// and UTF-8 only in the PDF.
#include "platform/print/print_page.h"

#include <functional>
#include <string>

#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

// A PDF made page by page.
class tPdfOutput : public tPageSink {
public:
    // Receives the PDF bytes as they are made; false stops the document with an error.
    using tWriter = std::function<bool(const unsigned char* bytes, unsigned int size)>;
    // Writes the rest of the document; false when it could not be made or written.
    virtual bool Finish() = 0;
    virtual int PageCount() const = 0;
};

class tPdfDocument : public tPdfOutput {
public:
    explicit tPdfDocument(tWriter writer);
    ~tPdfDocument() override;
    tPdfDocument(const tPdfDocument&) = delete;
    tPdfDocument& operator=(const tPdfDocument&) = delete;

    void PrintPage(const tPrintPage& page) override;
    bool Finish() override;
    int PageCount() const override { return Pages; }

private:
    struct tFace;  // a font ready for drawing: made once, used by every run in it
    tWriter Writer;
    cairo_surface_t* Surface = nullptr;
    int Pages = 0;
    bool Finished = false;
    std::vector<std::unique_ptr<tFace>> Faces;
    const tFace& FaceOf(cairo_t* cr, const tPrintFont& font);
    static void LookUpGlyphs(cairo_scaled_font_t* scaled, tFace& face);
    void DrawTextRun(cairo_t* cr, const tTextRun& run);
};
