#include "framework/list_picture.h"

#include "platform/ui/application.h"
#include "runtime/host_file.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// The scrambled files were transformed in independent blocks of this many bytes.
constexpr std::size_t kScrambleBlock = 250;

tPictureUnscrambler gUnscrambler = nullptr;

struct tJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

void JpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<tJpegError*>(info->err);
    std::longjmp(error->Jump, 1);
}

void JpegSilent(j_common_ptr, int) {}

// Decodes into rgb; false on any decoding error.
bool DecodeJpeg(const std::string& bytes, std::vector<uint8_t>& rgb, int& width, int& height) {
    jpeg_decompress_struct info{};
    tJpegError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFail;
    error.Manager.emit_message = JpegSilent;
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return width > 0 && height > 0;
}

}  // namespace

void SetPictureUnscrambler(tPictureUnscrambler unscrambler) { gUnscrambler = unscrambler; }

tListPicture::tListPicture(tControl* parent, std::string name) : tControl(parent, std::move(name)) {}

bool tListPicture::LoadFromFile(const std::string& programPath, bool scrambled) {
    std::string bytes;
    if (ReadWholeFile(programPath, bytes) != 0) {
        Clear();
        return false;
    }
    if (scrambled && bytes.size() > 1) {
        if (!gUnscrambler) {
            Clear();
            return false;
        }
        std::string plain;
        plain.reserve(bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += kScrambleBlock)
            plain += gUnscrambler(std::string_view(bytes).substr(at, kScrambleBlock));
        bytes.swap(plain);
    }
    return LoadFromBytes(bytes);
}

bool tListPicture::LoadFromBytes(const std::string& jpegBytes) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!DecodeJpeg(jpegBytes, rgb, width, height)) {
        Clear();
        return false;
    }
    Pixels.swap(rgb);
    PixelWidth = width;
    PixelHeight = height;
    return true;
}

void tListPicture::Clear() {
    Pixels.clear();
    PixelWidth = PixelHeight = 0;
}

tColor tListPicture::PixelAt(int x, int y) const {
    std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(PixelWidth) +
                      static_cast<std::size_t>(x)) * 3;
    return Rgb(Pixels[at], Pixels[at + 1], Pixels[at + 2]);
}

void tListPicture::Paint(tScreen& screen) {
    tRect r = CellRect();
    if (r.Empty()) return;
    tFrontEnd* front = Application().FrontEnd();
    if (!HasPicture() || !front || !front->ShowsPictures()) {
        screen.Fill(r, clWhite, clBlack);
        if (HasPicture()) screen.Text(r.X, r.Y, "[obr]", clWhite, clBlack, 0, r.W);
        return;
    }
    // Each cell shows two picture rows: the upper as the foreground of a half block.
    for (int cy = 0; cy < r.H; ++cy)
        for (int cx = 0; cx < r.W; ++cx) {
            int px = cx * PixelWidth / r.W;
            int upper = (2 * cy) * PixelHeight / (2 * r.H);
            int lower = (2 * cy + 1) * PixelHeight / (2 * r.H);
            screen.Put(r.X + cx, r.Y + cy, {' ', PixelAt(px, upper), PixelAt(px, lower), caHalfBlock});
        }
}
