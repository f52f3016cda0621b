#pragma once
// The picture of a record in a list window, read from its JPEG file into the window's image.
// A protected (scrambled) picture is unscrambled in memory, so no plain copy of it is ever
// written to a folder that others may read.
#include "platform/ui/image.h"

#include <string>
#include <string_view>

// The text unscrambler of the protected output, which the report layer installs; pictures are
// unscrambled with it in the 250-byte blocks the scrambled files were written in.
using tPictureUnscrambler = std::string (*)(std::string_view block);
void SetPictureUnscrambler(tPictureUnscrambler unscrambler);

// False, leaving the image empty, when the file cannot be read or holds no picture (or is
// scrambled and no unscrambler is installed).
bool LoadListPicture(tImage& image, const std::string& programPath, bool scrambled);
