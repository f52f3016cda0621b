#pragma once
// Number pictures (text_format.h says what a picture is) for the reports' hot loops. Kept apart
// from text_format.h, which nearly every file includes.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/codecs.h"

// What laying out a number by a picture needs to know of it, found by one scan.
struct tPictureShape {
    int Decimals = 0;          // digit places after the first "." or ","
    int SignAt = -1;           // index of the last "-", -1 without a sign place
    bool PlainNumber = false;  // "#...#" or "#...#.#...#", either with a trailing "-"
};

// A line built part by part in a room of fixed size, for the reports that print a million lines
// of a dozen parts each: a part goes in by a copy whose size is known when compiling (what it
// copies past the part lands in the room's slack and is overwritten by the next part), where a
// string's append calls the library for every part. Text past kKept characters is dropped; no
// report line is that wide.
class tLineRoom {
public:
    static constexpr std::size_t kKept = 256;
    static constexpr std::size_t kLargestPart = 96;

    void Clear() { Length = 0; }
    std::size_t Size() const { return Length; }
    std::string_view View() const { return {Room, Length}; }
    char& operator[](std::size_t k) { return Room[k]; }

    void Add(char c) {
        Room[Length] = c;
        Keep(1);
    }
    template <std::size_t N>  // a literal
    void Add(const char (&literal)[N]) {
        AddFixed<N - 1>(literal, N - 1);
    }
    void Add(std::string_view text) {
        std::size_t length = std::min(text.size(), kKept - Length);
        std::memcpy(End(), text.data(), length);
        Length += length;
    }
    void AddBlanks(std::size_t count);
    // The first length of the Bytes bytes at part.
    template <std::size_t Bytes>
    void AddFixed(const char* part, std::size_t length) {
        static_assert(Bytes <= kLargestPart);
        std::memcpy(End(), part, Bytes);
        Keep(length);
    }
    // A part written in place: End() has room for kLargestPart characters, of which Keep takes
    // the first length.
    char* End() { return Room + Length; }
    void Keep(std::size_t length) { Length = std::min(Length + length, kKept); }

private:
    static constexpr std::size_t kRoomSize = kKept + kLargestPart;
    std::size_t Length = 0;
    char Room[kRoomSize];
};

inline void tLineRoom::AddBlanks(std::size_t count) {
    static constexpr char kBlanks[kLargestPart + 1] = "                                                "
                                                      "                                                ";
    for (; count > kLargestPart; count -= kLargestPart) AddFixed<kLargestPart>(kBlanks, kLargestPart);
    AddFixed<kLargestPart>(kBlanks, count);
}

// A picture scanned once, for the reports that lay out millions of numbers by a few pictures:
// each Append adds to out the text that the routine named beside it gives for the picture,
// without a string of its own (a number wider than the picture, which comes out whole, excepted).
class tNumberPicture {
public:
    explicit tNumberPicture(std::string_view picture);
    void Append(std::string& out, double x) const;     // FormatPic
    void AppendZ(std::string& out, double x) const;    // FormatPicZ
    void AppendX(std::string& out, double x) const;    // FormatPicX
    void AppendC(std::string& out, Currency c) const;  // FormatPicC
    void Append(tLineRoom& out, double x) const;
    void AppendZ(tLineRoom& out, double x) const;
    void AppendX(tLineRoom& out, double x) const;
    // Append and AppendZ of c.ToDouble(), the same text, mostly without going through the double.
    void Append(tLineRoom& out, Currency c) const;
    void AppendZ(tLineRoom& out, Currency c) const;

    // The picture cut to 80, and with FormatPicX's two more places, in rooms that a number's
    // layout copies whole: a copy of a known size takes a few moves, not a library call.
    struct tRoom {
        char Text[82];
        std::size_t Length;
    };

private:
    std::string Whole(double x) const;  // a number too wide for the picture, laid out whole
    tRoom Plain{}, Wider{};
    tPictureShape Shape, WiderShape;
    std::size_t TrailingSign = 0;
};

// A record's counted string as a part of a line (AppendAll below), seen in the record itself:
// no string of its own. Valid while the record is.
template <std::size_t N>
std::string_view Counted(const CStr<N>& text) {
    return {text.Data, text.Len < N ? text.Len : N};
}

// A record's counted string as a part of a line, copied whole: the room's slack takes the
// characters past its length.
template <std::size_t N>
void AddCounted(tLineRoom& out, const CStr<N>& text) {
    out.AddFixed<N>(text.Data, text.Len < N ? text.Len : N);
}

// Appends the parts (texts and characters) to out one after another: a line built in one buffer.
template <class... Parts>
void AppendAll(std::string& out, const Parts&... parts) {
    ((out += parts), ...);
}
