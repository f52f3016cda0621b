#pragma once
// The picture of a record in a list window: a JPEG file decoded in memory and drawn stretched
// over the control in colour half blocks where the front end shows pictures, as a placeholder
// elsewhere. A scrambled picture (protected output) is unscrambled in memory as well, so no
// plain copy of it is ever written to a shared folder.
#include "platform/ui/control.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text unscrambler of the protected output, which the report layer installs; pictures are
// unscrambled with it in the blocks the scrambled files were written in.
using tPictureUnscrambler = std::string (*)(std::string_view block);
void SetPictureUnscrambler(tPictureUnscrambler unscrambler);

class tListPicture : public tControl {
public:
    tListPicture(tControl* parent, std::string name);

    bool Stretch = true;
    bool AutoSize = false;
    bool Transparent = false;

    // Decodes a JPEG file (unscrambled first when scrambled is set). False, and no picture,
    // when the file cannot be read or decoded.
    bool LoadFromFile(const std::string& programPath, bool scrambled);
    bool LoadFromBytes(const std::string& jpegBytes);
    void Clear();
    bool HasPicture() const { return PixelWidth > 0; }
    int PictureWidth() const { return PixelWidth; }    // pixels of the decoded picture
    int PictureHeight() const { return PixelHeight; }

protected:
    void Paint(tScreen& screen) override;

private:
    int PixelWidth = 0, PixelHeight = 0;
    std::vector<uint8_t> Pixels;  // PixelWidth * PixelHeight * 3
    tColor PixelAt(int x, int y) const;
};
