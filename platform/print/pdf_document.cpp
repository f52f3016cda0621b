/*
 * Draws print pages on a cairo PDF surface whose bytes go to the caller's writer. PrintPage scales
 * from printer dots to points and draws pictures first, so texts lie over them. DrawTextRun takes
 * its font from FaceOf, which keeps one prepared face per font; a monospace face that gives one
 * glyph for each byte is drawn as placed glyphs, the others through cairo's text call. Finish is
 * called after the last page and reports errors met on the way.
 */
#include "platform/print/pdf_document.h"

#include "platform/codepage.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <array>

namespace {

constexpr double kA4WidthPt = 595.276, kA4HeightPt = 841.89;

// A refusal by the writer becomes an error status on the surface, which is how Finish learns of
// it.
cairo_status_t WriteToWriter(void* closure, const unsigned char* data, unsigned int length) {
    auto* writer = static_cast<tPdfDocument::tWriter*>(closure);
    return (*writer)(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void SetColor(cairo_t* cr, tColor color) {
    cairo_set_source_rgb(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0);
}

void DrawPicture(cairo_t* cr, const tPagePicture& placed) {
    const tPicture& picture = placed.Picture;
    if (picture.Empty() || placed.Width <= 0 || placed.Height <= 0) return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.Width, picture.Height);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < picture.Height; ++y) {
        // Rows are found by the stride, which cairo chooses and which may be wider than the pixels
        // need.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < picture.Width; ++x) {
            const uint8_t* rgb = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
            // RGB24 keeps a pixel in one 32-bit word with red in bits 16 to 23: 255, 128, 0
            // becomes 0x00FF8000.
            row[x] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
        }
    }
    // Cairo must be told that the pixels were changed behind its back, or it may use stale ones.
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    cairo_translate(cr, placed.X, placed.Y);
    // The image is painted at one unit a pixel, so 200 pixels placed 100 dots wide need a scale of
    // 0.5.
    cairo_scale(cr, static_cast<double>(placed.Width) / picture.Width,
                static_cast<double>(placed.Height) / picture.Height);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

}  // namespace

struct tPdfDocument::tFace {
    tPrintFont Font;
    cairo_font_face_t* Face = nullptr;
    cairo_matrix_t Matrix;
    double Ascent = 0;
    // A monospace face draws its runs as glyphs placed one advance apart, each byte's glyph
    // looked up once: a long report is millions of characters in a few faces. 0: nothing drawn.
    std::array<unsigned long, 256> Glyphs{};
    bool PlacedGlyphs = false;
    // Kept between runs to reuse its memory; mutable because FaceOf hands out const faces.
    mutable std::vector<cairo_glyph_t> Placed;  // the glyphs of the run being drawn
    ~tFace() { cairo_font_face_destroy(Face); }
};

// Blanks and control characters print nothing; a letter the face lacks keeps cairo's text
// drawing for the whole face, which shows what the face has for it.
void tPdfDocument::LookUpGlyphs(cairo_scaled_font_t* scaled, tFace& face) {
    for (int b = 33; b < 256; ++b) {
        std::string utf8 = Cp1250ToUtf8(std::string(1, static_cast<char>(b)));
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        cairo_status_t status =
            cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr);
        // Runs are placed by byte index, so a byte must give exactly one glyph. Otherwise the
        // search ends with PlacedGlyphs still false.
        bool one = status == CAIRO_STATUS_SUCCESS && count == 1;
        if (one) face.Glyphs[static_cast<std::size_t>(b)] = glyphs[0].index;
        cairo_glyph_free(glyphs);
        if (!one) return;
    }
    face.PlacedGlyphs = true;
}

