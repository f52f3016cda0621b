#pragma once
// Number pictures (text_format.h says what a picture is) for the reports' hot loops. Kept apart
// from text_format.h, which nearly every file includes.
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/codecs.h"

// What laying out a number by a picture needs to know of it, found by one scan.
struct tPictureShape {
    int Decimals = 0;          // digit places after the first "." or ","
    int SignAt = -1;           // index of the last "-", -1 without a sign place
    bool PlainNumber = false;  // "#...#" or "#...#.#...#", either with a trailing "-"
};

// A picture scanned once, for the reports that lay out millions of numbers by a few pictures:
// each Append adds to out the text that the routine named beside it gives for the picture,
// without a string of its own.
class tNumberPicture {
public:
    explicit tNumberPicture(std::string_view picture);
    void Append(std::string& out, double x) const;     // FormatPic
    void AppendZ(std::string& out, double x) const;    // FormatPicZ
    void AppendX(std::string& out, double x) const;    // FormatPicX
    void AppendC(std::string& out, Currency c) const;  // FormatPicC

    // The picture cut to 80, and with FormatPicX's two more places, in rooms that a number's
    // layout copies whole: a copy of a known size takes a few moves, not a library call.
    struct tRoom {
        char Text[82];
        std::size_t Length;
    };

private:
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

// Appends the parts (texts and characters) to out one after another: a line built in one buffer.
template <class... Parts>
void AppendAll(std::string& out, const Parts&... parts) {
    ((out += parts), ...);
}
