#include "framework/list_picture.h"

#include "platform/io_error.h"
#include "platform/ui/picture.h"
#include "runtime/host_file.h"

#include <vector>

namespace {

constexpr std::size_t kScrambleBlock = 250;
// No screen shows more pixels than this across: a larger picture is decoded at a smaller scale.
constexpr int kLargestShownSize = 4096;

tPictureUnscrambler gUnscrambler = nullptr;

}  // namespace

void SetPictureUnscrambler(tPictureUnscrambler unscrambler) { gUnscrambler = unscrambler; }

bool LoadListPicture(tImage& image, const std::string& programPath, bool scrambled) {
    image.Clear();
    std::string bytes;
    if (ReadWholeFile(programPath, bytes) != 0) return false;
    if (scrambled && bytes.size() > 1) {
        if (!gUnscrambler) return false;
        std::string plain;
        plain.reserve(bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += kScrambleBlock)
            plain += gUnscrambler(std::string_view(bytes).substr(at, kScrambleBlock));
        bytes.swap(plain);
    }
    try {
        image.Picture = DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.end()), kLargestShownSize, kLargestShownSize);
    } catch (const tPictureError&) {
        return false;
    }
    std::size_t slash = programPath.find_last_of("\\/");
    image.FileName = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    return true;
}
