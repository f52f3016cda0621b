#include "reports/text_scrambler.h"

#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/settings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint8_t RotateRight(uint8_t b, int r) { return static_cast<uint8_t>((b >> r) | (b << (8 - r))); }
uint8_t RotateLeft(uint8_t b, int r) { return static_cast<uint8_t>((b << r) | (b >> (8 - r))); }

// Walks key position and rotation count (1..7, then 1 again) over the text.
template <typename tTransform>
std::string Transform(std::string_view text, std::string_view key, tTransform transform) {
    std::string result(text);
    if (key.empty()) return result;
    std::size_t j = 0;
    int r = 0;
    for (char& c : result) {
        uint8_t k = static_cast<uint8_t>(key[j]);
        j = j + 1 == key.size() ? 0 : j + 1;
        r = r == 7 ? 1 : r + 1;
        c = static_cast<char>(transform(static_cast<uint8_t>(c), k, r));
    }
    return result;
}

class tFileDescriptor {
public:
    explicit tFileDescriptor(int fd) : Fd(fd) {}
    ~tFileDescriptor() {
        if (Fd >= 0) close(Fd);
    }
    tFileDescriptor(const tFileDescriptor&) = delete;
    tFileDescriptor& operator=(const tFileDescriptor&) = delete;
    int Fd;
};

[[noreturn]] void ThrowIoError(const std::string& hostPath) {
    int error = errno;
    throw tIoError(ErrorNumberFromErrno(error, hostPath), hostPath);
}

template <typename tTextTransform>
void TransformFile(const std::string& path, tTextTransform transform) {
    std::string hostPath = MapHostPath(path);
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0 || info.st_size <= 1) return;
    tFileDescriptor file(open(hostPath.c_str(), O_RDWR));
    if (file.Fd < 0) ThrowIoError(hostPath);
    constexpr off_t kBlock = 250;
    char block[kBlock];
    for (off_t position = 0; position < info.st_size; position += kBlock) {
        std::size_t n = static_cast<std::size_t>(std::min(kBlock, info.st_size - position));
        ssize_t got = pread(file.Fd, block, n, position);
        if (got < 0) ThrowIoError(hostPath);
        if (static_cast<std::size_t>(got) != n) throw tIoError(kErrReadPastEnd, hostPath);
        std::string done = transform(std::string_view(block, n), gScrambleKey);
        if (pwrite(file.Fd, done.data(), n, position) != static_cast<ssize_t>(n)) ThrowIoError(hostPath);
    }
}

}  // namespace

std::string ScrambleText(std::string_view text, std::string_view key) {
    return Transform(text, key, [](uint8_t c, uint8_t k, int r) { return RotateRight(c ^ k, r); });
}

std::string UnscrambleText(std::string_view text, std::string_view key) {
    return Transform(text, key, [](uint8_t c, uint8_t k, int r) { return RotateLeft(c, r) ^ k; });
}

void ScrambleFile(const std::string& path) { TransformFile(path, ScrambleText); }
void UnscrambleFile(const std::string& path) { TransformFile(path, UnscrambleText); }
