/*
 * Converts between picture files and rows of RGB bytes. LoadPicture reads a whole file and chooses
 * DecodeBmp or DecodeJpeg by its first bytes. The JPEG functions are split in two: an inner one
 * that talks to libjpeg and reports failure by a return value and a message buffer, and an outer
 * one that turns this into tPictureError. The split keeps exceptions and objects with destructors
 * away from the longjmp by which libjpeg errors leave.
 */
#include "platform/ui/picture.h"

#include "platform/io_error.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sys/stat.h>

#include <jpeglib.h>

namespace {

struct tJpegErrors {
    // Must stay the first member: libjpeg hands back only a pointer to the manager, and JpegFailed
    // casts it to the whole struct.
    jpeg_error_mgr Manager;
    jmp_buf Escape;
    char Message[JMSG_LENGTH_MAX];
};

void JpegFailed(j_common_ptr info) {
    auto* errors = reinterpret_cast<tJpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    // libjpeg requires that its error_exit handler does not return. The message is formatted
    // first, while the state it describes is still there.
    longjmp(errors->Escape, 1);
}

void JpegWarning(j_common_ptr info, int level) {
    // A corrupt-data warning means the picture is damaged; stop rather than show garbage.
    if (level < 0 && info->err->num_warnings++ == 0) JpegFailed(info);
}

// A picture never takes more than this many pixels once decoded (48 MB of RGB), and libjpeg no
// more than this much memory of its own: a few hundred bytes of file can declare 65000 x 65000.
constexpr std::size_t kMaxDecodedPixels = 4096 * 4096;
constexpr long kMaxDecoderMemory = 64L * 1024 * 1024;

// The largest of libjpeg's scales 1, 1/2, 1/4 and 1/8 that still covers the wanted size (the
// whole picture when none is given) and stays within kMaxDecodedPixels; 0 when none does.
unsigned ScaleDenominator(const jpeg_decompress_struct& info, int fitWidth, int fitHeight) {
    for (unsigned denominator = 1; denominator <= 8; denominator *= 2) {
        // Rounds up, so that a partly filled last column or row counts: 1001 pixels at 1/2 give
        // 501.
        std::size_t width = (info.image_width + denominator - 1) / denominator;
        std::size_t height = (info.image_height + denominator - 1) / denominator;
        bool fits = width * height <= kMaxDecodedPixels;
        // Asks whether the next coarser scale would still cover both sides. A 3200 x 2400 picture
        // for 800 x 600 passes 1 and 1/2 and stops at 1/4, as 1/8 would give only 400 x 300.
        bool coarser = denominator < 8 && fitWidth > 0 && fitHeight > 0 &&
                       (info.image_width + 2 * denominator - 1) / (2 * denominator) >= static_cast<unsigned>(fitWidth) &&
                       (info.image_height + 2 * denominator - 1) / (2 * denominator) >= static_cast<unsigned>(fitHeight);
        // The pixel limit outranks the wanted size. With no size given, 6000 x 4000 is over the
        // limit at 24 million pixels and is decoded at 1/2, as 3000 x 2000.
        if (fits && !coarser) return denominator;
    }
    return 0;
}

// Only plain data lives across setjmp here; the output buffer belongs to the caller.
bool DecodeJpegInto(const std::vector<uint8_t>& bytes, int fitWidth, int fitHeight, tPicture& picture,
                    char* message) {
    jpeg_decompress_struct info;
    tJpegErrors errors;
    // The handlers go in before jpeg_create_decompress, which can itself report an error. The
    // library's default error_exit would end the program.
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = JpegFailed;
    errors.Manager.emit_message = JpegWarning;
    // Returns 0 when first called and 1 when JpegFailed jumps back, so an error in any libjpeg
    // call below ends up in this branch.
    if (setjmp(errors.Escape)) {
        jpeg_destroy_decompress(&info);
        snprintf(message, JMSG_LENGTH_MAX, "%s", errors.Message);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Set after jpeg_read_header, which fills in default parameters and the image size the scale
    // depends on, and before jpeg_start_decompress, which works out the output size from them.
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = ScaleDenominator(info, fitWidth, fitHeight);
    if (info.scale_denom == 0) {
        snprintf(message, JMSG_LENGTH_MAX, "%ux%u pixels is too large", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    picture.Width = static_cast<int>(info.output_width);
    picture.Height = static_cast<int>(info.output_height);
    // Caught here so that the decoder's own memory is released before the failure is reported.
    try {
        picture.Rgb.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        snprintf(message, JMSG_LENGTH_MAX, "not enough memory");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.Rgb.data() + static_cast<size_t>(info.output_scanline) * picture.Width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// As the decoder: only plain data lives across setjmp.
bool EncodeJpegInto(const tPicture& picture, int quality, unsigned char*& out, unsigned long& size,
                    char* message) {
    jpeg_compress_struct info;
    tJpegErrors errors;
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = JpegFailed;
    if (setjmp(errors.Escape)) {
        jpeg_destroy_compress(&info);
        snprintf(message, JMSG_LENGTH_MAX, "%s", errors.Message);
        return false;
    }
    jpeg_create_compress(&info);
    // With out null, libjpeg allocates the buffer itself and leaves it to the caller; EncodeJpeg
    // frees it.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(picture.Width);
    info.image_height = static_cast<JDIMENSION>(picture.Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and must come before the quality, which it would
    // otherwise reset.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, though the compressor only reads the rows. Rgb must
        // hold Width * Height * 3 bytes.
        JSAMPROW row = const_cast<uint8_t*>(picture.Rgb.data()) +
                       static_cast<size_t>(info.next_scanline) * picture.Width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Reads a little-endian number without checking the range; the caller must make sure that at + 3
// is inside. The top byte is cast because shifting a value of 0x80 or more by 24 would overflow an
// int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

}  // namespace

uint32_t tPicture::PixelColor(int x, int y) const {
    // Points outside the picture read as 0, which is black.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
    size_t at = (static_cast<size_t>(y) * Width + x) * 3;
    return Rgb[at] | (Rgb[at + 1] << 8) | (static_cast<uint32_t>(Rgb[at + 2]) << 16);
}

tPicture DecodeJpeg(const std::vector<uint8_t>& bytes, int fitWidth, int fitHeight) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) throw tPictureError("not a JPEG picture");
    tPicture picture;
    // A plain buffer that outlives the jump; the exception text is made from it only after
    // DecodeJpegInto has returned normally.
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpegInto(bytes, fitWidth, fitHeight, picture, message))
        throw tPictureError(std::string("damaged JPEG picture: ") + message);
    return picture;
}

std::vector<uint8_t> EncodeJpeg(const tPicture& picture, int quality) {
    if (picture.Empty()) throw tPictureError("empty picture");
    unsigned char* out = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    bool encoded = EncodeJpegInto(picture, quality, out, size, message);
    std::vector<uint8_t> bytes;
    if (encoded) bytes.assign(out, out + size);
    // Freed before the throw, so the buffer does not leak when encoding fails; a null pointer is
    // allowed.
    free(out);
    if (!encoded) throw tPictureError(std::string("JPEG picture not written: ") + message);
    return bytes;
}

// Uncompressed BMP of 1, 4 or 8 bits through a colour table, or of 24 or 32 bits. Stamps and
// signatures drawn in simple paint programs are often 1- or 4-bit pictures.
tPicture DecodeBmp(const std::vector<uint8_t>& b) {
    // The 14-byte file header and the 40-byte information header make 54 bytes, which covers the
    // header fields read below.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw tPictureError("not a BMP picture");
    uint32_t dataAt = Le32(b, 10);
    int32_t width = static_cast<int32_t>(Le32(b, 18));
    int32_t height = static_cast<int32_t>(Le32(b, 22));
    uint16_t bits = Le16(b, 28);
    uint32_t compression = Le32(b, 30);
    // A positive height means that the file stores the bottom row first, a negative one the top
    // row first.
    bool bottomUp = height > 0;
    if (height < 0) height = -height;
    bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000 || compression != 0 ||
        (!indexed && bits != 24 && bits != 32))
        throw tPictureError("unsupported BMP picture");
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and give (120 +
    // 31) / 32 * 4 = 16.
    size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    if (dataAt + stride * height > b.size()) throw tPictureError("damaged BMP picture");
    uint32_t headerSize = Le32(b, 14);
    if (headerSize < 40) throw tPictureError("unsupported BMP picture");
    // The colour table follows the information header, whose size varies, so the position comes
    // from the header itself.
    size_t paletteAt = 14 + static_cast<size_t>(headerSize);
    // An indexed picture may carry fewer colours than its depth allows; its pixels then use
    // only those.
    uint32_t colours = Le32(b, 46);
    // A count of 0 means the full table, 16 colours for 4 bits. Larger counts are cut to that, as
    // a pixel cannot address more.
    if (colours == 0 || colours > (1u << (indexed ? bits : 0))) colours = 1u << (indexed ? bits : 0);
    if (indexed && paletteAt + colours * 4 > b.size()) throw tPictureError("damaged BMP picture");
    tPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Output rows run from the top: in a bottom-up picture of 3 rows, y = 0 reads stored row
        // 2.
        size_t row = dataAt + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            size_t src = row + static_cast<size_t>(x) * (bits / 8);
            if (indexed) {
                size_t bit = static_cast<size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits. With 4 bits, x = 2 starts at bit 8
                // and takes the upper half of byte 1 (shift 4), x = 3 the lower half (shift 0).
                unsigned index = (b[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // Only the first colours entries were checked to lie inside the file, so a higher
                // index must not be looked up.
                if (index >= colours) throw tPictureError("damaged BMP picture");
                // Table entries take 4 bytes in the same blue, green, red order as direct pixels,
                // so the copy below serves both.
                src = paletteAt + 4 * index;
            }
            uint8_t* out = &picture.Rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = b[src + 2];  // stored blue, green, red
            out[1] = b[src + 1];
            out[2] = b[src];
        }
    }
    return picture;
}

tPicture LoadPicture(const std::string& hostPath) {
    struct stat info {};
    // Tested first because opening a folder as a stream can succeed on Linux and fail only on
    // reading. If stat itself fails, the open below reports the error.
    if (::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) throw tPictureError(hostPath + " is a folder");
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) throw tIoError(ErrorNumberFromErrno(errno, hostPath), hostPath);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Whatever does not start with BM goes to DecodeJpeg, which rejects it unless it has the JPEG
    // signature.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
    return DecodeJpeg(bytes);
}
