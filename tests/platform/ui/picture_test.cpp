/*
 * Checks how JPEG and BMP bytes are decoded into a tPicture, and how tImage loads such files and
 * shows them on the headless screen. The BMP inputs are built by hand: BmpHeader lays down the
 * fixed fields, then each test patches in palette and pixel bytes. The JPEG inputs come mostly
 * from the shared two-colour sample, whose lossy output is compared by ranges, not exact values.
 * Tests that load from disk write their files into a tTempFolder, which must outlive the loading.
 */
#include "platform/io_error.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "platform/ui/image.h"
#include "platform/ui/picture.h"
#include "tests/platform/ui/jpeg_sample.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>


namespace fs = std::filesystem;

namespace {

// Stores v low byte first, the order BMP uses: 40 becomes 28 00 00 00 in hex. There is no bounds
// check, so b must already hold at + 4 bytes.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The headers of an uncompressed BMP whose pixels start at dataAt, zeros after them.
std::vector<uint8_t> BmpHeader(size_t fileSize, uint32_t dataAt, int width, int height, uint8_t bits) {
    // The zero fill matters: a compression field of 0 means uncompressed, and a colour count of 0
    // means the full palette for the bit depth unless a test patches offset 46.
    std::vector<uint8_t> b(fileSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, dataAt);
    // The info header is 40 bytes long and follows the 14-byte file header, so a palette, or
    // pixels without one, starts at 54.
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    // A positive height means the rows are stored bottom first.
    Put32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = bits;
    return b;
}

// A 24-bit BMP of 3 x 2 pixels, stored bottom row first with padded rows.
std::vector<uint8_t> TinyBmp() {
    // Three pixels take 9 bytes, padded to 12, so the second stored row starts at 54 + 12 = 66.
    std::vector<uint8_t> b = BmpHeader(54 + 2 * 12, 54, 3, 2, 24);
    // bottom row: blue, green, red pixels (stored blue, green, red bytes)
    uint8_t bottom[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    uint8_t top[] = {255, 255, 255, 0, 0, 0, 128, 128, 128};
    std::copy(bottom, bottom + 9, b.begin() + 54);
    std::copy(top, top + 9, b.begin() + 66);
    return b;
}

// Removes its folder when it goes out of scope, even when a failed assertion ends the test early.
// The process id keeps parallel test processes apart, but two instances alive in one process would
// share a folder, and the first destroyed would empty it for both.
class tTempFolder {
public:
    tTempFolder() : Path(fs::temp_directory_path() / ("ravoro-picture-" + std::to_string(getpid()))) {
        fs::create_directories(Path);
    }
    ~tTempFolder() { fs::remove_all(Path); }
    // The stream closes on return, so the bytes are flushed before the caller opens the returned
    // path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(Path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (Path / name).string();
    }
    fs::path Path;
};

TEST(Picture, JpegDecodesToItsSizeAndColours) {
    tPicture picture = DecodeJpeg(EncodeJpeg(40, 24));
    EXPECT_EQ(picture.Width, 40);
    EXPECT_EQ(picture.Height, 24);
    // Both samples lie well away from the colour edge at x = 20, where compression may blend red
    // and blue.
    tColor left = picture.PixelColor(5, 12), right = picture.PixelColor(35, 12);
    EXPECT_GT(RedOf(left), 200);
    EXPECT_LT(BlueOf(left), 60);
    EXPECT_GT(BlueOf(right), 200);
}

TEST(Picture, DamagedOrForeignFilesGiveAnErrorNotACrash) {
    std::vector<uint8_t> good = EncodeJpeg(64, 64);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> scrambled = good;
    // Leaving the first 20 bytes intact keeps the JPEG signature, so the damage is met further
    // into decoding.
    for (size_t i = 20; i < scrambled.size(); i += 7) scrambled[i] = static_cast<uint8_t>(scrambled[i] ^ 0x5A);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 4);
    for (const auto& bytes : {truncated, scrambled, headerOnly, std::vector<uint8_t>{'G', 'I', 'F', '8'}})
        EXPECT_THROW(DecodeJpeg(bytes), tPictureError);
    std::vector<uint8_t> shortBmp = TinyBmp();
    // Only 6 of the 24 pixel bytes remain, while the header still declares 3 x 2 pixels.
    shortBmp.resize(60);
    EXPECT_THROW(DecodeBmp(shortBmp), tPictureError);
}

