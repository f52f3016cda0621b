/*
 * Turns a picture file into a decoded picture, and picture bytes into the form in which they are
 * stored. Reading runs from the file through an optional unscrambling step to the JPEG decoder;
 * storing applies the opposite conversion. The two converters are shared function pointers, and
 * reading scrambled data needs its converter installed first.
 */
#include "framework/list_picture.h"

#include "platform/io_error.h"
#include "platform/ui/picture.h"
#include "runtime/host_file.h"

#include <vector>

namespace {

constexpr std::size_t kScrambleBlock = 250;
// No screen shows more pixels than this across: a larger picture is decoded at a smaller scale.
constexpr int kLargestShownSize = 4096;

tPictureScrambler gUnscrambler = nullptr;
tPictureScrambler gScrambler = nullptr;

std::string InBlocks(const std::string& bytes, tPictureScrambler convert) {
    std::string out;
    out.reserve(bytes.size());
    // 600 bytes become blocks of 250, 250 and 100; substr shortens the last one.
    for (std::size_t at = 0; at < bytes.size(); at += kScrambleBlock)
        out += convert(std::string_view(bytes).substr(at, kScrambleBlock));
    return out;
}

bool PlainJpeg(const std::string& bytes) {
    // The casts matter where char is signed: 0xFF would then read as -1 and never match.
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xD8;
}

}  // namespace

void SetPictureUnscrambler(tPictureScrambler unscrambler) { gUnscrambler = unscrambler; }
void SetPictureScrambler(tPictureScrambler scrambler) { gScrambler = scrambler; }

bool ReadListPicture(const std::string& programPath, bool scrambled, tPicture& picture, int fitWidth,
                     int fitHeight) {
    std::string bytes;
    if (ReadWholeFile(programPath, bytes) != 0) return false;
    if (scrambled && bytes.size() > 1 && !PlainJpeg(bytes)) {
        if (!gUnscrambler) return false;
        bytes = InBlocks(bytes, gUnscrambler);
    }
    try {
        // picture is assigned only after decoding succeeds, so a failure leaves the caller's old
        // one in place.
        picture = DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.end()), fitWidth, fitHeight);
    } catch (const tPictureError&) {
        return false;
    }
    return true;
}

bool LoadListPicture(tImage& image, const std::string& programPath, bool scrambled) {
    image.Clear();
    if (!ReadListPicture(programPath, scrambled, image.Picture, kLargestShownSize, kLargestShownSize)) return false;
    std::size_t slash = programPath.find_last_of("\\/");
    image.FileName = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    return true;
}

std::string StoredPictureBytes(const std::string& jpeg, bool scrambled) {
    return scrambled && gScrambler ? InBlocks(jpeg, gScrambler) : jpeg;
}
