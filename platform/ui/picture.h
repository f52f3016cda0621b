#pragma once
// Decoded pictures: JPEG through libjpeg, and uncompressed BMP files of 1, 4, 8, 24 or 32 bits.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class tPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct tPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;  // Width * Height * 3 bytes, rows from the top
    bool Empty() const { return Width <= 0 || Height <= 0; }
    uint32_t PixelColor(int x, int y) const;  // a tColor value (red lowest)
};

// Throws tPictureError, also for a picture too large to decode. Given a size to fit, decodes at
// the coarsest of libjpeg's scales (down to 1/8) that still covers it.
tPicture DecodeJpeg(const std::vector<uint8_t>& bytes, int fitWidth = 0, int fitHeight = 0);
tPicture DecodeBmp(const std::vector<uint8_t>& bytes);   // throws tPictureError
std::vector<uint8_t> EncodeJpeg(const tPicture& picture, int quality = 90);  // throws tPictureError
// Reads a host file and decodes it by its first bytes; throws tIoError when it cannot be read
// and tPictureError when it is no picture (a folder, say) or a damaged one.
tPicture LoadPicture(const std::string& hostPath);
