/*
 * Scrambles and unscrambles bytes with a repeating key: each byte is XORed with a key byte and
 * rotated right, and the way back rotates left first and XORs afterwards. The text functions work
 * on a copy and return it; the file functions run them over a file and write each block back to
 * its own place. The table form gives the same bytes as the unscrambling, with the key byte and
 * the rotation already worked in.
 */
#include "reports/text_scrambler.h"

#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"

#include <algorithm>
#include <fcntl.h>

namespace {

// Needs r from 1 to 7; the cast drops the bits shifted above the byte, so 0x01 rotated right by 1
// gives 0x80.
uint8_t RotateRight(uint8_t b, int r) { return static_cast<uint8_t>((b >> r) | (b << (8 - r))); }
uint8_t RotateLeft(uint8_t b, int r) { return static_cast<uint8_t>((b << r) | (b >> (8 - r))); }

// Walks key position and rotation count (1..7, then 1 again) over the text.
template <typename tTransform>
void TransformInPlace(char* text, std::size_t size, std::string_view key, tTransform transform) {
    // An empty key leaves the text as it is; key[0] below would not exist.
    if (key.empty()) return;
    std::size_t j = 0;
    int r = 0;
    for (char* c = text; c != text + size; ++c) {
        uint8_t k = static_cast<uint8_t>(key[j]);
        j = j + 1 == key.size() ? 0 : j + 1;
        r = r == 7 ? 1 : r + 1;
        *c = static_cast<char>(transform(static_cast<uint8_t>(*c), k, r));
    }
}

uint8_t Scramble(uint8_t c, uint8_t k, int r) { return RotateRight(c ^ k, r); }
uint8_t Unscramble(uint8_t c, uint8_t k, int r) { return static_cast<uint8_t>(RotateLeft(c, r) ^ k); }

template <typename tTextTransform>
void TransformFile(const std::string& path, tTextTransform transform) {
    int64_t size = FileLength(path);
    if (size <= 1) return;
    tHostFile file;
    if (int error = file.Open(path, O_RDWR); error != 0) throw tIoError(error, path);
    constexpr int64_t kBlock = 250;
    char block[kBlock];
    // 600 bytes go as blocks of 250, 250 and 100, so changing kBlock would make files scrambled
    // earlier unreadable.
    for (int64_t position = 0; position < size; position += kBlock) {
        std::size_t n = static_cast<std::size_t>(std::min(kBlock, size - position));
        std::size_t got = 0;
        if (int error = file.ReadAt(block, n, position, got); error != 0) throw tIoError(error, path);
        if (got != n) throw tIoError(kErrReadPastEnd, path);
        std::string done = transform(std::string_view(block, n), gScrambleKey);
        if (int error = file.WriteAt(done.data(), n, position); error != 0) throw tIoError(error, path);
    }
    if (int error = file.Close(); error != 0) throw tIoError(error, path);
}

}  // namespace

std::string ScrambleText(std::string_view text, std::string_view key) {
    std::string result(text);
    TransformInPlace(result.data(), result.size(), key, Scramble);
    return result;
}

std::string UnscrambleText(std::string_view text, std::string_view key) {
    std::string result(text);
    TransformInPlace(result.data(), result.size(), key, Unscramble);
    return result;
}

std::vector<std::array<uint8_t, 256>> UnscrambleTables(std::string_view key) {
    // An empty key still gets one table, the identity, so that a position modulo the size stays
    // valid.
    std::vector<std::array<uint8_t, 256>> tables(std::max<std::size_t>(1, key.size() * 7));
    // With a key of 3 bytes there are 21 tables; p = 10 takes key[1] and rotation 4, just as
    // TransformInPlace does for the eleventh byte.
    for (std::size_t p = 0; p < tables.size(); ++p) {
        for (int c = 0; c < 256; ++c) {
            tables[p][static_cast<std::size_t>(c)] =
                key.empty() ? static_cast<uint8_t>(c)
                            : Unscramble(static_cast<uint8_t>(c), static_cast<uint8_t>(key[p % key.size()]),
                                         static_cast<int>(p % 7) + 1);
        }
    }
    return tables;
}

void ScrambleFile(const std::string& path) { TransformFile(path, ScrambleText); }
void UnscrambleFile(const std::string& path) { TransformFile(path, UnscrambleText); }
