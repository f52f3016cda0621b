#pragma once
// The byte codecs every record layout is built of. Records are packed, little-endian, and
// shared with the suite's other programs, so these types are byte-exact and carry no padding.
// Use members of packed structs by value: copy in, copy out.
#include <algorithm>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "record layouts assume a little-endian host");

// Little-endian integers in a byte buffer (for layouts read piecewise rather than as structs).
template <typename T>
T GetLe(const void* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <typename T>
void PutLe(void* bytes, T value) {
    std::memcpy(bytes, &value, sizeof(T));
}

// Eight bytes read as a big-endian number: compared as numbers, they order as the bytes do.
inline uint64_t BigEndianAt(const void* bytes) {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return __builtin_bswap64(value);
}

// Sixteen bytes of a key in two such numbers: two comparisons where a byte loop over common
// leading characters takes a dozen.
struct tKey16 {
    uint64_t High, Low;
    auto operator<=>(const tKey16&) const = default;
};

inline tKey16 Key16At(const char* bytes) { return {BigEndianAt(bytes), BigEndianAt(bytes + 8)}; }

// n bytes copied in two overlapping moves of one fixed width (a few more past 32 bytes). A copy
// of a length that is known only at run time but bounded by a small field is otherwise compiled
// into a loop over its bytes, and records are filled with a dozen such texts each.
inline void CopyFieldBytes(char* to, const char* from, std::size_t n) {
    auto ends = [&]<std::size_t W>() {
        std::memcpy(to, from, W);
        std::memcpy(to + n - W, from + n - W, W);
    };
    if (n >= 16) {
        for (std::size_t at = 16; at + 16 < n; at += 16) std::memcpy(to + at, from + at, 16);
        ends.operator()<16>();
    } else if (n >= 8) {
        ends.operator()<8>();
    } else if (n >= 4) {
        ends.operator()<4>();
    } else if (n >= 2) {
        ends.operator()<2>();
    } else if (n == 1) {
        *to = *from;
    }
}

#pragma pack(push, 1)

// The 6-byte real of the data files: byte 0 the exponent with bias 129 (0 = zero), bytes 1-5 a
// 39-bit fraction with a hidden leading 1, bit 7 of byte 5 the sign. Decoding is exact; encoding
// rounds to nearest even. NaN, infinity and overflow throw and are never written; minus zero and
// values too small for the exponent are written as zero.
struct Real6 {
    uint8_t Bytes[6] = {0, 0, 0, 0, 0, 0};

    Real6() = default;
    Real6(double value) { *this = FromDouble(value); }  // NOLINT: records assign numbers directly
    operator double() const { return ToDouble(); }      // NOLINT

    double ToDouble() const;
    static Real6 FromDouble(double value);
};
static_assert(sizeof(Real6) == 6);

// An amount with exactly four decimals: a signed count of ten-thousandths. Never rounded
// through double.
struct Currency {
    int64_t Raw = 0;

    static constexpr int64_t kScale = 10000;
    static constexpr Currency FromRaw(int64_t raw) { return Currency{raw}; }
    static Currency FromDouble(double value);  // nearest ten-thousandth, halves away from zero
    double ToDouble() const { return static_cast<double>(Raw) / kScale; }
    friend bool operator==(Currency, Currency) = default;
};
static_assert(sizeof(Currency) == 8);

// A counted string of declared length N: a length byte, then N bytes. A length byte above N
// reads as N. A new value leaves the bytes after it as they were, so a record read and written
// back keeps them; a new record starts with blanks.
template <std::size_t N>
struct CStr {
    uint8_t Len = 0;
    char Data[N];

    CStr() { std::memset(Data, ' ', N); }
    CStr(std::string_view text) : CStr() { Set(text); }  // NOLINT

    std::string Get() const { return std::string(Data, std::min<std::size_t>(Len, N)); }
    void Set(std::string_view text) {
        std::size_t length = std::min(text.size(), N);
        CopyFieldBytes(Data, text.data(), length);
        Len = static_cast<uint8_t>(length);
    }
    operator std::string() const { return Get(); }  // NOLINT
    static constexpr std::size_t Capacity = N;
};

#pragma pack(pop)

// Counted strings inside a raw byte buffer, for layouts declared at run time.
std::string GetCountedString(const void* bytes, std::size_t capacity);
void PutCountedString(void* bytes, std::size_t capacity, std::string_view text);
