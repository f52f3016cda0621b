/*
 * Converts text between code page 1250 and UTF-8 through one table for bytes 0x80 to 0xFF; ASCII
 * passes unchanged both ways. Towards UTF-8, a byte is looked up and its code point encoded. The
 * other way, a sequence is decoded and its code point looked up in an inverse built from the same
 * table, so the two directions cannot disagree. What cannot be decoded or has no byte becomes '?',
 * so only that direction loses text.
 */
#include "platform/codepage.h"

#include <array>
#include <cstdint>

namespace {

// Upper half of code page 1250. Bytes the code page leaves undefined keep their C1 code point
// so that any byte survives a round trip through UTF-8.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        // The euro sign, 0x20AC, comes out here as E2 82 AC.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; a malformed byte decodes as U+FFFD and is skipped.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // The last byte of the sequence must lie inside the text, so a sequence cut off at the end is
    // never read past it.
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. C5 A0 gives 5, then 5 << 6 | 0x20 = 0x160. Overlong forms are not refused:
    // C1 81 decodes as 'A'.
    char32_t u = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead is skipped, so a valid character right after a broken sequence is
            // still read.
            ++i;
            return 0xFFFD;
        }
        u = (u << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return u;
}

}  // namespace

char32_t Cp1250ToUnicode(unsigned char c) {
    return c < 0x80 ? c : kUpperHalf[c - 0x80];
}

int UnicodeToCp1250(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    // The upper half inverted once: reports convert their literals line by line.
    static const auto kByteOf = [] {
        // The size covers the table's highest code point, 0x2122. Zero can mark "no such
        // character" because every stored byte is at least 0x80.
        std::array<uint8_t, 0x2200> byteOf{};
        for (std::size_t k = 0; k < kUpperHalf.size(); ++k) byteOf[kUpperHalf[k]] = static_cast<uint8_t>(0x80 + k);
        return byteOf;
    }();
    if (u >= kByteOf.size() || kByteOf[u] == 0) return -1;
    return kByteOf[u];
}

std::string Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out += utf8[i++];
            continue;
        }
        int c = UnicodeToCp1250(NextCodePoint(utf8, i));
        // U+FFFD lies beyond the inverse table, so each malformed byte becomes a '?' of its own.
        out += c < 0 ? '?' : static_cast<char>(c);
    }
    return out;
}

std::string Cp1250ToUtf8(std::string_view cp1250) {
    std::string out;
    // A first guess only: characters such as the euro sign take three bytes, and the string then
    // grows.
    out.reserve(cp1250.size() * 2);
    for (unsigned char c : cp1250) AppendUtf8(out, Cp1250ToUnicode(c));
    return out;
}