TEST(Picture, BmpRowsAreReadBottomUpInTheirColours) {
    tPicture picture = DecodeBmp(TinyBmp());
    ASSERT_EQ(picture.Width, 3);
    ASSERT_EQ(picture.Height, 2);
    EXPECT_EQ(picture.PixelColor(0, 1), clBlue);
    EXPECT_EQ(picture.PixelColor(1, 1), clLime);
    EXPECT_EQ(picture.PixelColor(2, 1), clRed);
    EXPECT_EQ(picture.PixelColor(0, 0), clWhite);
    EXPECT_EQ(picture.PixelColor(2, 0), Rgb(128, 128, 128));
}

// An 8-bit picture whose palette holds only the colours it uses.
TEST(Picture, BmpWithAShortPaletteReadsItsColours) {
    const uint32_t colours = 2;
    const uint32_t dataAt = 54 + colours * 4;
    std::vector<uint8_t> b = BmpHeader(dataAt + 4, dataAt, 2, 1, 8);  // one row, padded to 4 bytes
    // Without this count an 8-bit picture implies 256 colours, far more than the 8 palette bytes
    // before dataAt.
    Put32(b, 46, colours);
    uint8_t palette[] = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue (stored blue, green, red)
    std::copy(palette, palette + 8, b.begin() + 54);
    b[dataAt] = 1;
    b[dataAt + 1] = 0;
    tPicture picture = DecodeBmp(b);
    ASSERT_EQ(picture.Width, 2);
    EXPECT_EQ(picture.PixelColor(0, 0), clBlue);
    EXPECT_EQ(picture.PixelColor(1, 0), clRed);
    // Valid indexes are 0 and 1, so 2 is the first one past the palette.
    b[dataAt] = 2;  // no such colour
    EXPECT_THROW(DecodeBmp(b), tPictureError);
}

TEST(Picture, ImageLoadsByContentAndHeadlessShowsAPlaceholder) {
    tTempFolder folder;
    std::string jpeg = folder.Write("doklad-01.jpg", EncodeJpeg(160, 90));
    std::string bmp = folder.Write("logo.jpg", TinyBmp());  // named wrongly on purpose
    std::string broken = folder.Write("broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});

    tHeadless ui;
    tForm form("fPicture");
    form.SetBounds(0, 0, 400, 300);
    tImage image(&form, "Image");
    image.AutoSize = true;
    image.LoadFromFile(jpeg);
    EXPECT_EQ(image.Width, 160);
    EXPECT_EQ(image.Height, 90);
    form.Show();
    // DrawPictures is not switched on here, so the file name is what appears on the screen.
    EXPECT_TRUE(ui.ScreenContains("doklad-01.jpg")) << ui.Dump();
    image.LoadFromFile(bmp);
    EXPECT_EQ(image.Picture.Width, 3);
    EXPECT_THROW(image.LoadFromFile(broken), tPictureError);
    try {
        image.LoadFromFile((folder.Path / "missing.jpg").string());
        FAIL();
    } catch (const tIoError& e) {
        // A missing file must surface as tIoError, distinct from the tPictureError of a file with
        // bad contents.
        EXPECT_EQ(e.Code, 2);
    }
    form.Hide();
}

TEST(Picture, ColourTerminalsGetTwoPixelsACell) {
    tTempFolder folder;
    std::string jpeg = folder.Write("half.jpg", EncodeJpeg(32, 36));
    tHeadless ui;
    ui.DrawPictures = true;
    tForm form("fPicture");
    form.BorderStyle = tBorderStyle::None;
    form.Color = clWhite;
    form.SetBounds(0, 0, 400, 300);
    tImage image(&form, "Image");
    image.SetBounds(0, 0, 64, 36);  // 8 cells wide, 2 rows: the picture fills the left half
    image.LoadFromFile(jpeg);
    form.Show();
    // At 8 pixels a cell, the 32-pixel picture covers columns 0 to 3: red in 0 and 1, blue in 2
    // and 3. Column 6 lies inside the image control but past the picture.
    tCell left = ui.Cell(0, 0), right = ui.Cell(3, 1), beyond = ui.Cell(6, 0);
    EXPECT_EQ(left.Attr, caHalfBlock);
    EXPECT_GT(RedOf(left.Fg), 200);
    EXPECT_GT(RedOf(left.Bg), 200);
    EXPECT_GT(BlueOf(right.Fg), 200);
    EXPECT_EQ(beyond.Attr, 0) << "outside the picture the paper shows";
    image.Stretch = true;
    // Stretched over 8 columns, the blue half begins at column 4. The cell is read without another
    // Show.
    EXPECT_GT(BlueOf(ui.Cell(6, 0).Fg), 200) << "stretched, the blue half covers the right cells";
    form.Hide();
}

}  // namespace

