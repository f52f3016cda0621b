#pragma once
// Decoded pictures: JPEG through libjpeg, and uncompressed BMP files of 8, 24 or 32 bits.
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

// scaleDenominator 2, 4 or 8 decodes at that fraction of the size, far faster (thumbnails).
tPicture DecodeJpeg(const std::vector<uint8_t>& bytes, int scaleDenominator = 1);  // throws tPictureError
tPicture DecodeBmp(const std::vector<uint8_t>& bytes);   // throws tPictureError
// Reads a host file and decodes it by its first bytes; throws tIoError when it cannot be read
// and tPictureError when it is no picture or a damaged one.
tPicture LoadPicture(const std::string& hostPath);
