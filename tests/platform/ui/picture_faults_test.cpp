// Pictures that are not what they claim: a few hundred bytes declaring a huge size, a folder.
#include "platform/ui/picture.h"

#include "jpeg_sample.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A small JPEG whose frame header declares width x height pixels.
std::vector<uint8_t> JpegDeclaring(int width, int height) {
    std::vector<uint8_t> bytes = EncodeJpeg(16, 16);
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xC0) continue;
        bytes[i + 5] = static_cast<uint8_t>(height >> 8);
        bytes[i + 6] = static_cast<uint8_t>(height);
        bytes[i + 7] = static_cast<uint8_t>(width >> 8);
        bytes[i + 8] = static_cast<uint8_t>(width);
        break;
    }
    return bytes;
}

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

TEST(PictureFaults, AHugeDeclaredSizeIsAPictureErrorWithinBoundedMemoryAndTime) {
    for (int size : {30000, 65000}) {
        std::vector<uint8_t> bomb = JpegDeclaring(size, size);
        ASSERT_LT(bomb.size(), 1000u);
        // In a child of its own, so that its peak memory is its own to measure.
        pid_t pid = ::fork();
        if (pid == 0) {
            long before = PeakKilobytes();
            auto start = std::chrono::steady_clock::now();
            bool pictureError = false;
            try {
                DecodeJpeg(bomb);
            } catch (const tPictureError&) {
                pictureError = true;
            } catch (...) {
            }
            auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            bool bounded = PeakKilobytes() - before < 100 * 1024 && seconds < 5;
            ::_exit(pictureError ? (bounded ? 0 : 2) : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << size;
        EXPECT_EQ(WEXITSTATUS(status), 0) << size << ": 1 = no picture error, 2 = memory or time over bounds";
    }
}

TEST(PictureFaults, LargePicturesAreDecodedAtAScaleThatFits) {
    tPicture picture = DecodeJpeg(EncodeJpeg(400, 200), 100, 50);
    EXPECT_EQ(picture.Width, 100);  // a quarter still covers 100 x 50
    EXPECT_EQ(picture.Height, 50);
    picture = DecodeJpeg(EncodeJpeg(400, 200));
    EXPECT_EQ(picture.Width, 400);
}

TEST(PictureFaults, AFolderIsNoPicture) {
    EXPECT_THROW(LoadPicture(std::filesystem::temp_directory_path().string()), tPictureError);
}

}  // namespace