// Stamps come as 1- and 4-bit pictures: pixels packed from the high bits, rows padded to 4 bytes.
TEST(Picture, BmpOfOneAndFourBitsReadsPackedPixels) {
    struct Case {
        uint8_t bits;
        uint8_t row[4];  // 9 pixels: colour 1 at x = 0 and x = 8, colour 0 elsewhere
    };
    for (const Case& c : {Case{1, {0x80, 0x80, 0, 0}}, Case{4, {0x10, 0, 0, 0}}}) {
        const uint32_t dataAt = 54 + 2 * 4;
        // Nine pixels need 2 bytes at 1 bit and 5 bytes at 4 bits, which pad to 4 and 8.
        size_t stride = c.bits == 1 ? 4 : 8;
        std::vector<uint8_t> b = BmpHeader(dataAt + stride, dataAt, 9, 1, c.bits);
        Put32(b, 46, 2);
        uint8_t palette[] = {255, 255, 255, 0, 0, 0, 0, 0};  // white, black
        std::copy(palette, palette + 8, b.begin() + 54);
        std::copy(c.row, c.row + 4, b.begin() + dataAt);
        if (c.bits == 4) b[dataAt + 4] = 0x10;  // x = 8
        tPicture picture = DecodeBmp(b);
        ASSERT_EQ(picture.Width, 9) << int(c.bits);
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(picture.PixelColor(x, 0), x == 0 || x == 8 ? clBlack : clWhite) << int(c.bits) << " x " << x;
        if (c.bits == 4) {
            // The high nibble is the pixel at x = 0. Only the 4-bit case can test this, as one bit
            // cannot exceed index 1.
            b[dataAt] = 0x30;  // colour 3 of a 2-colour table
            EXPECT_THROW(DecodeBmp(b), tPictureError);
        }
    }
}

TEST(Picture, JpegEncodingDecodesToTheSamePicture) {
    tPicture picture;
    picture.Width = 24;
    picture.Height = 16;
    for (int i = 0; i < 24 * 16; ++i) picture.Rgb.insert(picture.Rgb.end(), {200, 30, 30});
    tPicture back = DecodeJpeg(EncodeJpeg(picture));
    ASSERT_EQ(back.Width, 24);
    ASSERT_EQ(back.Height, 16);
    // One flat colour has no edges to blur, so a tolerance of 8 is enough for the compression
    // loss.
    EXPECT_NEAR(RedOf(back.PixelColor(5, 5)), 200, 8);
    EXPECT_NEAR(BlueOf(back.PixelColor(5, 5)), 30, 8);
    // A picture with no size or pixels set must be refused, not encoded.
    EXPECT_THROW(EncodeJpeg(tPicture{}), tPictureError);
}
