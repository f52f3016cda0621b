/*
 * Paints a character screen cell by cell onto a cairo image in memory, then copies the pixels into
 * a tPicture of three bytes each. PaintCell draws one cell at its pixel position, background
 * first, and PaintScreenPicture owns the cairo objects and frees them before it returns. A screen
 * without columns or rows gives an empty picture.
 */
#include "platform/print/screen_picture.h"

#include "platform/codepage.h"
#include "platform/ui/ui_basics.h"

#include <cairo.h>
#include <utility>

namespace {

void ScreenPictureSetColor(cairo_t* cr, tColor color) {
    cairo_set_source_rgb(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0);
}

void PaintCell(cairo_t* cr, const tCell& cell, int x, int y) {
    tColor fg = cell.Fg, bg = cell.Bg;
    if (cell.Attr & caReverse) std::swap(fg, bg);
    ScreenPictureSetColor(cr, bg);
    cairo_rectangle(cr, x, y, gCharWidth, gRowHeight);
    cairo_fill(cr);
    // A half block has the foreground in its upper half and the background below; its character is
    // not drawn.
    if (cell.Attr & caHalfBlock) {
        ScreenPictureSetColor(cr, fg);
        cairo_rectangle(cr, x, y, gCharWidth, gRowHeight / 2);
        cairo_fill(cr);
        return;
    }
    if (cell.Ch == ' ') return;
    if (Cp1250ToUnicode(static_cast<unsigned char>(cell.Ch)) < 32) return;
    std::string text = Cp1250ToUtf8(std::string(1, cell.Ch));
    ScreenPictureSetColor(cr, fg);
    cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL,
                           (cell.Attr & caBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    // The text position is the baseline, 14 pixels below the top of the cell; the underline comes
    // 2 pixels lower.
    cairo_move_to(cr, x, y + 14);
    cairo_show_text(cr, text.c_str());
    if (cell.Attr & caUnderline) {
        cairo_rectangle(cr, x, y + 16, gCharWidth, 1);
        cairo_fill(cr);
    }
}

}  // namespace

tPicture PaintScreenPicture(const tScreen& screen) {
    tPicture picture;
    picture.Width = screen.Columns() * gCharWidth;
    picture.Height = screen.Rows() * gRowHeight;
    if (picture.Empty()) return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.Width, picture.Height);
    cairo_t* cr = cairo_create(surface);
    for (int y = 0; y < screen.Rows(); ++y)
        for (int x = 0; x < screen.Columns(); ++x) PaintCell(cr, screen.At(x, y), x * gCharWidth, y * gRowHeight);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface must be flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    picture.Rgb.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
    for (int y = 0; y < picture.Height; ++y) {
        // Rows are found by the stride, which cairo chooses and which may be longer than the
        // pixels need.
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < picture.Width; ++x) {
            uint8_t* out = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
            // An RGB24 pixel is a 32-bit number with red in bits 16 to 23, so 0x00112233 gives
            // 0x11, 0x22, 0x33 on either byte order.
            out[0] = static_cast<uint8_t>(row[x] >> 16);
            out[1] = static_cast<uint8_t>(row[x] >> 8);
            out[2] = static_cast<uint8_t>(row[x]);
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}