// The face a font maps to, scaled so that one character advances as the font says: the columns
// of a report depend on every character advancing the same, as the font file intends. Made once
// per font, as a long report prints many thousand runs in few fonts.
const tPdfDocument::tFace& tPdfDocument::FaceOf(cairo_t* cr, const tPrintFont& font) {
    for (const auto& face : Faces)
        if (face->Font == font) return *face;
    auto face = std::make_unique<tFace>();
    face->Font = font;
    face->Face = cairo_toy_font_face_create(font.Monospace ? "monospace" : "sans",
                                            font.Italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                            font.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_save(cr);
    cairo_set_font_face(cr, face->Face);
    cairo_set_font_size(cr, font.Height);
    double scaleX = 1.0;
    if (font.Monospace) {
        cairo_text_extents_t zero;
        cairo_text_extents(cr, "0", &zero);
        // Only the width is stretched: a "0" that measures 12 where the font asks for 15 gives
        // 1.25.
        if (zero.x_advance > 0) scaleX = CharAdvance(font) / zero.x_advance;
    }
    cairo_matrix_init_scale(&face->Matrix, font.Height * scaleX, font.Height);
    cairo_set_font_matrix(cr, &face->Matrix);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    face->Ascent = extents.ascent;
    // Must follow the setting of the matrix, as the scaled font is built from it.
    if (font.Monospace) LookUpGlyphs(cairo_get_scaled_font(cr), *face);
    cairo_restore(cr);
    // The list holds pointers, so references handed out earlier stay valid when it grows.
    Faces.push_back(std::move(face));
    return *Faces.back();
}

void tPdfDocument::DrawTextRun(cairo_t* cr, const tTextRun& run) {
    const tPrintFont& font = run.Font;
    if (run.Text.empty() || font.Height <= 0) return;
    const tFace& face = FaceOf(cr, font);
    cairo_set_font_face(cr, face.Face);
    cairo_set_font_matrix(cr, &face.Matrix);
    SetColor(cr, font.Color);
    double baseline = run.Y + face.Ascent;
    double end = run.X;
    if (face.PlacedGlyphs) {
        int advance = CharAdvance(font);
        std::vector<cairo_glyph_t>& placed = face.Placed;
        placed.clear();
        for (std::size_t i = 0; i < run.Text.size(); ++i) {
            // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
            unsigned long glyph = face.Glyphs[static_cast<unsigned char>(run.Text[i])];
            // Bytes without a glyph still take their column: in "A B" at X 100 with an advance of
            // 10, B lands at 120.
            if (glyph != 0) placed.push_back({glyph, run.X + static_cast<double>(i) * advance, baseline});
        }
        cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
        end += static_cast<double>(run.Text.size()) * advance;
    } else {
        cairo_move_to(cr, run.X, baseline);
        cairo_show_text(cr, Cp1250ToUtf8(run.Text).c_str());
        double unused = 0;
        cairo_get_current_point(cr, &end, &unused);
    }
    if (font.Underline) {
        // Thickness and distance follow the height: at 30 the line is 2 thick and lies 3 below the
        // baseline.
        cairo_set_line_width(cr, font.Height / 15.0);
        cairo_move_to(cr, run.X, baseline + font.Height / 10.0);
        cairo_line_to(cr, end, baseline + font.Height / 10.0);
        cairo_stroke(cr);
    }
}

tPdfDocument::tPdfDocument(tWriter writer) : Writer(std::move(writer)) {
    // Cairo keeps the address of Writer, which therefore must not move; the class cannot be
    // copied.
    Surface = cairo_pdf_surface_create_for_stream(WriteToWriter, &Writer, kA4WidthPt, kA4HeightPt);
}

tPdfDocument::~tPdfDocument() {
    // An unfinished surface is finished here and may still call Writer, which as a member outlives
    // this body.
    if (Surface) cairo_surface_destroy(Surface);
    Faces.clear();
}

void tPdfDocument::PrintPage(const tPrintPage& page) {
    cairo_t* cr = cairo_create(Surface);
    double dot = 72.0 / kPrintDpi;
    cairo_scale(cr, dot, dot);
    // Follows the scaling, so the margin counts in dots and page coordinates start inside it.
    cairo_translate(cr, kPrintMarginDots, kPrintMarginDots);
    for (const tPagePicture& picture : page.Pictures) DrawPicture(cr, picture);
    for (const tTextRun& run : page.Texts) DrawTextRun(cr, run);
    cairo_show_page(cr);
    cairo_destroy(cr);
    ++Pages;
}

bool tPdfDocument::Finish() {
    // Only the first call closes the surface; later ones just report its status.
    if (!Finished) {
        Finished = true;
        cairo_surface_finish(Surface);
    }
    return cairo_surface_status(Surface) == CAIRO_STATUS_SUCCESS;
}
