#pragma once
// The picture of a record in a list window, read from its JPEG file into the window's image.
// A protected (scrambled) picture is unscrambled in memory, so no plain copy of it is ever
// written to a folder that others may read. A file that begins with FF D8 is a plain JPEG even
// under the scramble switch (a scrambled one never begins with FF under a key of letters and
// digits), so pictures stored before the switch was set stay visible.
#include "platform/ui/image.h"

#include <string>
#include <string_view>

// The text scrambler of the protected output and its inverse, which the report layer installs;
// pictures go through them in the 250-byte blocks the scrambled files are written in.
using tPictureScrambler = std::string (*)(std::string_view block);
void SetPictureUnscrambler(tPictureScrambler unscrambler);
void SetPictureScrambler(tPictureScrambler scrambler);

// False when the file cannot be read or holds no picture (or is scrambled and no unscrambler is
// installed). With a size to fit, the picture is decoded at the coarsest scale that covers it.
bool ReadListPicture(const std::string& programPath, bool scrambled, tPicture& picture, int fitWidth = 0,
                     int fitHeight = 0);
// The same into the image; the image is left empty on failure.
bool LoadListPicture(tImage& image, const std::string& programPath, bool scrambled);
// The bytes of a picture as a copy is stored: scrambled under the switch when a scrambler is
// installed, else as they are.
std::string StoredPictureBytes(const std::string& jpeg, bool scrambled);
